/*
 * Draws a stage into an offscreen target and hands its pixels to tests as plain colours. SetUp
 * makes the target, a new stage and a white background; a test adds objects to the stage, calls
 * draw(), then asks at() or near(). Those two read the copy held in pixels, so a change to the
 * stage shows up there after another draw(), not before.
 */
#pragma once
// Shared by the pixel tests: a headless target, a stage, and helpers to read the drawn stage.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Stage.h"
#include "platform/image/Picture.h"
#include "platform/render/HeadlessTarget.h"

namespace velunta::testing {

inline PicturePtr solidPicture(int w, int h, uint32_t argbStraight, std::string path = {}) {
    auto p = std::make_shared<Picture>();
    p->width = w;
    p->height = h;
    p->stride = w * 4;
    uint32_t a = argbStraight >> 24;
    // Premultiplies one channel by alpha, the 127 rounding to nearest: channel 100 at alpha 128
    // gives (12800 + 127) / 255 = 50, and 255 gives 128, equal to the alpha.
    auto ch = [&](int s) { return (((argbStraight >> s) & 0xFF) * a + 127) / 255; };
    uint32_t pm = a << 24 | ch(16) << 16 | ch(8) << 8 | ch(0);
    p->pixels.resize(static_cast<size_t>(w) * h * 4);
    auto* px = reinterpret_cast<uint32_t*>(p->pixels.data());
    for (int i = 0; i < w * h; ++i)
        px[i] = pm;
    p->sourcePath = std::move(path);
    return p;
}

struct Rgb {
    int r, g, b;
};

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        target = HeadlessTarget::create(error);
        ASSERT_TRUE(target) << error;
        stage = std::make_shared<Stage>();
        renderer().setBackgroundColour(0xFFFFFF);
    }

    Renderer& renderer() { return target->renderer(); }

    // Draws (forced) and reads the stage back.
    void draw() {
        renderer().forceRedraw();
        renderer().renderFrame(*stage);
        std::string error;
        ASSERT_TRUE(renderer().readStagePixels(pixels, error)) << error;
    }

    Rgb at(int x, int y) const {
        // Rows lie one after another without padding. Nothing checks the range, and pixels is
        // empty before the first read, so call draw() first and keep x and y on the stage.
        uint32_t p = pixels[static_cast<size_t>(y) * Stage::WIDTH + x];
        return { static_cast<int>((p >> 16) & 0xFF), static_cast<int>((p >> 8) & 0xFF), static_cast<int>(p & 0xFF) };
    }

    // Within `tol` of the expected colour, per channel.
    ::testing::AssertionResult near(int x, int y, Rgb want, int tol = 3) const {
        Rgb got = at(x, y);
        if (std::abs(got.r - want.r) <= tol && std::abs(got.g - want.g) <= tol && std::abs(got.b - want.b) <= tol)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "at (" << x << ", " << y << ") got " << got.r << "," << got.g << ","
                                             << got.b << " want " << want.r << "," << want.g << "," << want.b;
    }

    std::unique_ptr<HeadlessTarget> target;
    std::shared_ptr<Stage> stage;
    std::vector<uint32_t> pixels;
};

} // namespace velunta::testing
