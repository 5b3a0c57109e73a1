// Frame cost on the software renderer against raw SDL drawing the same textures with the same
// transforms and alphas into the same stage target, in the same run, the two sides alternating over
// rounds (medians printed):
//  - scene: a lesson-like scene of pictures, text and shapes, every object moving every frame;
//  - lesson: the definition lesson in the running app (headless, manual clock), opened through the
//    shell's host and played from page 1 to the end of page 3, each page zooming its cover
//    background as it builds (cards entering, page 1's with their shadows: the first draws) and
//    each exit transition (the whole page fading). The raw side replays the draw calls our
//    renderer gathered for every frame (each texture made from the same pixels when it first
//    appears, every frame drawn); ours is the whole turn (timers, the module's frame handlers,
//    completions, drawing).
//   bench-frame [--rounds N]
#include <SDL.h>
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "BenchSupport.h"
#include "app/AppRoot.h"
#include "app/Runtime.h"
#include "common/ReturnPages.h"
#include "platform/core/Log.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Filter.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/core/Platform.h"
#include "platform/render/HeadlessTarget.h"
#include "platform/text/Fonts.h"
#include "platform/text/TextField.h"
#include "shell/ShellScreens.h"
#include "shell/startup/Main.h"

using namespace velunta;
using namespace velunta::bench;

namespace {

// Measures two workloads, each drawn by our renderer and by plain SDL calls. For the scene, one
// set of Items feeds both the display objects (apply, runOurs) and the raw vertices (runBaseline).
// For the lesson, runLesson plays the app with a LessonRecorder attached and keeps each frame's
// time, phase and draw calls; replayRaw needs those calls and the recorder's pictures, and works
// after the runtime has gone. main alternates the sides over the rounds, sums the lesson's frames
// by phase and prints medians. The scene part sets the platform's fonts and clears them again
// before the first lesson runtime is created.
constexpr int FRAMES = 600;
// The limit printed beside each ratio: 1.10 allows ours a tenth more time than the raw side.
constexpr double TARGET_RATIO = 1.10;

// Premultiplied pixels drawn by Cairo.
struct Raster {
    // stride is the length of a row in bytes; uploads pass it on, so a row may be longer than
    // width * 4.
    int width { 0 }, height { 0 }, stride { 0 };
    std::vector<uint8_t> pixels;
};

// The surface lives only for this call. The flush finishes pending drawing before the pixels are
// read, and assign copies stride * h bytes out before the surface is destroyed. The cast makes
// that product a size_t and not an int.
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

// Copies the pixels, so the Picture and the baseline's layer each own a buffer with the same
// content.
PicturePtr toPicture(const Raster& r, std::string path) {
    auto p = std::make_shared<Picture>();
    p->width = r.width;
    p->height = r.height;
    p->stride = r.stride;
    p->pixels = r.pixels;
    p->sourcePath = std::move(path);
    return p;
}

// Opaque and as large as the stage; buildScene adds it first and unanimated, so both sides start
// each frame with one draw that fills the stage.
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
        // The colour follows from the seed alone, so every run draws the same picture. Seed 3
        // gives 111, 273 % 255 = 18 and 159, each divided by 255 to fit Cairo's 0 to 1 range.
        cairo_set_source_rgba(cr, (seed * 37 % 255) / 255.0, (seed * 91 % 255) / 255.0, (seed * 53 % 255) / 255.0, 0.9);
        // The radius stays 2 pixels inside the shorter side: a 100 by 140 picture gets a circle of
        // radius 48, and the corners stay transparent.
        cairo_arc(cr, w / 2.0, h / 2.0, std::min(w, h) / 2.0 - 2, 0, 2 * 3.14159265);
        cairo_fill(cr);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.6);
        cairo_rectangle(cr, w * 0.25, h * 0.4, w * 0.5, h * 0.2);
        cairo_fill(cr);
    });
}

