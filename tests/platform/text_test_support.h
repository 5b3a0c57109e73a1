/*
 * Renders text fields in memory, so that tests can check pixels and draw calls without a window. A
 * field uploads its raster to CaptureContext, which copies the pixels before making a real SDL
 * texture, and then draws that texture, which is only recorded. TextTest puts its fonts, loop and
 * stage into the global Platform and takes them out again, so no test leaves pointers to dead
 * objects behind.
 */
#pragma once
// Shared by the text tests: the run's fonts and loop, and a render context over SDL's software
// renderer that keeps a copy of every raster it is given.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/core/Platform.h"
#include "platform/display/RenderContext.h"
#include "platform/display/Stage.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextField.h"

namespace velunta::texttest {

class CaptureContext final : public RenderContext {
public:
    struct Raster {
        int width { 0 };
        int height { 0 };
        std::vector<uint32_t> pixels; // premultiplied 0xAARRGGBB
        // Counts a pixel with any alpha at all, so 0x01000000 weighs as much as a solid one.
        int inked() const {
            int n = 0;
            for (uint32_t p : pixels)
                n += (p >> 24) != 0;
            return n;
        }
    };

    CaptureContext() {
        m_surface = SDL_CreateRGBSurfaceWithFormat(0, Stage::WIDTH, Stage::HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
        m_renderer = SDL_CreateSoftwareRenderer(m_surface);
    }
    // The renderer draws into the surface, so it has to go first.
    ~CaptureContext() override {
        SDL_DestroyRenderer(m_renderer);
        SDL_FreeSurface(m_surface);
    }

    SDL_Renderer* sdlRenderer() override { return m_renderer; }
    uint64_t epoch() const override { return 1; }
    SDL_Texture* uploadPremultiplied(const void* pixels, int w, int h, int stride) override {
        Raster r { w, h, {} };
        r.pixels.resize(static_cast<size_t>(w) * h);
        // Copied row by row because stride may exceed the w * 4 bytes in use. With w 100 and
        // stride 416, row 2 starts at byte 832 of the source but at pixel 200 of the copy.
        for (int y = 0; y < h; ++y)
            std::memcpy(&r.pixels[static_cast<size_t>(y) * w], static_cast<const uint8_t*>(pixels) + y * stride, w * 4);
        uploads.push_back(std::move(r));
        SDL_Texture* t = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, w, h);
        SDL_UpdateTexture(t, nullptr, pixels, stride);
        return t;
    }
    void drawTexture(SDL_Texture*, const Rect& dest, const Matrix& world, float alpha, bool) override {
        draws.push_back({ dest, world, alpha });
    }
    uint64_t drawCalls() const override { return draws.size(); }

    struct Draw {
        Rect dest;
        Matrix world;
        float alpha;
    };
    std::vector<Raster> uploads;
    std::vector<Draw> draws;

private:
    SDL_Surface* m_surface { nullptr };
    SDL_Renderer* m_renderer { nullptr };
};

// A stage, a loop on a manual clock and the fonts, set as the run's services.
class TextTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(fonts.load(), "");
        Platform::get().fonts = &fonts;
        Platform::get().loop = &loop;
        Platform::get().stage = stage.get();
    }
    void TearDown() override {
        // Children leave while the services are still set.
        stage->removeChildren();
        Platform::get().fonts = nullptr;
        Platform::get().loop = nullptr;
        Platform::get().stage = nullptr;
    }

    std::shared_ptr<TextField> field(const std::string& text, float size = 20, float w = 200, float h = 100) {
        auto tf = std::make_shared<TextField>();
        TextFormat f;
        f.size = size;
        tf->setDefaultTextFormat(f);
        tf->setBoxWidth(w);
        tf->setBoxHeight(h);
        // Set last, so that the text takes the default format given above.
        tf->setText(text);
        return tf;
    }
    // Renders a field alone at the given world transform and returns what it uploaded.
    const CaptureContext::Raster* draw(TextField& tf, Matrix world = {}) {
        size_t before = ctx.uploads.size();
        tf.render(ctx, world, 1);
        // Points into uploads, so a later upload can invalidate it; copy the raster to keep it.
        return ctx.uploads.size() > before ? &ctx.uploads.back() : nullptr;
    }

    Fonts fonts { Fonts::defaultFolders("") };
    ManualClock clock;
    // Takes the clock when built, so the clock must be declared above it.
    EventLoop loop { clock };
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    CaptureContext ctx;
};

} // namespace velunta::texttest
