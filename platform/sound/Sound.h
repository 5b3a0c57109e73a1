#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/core/Closeable.h"

namespace velunta {

class Channel;
class Mixer;
class PcmBuffer;

// A sound to play through the mixer: an MP3 file decoded on a worker (playable while it decodes),
// or PCM a module carries. Notices arrive on the main thread; after close() none does.
class Sound : public Closeable, public std::enable_shared_from_this<Sound> {
public:
    enum class State { Loading, Loaded, Failed, Closed };

    // Starts loading at once; onComplete or onError follows in a later loop turn (a missing
    // file or one that is not MP3 fails). The mixer defaults to Platform::get().mixer; without
    // one this throws std::logic_error.
    static std::shared_ptr<Sound> loadFile(const std::string& nativePath, Mixer* mixer = nullptr);

    // Interleaved samples, 1 or 2 channels, 8000-192000 Hz; loaded at once (no notice). `source`
    // names its channels among the mixer's playing sources. Throws std::invalid_argument for
    // other layouts.
    static std::shared_ptr<Sound> fromPcm(std::span<const float> interleaved, int channels,
        int sampleRate, Mixer* mixer = nullptr, std::string source = "pcm");
    static std::shared_ptr<Sound> fromPcm(std::span<const int16_t> interleaved, int channels,
        int sampleRate, Mixer* mixer = nullptr, std::string source = "pcm");

    ~Sound() override;

    void onComplete(std::function<void()> fn) { m_on_complete = std::move(fn); }
    void onError(std::function<void(const std::string&)> fn) { m_on_error = std::move(fn); }

    State state() const { return m_state; }
    bool loaded() const { return m_state == State::Loaded; }
    const std::string& source() const { return m_source; }
    const std::string& errorText() const { return m_error; }

    // Length in ms once the whole file is decoded; -1 before.
    int64_t lengthMs() const;

    // Plays from startMs, loops times in all (0 and 1 both play once), at volume (0-1).
    // Loading: a held channel that starts when audio arrives. Loaded: starts at once.
    // Failed or closed: nullptr (and a trace line).
    std::shared_ptr<Channel> play(int64_t startMs = 0, int loops = 0, double volume = 1.0);

    // Cancels a load in progress, stops this sound's channels, drops the notices. Idempotent.
    void close() override;

private:
    Sound(Mixer& mixer, std::string source);
    static std::shared_ptr<Sound> fromFloat(Mixer& mixer, std::span<const float> interleaved,
        int channels, int sampleRate, std::string source);
    void startLoad();
    void loadFinished(const std::string& error);

    Mixer* m_mixer;
    std::string m_source;
    std::shared_ptr<PcmBuffer> m_buffer;
    std::shared_ptr<std::atomic<bool>> m_cancel;
    State m_state { State::Loading };
    std::string m_error;
    std::function<void()> m_on_complete;
    std::function<void(const std::string&)> m_on_error;
    std::vector<std::weak_ptr<Channel>> m_channels;
};

} // namespace velunta