// buildScene takes the text field's box from this raster's size, so changing 420 by 60 here
// changes both sides together.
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
    // Works from the frame number alone and not from the frame before, so both sides get the same
    // values for a frame and each round can start again at frame 1. With phase 0, frame 0 gives x
    // = baseX, y = baseY + 20 and scale = baseScale.
    void step(int frame) {
        if (!animated) {
            x = baseX, y = baseY, scale = baseScale, alpha = baseAlpha;
            return;
        }
        float t = frame * speed + phase;
        x = baseX + 30 * std::sin(t);
        y = baseY + 20 * std::cos(t * 0.7f);
        scale = scales ? baseScale * (1 + 0.15f * std::sin(t * 1.3f)) : baseScale;
        // A base of 0.75 swings between 0.5 and 1. A base of 1 would reach 1.25 and is cut to 1,
        // so such an item stays opaque for part of its cycle.
        alpha = std::clamp(baseAlpha + 0.25f * std::sin(t * 0.9f), 0.05f, 1.0f);
    }
    // Uniform scale and a move, without rotation: the same placement that apply() gives the
    // display object through its setters.
    Matrix matrix() const { return { scale, 0, 0, scale, x, y }; }
};

// items, objects, layers and smooth are parallel: index i means the same item in each. Only add()
// in buildScene fills them, one entry in each at a time, so a new kind of item has to go through
// it.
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

// Builds 71 objects: the background, 40 pictures, 10 text fields and 20 shapes. Places, sizes and
// colours come from the loop index, so every run has the same scene. The raw side draws in the
// order of adding, which is also the order of the stage's children.
Scene buildScene() {
    Scene s;
    auto add = [&](DisplayObjectPtr obj, Item it, std::vector<Scene::Layer> layers, bool smooth) {
        s.stage->addChild(obj);
        // Places only the stored Item. The display object gets its position from apply(), which
        // main calls before the first frame.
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
        // Sides run from 100 to 400 pixels: i = 5 gives 100 + 365 % 301 = 164 by 100 + 205 = 305.
        int w = 100 + (i * 73) % 301, h = 100 + (i * 41) % 301;
        Raster r = picture(w, h, i);
        // The remainders scatter the pictures over the stage: i = 10 lands at 1570 % 1100 = 470,
        // 890 % 560 = 330. Base scales go from 0.6 to 1.2, and the differing phases and speeds
        // keep the pictures from moving in step.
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
        // Two columns, at x = 40 and x = 660, with each field 64 lower than the one before: i = 3
        // stands at 660, 232.
        Item it { 40.0f + (i % 2) * 620, 40.0f + i * 64, 1, 1, i * 0.3f, 0.02f };
        it.animated = i < 3; // most text stands still; the rest slides and fades
        it.scales = false;
        add(tf, it, { { r, { 0, 0, static_cast<float>(r.width), static_cast<float>(r.height) } } }, true);
    }
    for (int i = 0; i < 20; ++i) {
        auto sh = std::make_shared<Shape>();
        float w = 120 + (i % 4) * 30, h = 44;
        sh->lineStyle(2, 0x334466);
        // Each channel falls by its own step, and 19 steps take at most 133 from one, so no
        // channel borrows from the next. i = 2 gives 0xF1F5F9.
        sh->beginFill(0xFFFFFF - i * 0x070503, 0.95f);
        sh->drawRoundRect(0, 0, w, h, h);
        sh->endFill();
        bool glow = i < 4;
        if (glow)
            sh->setFilters({ std::make_shared<GlowFilter>(0xFFEE55, 0.9f, 12, 12, 2, 2) });
        // The baseline draws the same rasters: the shape's own and, for four, its glow.
        Rect b = sh->contentBounds();
        // Whole-pixel box around the shape with one more pixel on each side. Bounds from -1 to 121
        // give ox = -2 and rw = 121 + 1 + 2 = 124.
        int ox = static_cast<int>(std::floor(b.x)) - 1, oy = static_cast<int>(std::floor(b.y)) - 1;
        int rw = static_cast<int>(std::ceil(b.right())) + 1 - ox, rh = static_cast<int>(std::ceil(b.bottom())) + 1 - oy;
        Raster own = drawRaster(rw, rh, [&](cairo_t* cr) {
            // Moves the shape's own origin into the raster: with ox = -2 it falls on column 2.
            cairo_translate(cr, -ox, -oy);
            cairo_set_source_rgb(cr, 1, 1, 1);
            cairo_rectangle(cr, 0, 0, w, h);
            cairo_fill(cr);
        });
        std::vector<Scene::Layer> layers;
        if (glow) {
            // Same arguments as the filter set on the shape above; the two have to change
            // together, or the layer's size no longer matches the shape's glow.
            GlowFilter g(0xFFEE55, 0.9f, 12, 12, 2, 2);
            // The glow reaches past the shape, so its raster grows by the margin on each side and
            // its rect below starts that much further up and left. A margin of 12 would turn a
            // width of 124 into 148.
            int m = g.margin();
            FilterRaster src;
            src.width = rw + 2 * m;
            src.height = rh + 2 * m;
            src.pixels.assign(static_cast<size_t>(src.width) * src.height, 0);
            FilterRaster out = g.apply(src);
            Raster gr;
            gr.width = out.width;
            gr.height = out.height;
            // The filter's pixels are 32-bit words without row padding, hence four bytes each in
            // the stride and in the copy below.
            gr.stride = out.width * 4;
            gr.pixels.assign(reinterpret_cast<uint8_t*>(out.pixels.data()),
                             reinterpret_cast<uint8_t*>(out.pixels.data()) + out.pixels.size() * 4);
            // Pushed before the shape's own raster, because runBaseline draws the layers in order
            // and the glow belongs beneath.
            layers.push_back({ gr, { static_cast<float>(ox - m), static_cast<float>(oy - m),
                                     static_cast<float>(gr.width), static_cast<float>(gr.height) } });
        }
        layers.push_back({ own, { static_cast<float>(ox), static_cast<float>(oy), static_cast<float>(rw),
                                  static_cast<float>(rh) } });
        // Five columns 240 apart and rows 70 apart; i / 5 is a whole-number division. i = 7 stands
        // at 540, 490.
        Item it { 60.0f + (i % 5) * 240, 420.0f + (i / 5) * 70, 1, 1, i * 0.5f, 0.025f };
        // Even shapes move and odd ones stand still, so of the four glowing shapes two move and
        // two do not.
        it.animated = i % 2 == 0;
        add(sh, it, std::move(layers), true);
    }
    return s;
}

