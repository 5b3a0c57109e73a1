// Frame cost of the busiest stretches of the intro and the learning objectives: the pages' own
// scenes played by their timelines on the software renderer, against raw SDL drawing the very
// same textures with the same transforms and alphas in the same run. Also counts the textures
// made after a first pass over each whole timeline: art that only moves is never rasterised again.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "modules/opening_closing/AnimatedPage.h"
#include "platform/core/Platform.h"
#include "platform/display/Stage.h"
#include "platform/render/HeadlessTarget.h"
#include "platform/text/Fonts.h"
#include "platform/timeline/Clip.h"

using namespace velunta;

namespace {

constexpr int WINDOW = 90; // frames around the busiest one
constexpr int ROUNDS = 8;  // each side plays the window this often, in turns

struct Draw {
    SDL_Texture* texture;
    Rect dest;
    Matrix world;
    float alpha;
    bool smooth;
};

// Walks the tree as the renderer would, recording every draw and drawing nothing; textures are
// made by the real renderer, so its objects keep them for the timed passes.
class RecordingContext final : public RenderContext {
  public:
    explicit RecordingContext(Renderer& r) : m_r(r) {}
    SDL_Renderer* sdlRenderer() override { return m_r.sdlRenderer(); }
    uint64_t epoch() const override { return m_r.epoch(); }
    SDL_Texture* uploadPremultiplied(const void* pixels, int w, int h, int stride) override {
        return m_r.uploadPremultiplied(pixels, w, h, stride);
    }
    void drawTexture(SDL_Texture* tex, const Rect& dest, const Matrix& world, float alpha,
                     bool smooth) override {
        alpha = std::clamp(alpha, 0.0f, 1.0f);
        if (tex && !dest.isEmpty() && alpha > 0)
            draws.push_back({tex, dest, world, alpha, smooth});
    }
    uint64_t drawCalls() const override { return draws.size(); }
    std::weak_ptr<TextureKeeper> textureKeeper() const override { return m_r.textureKeeper(); }
    std::vector<Draw> draws;

  private:
    Renderer& m_r;
};

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The baseline: the recorded draws of each frame, with the renderer's own blending, into a stage
// target of its own stretched to the output, as the renderer does.
class RawSdl {
  public:
    RawSdl(SDL_Renderer* sdl, bool premultiplied) : m_sdl(sdl), m_premultiplied(premultiplied) {
        m_target = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, Stage::WIDTH,
                                     Stage::HEIGHT);
        SDL_SetTextureBlendMode(m_target, SDL_BLENDMODE_NONE);
    }
    ~RawSdl() { SDL_DestroyTexture(m_target); }

