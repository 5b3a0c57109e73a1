#pragma once
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Closeable.h"

namespace velunta {

class Mixer;

// A channel fed while it plays: a producer on another thread (a video's decoder) writes frames at
// the mixer's format (44.1 kHz, interleaved stereo 16-bit) into a bounded buffer, and the mixer
// plays them in order, under the master volume, on the device's time line. When the producer
// falls behind, the channel holds where it is (its position stands still) until frames arrive.
//
// Each flush() begins a new generation: the buffer empties, the position goes back to 0, and
// frames the producer still writes for an older generation are dropped, so a producer that was
// busy while the main thread flushed never leaks stale sound into the new run.
//
// Made held (silent, position 0); play() and pause() switch it on and off. Main thread, except
// write(), finishInput() and room(), which the producer calls from its own thread.
class StreamChannel : public Closeable {
  public:
    // Room kept free behind the read position, so frames mixed ahead of the device but not yet
    // heard can be played again after a pause (more than any device buffer).
    static constexpr int64_t REPLAY_FRAMES = 8192;

    static std::shared_ptr<StreamChannel> create(Mixer& mixer, std::string source, int64_t capacityFrames);
    ~StreamChannel() override;
    StreamChannel(const StreamChannel&) = delete;
    StreamChannel& operator=(const StreamChannel&) = delete;

    // Producer side. write() takes as many frames as there is room for and returns how many it
    // took (0 for a generation that is no longer current).
    int64_t write(uint64_t generation, const int16_t* interleaved, int64_t frames);
    int64_t room(uint64_t generation) const;
    // No more frames will come in this generation.
    void finishInput(uint64_t generation);

    // Main thread.
    uint64_t generation() const;
    uint64_t flush();
    void play();
    void pause();
    bool sounding() const;
    // Frames of this generation heard so far.
    int64_t positionFrames() const;
    // Frames written and not yet heard.
    int64_t bufferedFrames() const;
    // The input of this generation is finished and every frame of it has been heard.
    bool drained() const;
    double volume() const { return m_volume; }
    void setVolume(double volume);
    const std::string& source() const { return m_source; }

    // Leaves the mixer for good; idempotent.
    void close() override;

  private:
    friend class Mixer;
    enum class State { Held, Sounding, Closed };

    StreamChannel(Mixer& mixer, std::string source, int64_t capacityFrames);
    // Mixer side, under the mixer's lock: adds this channel's next frames to out.
    void mixInto(float* out, int64_t blockStart, int frames);
    // Heard position for a given device frame.
    int64_t heardAt(int64_t deviceFrame) const;
    bool listed() const;
    void detach();

    Mixer* m_mixer;
    std::string m_source;
    double m_volume{1.0};

    mutable std::mutex m_mutex;
    std::vector<int16_t> m_ring;
    int64_t m_capacity{0};
    uint64_t m_generation{1};
    int64_t m_written{0}; // frames of this generation written
    int64_t m_read{0};    // frames of this generation mixed
    bool m_input_done{false};
    State m_state{State::Held};
    // Frame m_anchor_frame of the stream sounds at device frame m_anchor_device.
    int64_t m_anchor_frame{0};
    int64_t m_anchor_device{0};
    bool m_anchored{false};
    float m_gain{1.0f};
};

using StreamChannelPtr = std::shared_ptr<StreamChannel>;

} // namespace velunta
