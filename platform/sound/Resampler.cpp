/*
 * Wraps libswresample as a stream converter to 16-bit stereo. The constructor sets up a context,
 * process() and flush() both go through convert(), and flush() comes last to fetch the samples the
 * converter holds back. When the library or the context cannot be had, m_swr stays null, ok() is
 * false and conversions append nothing.
 */
#include "platform/sound/Resampler.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include "platform/core/LazyLibrary.h"

namespace velunta {

namespace {

// The converter's functions, bound when the first sound is converted (on a decoding worker): the
// converter and the media utility library under it are not loaded at start.
#define VELUNTA_SWR_FUNCTIONS(X) \
    X(av_, channel_layout_default) X(swr_, alloc_set_opts2) X(swr_, init) X(swr_, free) \
    X(swr_, get_out_samples) X(swr_, convert)

struct SwrApi {
    VELUNTA_SWR_FUNCTIONS(VELUNTA_LAZY_FIELD)

    static const SwrApi* get() {
        // Built once, on first use, and shared by every Resampler; a failed load is remembered as
        // null.
        static const SwrApi* table = []() -> const SwrApi* {
            static LazyLibrary lib(VELUNTA_SWRESAMPLE_SONAME);
            static SwrApi api;
            const bool ok = lib.open() VELUNTA_SWR_FUNCTIONS(VELUNTA_LAZY_BIND);
            return ok ? &api : nullptr;
        }();
        return table;
    }
};

} // namespace

Resampler::Resampler(int inputRate, int inputChannels)
    : m_input_rate(inputRate), m_input_channels(inputChannels) {
    if (inputRate <= 0 || (inputChannels != 1 && inputChannels != 2))
        return;
    const SwrApi* swrApi = SwrApi::get();
    if (!swrApi)
        return;
    AVChannelLayout in_layout, out_layout;
    swrApi->channel_layout_default(&in_layout, inputChannels);
    // Mono stays mono through the converter and is copied to both sides at full level after it.
    swrApi->channel_layout_default(&out_layout, inputChannels);
    SwrContext* swr = nullptr;
    if (swrApi->alloc_set_opts2(&swr, &out_layout, AV_SAMPLE_FMT_S16, OUTPUT_RATE, &in_layout, AV_SAMPLE_FMT_FLT,
                                inputRate, 0, nullptr) < 0)
        return;
    // The context is allocated but unusable here, so it is freed and m_swr is left null.
    if (swrApi->init(swr) < 0) {
        swrApi->free(&swr);
        return;
    }
    m_swr = swr;
}

// A non-null m_swr proves that the table was loaded, so get() needs no check here or in convert().
Resampler::~Resampler() {
    if (m_swr)
        SwrApi::get()->free(&m_swr);
}

void Resampler::convert(const uint8_t* const* in, int frames, std::vector<int16_t>& out) {
    if (!m_swr)
        return;
    const SwrApi& swrApi = *SwrApi::get();
    // An upper bound that counts samples still buffered inside, so it can be above zero when
    // flushing with no input.
    const int room = swrApi.get_out_samples(m_swr, frames);
    if (room <= 0)
        return;
    const size_t base = out.size();
    // Two samples per frame are reserved even for mono, which leaves room for the widening below.
    out.resize(base + size_t(room) * 2);
    uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + base);
    int got = swrApi.convert(m_swr, &dst, room, const_cast<const uint8_t**>(in), frames);
    if (got < 0)
        got = 0;
    // Widened in place from the last frame back, so no sample is overwritten before it is read: a
    // b c becomes a a b b c c. Going forward, the first step would replace b with a.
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