// Steps the same Items that runBaseline steps. Whatever frame the other side left in them does not
// matter, since step() overwrites x, y, scale and alpha each time.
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

// Covers frames 1 to FRAMES, as runBaseline does, and like it counts the cost of Item::step in the
// time.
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
    // Premultiplied colours already contain their alpha, so the source factor is ONE; multiplying
    // by alpha once more would darken soft edges.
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
    // Two triangles sharing the diagonal from corner 0 to corner 2; the corners go top left, top
    // right, bottom right, bottom left.
    const int idx[6] = { 0, 1, 2, 0, 2, 3 };
    // The clock starts after the uploads, just as main renders one frame of ours before the rounds
    // to get its uploads done.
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
            // Fading a premultiplied texture has to scale colour and alpha alike, so all four
            // channels carry a8; otherwise only alpha does. An alpha of 0.5 becomes lround(127.5)
            // = 128.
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

// --- the definition lesson in the running app ---

// The lesson's pages 1 to 3 (the cover background zooming under its tint on each), each as it
// builds and plays, and each exit transition.
enum Phase { NO_PHASE, PAGE1, PAGE1_EXIT, PAGE2, PAGE2_EXIT, PAGE3, PAGE3_EXIT, PHASES };
// Indexed by Phase, so the order has to follow the enum. The names begin the printed figures; the
// empty one belongs to NO_PHASE, which main's loops skip by starting at PAGE1.
const char* const PHASE_NAMES[PHASES] = { "",           "page1_build", "page1_exit", "page2_build",
                                          "page2_exit", "page3_build", "page3_exit" };
