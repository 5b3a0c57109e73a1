#include "platform/sound/NullAudioDevice.h"

#include <algorithm>

namespace velunta {

NullAudioDevice::NullAudioDevice(const Clock& clock, const char* name)
    : m_clock(clock), m_name(name) {}

bool NullAudioDevice::open(MixFunction mix, std::string&) {
    m_mix = std::move(mix);
    m_origin_ms = m_clock.nowMs();
    m_mixed = 0;
    m_scratch.assign(size_t(BLOCK_FRAMES) * 2, 0.0f);
    m_open = true;
    return true;
}

void NullAudioDevice::close() {
    m_open = false;
    m_mix = nullptr;
}

int64_t NullAudioDevice::heardFrames() {
    // The frame heard at clock time t is the one due at t, whether or not pump() has run yet.
    const int64_t elapsed = std::max<int64_t>(0, m_clock.nowMs() - m_origin_ms);
    return std::max(m_mixed, elapsed * 441 / 10);
}

void NullAudioDevice::pump() {
    if (!m_open)
        return;
    const int64_t target = heardFrames();
    while (m_mixed < target) {
        const int n = int(std::min<int64_t>(BLOCK_FRAMES, target - m_mixed));
        std::fill(m_scratch.begin(), m_scratch.begin() + n * 2, 0.0f);
        m_mix(m_scratch.data(), n);
        m_mixed += n;
    }
}

} // namespace velunta
