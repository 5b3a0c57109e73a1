/*
 * Computes glow and drop-shadow pixels on the CPU from an object's raster. Both effects blur the
 * source's alpha, scale it by strength and alpha into a 0..1 mask, and colour that mask through a
 * table of premultiplied pixels. The result has the source's size, so apply needs a source already
 * padded by margin(), which is worked out from the same half windows and pass count as the blur.
 */
#include "platform/display/Filter.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace velunta {

namespace {

constexpr float DEG = 3.14159265358979f / 180.0f;

int passesOf(int quality) { return std::clamp(quality, 1, 3); }

// Half the window of a box of `width` pixels (a window of 2k + 1).
int halfBox(float width) { return width > 1 ? static_cast<int>(std::lround(width / 2)) : 0; }

// One box pass along each row, treating outside pixels as clear: a running sum, one row at a time.
void rowPass(std::vector<float>& a, std::vector<float>& tmp, int w, int h, int k) {
    // The divisor is the full window even at the ends of a row, so alpha fades there as if clear
    // pixels followed.
    const float inv = 1.0f / static_cast<float>(2 * k + 1);
    // The length must be exactly w, because the copy below writes tmp back whole and columnPass
    // may have left it much longer.
    tmp.resize(static_cast<size_t>(w));
    for (int y = 0; y < h; ++y) {
        float* row = a.data() + static_cast<size_t>(y) * w;
        float sum = 0;
        // Primes the window of pixel 0, which holds pixels 0..k; a row shorter than that stops at
        // its last pixel.
        for (int i = 0; i <= std::min(k, w - 1); ++i)
            sum += row[i];
        for (int i = 0; i < w; ++i) {
            // Goes to tmp, since row[i - k] is still needed unblurred. With k = 1, after pixel 1
            // the sum gains row[3] and loses row[0], leaving 1..3 for pixel 2.
            tmp[i] = sum * inv;
            if (i + k + 1 < w)
                sum += row[i + k + 1];
            if (i - k >= 0)
                sum -= row[i - k];
        }
        std::copy(tmp.begin(), tmp.end(), row);
    }
}

// One box pass down each column, treating outside pixels as clear: every column's running sum moves
// down a row at a time, so the pixels are read in memory order.
void columnPass(std::vector<float>& a, std::vector<float>& out, int w, int h, int k) {
    const float inv = 1.0f / static_cast<float>(2 * k + 1);
    const auto width = static_cast<size_t>(w);
    std::vector<float> sum(width, 0.0f);
    out.resize(a.size());
    for (int i = 0; i <= std::min(k, h - 1); ++i) {
        const float* row = a.data() + i * width;
        for (size_t x = 0; x < width; ++x)
            sum[x] += row[x];
    }
    for (int y = 0; y < h; ++y) {
        float* dst = out.data() + y * width;
        for (size_t x = 0; x < width; ++x)
            dst[x] = sum[x] * inv;
        if (y + k + 1 < h) {
            const float* add = a.data() + (y + k + 1) * width;
            for (size_t x = 0; x < width; ++x)
                sum[x] += add[x];
        }
        if (y - k >= 0) {
            const float* drop = a.data() + (y - k) * width;
            for (size_t x = 0; x < width; ++x)
                sum[x] -= drop[x];
        }
    }
    // The swap hands back the blurred pixels without a copy and leaves the old ones in out as
    // scratch for the next pass.
    a.swap(out);
}

// The premultiplied pixel of `rgb` at each 8-bit alpha.
std::array<uint32_t, 256> premultipliedPixels(uint32_t rgb) {
    std::array<uint32_t, 256> table {};
    for (uint32_t alpha = 0; alpha < 256; ++alpha) {
        // Adding 127 rounds to the nearest value: channel 255 at alpha 128 gives 128.
        auto ch = [&](int shift) { return (((rgb >> shift) & 0xFF) * alpha + 127) / 255; };
        table[alpha] = alpha << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
    }
    return table;
}

FilterRaster tinted(const FilterRaster& source, const std::vector<float>& mask, uint32_t colour) {
    FilterRaster out;
    out.width = source.width;
    out.height = source.height;
    out.x = source.x;
    out.y = source.y;
    out.pixels.resize(mask.size());
    const auto table = premultipliedPixels(colour);
    // The clamp keeps the index within 0..255 even when running sums drift slightly; 0.5 becomes
    // index 128.
    for (size_t i = 0; i < mask.size(); ++i)
        out.pixels[i] = table[static_cast<size_t>(std::clamp(mask[i], 0.0f, 1.0f) * 255.0f + 0.5f)];
    return out;
}

} // namespace

std::vector<float> Filter::blurredAlpha(const FilterRaster& source, float blurX, float blurY, int passes) {
    std::vector<float> a(source.pixels.size());
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<float>(source.pixels[i] >> 24) / 255.0f;
    std::vector<float> tmp;
    // A blur of 6 gives k = 3, a window of 7; a blur of 1 or less gives 0 and skips that axis.
    int kx = halfBox(blurX), ky = halfBox(blurY);
    for (int p = 0; p < passesOf(passes); ++p) {
        if (kx > 0)
            rowPass(a, tmp, source.width, source.height, kx);
        if (ky > 0)
            columnPass(a, tmp, source.width, source.height, ky);
    }
    return a;
}

// Each pass spreads alpha by one half window: blur 6 at quality 1 gives 3 + 2 = 5.
int GlowFilter::margin() const {
    return halfBox(std::max(blurX, blurY)) * passesOf(quality) + 2;
}

FilterRaster GlowFilter::apply(const FilterRaster& source) const {
    std::vector<float> m = blurredAlpha(source, blurX, blurY, quality);
    for (size_t i = 0; i < m.size(); ++i) {
        // An inner glow inverts the blur, which is weakest near the edges, and then multiplies by
        // the source's alpha to stay inside the object.
        float covered = std::clamp(inner ? (1 - m[i]) * strength : m[i] * strength, 0.0f, 1.0f);
        if (inner)
            covered *= static_cast<float>(source.pixels[i] >> 24) / 255.0f;
        m[i] = covered * alpha;
    }
    FilterRaster out = tinted(source, m, colour);
    out.above = inner;
    return out;
}

// The leading number tells the filter kinds apart, and a 24-bit colour fits a float exactly.
std::vector<float> GlowFilter::signature() const {
    return { 1, static_cast<float>(colour), alpha, blurX, blurY, strength, static_cast<float>(quality),
             inner ? 1.0f : 0.0f };
}

int DropShadowFilter::margin() const {
    return halfBox(std::max(blurX, blurY)) * passesOf(quality) + static_cast<int>(std::ceil(std::fabs(distance))) + 2;
}

FilterRaster DropShadowFilter::apply(const FilterRaster& source) const {
    std::vector<float> m = blurredAlpha(source, blurX, blurY, quality);
    for (float& v : m)
        v = std::clamp(v * strength, 0.0f, 1.0f) * alpha;
    FilterRaster out = tinted(source, m, colour);
    // The offset moves the raster, not its pixels: distance 4 at 90 degrees adds 4 to y.
    out.x += distance * std::cos(angle * DEG);
    out.y += distance * std::sin(angle * DEG);
    return out;
}

std::vector<float> DropShadowFilter::signature() const {
    return { 2, distance, angle, static_cast<float>(colour), alpha, blurX, blurY, strength,
             static_cast<float>(quality) };
}

} // namespace velunta