// Decides which trace lines watchPhases accepts and which cleanup ends the run. A further page
// also needs its two phases in the enum and their names.
constexpr int LAST_PAGE = 3;
// Bounds the run: a lesson that has not finished after this many frames makes runLesson return
// false.
constexpr int MAX_LESSON_FRAMES = 3000;
// Nothing listens on port 1 of this computer: an offline start over the copied store.
constexpr const char* UNREACHABLE = "http://127.0.0.1:1";

struct RawPicture {
    int width { 0 }, height { 0 };
    std::vector<uint32_t> pixels; // straight alpha, as a plain SDL program has them
};

// What our renderer made and gathered, for the raw side. The time it takes (copying and
// unpremultiplying every picture uploaded) is the benchmark's own and is left out of our frames.
struct LessonRecorder final : Renderer::Recorder {
    // Keyed by the serial that each draw call carries too. The pixels are copies, so replayRaw can
    // use them after the runtime has been destroyed.
    std::unordered_map<uint64_t, RawPicture> pictures;
    std::vector<Renderer::DrawCall> current;
    // A running total over the whole lesson; runLesson subtracts only what one frame added to it.
    double spentMs { 0 };
    void texturePixels(uint64_t serial, const void* pixels, int width, int height, int stride) override {
        const auto t0 = Wall::now();
        RawPicture& p = pictures[serial];
        p.width = width;
        p.height = height;
        p.pixels.resize(static_cast<size_t>(width) * height);
        for (int y = 0; y < height; ++y) {
            // stride counts bytes, so the row is found on a byte pointer first and read as 32-bit
            // pixels after that. The copy has no padding.
            const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pixels) +
                                                                static_cast<size_t>(y) * stride);
            for (int x = 0; x < width; ++x) {
                const uint32_t px = row[x], a = px >> 24;
                auto un = [&](int shift) {
                    // Divides the alpha out again, with a / 2 added to round to the nearest: a =
                    // 128 and a channel of 64 give (16320 + 64) / 128 = 128. Alpha 0 gives 0 and
                    // avoids a division by zero, and the cap keeps a channel larger than its alpha
                    // within 8 bits.
                    return a ? std::min<uint32_t>(255, (((px >> shift) & 0xFF) * 255 + a / 2) / a) : 0;
                };
                p.pixels[static_cast<size_t>(y) * width + x] = a << 24 | un(16) << 16 | un(8) << 8 | un(0);
            }
        }
        spentMs += msSince(t0);
    }
    void frameGathered(const std::vector<Renderer::DrawCall>& calls) override {
        const auto t0 = Wall::now();
        // Replaces the list of the frame before. If a turn gathers nothing, the old list stays,
        // and runLesson records it again for that turn.
        current = calls;
        spentMs += msSince(t0);
    }
};

struct LessonRun {
    LessonRecorder recorder;
    // frameMs, phases and frames get one entry each per measured turn, so index f means the same
    // turn in all three; main and replayRaw rely on that.
    std::vector<double> frameMs;
    std::vector<Phase> phases;
    std::vector<std::vector<Renderer::DrawCall>> frames; // what each frame shows
    bool finished { false };
};

struct PhaseWatch {
    Phase phase { NO_PHASE };
    bool finished { false };
};

