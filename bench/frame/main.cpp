// Frame cost of a lesson-like scene on the software renderer, against raw SDL drawing the same
// textures with the same transforms in the same run.
#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Bitmap.h"
#include "platform/display/Filter.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/core/Platform.h"
#include "platform/render/HeadlessTarget.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextField.h"

using namespace velunta;

namespace {

constexpr int FRAMES = 600;

// Premultiplied pixels drawn by Cairo.
struct Raster {
    int width { 0 }, height { 0 }, stride { 0 };
    std::vector<uint8_t> pixels;
};

template <class Draw>
Raster drawRaster(int w, int h, Draw draw) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(s);
    Raster r;
    r.width = w;
    r.height = h;
    r.stride = cairo_image_surface_get_stride(s);
    const uint8_t* d = cairo_image_surface_get_data(s);
    r.pixels.assign(d, d + static_cast<size_t>(r.stride) * h);
    cairo_surface_destroy(s);
    return r;
}

PicturePtr toPicture(const Raster& r, std::string path) {
    auto p = std::make_shared<Picture>();
    p->width = r.width;
    p->height = r.height;
    p->stride = r.stride;
    p->pixels = r.pixels;
    p->sourcePath = std::move(path);
    return p;
}

Raster background() {
    return drawRaster(Stage::WIDTH, Stage::HEIGHT, [](cairo_t* cr) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, 0, Stage::HEIGHT);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.55, 0.8, 0.95);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.95, 0.9, 0.7);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    });
}

// A picture with soft transparent edges, as cut-out lesson art has.
Raster picture(int w, int h, int seed) {
    return drawRaster(w, h, [&](cairo_t* cr) {
        cairo_set_source_rgba(cr, (seed * 37 % 255) / 255.0, (seed * 91 % 255) / 255.0, (seed * 53 % 255) / 255.0, 0.9);
        cairo_arc(cr, w / 2.0, h / 2.0, std::min(w, h) / 2.0 - 2, 0, 2 * 3.14159265);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_rectangle(cr, w * 0.25, h * 0.4, w * 0.5, h * 0.2);
        cairo_fill(cr);
    });
}

Raster textLike(int i) {
    return drawRaster(420, 60, [&](cairo_t* cr) {
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
        cairo_set_font_size(cr, 22);
        cairo_set_source_rgb(cr, 0.1, 0.1, 0.2);
        cairo_move_to(cr, 4, 24);
        std::string line = "Teks laporan hasil observasi " + std::to_string(i + 1);
        cairo_show_text(cr, line.c_str());
        cairo_move_to(cr, 4, 52);
        cairo_show_text(cr, "mengamati objek secara langsung");
    });
}

// One animated item: the same numbers drive the display object and the raw baseline.
struct Item {
    Item(float bx, float by, float bs, float ba, float ph, float sp, bool anim = true)
        : baseX(bx), baseY(by), baseScale(bs), baseAlpha(ba), phase(ph), speed(sp), animated(anim) {}
    float baseX, baseY, baseScale, baseAlpha, phase, speed;
    bool animated;
    bool scales { true };
    float x { 0 }, y { 0 }, scale { 1 }, alpha { 1 };
    void step(int frame) {
        if (!animated) {
            x = baseX, y = baseY, scale = baseScale, alpha = baseAlpha;
            return;
        }
        float t = frame * speed + phase;
        x = baseX + 30 * std::sin(t);
        y = baseY + 20 * std::cos(t * 0.7f);
        scale = scales ? baseScale * (1 + 0.15f * std::sin(t * 1.3f)) : baseScale;
        alpha = std::clamp(baseAlpha + 0.25f * std::sin(t * 0.9f), 0.05f, 1.0f);
    }
    Matrix matrix() const { return { scale, 0, 0, scale, x, y }; }
};

struct Scene {
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::vector<Item> items;
    std::vector<DisplayObjectPtr> objects;
    // For the baseline: each item's texture (and a glow beneath for some) with its local rect.
    struct Layer {
        Raster raster;
        Rect dest;
    };
    std::vector<std::vector<Layer>> layers;
    std::vector<bool> smooth;
};

