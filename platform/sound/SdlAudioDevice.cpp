/*
 * Plays the mix through SDL and estimates which frame is being heard. open() starts a device whose
 * callback runs on SDL's audio thread and calls fill(), which notes the request time, mixes, then
 * counts the frames. heardFrames() combines that time and count under m_mutex, which is not held
 * during mixing.
 */
#include "platform/sound/SdlAudioDevice.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace velunta {

namespace {
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
} // namespace

SdlAudioDevice::SdlAudioDevice(int bufferFrames) : m_buffer_frames(bufferFrames) {}

SdlAudioDevice::~SdlAudioDevice() { close(); }

bool SdlAudioDevice::open(MixFunction mix, std::string& error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return false;
    }
    m_subsystem = true;
    m_mix = std::move(mix);
    SDL_AudioSpec want {};
    want.freq = 44100;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = Uint16(m_buffer_frames);
    want.callback = &SdlAudioDevice::callback;
    want.userdata = this;
    SDL_AudioSpec have {};
    // No allowed changes: SDL converts to the device's own format behind the callback.
    m_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (m_device == 0) {
        // Read before close(), whose SDL calls could replace the message.
        error = SDL_GetError();
        close();
        return false;
    }
    // The size SDL settled on may differ from the one asked for. It is stored while the device is
    // still paused, and heardFrames() relies on it.
    m_buffer_frames = have.samples;
    {
        std::lock_guard lock(m_mutex);
        m_request_ns = steadyNs();
    }
    SDL_PauseAudioDevice(m_device, 0);
    return true;
}

void SdlAudioDevice::close() {
    if (m_device != 0) {
        // Has to come before m_mix is cleared, since a running callback still uses it.
        SDL_CloseAudioDevice(m_device); // waits for a running callback
        m_device = 0;
    }
    if (m_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        m_subsystem = false;
    }
    m_mix = nullptr;
}

void SdlAudioDevice::callback(void* user, uint8_t* stream, int length) {
    auto* self = static_cast<SdlAudioDevice*>(user);
    // A stereo float frame takes 8 bytes, so 8192 bytes are 1024 frames.
    self->fill(reinterpret_cast<float*>(stream), length / int(2 * sizeof(float)));
}

void SdlAudioDevice::fill(float* out, int frames) {
    std::memset(out, 0, size_t(frames) * 2 * sizeof(float));
    {
        std::lock_guard lock(m_mutex);
        m_request_ns = steadyNs();
    }
    if (m_mix)
        m_mix(out, frames);
    std::lock_guard lock(m_mutex);
    m_handed += frames;
}

int64_t SdlAudioDevice::heardFrames() {
    int64_t handed, request_ns;
    {
        std::lock_guard lock(m_mutex);
        handed = m_handed;
        request_ns = m_request_ns;
    }
    // The buffer handed before the latest request is the one playing now.
    const int64_t playing_from = handed - m_buffer_frames;
    // 44100 frames per second is 441 per 10000000 ns: 10 ms after the request gives 441 frames.
    const int64_t elapsed = (steadyNs() - request_ns) * 441 / 10000000;
    // With 1024-frame buffers and 2048 handed, 10 ms gives 1024 + 441 = 1465. The upper limit
    // stops the estimate at 2048 if the next request is late, and the lower bound of zero covers
    // the time before the first buffer.
    int64_t heard = std::clamp(playing_from + elapsed, playing_from, handed);
    heard = std::max<int64_t>(heard, 0);
    // The position never goes back, even when a call falls between the new request time and the
    // new frame count in fill().
    m_last_heard = std::max(m_last_heard, heard);
    return m_last_heard;
}

} // namespace velunta
