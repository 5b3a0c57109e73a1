#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Closeable.h"

namespace velunta {

class Mixer;
class PcmBuffer;

// One playback of a Sound, made by Sound::play(). A channel plays from its start position to
// the sound's end, as many times as it was asked (each repeat from the start position again),
// then ends with an end notice. A channel made while its sound is still loading is held and
// starts as soon as enough audio has been decoded. Main thread only.
class Channel : public Closeable, public std::enable_shared_from_this<Channel> {
public:
    ~Channel() override;

    // Position in ms within the current repeat, of the audio actually heard. Held: the start
    // position. After stop(): where it stopped. After the end: the sound's length.
    int64_t position() const;

    double volume() const { return m_volume; }
    void setVolume(double volume);

    // True from play() until stop(), close() or the end.
    bool playing() const { return m_state != State::Done; }

    // Ends playback at once; no end notice follows.
    void stop();

    // Called on the main thread in the loop turn in which the last frame is heard; once.
    void onEnd(std::function<void()> fn) { m_on_end = std::move(fn); }

    const std::string& source() const { return m_source; }

    // stop() and forget the end notice.
    void close() override;

private:
    friend class Mixer;
    friend class Sound;

    enum class State { Held, Sounding, Done };

    Channel(Mixer& mixer, std::shared_ptr<PcmBuffer> buffer, std::string source, int64_t startFrame,
        int plays, float volume);

    // Called by the mixer (main thread) when the channel is done; notify = deliver the end notice.
    void finish(int64_t finalMs, bool notify);
    // Called by the mixer's destructor: the channel never touches it again.
    void detach(int64_t finalMs);

    Mixer* m_mixer;
    std::shared_ptr<PcmBuffer> m_buffer;
    std::string m_source;
    std::function<void()> m_on_end;
    double m_volume { 1.0 };
    State m_state { State::Held }; // main thread's view
    int64_t m_final_ms { 0 };

    // Read and written under the mixer's lock (also by the audio thread).
    struct Playback {
        bool started { false };
        int64_t start_frame { 0 };  // in the sound
        int64_t start_device { 0 }; // device frame at which start_frame sounds
        int plays { 1 };
        float volume { 1.0f };
    } m_playback;
};

} // namespace velunta
