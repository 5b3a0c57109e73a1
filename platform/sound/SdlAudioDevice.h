#pragma once
#include <cstdint>
#include <mutex>

#include "platform/sound/AudioDevice.h"

namespace velunta {

// The system's sound output through SDL, mixing on SDL's audio thread. The heard position
// accounts for the device buffer: when SDL asks for a buffer, the previous one starts playing.
class SdlAudioDevice final : public AudioDevice {
public:
    explicit SdlAudioDevice(int bufferFrames = 1024);
    ~SdlAudioDevice() override;

    bool open(MixFunction mix, std::string& error) override;
    void close() override;
    const char* name() const override { return "sdl"; }
    int64_t heardFrames() override;

private:
    static void callback(void* user, uint8_t* stream, int length);
    void fill(float* out, int frames);

    int m_buffer_frames { 1024 };
    uint32_t m_device { 0 };
    bool m_subsystem { false };
    MixFunction m_mix;

    std::mutex m_mutex;
    int64_t m_handed { 0 };     // frames handed to SDL before the latest request
    int64_t m_request_ns { 0 }; // steady time of the latest request
    int64_t m_last_heard { 0 }; // main thread only
};

} // namespace velunta
