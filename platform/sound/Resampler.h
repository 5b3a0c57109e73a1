#pragma once
#include <cstdint>
#include <vector>

struct SwrContext;

namespace velunta {

// Converts interleaved float audio of any common rate, mono or stereo, to the mixer's format
// (44.1 kHz stereo 16-bit), in a stream of calls ending with flush().
class Resampler {
public:
    static constexpr int OUTPUT_RATE = 44100;

    Resampler(int inputRate, int inputChannels);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    bool ok() const { return m_swr != nullptr; }
    int inputRate() const { return m_input_rate; }
    int inputChannels() const { return m_input_channels; }

    // Appends the converted frames to out (interleaved stereo).
    void process(const float* interleaved, int frames, std::vector<int16_t>& out);
    void flush(std::vector<int16_t>& out);

private:
    void convert(const uint8_t* const* in, int frames, std::vector<int16_t>& out);

    SwrContext* m_swr { nullptr };
    int m_input_rate { 0 };
    int m_input_channels { 0 };
};

} // namespace velunta
