// A software-rendered frame shown in a window larger or smaller than the stage, as a machine
// without an accelerated renderer shows every frame: the app's window and renderer (the stage
// drawn into its picture, stretched over the window's) against SDL's software renderer bound to
// a window doing the same work the plain way (the stage drawn into a target texture in the
// window's format, stretched over the window by SDL, presented). Each frame draws one full-stage
// picture and presents it; the two sides alternate over rounds and the medians are compared.
// Runs on the display SDL finds (SDL_VIDEODRIVER=dummy without one).
//   bench-window [--rounds N]
#include <SDL.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/window/Window.h"

using namespace velunta;
using namespace velunta::bench;

namespace {

constexpr int FRAMES = 40;
constexpr double TARGET_RATIO = 1.10;

// An opaque stage-sized picture with something in every pixel.
PicturePtr stagePicture() {
    auto p = std::make_shared<Picture>();
    p->width = Stage::WIDTH;
    p->height = Stage::HEIGHT;
    p->stride = Stage::WIDTH * 4;
    p->pixels.resize(static_cast<size_t>(p->stride) * p->height);
    for (int y = 0; y < p->height; ++y)
        for (int x = 0; x < p->width; ++x) {
            uint8_t* px = &p->pixels[static_cast<size_t>(y) * p->stride + x * 4];
            px[0] = uint8_t(x * 3 + y), px[1] = uint8_t(y * 2), px[2] = uint8_t(x ^ y), px[3] = 255;
        }
    return p;
}

struct Ours {
    std::unique_ptr<Window> window;
    Stage stage;
    bool open(int w, int h, PicturePtr picture, std::string& error) {
        Window::Options o;
        o.hidden = true;
        o.fullscreenAtStart = false;
        window = Window::create(o, error);
        if (!window)
            return false;
        SDL_SetWindowSize(window->sdlWindow(), w, h);
        stage.addChild(std::make_shared<Bitmap>(std::move(picture)));
        window->renderer().renderFrame(stage);
        return true;
    }
    void frame() {
        window->renderer().forceRedraw();
        window->renderer().renderFrame(stage);
    }
};

struct Plain {
    SDL_Window* window { nullptr };
    SDL_Renderer* renderer { nullptr };
    SDL_Texture* target { nullptr };
    SDL_Texture* picture { nullptr };
    bool open(int w, int h, const Picture& pic, std::string& error) {
        window = SDL_CreateWindow("plain", 0, 0, w, h, SDL_WINDOW_HIDDEN);
        renderer = window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE) : nullptr;
        if (!renderer) {
            error = SDL_GetError();
            return false;
        }
        const Uint32 format = SDL_GetWindowPixelFormat(window) == SDL_PIXELFORMAT_RGB888
                                  ? static_cast<Uint32>(SDL_PIXELFORMAT_RGB888)
                                  : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
        target = SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_TARGET, Stage::WIDTH, Stage::HEIGHT);
        picture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STATIC, pic.width, pic.height);
        SDL_UpdateTexture(picture, nullptr, pic.pixels.data(), pic.stride);
        SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_NONE);
        SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
        SDL_SetTextureScaleMode(target, SDL_ScaleModeLinear);
        return target && picture;
    }
    void frame() {
        SDL_SetRenderTarget(renderer, target);
        SDL_RenderCopy(renderer, picture, nullptr, nullptr);
        SDL_SetRenderTarget(renderer, nullptr);
        SDL_RenderCopy(renderer, target, nullptr, nullptr);
        SDL_RenderPresent(renderer);
    }
    ~Plain() {
        if (picture)
            SDL_DestroyTexture(picture);
        if (target)
            SDL_DestroyTexture(target);
        if (renderer)
            SDL_DestroyRenderer(renderer);
        if (window)
            SDL_DestroyWindow(window);
    }
};

template <class Side>
double frameMs(Side& side) {
    std::vector<double> ms;
    for (int i = 0; i < FRAMES; ++i) {
        const auto t0 = Wall::now();
        side.frame();
        ms.push_back(msSince(t0));
    }
    return median(ms);
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 7;
    if (!readOptions(argc, argv, { { "--rounds", &rounds, 1 } }, {}, "bench-window [--rounds N]"))
        return 2;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "bench-window: no display: %s\n", SDL_GetError());
        return 1;
    }
    const PicturePtr picture = stagePicture();
    const int sizes[][2] = { { 1024, 768 }, { 1366, 768 }, { 1920, 1080 } };
    double oursTotal = 0, plainTotal = 0;
    for (const auto& size : sizes) {
        std::string error;
        Ours ours;
        Plain plain;
        if (!ours.open(size[0], size[1], picture, error) || !plain.open(size[0], size[1], *picture, error)) {
            std::fprintf(stderr, "bench-window: %s\n", error.c_str());
            return 1;
        }
        std::vector<double> o, p;
        for (int r = 0; r < rounds; ++r) {
            o.push_back(frameMs(ours));
            p.push_back(frameMs(plain));
        }
        const std::string name = "window_" + std::to_string(size[0]) + "x" + std::to_string(size[1]);
        printFigure((name + "_frame_ms").c_str(), median(o), 3);
        printFigure((name + "_baseline_frame_ms").c_str(), median(p), 3);
        oursTotal += median(o);
        plainTotal += median(p);
    }
    printFigure("rounds", rounds, 0);
    printFigure("ratio", oursTotal / plainTotal, "<=", TARGET_RATIO, 3);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return 0;
}
