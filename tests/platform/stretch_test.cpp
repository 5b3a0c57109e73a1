#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Stretcher.h"

using namespace velunta;

namespace {

struct Picture {
    int width, height;
    std::vector<uint32_t> pixels;
    Picture(int w, int h, uint32_t fill = 0) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
    Stretcher::Picture view() { return { pixels.data(), width, height, static_cast<size_t>(width) * 4 }; }
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Bilinear sampling written out plainly, in floating point: output centres onto source centres,
// the edges held.
double reference(const Picture& src, int dw, int dh, int x, int y, int channel) {
    auto axis = [](int i, int from, int to, int& a, int& b, double& t) {
        double pos = (i + 0.5) * from / to - 0.5;
        pos = std::clamp(pos, 0.0, static_cast<double>(from - 1));
        a = static_cast<int>(std::floor(pos));
        b = std::min(a + 1, from - 1);
        t = pos - a;
    };
    int x0, x1, y0, y1;
    double tx, ty;
    axis(x, src.width, dw, x0, x1, tx);
    axis(y, src.height, dh, y0, y1, ty);
    auto c = [&](int sx, int sy) { return static_cast<double>((src.at(sx, sy) >> (8 * channel)) & 0xFF); };
    const double top = c(x0, y0) * (1 - tx) + c(x1, y0) * tx;
    const double bottom = c(x0, y1) * (1 - tx) + c(x1, y1) * tx;
    return top * (1 - ty) + bottom * ty;
}

struct SizeCase {
    const char* name;
    int sw, sh, dw, dh;
};
const SizeCase SIZES[] = {
    { "stage_to_4_3", 1280, 720, 1024, 768 },  { "stage_to_full_hd", 1280, 720, 1920, 1080 },
    { "stage_to_1366", 1280, 720, 1366, 768 }, { "stage_halved", 1280, 720, 640, 360 },
    { "same_size", 1280, 720, 1280, 720 },     { "to_one_pixel", 1280, 720, 1, 1 },
    { "from_one_pixel", 1, 1, 7, 5 },          { "small_to_large", 3, 2, 1000, 700 },
    { "one_row", 9, 1, 700, 400 },             { "odd_sizes", 33, 17, 101, 59 },
};

class StretchTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(StretchTest, EveryOutputPixelIsTheBilinearSampleOfTheSource) {
    const SizeCase c = GetParam();
    // Channels that vary apart: red across, green down, blue along a diagonal, the top byte by a
    // pattern of its own.
    Picture src(c.sw, c.sh);
    for (int y = 0; y < c.sh; ++y)
        for (int x = 0; x < c.sw; ++x)
            src.pixels[static_cast<size_t>(y) * c.sw + x] =
                (uint32_t((x * 7 + y * 3) & 0xFF) << 24) | (uint32_t(x * 255 / std::max(1, c.sw - 1)) << 16) |
                (uint32_t(y * 255 / std::max(1, c.sh - 1)) << 8) | uint32_t(((x + y) * 5) & 0xFF);
    Picture out(c.dw, c.dh, 0xDEADBEEF);
    Stretcher stretcher;
    for (int round = 0; round < 2; ++round) { // the second over the kept mapping and running helpers
        std::fill(out.pixels.begin(), out.pixels.end(), 0xDEADBEEF);
        auto from = src.view(), to = out.view();
        stretcher.stretch(from, to);
        int worst = 0;
        for (int y = 0; y < c.dh; ++y)
            for (int x = 0; x < c.dw; ++x)
                for (int ch = 0; ch < 4; ++ch) {
                    const int got = (out.at(x, y) >> (8 * ch)) & 0xFF;
                    worst = std::max(worst, static_cast<int>(std::ceil(std::fabs(got - reference(src, c.dw, c.dh, x, y, ch)))));
                }
        // Positions and weights in 1/256 steps and a truncation after each of the two passes keep
        // within three levels, even where neighbouring source pixels lie half the range apart.
        EXPECT_LE(worst, 3) << "round " << round;
    }
}

TEST_P(StretchTest, AFlatColourStaysExactlyThatColour) {
    const SizeCase c = GetParam();
    for (uint32_t colour : { 0xFFFFFFFFu, 0x00000000u, 0xFF102030u, 0x80FF7F01u }) {
        Picture src(c.sw, c.sh, colour), out(c.dw, c.dh, ~colour);
        Stretcher stretcher;
        auto from = src.view(), to = out.view();
        stretcher.stretch(from, to);
        EXPECT_EQ(std::count(out.pixels.begin(), out.pixels.end(), colour), static_cast<long>(out.pixels.size()))
            << std::hex << colour;
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, StretchTest, ::testing::ValuesIn(SIZES),
                         [](const auto& info) { return std::string(info.param.name); });

// The rows of a picture need not lie next to each other (a window's surface has a pitch of its
// own): nothing outside the rows' pixels is written.
TEST(Stretch, WritesOnlyThePixelsOfEachRow) {
    Picture src(1280, 720, 0xFF00FF00u);
    const int w = 1024, h = 768, pitchPixels = 1100;
    std::vector<uint32_t> buffer(static_cast<size_t>(pitchPixels) * h, 0x12345678u);
    Stretcher stretcher;
    auto from = src.view();
    stretcher.stretch(from, { buffer.data(), w, h, static_cast<size_t>(pitchPixels) * 4 });
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < pitchPixels; ++x)
            ASSERT_EQ(buffer[static_cast<size_t>(y) * pitchPixels + x], x < w ? 0xFF00FF00u : 0x12345678u)
                << x << "," << y;
}

} // namespace