// The lesson kit's trace lines ("M2 PAGE START", "M2 NARRATION END", "M2 CLEANUP") mark the phases.
void watchPhases(std::string_view line, void* user) {
    auto& w = *static_cast<PhaseWatch*>(user);
    // The length is tested first, so the three characters exist when they are read. With LAST_PAGE
    // = 3 only "M1 ", "M2 " and "M3 " pass, and the comparison with '0' + LAST_PAGE works for
    // single digits only.
    if (line.size() < 3 || line[0] != 'M' || line[2] != ' ' || line[1] < '1' || line[1] > '0' + LAST_PAGE)
        return;
    const int page = line[1] - '0';
    const std::string_view what = line.substr(3);
    auto starts = [&](std::string_view head) { return what.substr(0, head.size()) == head; };
    // Build and exit phases alternate in the enum, two for each page. "M2 PAGE START" gives 1 + 2
    // = 3, which is PAGE2, and "M2 NARRATION END" gives 2 + 2 = 4, which is PAGE2_EXIT.
    if (starts("PAGE START"))
        w.phase = static_cast<Phase>(PAGE1 + 2 * (page - 1));
    else if (starts("NARRATION END"))
        w.phase = static_cast<Phase>(PAGE1_EXIT + 2 * (page - 1));
    else if (starts("CLEANUP")) {
        // Frames between a cleanup and the next page's start belong to no phase and so stay out of
        // the printed figures.
        w.phase = NO_PHASE;
        w.finished = page == LAST_PAGE;
    }
}

// Plays the lesson once in a runtime of its own and fills run. The trace sink points at the local
// watch, so each way out clears it before returning. Gives false when the runtime cannot be
// created, the first screen does not come or the frame limit is reached.
bool runLesson(const std::filesystem::path& storage, LessonRun& run) {
    PhaseWatch watch;
    setTraceSink(watchPhases, &watch);
    RuntimeOptions options;
    options.headless = true;
    options.storageDir = storage.string();
    options.serverHost = UNREACHABLE;
    std::string error;
    auto runtime = Runtime::create(options, error);
    if (!runtime) {
        setTraceSink(nullptr, nullptr);
        std::fprintf(stderr, "bench-frame: %s\n", error.c_str());
        return false;
    }
    // Attached before the app starts, because replayRaw skips a draw whose texture has no recorded
    // pixels.
    runtime->renderer().setRecorder(&run.recorder);
    startAppRoot(*runtime);
    // The cast gives null if the stage's first child is missing or is not a Main; the wait below
    // is then skipped and the error after it reported. The wait itself gives up after 600 frames.
    auto* main = dynamic_cast<Main*>(runtime->stage().childAt(0));
    for (int i = 0; i < 600 && main && main->firstScreen() == Main::FirstScreen::NotYet; ++i)
        runtime->runFrame();
    if (!main || !main->screens()) {
        setTraceSink(nullptr, nullptr);
        std::fprintf(stderr, "bench-frame: the app did not reach its first screen\n");
        return false;
    }
    main->screens()->host().openModule("pengertian", PAGE_MATERI_MENU);
    for (int f = 0; f < MAX_LESSON_FRAMES && !watch.finished; ++f) {
        // Work in flight (decoding) gets its real time first: the frame is the turn alone.
        runtime->loop().waitForIdle(20000);
        const auto t0 = Wall::now();
        const double recorded = run.recorder.spentMs;
        runtime->runFrame();
        // Takes out only the recorder's work in this turn: if the turn took 5 ms and spentMs rose
        // from 40 to 41.5, the frame counts as 3.5 ms.
        run.frameMs.push_back(msSince(t0) - (run.recorder.spentMs - recorded));
        // Read after the turn, so the turn in which a page starts already counts for that page's
        // build.
        run.phases.push_back(watch.phase);
        run.frames.push_back(run.recorder.current);
    }
    // Detached before the runtime goes, so nothing from its shutdown reaches the recording. The
    // sink is cleared only after the reset, while watch still exists.
    runtime->renderer().setRecorder(nullptr);
    runtime.reset();
    setTraceSink(nullptr, nullptr);
    run.finished = watch.finished;
    return run.finished;
}

