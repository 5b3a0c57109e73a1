#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Closeable.h"
#include "platform/core/EventLoop.h"
#include "platform/display/Stage.h"
#include "platform/fs/FileOpener.h"
#include "platform/sound/StreamChannel.h"
#include "platform/video/VideoFrame.h"
#include "platform/video/VideoMetadata.h"
#include "platform/video/VideoNotice.h"
#include "platform/video/VideoRoster.h"

namespace velunta {

class Mixer;
class VideoDisplay;
class VideoWorker;
struct VideoShared;

// Plays one local MP4 file: a worker thread opens, reads and decodes it ahead into bounded queues
// while the main thread shows the picture due at the playhead and the mixer plays the sound track.
//
//   connect() → Connected (next turn) → play(file) → metadata → Started → ... → Stopped
//                                                  ↘ NotFound / CannotOpen
//
// The clock. The sound track, played as a stream channel of the mixer (so the master volume and
// the mixer's time line apply), is the master clock: the playhead is the time of the sound heard.
// A file without sound runs on the event loop's clock. The playhead stands still before the
// start, while paused, and while the decoder has fallen behind; it goes on from there.
//
// Every notice and every change of the picture shown comes on the main thread, in a loop turn of
// its own: never inside the call that caused it, and never in the turn in which the call was made,
// so that a headless run, which lets the worker finish all work in flight before each frame
// (EventLoop::beginAsync), sees the same pictures and times in every run. The player hands nothing
// to the loop that could outlive close(): a module that plays video can be unloaded at any moment.
//
// Main thread only. After close() nothing more runs and the worker has been joined.
class VideoPlayer final : public Closeable, public WatchedVideo, public std::enable_shared_from_this<VideoPlayer> {
  public:
    // The size every picture is converted to: the stage's.
    static constexpr int OUTPUT_WIDTH = Stage::WIDTH;
    static constexpr int OUTPUT_HEIGHT = Stage::HEIGHT;
    enum class State { Idle, Opening, Buffering, Playing, Paused, Ended, Failed, Closed };

    // Without a mixer the sound track is not played and the loop's clock drives the picture. With
    // a roster the player is on it from now until it is closed.
    static std::shared_ptr<VideoPlayer> create(EventLoop& loop, Mixer* mixer, VideoRoster* roster = nullptr);
    ~VideoPlayer() override;
    VideoPlayer(const VideoPlayer&) = delete;
    VideoPlayer& operator=(const VideoPlayer&) = delete;

    void onNotice(std::function<void(VideoNotice)> fn) { m_on_notice = std::move(fn); }
    // Once per file, after it has been opened and before Started.
    void onMetadata(std::function<void(const VideoMetadata&)> fn) { m_on_metadata = std::move(fn); }

    // A local connection needs no server: Connected follows in the next turn.
    void connect();

    // How much of the file is read ahead before playback starts, in seconds.
    double bufferTime() const { return m_buffer_time; }
    void setBufferTime(double seconds);

    // Plays a file by its file:// URL or its native path from the start; a file played before is
    // closed first. Other URL schemes are not local files: CannotOpen. The file is opened on the
    // worker without following a symbolic link at its name (a link: CannotOpen).
    void play(const std::string& urlOrPath);
    // The same, with the file opened by `open` on the worker (the content store's opener, which
    // follows no link on the whole way): NotFound when it reports the file missing, CannotOpen
    // for any other failure. `urlOrPath` names the file (source(), trace lines).
    void play(const std::string& urlOrPath, FileOpener open);
    // Pause holds the playhead and the picture (also before the start); resume goes on from there.
    void pause();
    void resume();
    // Shows the picture at t seconds (not the keyframe before it) and plays on from t, or stays
    // paused there; t is held to [0, duration]. Seeks that come faster than the decoder can follow
    // collapse to the latest. Does nothing before the file has been opened or after a failure.
    void seek(double seconds);

    // The stream's own volume (0 to 1), under the mixer's master volume.
    double volume() const { return m_volume; }
    void setVolume(double volume);

    State state() const { return m_state; }
    // Whether the stream plays: from play() (buffering included) to the end, not while paused.
    bool isPlaying() const;
    // Playback runs: it has started and is neither paused nor at its end.
    bool isRunning() const override { return m_state == State::Playing; }
    bool isPaused() const { return m_paused; }
    // The playhead in seconds.
    double time() const { return m_time; }
    // The time of the picture shown, or -1 while none is.
    double shownTime() const override { return m_shown ? m_shown->time : -1; }
    VideoFramePtr shownFrame() const { return m_shown; }
    // From the file's header; 0 until it is known or when the header carries none.
    double duration() const { return m_metadata.duration; }
    const VideoMetadata& metadata() const { return m_metadata; }
    // The native path of the file played, and why it could not be (empty when it could).
    const std::string& source() const override { return m_path; }
    const std::string& errorText() const { return m_error; }
    // Seeks the worker actually carried out (a burst collapses to fewer).
    int seeksCarriedOut() const;

    // The display that shows the picture (null: none). Detaching one leaves it empty.
    void setDisplay(const std::shared_ptr<VideoDisplay>& display);

    // Stops the worker and waits for it, releases the sound channel and the display; idempotent.
    void close() override;

  private:
    VideoPlayer(EventLoop& loop, Mixer* mixer, VideoRoster* roster);
    void pump();
    void takeOpenResult();
    void takeBufferedAndPictures();
    void advanceClock();
    void checkEnd();
    void startRunning();
    void stopRunning();
    bool running() const;
    void kick();
    void stopWorker();
    void notify(VideoNotice notice);
    void show(VideoFramePtr frame);

    EventLoop& m_loop;
    Mixer* m_mixer;
    VideoRoster* m_roster;
    EventLoop::Id m_poller{0};
    std::function<void(VideoNotice)> m_on_notice;
    std::function<void(const VideoMetadata&)> m_on_metadata;

    State m_state{State::Idle};
    bool m_connect_pending{false};
    uint64_t m_connect_turn{0};
    // Results of a call made in this turn are taken from the next turn on.
    uint64_t m_command_turn{0};

    std::string m_path;
    std::string m_error;
    double m_buffer_time{0.1};
    double m_volume{1.0};
    VideoMetadata m_metadata;
    bool m_opened{false};
    bool m_started{false};
    bool m_paused{false};
    bool m_buffered{false};
    bool m_video_ended{false};
    bool m_sound_over{false};
    bool m_starved{false};

    std::shared_ptr<VideoShared> m_shared;
    std::unique_ptr<VideoWorker> m_worker;
    StreamChannelPtr m_sound;
    uint64_t m_serial{0};

    // The playhead: m_time, and while running on the loop's clock, from (m_anchor_time at
    // m_anchor_ms); with sound, from m_run_start plus the sound heard.
    double m_time{0};
    double m_run_start{0};
    double m_anchor_time{0};
    int64_t m_anchor_ms{0};
    double m_video_end{-1};
    bool m_shown_in_run{false};
    VideoFramePtr m_shown;
    std::weak_ptr<VideoDisplay> m_display;
};

using VideoPlayerPtr = std::shared_ptr<VideoPlayer>;

} // namespace velunta