Scene buildScene() {
    Scene s;
    auto add = [&](DisplayObjectPtr obj, Item it, std::vector<Scene::Layer> layers, bool smooth) {
        s.stage->addChild(obj);
        it.step(0);
        s.items.push_back(it);
        s.objects.push_back(std::move(obj));
        s.layers.push_back(std::move(layers));
        s.smooth.push_back(smooth);
    };
    Raster bg = background();
    add(std::make_shared<Bitmap>(toPicture(bg, "image/bg.png"), true), { 0, 0, 1, 1, 0, 0, false },
        { { bg, { 0, 0, Stage::WIDTH, Stage::HEIGHT } } }, true);
    for (int i = 0; i < 40; ++i) {
        int w = 100 + (i * 73) % 301, h = 100 + (i * 41) % 301;
        Raster r = picture(w, h, i);
        Item it { static_cast<float>((i * 157) % 1100), static_cast<float>((i * 89) % 560), 0.6f + (i % 5) * 0.15f,
                  0.75f, i * 0.4f, 0.03f + (i % 7) * 0.004f };
        add(std::make_shared<Bitmap>(toPicture(r, "image/p" + std::to_string(i) + ".png"), true), it,
            { { r, { 0, 0, static_cast<float>(w), static_cast<float>(h) } } }, true);
    }
    for (int i = 0; i < 10; ++i) {
        // A real text field; the baseline draws a text-like raster of the same box.
        Raster r = textLike(i);
        auto tf = std::make_shared<TextField>();
        TextFormat f;
        f.size = 22;
        f.bold = true;
        f.colour = 0x1A1A33;
        tf->setDefaultTextFormat(f);
        tf->setMultiline(true);
        tf->setWordWrap(true);
        tf->setBoxWidth(static_cast<float>(r.width));
        tf->setBoxHeight(static_cast<float>(r.height));
        tf->setText("Teks laporan hasil observasi " + std::to_string(i + 1) + "\nmengamati objek secara langsung");
        Item it { 40.0f + (i % 2) * 620, 40.0f + i * 64, 1, 1, i * 0.3f, 0.02f };
        it.animated = i < 3; // most text stands still; the rest slides and fades
        it.scales = false;
        add(tf, it, { { r, { 0, 0, static_cast<float>(r.width), static_cast<float>(r.height) } } }, true);
    }
    for (int i = 0; i < 20; ++i) {
        auto sh = std::make_shared<Shape>();
        float w = 120 + (i % 4) * 30, h = 44;
        sh->lineStyle(2, 0x334466);
        sh->beginFill(0xFFFFFF - i * 0x070503, 0.95f);
        sh->drawRoundRect(0, 0, w, h, h);
        sh->endFill();
        bool glow = i < 4;
        if (glow)
            sh->setFilters({ std::make_shared<GlowFilter>(0xFFEE55, 0.9f, 12, 12, 2, 2) });
        // The baseline draws the same rasters: the shape's own and, for four, its glow.
        Rect b = sh->contentBounds();
        int ox = static_cast<int>(std::floor(b.x)) - 1, oy = static_cast<int>(std::floor(b.y)) - 1;
        int rw = static_cast<int>(std::ceil(b.right())) + 1 - ox, rh = static_cast<int>(std::ceil(b.bottom())) + 1 - oy;
        Raster own = drawRaster(rw, rh, [&](cairo_t* cr) {
            cairo_translate(cr, -ox, -oy);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_fill(cr);
        });
        std::vector<Scene::Layer> layers;
        if (glow) {
            GlowFilter g(0xFFEE55, 0.9f, 12, 12, 2, 2);
            int m = g.margin();
            FilterRaster src;
            src.width = rw + 2 * m;
            src.height = rh + 2 * m;
            src.pixels.assign(static_cast<size_t>(src.width) * src.height, 0);
            FilterRaster out = g.apply(src);
            Raster gr;
            gr.width = out.width;
            gr.height = out.height;
            gr.stride = out.width * 4;
            gr.pixels.assign(reinterpret_cast<uint8_t*>(out.pixels.data()),
                             reinterpret_cast<uint8_t*>(out.pixels.data()) + out.pixels.size() * 4);
            layers.push_back({ gr, { static_cast<float>(ox - m), static_cast<float>(oy - m),
                                     static_cast<float>(gr.width), static_cast<float>(gr.height) } });
        }
        layers.push_back({ own, { static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(rw),
                                  static_cast<float>(rh) } });
        Item it { 60.0f + (i % 5) * 240, 420.0f + (i / 5) * 70, 1, 1, i * 0.5f, 0.025f };
        it.animated = i % 2 == 0;
        add(sh, it, std::move(layers), true);
    }
    return s;
}

void apply(Scene& s, int frame) {
    for (size_t i = 0; i < s.items.size(); ++i) {
        Item& it = s.items[i];
        it.step(frame);
        DisplayObject& o = *s.objects[i];
        o.setX(it.x);
        o.setY(it.y);
        o.setScale(it.scale);
        o.setAlpha(it.alpha);
    }
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

double runOurs(Scene& s, Renderer& r) {
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 1; f <= FRAMES; ++f) {
        apply(s, f);
        r.renderFrame(*s.stage);
    }
    return msSince(t0);
}