    void frame(const std::vector<Draw>& draws) {
        static const int INDICES[6] = {0, 1, 2, 0, 2, 3};
        SDL_SetRenderTarget(m_sdl, m_target);
        SDL_SetRenderDrawBlendMode(m_sdl, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(m_sdl, 255, 255, 255, 255);
        SDL_RenderClear(m_sdl);
        for (const Draw& d : draws) {
            const auto a8 = static_cast<Uint8>(std::lround(d.alpha * 255));
            const SDL_Color c = m_premultiplied ? SDL_Color{a8, a8, a8, a8} : SDL_Color{255, 255, 255, a8};
            const Point p[4] = {
                d.world.apply({d.dest.x, d.dest.y}), d.world.apply({d.dest.right(), d.dest.y}),
                d.world.apply({d.dest.right(), d.dest.bottom()}), d.world.apply({d.dest.x, d.dest.bottom()})};
            const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
            SDL_Vertex v[4];
            for (int i = 0; i < 4; ++i)
                v[i] = SDL_Vertex{SDL_FPoint{p[i].x, p[i].y}, c, SDL_FPoint{uv[i][0], uv[i][1]}};
            SDL_SetTextureScaleMode(d.texture, d.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            SDL_RenderGeometry(m_sdl, d.texture, v, 4, INDICES, 6);
        }
        SDL_SetRenderTarget(m_sdl, nullptr);
        SDL_SetRenderDrawColor(m_sdl, 0, 0, 0, 255);
        SDL_RenderClear(m_sdl);
        SDL_RenderCopy(m_sdl, m_target, nullptr, nullptr);
        SDL_RenderPresent(m_sdl);
    }

  private:
    SDL_Renderer* m_sdl;
    bool m_premultiplied;
    SDL_Texture* m_target{nullptr};
};

struct Result {
    double ours{0}, baseline{0};
    int frames{0};
};

Result measure(const char* name, const opening::AnimatedPage& page, Renderer& r, Stage& stage) {
    auto clip = std::make_shared<Clip>(opening::sceneTimeline(page));
    stage.addChild(clip);
    const uint64_t uploadsBefore = r.textureUploads();

    // The first pass over the whole timeline, drawn frame by frame as the loop plays it: every
    // piece is rasterised here. It finds the busiest frame too.
    int busiest = 1;
    uint64_t most = 0;
    clip->gotoAndPlay(1);
    const auto firstStart = std::chrono::steady_clock::now();
    for (int f = 1; f <= page.lastFrame; ++f) {
        if (f > 1)
            clip->tick();
        r.renderFrame(stage);
        if (r.drawCalls() > most) {
            most = r.drawCalls();
            busiest = f;
        }
    }
    const double firstMs = msSince(firstStart);
    const uint64_t uploadsAfterFirst = r.textureUploads();

    const int from = std::clamp(busiest - WINDOW / 2, 1, std::max(1, page.lastFrame - WINDOW + 1));
    const int to = std::min(page.lastFrame, from + WINDOW - 1);
    std::vector<std::vector<Draw>> recorded;
    RecordingContext recorder(r);
    for (int f = from; f <= to; ++f) {
        clip->gotoAndStop(f);
        recorder.draws.clear();
        stage.render(recorder, stage.localMatrix(), stage.alpha());
        recorded.push_back(recorder.draws);
    }

    RawSdl raw(r.sdlRenderer(), r.premultipliedBlending());
    Result res;
    for (int round = 0; round < ROUNDS; ++round) {
        auto t0 = std::chrono::steady_clock::now();
        clip->gotoAndPlay(from);
        r.forceRedraw();
        r.renderFrame(stage);
        for (int f = from + 1; f <= to; ++f) {
            clip->tick();
            r.renderFrame(stage);
        }
        res.ours += msSince(t0);
        t0 = std::chrono::steady_clock::now();
        for (const auto& draws : recorded)
            raw.frame(draws);
        res.baseline += msSince(t0);
        res.frames += to - from + 1;
    }

    // A second whole pass: nothing is rasterised again.
    clip->gotoAndPlay(1);
    r.renderFrame(stage);
    for (int f = 2; f <= page.lastFrame; ++f) {
        clip->tick();
        r.renderFrame(stage);
    }
    const uint64_t uploadsAfter = r.textureUploads() - uploadsAfterFirst;

    std::printf("%s_frames: %d\n", name, page.lastFrame);
    std::printf("%s_first_pass_ms: %.1f\n", name, firstMs);
    std::printf("%s_textures: %llu\n", name,
                static_cast<unsigned long long>(uploadsAfterFirst - uploadsBefore));
    std::printf("%s_busiest_frame: %d\n", name, busiest);
    std::printf("%s_draws_at_busiest: %zu\n", name, recorded[busiest - from].size());
    std::printf("%s_window: %d-%d\n", name, from, to);
    std::printf("%s_velunta_frame_ms: %.3f\n", name, res.ours / res.frames);
    std::printf("%s_baseline_frame_ms: %.3f\n", name, res.baseline / res.frames);
    std::printf("%s_textures_after_first_pass: %llu\n", name, static_cast<unsigned long long>(uploadsAfter));
    stage.removeChild(clip.get());
    clip->releaseScripts();
    return res;
}

} // namespace

int main() {
    Fonts fonts(Fonts::defaultFolders(VELUNTA_BUILD_INSTALL_DIR));
    const std::string fontError = fonts.load();
    if (!fontError.empty()) {
        std::fprintf(stderr, "bench-animation: %s\n", fontError.c_str());
        return 1;
    }
    Platform::get().fonts = &fonts;
    std::string error;
    auto target = HeadlessTarget::create(error);
    if (!target) {
        std::fprintf(stderr, "bench-animation: %s\n", error.c_str());
        return 1;
    }
    auto stage = std::make_shared<Stage>();
    Result intro = measure("intro", opening::introPage(), target->renderer(), *stage);
    Result tujuan = measure("tujuan", opening::tujuanPage(), target->renderer(), *stage);
    std::printf("velunta_frame_ms: %.3f\n", (intro.ours + tujuan.ours) / (intro.frames + tujuan.frames));
    std::printf("baseline_frame_ms: %.3f\n",
                (intro.baseline + tujuan.baseline) / (intro.frames + tujuan.frames));
    std::printf("ratio: %.3f\n", (intro.ours + tujuan.ours) / (intro.baseline + tujuan.baseline));
    Platform::get().fonts = nullptr;
    return 0;
}
