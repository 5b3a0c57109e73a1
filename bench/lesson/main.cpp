// Frame cost of the definition lesson's cover-background pages on the software renderer: the
// real page tables and kit, full-stage zooming backgrounds under their tint, cards entering with
// (page 1) or without shadows, each frame ticked and drawn. Prints per-page milliseconds.
#include <cairo.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "LessonRig.h"
#include "common/widgets/PlatformWidgets.h"
#include "modules/pengertian/PengertianPages.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Stage.h"
#include "platform/render/HeadlessTarget.h"
#include "platform/render/Renderer.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

// 24 seconds at 30 frames each gives 720; the 30 must match the divisor that sets the clock in
// runPage.
constexpr int FRAMES = 24 * 30; // 24 s of narration

// Draws on a cairo surface, then copies the pixels out, so the Picture owns its bytes and outlives
// the surface. The seed colours only the non-opaque card; an opaque raster ignores it.
PicturePtr raster(int w, int h, int seed, bool opaque) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    if (opaque) {
        cairo_pattern_t* g = cairo_pattern_create_linear(0, 0, w, h);
        cairo_pattern_add_color_stop_rgb(g, 0, 0.2, 0.5, 0.3);
        cairo_pattern_add_color_stop_rgb(g, 1, 0.8, 0.9, 0.6);
        cairo_set_source(cr, g);
        cairo_paint(cr);
        cairo_pattern_destroy(g);
    } else {
        // Seed 3 gives red 111/255 and green 18/255; the modulo keeps both below 1.
        cairo_set_source_rgba(cr, (seed * 37 % 255) / 255.0, (seed * 91 % 255) / 255.0, 0.6, 0.95);
        // A 400 by 200 card gets a radius of 40. The arcs run clockwise from the top right, and
        // cairo joins each to the last with a straight side. The 2 pixel inset leaves a
        // transparent margin.
        double r = std::min(w, h) * 0.2;
        cairo_new_sub_path(cr);
        cairo_arc(cr, w - r - 2, r + 2, r, -1.5708, 0);
        cairo_arc(cr, w - r - 2, h - r - 2, r, 0, 1.5708);
        cairo_arc(cr, r + 2, h - r - 2, r, 1.5708, 3.14159);
        cairo_arc(cr, r + 2, r + 2, r, 3.14159, 4.71239);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    cairo_destroy(cr);
    // Cairo may still hold pending drawing, so flush before reading the pixels directly.
    cairo_surface_flush(s);
    auto p = std::make_shared<Picture>();
    p->width = w;
    p->height = h;
    p->stride = cairo_image_surface_get_stride(s);
    const uint8_t* d = cairo_image_surface_get_data(s);
    // Rows are stride bytes apart, not width; the copy must come before the surface is destroyed.
    p->pixels.assign(d, d + static_cast<size_t>(p->stride) * h);
    cairo_surface_destroy(s);
    return p;
}

struct Result {
    double meanMs { 0 };
    double worstMs { 0 };
    uint64_t filterRasters { 0 };
};

// Builds the page on its own clock, loop and stage, but the renderer is shared between pages, so
// its raster count is taken as a difference.
Result runPage(int n, Renderer& renderer, const PicturePtr& bg, const PicturePtr& card) {
    ManualClock clock;
    EventLoop loop { clock };
    ModuleScope scope { loop, nullptr };
    FakePictures pictures;
    FakeSounds sounds { clock };
    FakeFiles files;
    PlatformWidgets visuals;
    ModuleServices services = fakeServices(&pictures, &sounds, &files, &visuals);
    Stage stage;
    auto root = std::make_shared<Container>();
    stage.addChild(root);
    ModuleContext context { *root, scope, services };
    auto page = LessonPage::build(pengertian::pageSpec(n), context, *root, {});
    // Answering a picture can lead to further requests, so passes repeat until one finds nothing
    // unanswered.
    for (bool any = true; any;) {
        any = false;
        for (size_t i = 0; i < pictures.requests.size(); ++i) {
            auto& r = pictures.requests[i];
            if (r.answered)
                continue;
            any = true;
            r.answered = true;
            bool isBg = r.location.find("bg_materi") != std::string::npos;
            // Copied out first: if the callback adds a request, the list may reallocate and leave
            // r dangling.
            auto done = r.done;
            done(std::make_shared<Bitmap>(isBg ? bg : card, true));
        }
    }
    sounds.complete("bg_materi.mp3", 60000);
    sounds.complete("materi" + std::to_string(n) + ".mp3", 60000);
    uint64_t rastersBefore = renderer.filterRasterCount();
    Result res;
    double total = 0;
    for (int f = 1; f <= FRAMES; ++f) {
        // Rounds to the nearest millisecond from the frame number, so error does not build up:
        // frames 1, 2 and 3 land on 33, 67 and 100.
        clock.set((f * 1000 + 15) / 30);
        // The timed span holds the loop turn and the drawing; page building and picture answers
        // stay outside it.
        auto t0 = std::chrono::steady_clock::now();
        loop.runTurn();
        renderer.renderFrame(stage);
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        total += ms;
        res.worstMs = std::max(res.worstMs, ms);
    }
    res.meanMs = total / FRAMES;
    res.filterRasters = renderer.filterRasterCount() - rastersBefore;
    page->close();
    return res;
}

} // namespace

int main() {
    setTraceSink([](std::string_view, void*) {}, nullptr);
    std::string error;
    auto target = HeadlessTarget::create(error);
    if (!target) {
        std::fprintf(stderr, "bench-lesson: %s\n", error.c_str());
        return 1;
    }
    // Both pictures are made once and shared by every page, so their drawing cost stays out of the
    // timings.
    auto bg = raster(1280, 720, 0, true);
    auto card = raster(400, 200, 3, false);
    std::printf("frames_per_page: %d\n", FRAMES);
    for (int n : { 1, 3, 4, 5, 6 }) {
        Result r = runPage(n, target->renderer(), bg, card);
        std::printf("page%d_frame_ms: %.3f\n", n, r.meanMs);
        std::printf("page%d_worst_frame_ms: %.3f\n", n, r.worstMs);
        std::printf("page%d_filter_rasters: %llu\n", n, static_cast<unsigned long long>(r.filterRasters));
    }
    return 0;
}