// The same frames drawn with plain SDL calls: each texture made from its pixels the first time a
// frame shows it, every frame cleared and drawn whole, then stretched to the output and presented.
std::vector<double> replayRaw(const LessonRun& run) {
    // One time for each recorded turn, at the same index as in run.frameMs.
    std::vector<double> ms(run.frames.size(), 0);
    std::string error;
    auto target = HeadlessTarget::create(error);
    if (!target)
        return ms;
    SDL_Renderer* sdl = target->renderer().sdlRenderer();
    SDL_Texture* stageTarget =
        SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, Stage::WIDTH, Stage::HEIGHT);
    SDL_SetTextureBlendMode(stageTarget, SDL_BLENDMODE_NONE);
    std::unordered_map<uint64_t, SDL_Texture*> textures;
    const int idx[6] = { 0, 1, 2, 0, 2, 3 };
    const float uv[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    for (size_t f = 0; f < run.frames.size(); ++f) {
        const auto t0 = Wall::now();
        SDL_SetRenderTarget(sdl, stageTarget);
        SDL_SetRenderDrawColor(sdl, 255, 255, 255, 255);
        SDL_RenderClear(sdl);
        for (const auto& call : run.frames[f]) {
            // A reference to the map's own slot, which is null for a new serial, so the texture
            // made below is kept for later frames. Without recorded pixels the slot stays null,
            // which the clean-up at the end allows for.
            SDL_Texture*& tex = textures[call.serial];
            if (!tex) {
                auto p = run.recorder.pictures.find(call.serial);
                if (p == run.recorder.pictures.end())
                    continue;
                tex = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, p->second.width,
                                        p->second.height);
                // The recorder stored the rows without padding, so the pitch is exactly four bytes
                // a pixel.
                SDL_UpdateTexture(tex, nullptr, p->second.pixels.data(), p->second.width * 4);
                SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND);
            }
            SDL_SetTextureScaleMode(tex, call.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
            // The pictures have straight alpha here, so fading changes the vertex alpha alone and
            // the colour stays white.
            const SDL_Color c { 255, 255, 255, call.alpha };
            SDL_Vertex v[4];
            // The recorded corners are already transformed, so no matrix is applied; corner q has
            // to pair with uv[q].
            for (int q = 0; q < 4; ++q)
                v[q] = { { call.corners[q].x, call.corners[q].y }, c, { uv[q][0], uv[q][1] } };
            SDL_RenderGeometry(sdl, tex, v, 4, idx, 6);
        }
        SDL_SetRenderTarget(sdl, nullptr);
        SDL_SetRenderDrawColor(sdl, 0, 0, 0, 255);
        SDL_RenderClear(sdl);
        SDL_RenderCopy(sdl, stageTarget, nullptr, nullptr);
        SDL_RenderPresent(sdl);
        ms[f] = msSince(t0);
    }
    for (auto& [serial, tex] : textures)
        if (tex)
            SDL_DestroyTexture(tex);
    SDL_DestroyTexture(stageTarget);
    return ms;
}

