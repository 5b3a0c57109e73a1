#pragma once
#include <vector>

#include "platform/core/Clock.h"
#include "platform/sound/AudioDevice.h"

namespace velunta {

// Silent output that consumes audio at the pace of a clock: the loop's manual clock in headless
// runs and tests (positions follow that clock exactly), or the real clock on a machine without a
// sound device. Mixes on the main thread in pump().
class NullAudioDevice final : public AudioDevice {
public:
    explicit NullAudioDevice(const Clock& clock, const char* name = "null");

    bool open(MixFunction mix, std::string& error) override;
    void close() override;
    const char* name() const override { return m_name; }
    int64_t heardFrames() override;
    void pump() override;

private:
    static constexpr int BLOCK_FRAMES = 4096;

    const Clock& m_clock;
    const char* m_name;
    MixFunction m_mix;
    int64_t m_origin_ms { 0 };
    int64_t m_mixed { 0 };
    bool m_open { false };
    std::vector<float> m_scratch;
};

} // namespace velunta
