#include "platform/sound/Resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace velunta {

Resampler::Resampler(int inputRate, int inputChannels)
    : m_input_rate(inputRate), m_input_channels(inputChannels) {
    if (inputRate <= 0 || (inputChannels != 1 && inputChannels != 2))
        return;
    AVChannelLayout in_layout, out_layout;
    av_channel_layout_default(&in_layout, inputChannels);
    // Mono stays mono through the converter and is copied to both sides at full level after it.
    av_channel_layout_default(&out_layout, inputChannels);
    SwrContext* swr = nullptr;
    if (swr_alloc_set_opts2(&swr, &out_layout, AV_SAMPLE_FMT_S16, OUTPUT_RATE, &in_layout,
            AV_SAMPLE_FMT_FLT, inputRate, 0, nullptr)
        < 0)
        return;
    if (swr_init(swr) < 0) {
        swr_free(&swr);
        return;
    }
    m_swr = swr;
}

Resampler::~Resampler() { swr_free(&m_swr); }

void Resampler::convert(const uint8_t* const* in, int frames, std::vector<int16_t>& out) {
    if (!m_swr)
        return;
    const int room = swr_get_out_samples(m_swr, frames);
    if (room <= 0)
        return;
    const size_t base = out.size();
    out.resize(base + size_t(room) * 2);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + base);
    int got = swr_convert(m_swr, &dst, room, const_cast<const uint8_t**>(in), frames);
    if (got < 0)
        got = 0;
    if (m_input_channels == 1) {
        int16_t* p = out.data() + base;
        for (int i = got - 1; i >= 0; --i)
            p[i * 2] = p[i * 2 + 1] = p[i];
    }
    out.resize(base + size_t(got) * 2);
}

void Resampler::process(const float* interleaved, int frames, std::vector<int16_t>& out) {
    if (frames <= 0)
        return;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(interleaved);
    convert(&in, frames, out);
}

void Resampler::flush(std::vector<int16_t>& out) { convert(nullptr, 0, out); }

} // namespace velunta
