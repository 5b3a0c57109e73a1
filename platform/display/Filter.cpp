#include "platform/display/Filter.h"

#include <algorithm>
#include <cmath>

namespace velunta {

namespace {

constexpr float DEG = 3.14159265358979f / 180.0f;

int passesOf(int quality) { return std::clamp(quality, 1, 3); }

// Half the window of a box of `width` pixels (a window of 2k + 1).
int halfBox(float width) { return width > 1 ? static_cast<int>(std::lround(width / 2)) : 0; }

// One box pass along rows (step 1) or columns (step = width), treating outside pixels as clear.
void boxPass(std::vector<float>& a, std::vector<float>& tmp, int w, int h, int k, bool alongRows) {
    if (k <= 0)
        return;
    int lines = alongRows ? h : w, len = alongRows ? w : h;
    size_t step = alongRows ? 1 : static_cast<size_t>(w);
    float inv = 1.0f / static_cast<float>(2 * k + 1);
    tmp.resize(static_cast<size_t>(len));
    for (int line = 0; line < lines; ++line) {
        size_t base = alongRows ? static_cast<size_t>(line) * w : static_cast<size_t>(line);
        float sum = 0;
        for (int i = 0; i <= std::min(k, len - 1); ++i)
            sum += a[base + i * step];
        for (int i = 0; i < len; ++i) {
            tmp[i] = sum * inv;
            int add = i + k + 1, drop = i - k;
            if (add < len)
                sum += a[base + add * step];
            if (drop >= 0)
                sum -= a[base + drop * step];
        }
        for (int i = 0; i < len; ++i)
            a[base + i * step] = tmp[i];
    }
}

uint32_t premultipliedPixel(uint32_t rgb, float a) {
    a = std::clamp(a, 0.0f, 1.0f);
    auto ch = [&](int shift) { return static_cast<uint32_t>(std::lround(((rgb >> shift) & 0xFF) * a)); };
    uint32_t alpha = static_cast<uint32_t>(std::lround(a * 255));
    return alpha << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
}

FilterRaster tinted(const FilterRaster& source, const std::vector<float>& mask, uint32_t colour) {
    FilterRaster out;
    out.width = source.width;
    out.height = source.height;
    out.x = source.x;
    out.y = source.y;
    out.pixels.resize(mask.size());
    for (size_t i = 0; i < mask.size(); ++i)
        out.pixels[i] = premultipliedPixel(colour, mask[i]);
    return out;
}

} // namespace

std::vector<float> Filter::blurredAlpha(const FilterRaster& source, float blurX, float blurY, int passes) {
    std::vector<float> a(source.pixels.size());
    for (size_t i = 0; i < a.size(); ++i)
        a[i] = static_cast<float>(source.pixels[i] >> 24) / 255.0f;
    std::vector<float> tmp;
    int kx = halfBox(blurX), ky = halfBox(blurY);
    for (int p = 0; p < passesOf(passes); ++p) {
        boxPass(a, tmp, source.width, source.height, kx, true);
        boxPass(a, tmp, source.width, source.height, ky, false);
    }
    return a;
}

int GlowFilter::margin() const {
    return halfBox(std::max(blurX, blurY)) * passesOf(quality) + 2;
}

FilterRaster GlowFilter::apply(const FilterRaster& source) const {
    std::vector<float> m = blurredAlpha(source, blurX, blurY, quality);
    for (size_t i = 0; i < m.size(); ++i) {
        float covered = std::clamp(inner ? (1 - m[i]) * strength : m[i] * strength, 0.0f, 1.0f);
        if (inner)
            covered *= static_cast<float>(source.pixels[i] >> 24) / 255.0f;
        m[i] = covered * alpha;
    }
    FilterRaster out = tinted(source, m, colour);
    out.above = inner;
    return out;
}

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
    out.x += distance * std::cos(angle * DEG);
    out.y += distance * std::sin(angle * DEG);
    return out;
}

std::vector<float> DropShadowFilter::signature() const {
    return { 2, distance, angle, static_cast<float>(colour), alpha, blurX, blurY, strength,
             static_cast<float>(quality) };
}

} // namespace velunta
