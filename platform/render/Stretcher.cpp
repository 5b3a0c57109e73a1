#include "platform/render/Stretcher.h"

#include <algorithm>
#include <cstring>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace velunta {

namespace {

// Below this many output pixels the calling thread does it all: waking helpers would cost more.
constexpr int64_t SHARED_FROM_PIXELS = 256 * 1024;
constexpr int MAX_HELPERS = 3;

// a + (b - a) * w / 256 on each of the four bytes at once, two bytes per 32-bit product.
inline uint32_t lerp(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t iw = 256 - w;
    const uint32_t odd = ((((a & 0x00FF00FFu) * iw + (b & 0x00FF00FFu) * w)) >> 8) & 0x00FF00FFu;
    const uint32_t even = (((a >> 8) & 0x00FF00FFu) * iw + ((b >> 8) & 0x00FF00FFu) * w) & 0xFF00FF00u;
    return odd | even;
}

// For each of `to` output positions along an axis, the source pixel at or before its centre and
// the weight of the one after it.
void mapAxis(int from, int to, std::vector<int>& first, std::vector<uint16_t>& weight) {
    first.resize(to);
    weight.resize(to);
    const int64_t last = static_cast<int64_t>(from - 1) * 256;
    for (int i = 0; i < to; ++i) {
        // The centre of output pixel i, in 1/256 source pixels from the first source centre.
        int64_t pos = ((2 * static_cast<int64_t>(i) + 1) * from - to) * 256 / (2 * static_cast<int64_t>(to));
        pos = std::clamp<int64_t>(pos, 0, last);
        first[i] = static_cast<int>(pos >> 8);
        weight[i] = static_cast<uint16_t>(pos & 255);
        // The last pixel is read as the second of a pair, so that every pair lies in the source.
        if (from > 1 && first[i] == from - 1)
            first[i] = from - 2, weight[i] = 256;
    }
}

void scaleRow(const uint32_t* src, int srcWidth, uint32_t* out, int width, const int* first,
              const uint16_t* weight) {
    int x = 0;
#if defined(__SSE2__)
    const int paired = srcWidth >= 2 ? width : 0; // a one-pixel row has no pair to read
    // Two output pixels at a time: each pair of source pixels widened to 16 bits a byte, weighed,
    // the pair's halves added.
    const __m128i zero = _mm_setzero_si128();
    auto weighed = [&](int i) {
        const __m128i pair = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(src + first[i])), zero);
        // [256 - w] x 4, [w] x 4
        const __m128i w = _mm_shuffle_epi32(_mm_cvtsi32_si128(int((256u - weight[i]) | (uint32_t(weight[i]) << 16))), 0);
        const __m128i m = _mm_mullo_epi16(pair, _mm_unpacklo_epi64(_mm_shufflelo_epi16(w, 0x00), _mm_shufflelo_epi16(w, 0x55)));
        return _mm_add_epi16(m, _mm_srli_si128(m, 8));
    };
    for (; x + 2 <= paired; x += 2) {
        const __m128i both = _mm_srli_epi16(_mm_unpacklo_epi64(weighed(x), weighed(x + 1)), 8);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(both, both));
    }
#endif
    for (; x < width; ++x) {
        const int f = first[x];
        out[x] = weight[x] ? lerp(src[f], src[f + 1], weight[x]) : src[f];
    }
}

// out = upper + (lower - upper) * w / 256, byte by byte.
void blendRows(const uint32_t* upper, const uint32_t* lower, uint32_t* out, int width, uint32_t w) {
    int x = 0;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    const __m128i wl = _mm_set1_epi16(short(w)), wu = _mm_set1_epi16(short(256 - w));
    for (; x + 4 <= width; x += 4) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(upper + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(lower + x));
        const __m128i lo = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), wu),
                                                        _mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), wl)), 8);
        const __m128i hi = _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), wu),
                                                        _mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), wl)), 8);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x), _mm_packus_epi16(lo, hi));
    }
#endif
    for (; x < width; ++x)
        out[x] = lerp(upper[x], lower[x], w);
}