struct PhaseFigures {
    // One entry per round: the phase's total on each side, and ours' slowest single frame.
    std::vector<double> ours, raw, oursWorst;
    int frames { 0 };
};

} // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    if (!readOptions(argc, argv, { { "--rounds", &rounds, 1 } }, {}, "bench-frame [--rounds N]"))
        return 2;
    // The lesson's store: the whole pack, copied before anything is measured.
    ScratchDir storage("frame");
    copyIntoStore(storage.path(), [](const std::string&) { return true; });

    // Scene.
    std::vector<double> sceneOurs, sceneBase;
    uint64_t drawn = 0, idle = 0, filterRasters = 0;
    size_t objects = 0;
    {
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
        objects = scene.objects.size();
        apply(scene, 0);
        r.renderFrame(*scene.stage); // first uploads and the glow rasters
        for (int round = 0; round < rounds; ++round) {
            sceneOurs.push_back(runOurs(scene, r));
            sceneBase.push_back(runBaseline(scene, r.sdlRenderer(), r.premultipliedBlending()));
        }
        // These are the values the last runOurs ended on, so a redraw is forced to have the whole
        // scene drawn and its draw calls counted.
        apply(scene, FRAMES);
        r.forceRedraw();
        r.renderFrame(*scene.stage);
        drawn = r.drawCalls();
        r.renderFrame(*scene.stage); // nothing changed
        idle = r.drawCalls();
        filterRasters = r.filterRasterCount();
        // Lets the display objects go while the renderer and the platform's fonts still exist; the
        // fonts pointer is cleared next, before the Fonts object itself ends with the block.
        scene = Scene {};
        Platform::get().fonts = nullptr;
    }

    // Lesson.
    PhaseFigures phases[PHASES];
    std::vector<double> lessonOurs, lessonRaw;
    for (int round = 0; round < rounds; ++round) {
        LessonRun run;
        if (!runLesson(storage.path(), run)) {
            std::fprintf(stderr, "bench-frame: the lesson did not reach the end of page %d\n", LAST_PAGE);
            return 1;
        }
        const std::vector<double> raw = replayRaw(run);
        double oursSum[PHASES] = {}, rawSum[PHASES] = {}, worst[PHASES] = {};
        int frames[PHASES] = {};
        for (size_t f = 0; f < run.frameMs.size(); ++f) {
            // Turns outside the six phases add to slot 0, which the loop below leaves out, so the
            // app's start and the gaps between pages do not count in the lesson's ratio.
            const Phase p = run.phases[f];
            oursSum[p] += run.frameMs[f];
            rawSum[p] += raw[f];
            worst[p] = std::max(worst[p], run.frameMs[f]);
            ++frames[p];
        }
        double allOurs = 0, allRaw = 0;
        for (int p = PAGE1; p < PHASES; ++p) {
            phases[p].ours.push_back(oursSum[p]);
            phases[p].raw.push_back(rawSum[p]);
            phases[p].oursWorst.push_back(worst[p]);
            // Overwritten each round, so the per-frame figures divide the median total by the last
            // round's count.
            phases[p].frames = frames[p];
            allOurs += oursSum[p];
            allRaw += rawSum[p];
        }
        lessonOurs.push_back(allOurs);
        lessonRaw.push_back(allRaw);
    }

    // Medians of whole rounds, not of frames; the division by FRAMES comes when printing, so 1200
    // ms over 600 frames is shown as 2.000.
    const double so = median(sceneOurs), sb = median(sceneBase);
    printFigure("rounds", rounds, 0);
    printFigure("scene_frames", FRAMES, 0);
    printFigure("scene_objects", static_cast<double>(objects), 0);
    printFigure("scene_draw_calls_per_frame", static_cast<double>(drawn), 0);
    printFigure("scene_filter_rasters", static_cast<double>(filterRasters), 0);
    printFigure("scene_idle_draw_calls", static_cast<double>(idle), 0);
    printFigure("scene_frame_ms", so / FRAMES, 3);
    printFigure("scene_baseline_frame_ms", sb / FRAMES, 3);
    printFigure("scene_ratio", so / sb, "<=", TARGET_RATIO, 3);
    for (int p = PAGE1; p < PHASES; ++p) {
        const std::string name = PHASE_NAMES[p];
        const double o = median(phases[p].ours), b = median(phases[p].raw);
        printFigure((name + "_frames").c_str(), phases[p].frames, 0);
        // A phase without frames would divide by zero; max keeps the divisor at 1.
        printFigure((name + "_frame_ms").c_str(), o / std::max(1, phases[p].frames), 3);
        printFigure((name + "_baseline_frame_ms").c_str(), b / std::max(1, phases[p].frames), 3);
        // The slowest frame of each round, with the median taken over the rounds; the limit is one
        // frame at 30 a second, about 33.3 ms.
        printFigure((name + "_worst_frame_ms").c_str(), median(phases[p].oursWorst), "<=", 1000.0 / 30, 2);
        printFigure((name + "_ratio").c_str(), o / b, "<=", TARGET_RATIO, 3);
    }
    const double lo = median(lessonOurs), lb = median(lessonRaw);
    printFigure("lesson_ratio", lo / lb, "<=", TARGET_RATIO, 3);
    // Divides summed times and does not average the two ratios, so the longer workload weighs
    // more: 1200 + 2400 ms against 1100 + 2500 ms gives 1.000.
    printFigure("ratio", (so + lo) / (sb + lb), "<=", TARGET_RATIO, 3);
    return 0;
}
