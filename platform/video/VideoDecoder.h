#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/fs/FileOpener.h"
#include "platform/video/VideoFrame.h"
#include "platform/video/VideoMetadata.h"

struct AVCodecContext;
struct AVFormatContext;
struct AVFrame;
struct AVIOContext;
struct AVPacket;
struct SwrContext;
struct SwsContext;

namespace velunta {

// The FFmpeg side of one video file, used by one thread (the player's worker): opens and probes
// the file, reads its packets into a queue per track, decodes them, and hands out the pictures
// converted to the output size and the sound resampled to the mixer's format. Nothing here
// blocks for long: every call does one small piece of work and returns.
//
// Times are seconds from the start of the file. After open() or seek(t), the pictures handed out
// begin with the one shown at t (the last picture that starts at or before t, not the keyframe the
// input was positioned on), and the sound begins exactly at t.
class VideoDecoder {
  public:
    enum class OpenResult { Opened, NotFound, CannotOpen };
    enum class Step {
        Progress,  // did some work; call again
        NeedInput, // wants packets of its track: readPacket()
        Full,      // the output is full (sound: no room to write)
        Ended,     // the track is finished for this run
    };
    // A picture counts as due at time t when it starts at most this much after t, so the clock's
    // millisecond rounding never shows one a frame late.
    static constexpr double EARLY_SECONDS = 0.005;

    VideoDecoder(int outputWidth, int outputHeight, const std::atomic<bool>& interrupt);
    ~VideoDecoder();
    VideoDecoder(const VideoDecoder&) = delete;
    VideoDecoder& operator=(const VideoDecoder&) = delete;

    // Reads the file through its descriptor alone: FFmpeg opens nothing by name, so no link,
    // protocol or reference inside the file reaches another file.
    OpenResult open(OpenedFile file, std::string& error);
    const VideoMetadata& metadata() const { return m_metadata; }
    bool hasAudio() const { return m_audio.context != nullptr; }

    // Positions the input at the keyframe at or before t and drops everything queued or decoded.
    void seek(double t);
    double runStart() const { return m_run_start; }

    // Reads one packet into its track's queue. False when the input has ended or the queues
    // hold as much as they may.
    bool readPacket();
    bool inputEnded() const { return m_input_ended; }
    // The latest time read from the input in this run.
    double inputHorizon() const { return m_horizon; }

    // Picture: one step of decoding. Step::Progress may have made a picture ready.
    Step stepVideo();
    bool videoReady() const { return !m_video_ready.empty(); }
    // Converts the next ready picture into `frame` (resized as needed) and hands it out.
    void takeVideo(VideoFrame& frame);
    bool videoEnded() const { return m_video.ended && m_video_ready.empty(); }

    // Sound: one step of decoding into the pending samples (44.1 kHz interleaved stereo).
    Step stepAudio();
    std::vector<int16_t>& pendingAudio() { return m_audio_pending; }
    bool audioEnded() const { return !m_audio.context || (m_audio.ended && m_audio_pending.empty()); }

    // Packets skipped as undecodable so far (trace lines report them).
    int badPackets() const { return m_bad_packets; }

    // What the input's read and seek callbacks work on.
    struct Input {
        int fd{-1};
        const std::atomic<bool>* interrupt{nullptr};
    };

  private:
    struct Track {
        int index{-1};
        AVCodecContext* context{nullptr};
        std::deque<AVPacket*> packets;
        bool flushed{false}; // the end of input was sent to the decoder
        bool ended{false};   // the decoder has given its last frame
        int errors{0};       // decoding errors in a row
    };

    Step stepTrack(Track& track, const std::function<void(AVFrame*)>& take);
    void sendNext(Track& track);
    void clearPackets(Track& track);
    double frameTime(const Track& track, const AVFrame* frame) const;
    void takeDecodedVideo(AVFrame* frame);
    void takeDecodedAudio(AVFrame* frame);
    // Appends the resampled sound of count input samples (none: what the resampler still holds).
    void resample(const uint8_t** in, int count);
    bool openTrack(Track& track, int index, std::string& error);
    bool setUpResampler(const AVFrame* frame);
    bool prepareScaler(const AVFrame* frame);

    const int m_output_width;
    const int m_output_height;
    const std::atomic<bool>& m_interrupt;

    FileDescriptor m_file;
    Input m_input_state;
    AVIOContext* m_input{nullptr};
    AVFormatContext* m_format{nullptr};
    AVPacket* m_packet{nullptr};
    AVFrame* m_frame{nullptr};
    Track m_video;
    Track m_audio;
    VideoMetadata m_metadata;
    double m_start_offset{0}; // the file's first timestamp, in seconds
    double m_frame_seconds{1.0 / 30};

    double m_run_start{0};
    bool m_input_ended{false};
    double m_horizon{0};
    int64_t m_queued_bytes{0};
    int m_bad_packets{0};

    // Pictures: the latest one at or before the run's start waits here until a later one shows
    // that it is the one to start with.
    AVFrame* m_candidate{nullptr};
    bool m_video_started{false};
    std::deque<AVFrame*> m_video_ready;
    double m_last_video_time{-1};
    struct ScalerKey {
        int width, height, format, colorspace, range;
        bool operator==(const ScalerKey&) const = default;
    };
    SwsContext* m_sws{nullptr};
    ScalerKey m_sws_key{};

    SwrContext* m_swr{nullptr};
    int m_swr_rate{0};
    int m_swr_format{-1};
    uint64_t m_swr_layout_hash{0};
    bool m_audio_started{false};
    std::vector<int16_t> m_audio_pending;
};

} // namespace velunta
