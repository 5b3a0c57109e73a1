#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"

namespace velunta {

class AudioDevice;
class Channel;
class Sound;
class StreamChannel;

enum class AudioDeviceKind {
    Automatic,     // the SDL device, or NullRealClock when none can be opened
    Sdl,           // the SDL device only (if it cannot be opened, output stays silent on the real clock)
    NullRealClock, // silent, consumed at the pace of real time
    NullLoopClock, // silent, consumed as the event loop's clock advances (headless runs and tests)
};

struct MixerOptions {
    AudioDeviceKind device { AudioDeviceKind::Automatic };
    int sdlBufferFrames { 1024 };
};

// The one mixer of a run: sums every playing channel (sample × channel volume), applies the master
// volume and clamps, at 44.1 kHz stereo float. Lives on the main thread; the audio device only
// calls mix(). Each loop turn it pumps silent devices and delivers the end notices of channels
// whose last frame has been heard. Registered by the run's owner in Platform::get().mixer.
class Mixer {
public:
    static constexpr int RATE = 44100;

    explicit Mixer(EventLoop& loop, MixerOptions options = {});
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    EventLoop& loop() { return m_loop; }
    // The device actually in use (after the Automatic / Sdl fallback).
    AudioDeviceKind deviceKind() const { return m_device_kind; }

    // 1 or 0 in practice (clamped to [0, 1]). Channels keep advancing at 0.
    double masterVolume() const;
    void setMasterVolume(double volume);

    // Stops every channel, held ones too, without end notices.
    void stopAll();

    // Sources (file paths, or "pcm") of the channels held or playing now, and of the stream
    // channels sounding now.
    std::vector<std::string> playingSources() const;

    // The device's mix callback: fills out with the sum of all channels for the next frames.
    void mix(float* interleaved, int frames);

    static int64_t framesToMs(int64_t frames) { return (frames * 1000 + RATE / 2) / RATE; }
    static int64_t msToFrames(int64_t ms) { return ms * 441 / 10; }

private:
    friend class Sound;
    friend class Channel;
    friend class StreamChannel;

    struct Worker {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };

    void poll();
    void mixChannel(Channel& channel, float* out, int64_t block_start, int frames);
    void reapWorkers(bool all);

    // For Sound and Channel (main thread).
    void startChannel(const std::shared_ptr<Channel>& channel, bool held);
    void stopChannel(Channel& channel);
    int64_t positionFrames(const Channel& channel, bool& ended);
    void setChannelVolume(Channel& channel, float volume);
    void runWorker(std::function<void()> work);
    void track(const std::shared_ptr<Sound>& sound);

    // For StreamChannel (main thread).
    void addStream(const std::shared_ptr<StreamChannel>& stream);
    void removeStream(StreamChannel& stream);
    int64_t heardFrames();
    // The device frame at which a stream started now is first heard.
    int64_t streamStartFrame();

    EventLoop& m_loop;
    SteadyClock m_real_clock;
    std::unique_ptr<AudioDevice> m_device;
    AudioDeviceKind m_device_kind { AudioDeviceKind::NullLoopClock };
    EventLoop::Id m_poller { 0 };

    // Shared with the audio thread: held for one mix block at most.
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Channel>> m_active;
    std::vector<std::shared_ptr<StreamChannel>> m_streams;
    int64_t m_mixed { 0 };
    int64_t m_start_floor { 0 }; // held channels start no earlier than this device frame
    float m_master { 1.0f };

    std::vector<Worker> m_workers;
    std::vector<std::weak_ptr<Sound>> m_sounds;
};

} // namespace velunta