uint32_t* rowOf(const Stretcher::Picture& p, int y) {
    return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(p.pixels) + p.pitch * y);
}

} // namespace

struct Stretcher::Band {
    const Picture* from;
    const Picture* to;
    int y0, y1;
};

Stretcher::Stretcher() {
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    m_helper_count = std::clamp(cores - 1, 0, MAX_HELPERS);
}

Stretcher::~Stretcher() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_quit = true;
    }
    m_wake.notify_all();
    std::lock_guard<std::mutex> lock(m_start_mutex);
    for (std::thread& t : m_helpers)
        t.join();
}

void Stretcher::startHelpers() {
    std::lock_guard<std::mutex> lock(m_start_mutex);
    if (m_started.load())
        return;
    for (int i = 0; i < m_helper_count; ++i)
        m_helpers.emplace_back([this] { work(); });
    m_started.store(true);
}

void Stretcher::stretch(const Picture& from, const Picture& to) {
    if (!from.pixels || !to.pixels || from.width <= 0 || from.height <= 0 || to.width <= 0 || to.height <= 0)
        return;
    if (from.width != m_map_sw || to.width != m_map_dw) {
        mapAxis(from.width, to.width, m_col_from, m_col_weight);
        m_map_sw = from.width, m_map_dw = to.width;
    }
    if (from.height != m_map_sh || to.height != m_map_dh) {
        mapAxis(from.height, to.height, m_row_from, m_row_weight);
        m_map_sh = from.height, m_map_dh = to.height;
    }
    const bool shared = m_helper_count > 0 && static_cast<int64_t>(to.width) * to.height >= SHARED_FROM_PIXELS;
    const int bands = shared ? 2 * (m_helper_count + 1) : 1;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_from = &from;
        m_to = &to;
        m_bands = bands;
        m_next_band = 0;
        m_bands_left = bands;
        if (shared)
            ++m_job; // wakes the helpers
    }
    if (shared) {
        if (!m_started.load())
            startHelpers();
        m_wake.notify_all();
    }
    takeBands();
    std::unique_lock<std::mutex> lock(m_mutex);
    m_done.wait(lock, [this] { return m_bands_left == 0; });
    m_from = m_to = nullptr;
}

void Stretcher::work() {
    uint64_t seen = 0;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_wake.wait(lock, [&] { return m_quit || m_job != seen; });
            if (m_quit)
                return;
            seen = m_job;
        }
        takeBands();
    }
}

void Stretcher::takeBands() {
    std::vector<uint32_t> upper, lower;
    for (;;) {
        Band band {};
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (m_next_band >= m_bands)
                return;
            const int b = m_next_band++;
            const int rows = m_to->height;
            band = { m_from, m_to, static_cast<int>(int64_t(rows) * b / m_bands),
                     static_cast<int>(int64_t(rows) * (b + 1) / m_bands) };
        }
        const int width = band.to->width;
        upper.resize(width);
        lower.resize(width);
        // The two source rows last scaled across, kept while the next output rows fall between them.
        int upperRow = -1, lowerRow = -1;
        for (int y = band.y0; y < band.y1; ++y) {
            const int f = m_row_from[y];
            const uint32_t w = m_row_weight[y];
            if (upperRow != f) {
                if (lowerRow == f) {
                    std::swap(upper, lower);
                    std::swap(upperRow, lowerRow);
                } else {
                    scaleRow(rowOf(*band.from, f), band.from->width, upper.data(), width, m_col_from.data(), m_col_weight.data());
                    upperRow = f;
                }
            }
            uint32_t* out = rowOf(*band.to, y);
            if (w == 0) {
                std::memcpy(out, upper.data(), static_cast<size_t>(width) * 4);
                continue;
            }
            if (lowerRow != f + 1) {
                scaleRow(rowOf(*band.from, f + 1), band.from->width, lower.data(), width, m_col_from.data(), m_col_weight.data());
                lowerRow = f + 1;
            }
            blendRows(upper.data(), lower.data(), out, width, w);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        if (--m_bands_left == 0)
            m_done.notify_all();
    }
}

} // namespace velunta
