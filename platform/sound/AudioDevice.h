#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace velunta {

// Where the mixer's output goes. The device asks for frames (44.1 kHz, interleaved stereo
// float) through the mix function, on its own thread or on the main thread, and reports how many
// frames have actually been heard so far: the time line that channel positions and end notices
// follow.
class AudioDevice {
public:
    using MixFunction = std::function<void(float* interleaved, int frames)>;

    virtual ~AudioDevice() = default;

    virtual bool open(MixFunction mix, std::string& error) = 0;
    virtual void close() = 0;
    virtual const char* name() const = 0;

    // Main thread: frames heard since the device opened. Never goes back.
    virtual int64_t heardFrames() = 0;
    // Main thread, once per loop turn: devices without their own thread mix here.
    virtual void pump() {}
};

} // namespace velunta