// The raw baseline: the same kind of textures (uploaded as the renderer does on this back-end),
// the same transforms and alphas, the same stage target stretched to the output.
double runBaseline(Scene& s, SDL_Renderer* sdl, bool premultiplied) {
    SDL_BlendMode blend = premultiplied
                              ? SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                                           SDL_BLENDOPERATION_ADD, SDL_BLENDFACTOR_ONE,
                                                           SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD)
                              : SDL_BLENDMODE_BLEND;
    std::vector<std::vector<SDL_Texture*>> tex(s.layers.size());
    for (size_t i = 0; i < s.layers.size(); ++i)
        for (auto& l : s.layers[i]) {
            SDL_Texture* t = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, l.raster.width,
                                               l.raster.height);
            SDL_UpdateTexture(t, nullptr, l.raster.pixels.data(), l.raster.stride);
            SDL_SetTextureBlendMode(t, blend);
            SDL_SetTextureScaleMode(t, s.smooth[i] ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            tex[i].push_back(t);
        }
    SDL_Texture* target =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, Stage::WIDTH, Stage::HEIGHT);
    SDL_SetTextureBlendMode(target, SDL_BLENDMODE_NONE);
    const int idx[6] = { 0, 1, 2, 0, 2, 3 };
    auto t0 = std::chrono::steady_clock::now();
    for (int f = 1; f <= FRAMES; ++f) {
        SDL_SetRenderTarget(sdl, target);
        SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
        SDL_RenderClear(sdl);
        for (size_t i = 0; i < s.items.size(); ++i) {
            Item& it = s.items[i];
            it.step(f);
            Matrix m = it.matrix();
            auto a8 = static_cast<Uint8>(std::lround(it.alpha * 255));
            SDL_Color c = premultiplied ? SDL_Color { a8, a8, a8, a8 } : SDL_Color { 255, 255, 255, a8 };
            for (size_t k = 0; k < tex[i].size(); ++k) {
                const Rect& d = s.layers[i][k].dest;
                Point p[4] = { m.apply({ d.x, d.y }), m.apply({ d.right(), d.y }), m.apply({ d.right(), d.bottom() }),
                               m.apply({ d.x, d.bottom() }) };
                const float uv[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
                SDL_Vertex v[4];
                for (int q = 0; q < 4; ++q)
                    v[q] = { { p[q].x, p[q].y }, c, { uv[q][0], uv[q][1] } };
                SDL_RenderGeometry(sdl, tex[i][k], v, 4, idx, 6);
            }
        }
        SDL_SetRenderTarget(sdl, nullptr);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderCopy(sdl, target, nullptr, nullptr);
        SDL_RenderPresent(sdl);
    }
    double ms = msSince(t0);
    for (auto& v : tex)
        for (auto* t : v)
            SDL_DestroyTexture(t);
    SDL_DestroyTexture(target);
    return ms;
}

} // namespace

int main() {
    Fonts fonts(Fonts::defaultFolders(VELUNTA_BUILD_INSTALL_DIR));
    std::string fontError = fonts.load();
    if (!fontError.empty()) {
        std::fprintf(stderr, "bench-frame: %s\n", fontError.c_str());
        return 1;
    }
    Platform::get().fonts = &fonts;
    std::string error;
    auto target = HeadlessTarget::create(error);
    if (!target) {
        std::fprintf(stderr, "bench-frame: %s\n", error.c_str());
        return 1;
    }
    Renderer& r = target->renderer();
    Scene scene = buildScene();
    apply(scene, 0);
    r.renderFrame(*scene.stage); // first uploads and the glow rasters

    double ours = runOurs(scene, r);
    double base = runBaseline(scene, r.sdlRenderer(), r.premultipliedBlending());
    apply(scene, FRAMES);
    r.forceRedraw();
    r.renderFrame(*scene.stage);
    uint64_t drawn = r.drawCalls();
    r.renderFrame(*scene.stage); // nothing changed
    uint64_t idle = r.drawCalls();

    std::printf("frames: %d\n", FRAMES);
    std::printf("objects: %zu\n", scene.objects.size());
    std::printf("draw_calls_per_frame: %llu\n", static_cast<unsigned long long>(drawn));
    std::printf("filter_rasters: %llu\n", static_cast<unsigned long long>(r.filterRasterCount()));
    std::printf("velunta_ms: %.1f\n", ours);
    std::printf("baseline_ms: %.1f\n", base);
    std::printf("velunta_frame_ms: %.3f\n", ours / FRAMES);
    std::printf("baseline_frame_ms: %.3f\n", base / FRAMES);
    std::printf("idle_draw_calls: %llu\n", static_cast<unsigned long long>(idle));
    std::printf("ratio: %.3f\n", ours / base);
    scene = Scene {};
    Platform::get().fonts = nullptr;
    return 0;
}
