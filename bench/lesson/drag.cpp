// A drag on the structure lesson's exercise page, on the real run headless: the built module file
// opened by the module loader, its stand-in pictures decoded by the image loader, the real loop and
// the software renderer. Against a plain frame of the same page (its tick and a full drawing), one
// pointer move during the drag: the move handled between frames and the stage drawn at once.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "Catalogue.h"
#include "PackGenerator.h"
#include "app/Runtime.h"
#include "common/module/PlatformModuleServices.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/display/Stage.h"
#include "platform/module/ModuleHandle.h"
#include "platform/module/ModuleLoader.h"
#include "platform/render/Renderer.h"

using namespace velunta;
namespace fs = std::filesystem;

namespace {

constexpr int SAMPLES = 90;

// The stand-in pack's own bytes for what the exercise page reads.
bool writeContent(const fs::path& content, std::string& error) {
    Catalogue catalogue = Catalogue::load(VELUNTA_CATALOGUE_FILE);
    PackGenerator generator(catalogue, content.parent_path() / "unused-pack");
    for (const CatalogueEntry& e : catalogue.entries()) {
        const bool wanted = e.path.rfind("image/materi17/", 0) == 0 || e.path == "audio/bg_materi.mp3" ||
                            e.path == "audio/struktur3_baru.mp3";
        if (!wanted)
            continue;
        const fs::path at = content / e.path;
        fs::create_directories(at.parent_path());
        std::ofstream out(at, std::ios::binary);
        const std::string bytes = generator.generateBytes(e, 0);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + at.string();
            return false;
        }
    }
    return true;
}

double msSince(std::chrono::steady_clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

Point centreOf(const DisplayObject& o) {
    Rect r = o.getBounds(nullptr);
    return { r.x + r.width / 2, r.y + r.height / 2 };
}

int fail(const std::string& why) {
    std::fprintf(stderr, "bench-lesson-drag: %s\n", why.c_str());
    return 1;
}

} // namespace

int main() {
    if (!std::getenv("BENCH_TRACE"))
        setTraceSink([](std::string_view, void*) {}, nullptr);
    const fs::path storage = fs::temp_directory_path() / ("bench-lesson-drag-" + std::to_string(getpid()));
    fs::remove_all(storage);
    std::string error;
    if (!writeContent(storage / "content", error))
        return fail(error);

    RuntimeOptions options;
    options.headless = true;
    options.storageDir = storage.string();
    options.installDir = VELUNTA_BENCH_INSTALL_DIR;
    auto runtime = Runtime::create(options, error);
    if (!runtime)
        return fail(error);
    Platform& p = Platform::get();
    auto services = std::make_unique<PlatformModuleServices>(
        PlatformModuleServices::Run { p.files, p.images, p.mixer, p.http, "" });
    Stage& stage = runtime->stage();
    auto root = std::make_shared<Container>();
    stage.addChild(root);
    ModuleHandlePtr module = p.modules->load("struktur", root, services->contextFactory());
    for (int i = 0; i < 600 && module->state() != ModuleHandle::State::Loaded &&
                    module->state() != ModuleHandle::State::Failed;
         ++i)
        runtime->runFrame();
    if (module->state() != ModuleHandle::State::Loaded)
        return fail("the module did not load from " + std::string(VELUNTA_BENCH_INSTALL_DIR));

    // Pages 1 and 2 have no pictures here: the module's next button twice.
    for (int page = 1; page <= 2; ++page) {
        runtime->runFrame();
        DisplayObject* next = root->childByNameDeep("btn_lanjut_struktur");
        if (!next)
            return fail("no next button on page " + std::to_string(page));
        Point at = centreOf(*next);
        stage.pointerMove(at.x, at.y);
        stage.pointerDown(at.x, at.y);
        stage.pointerUp(at.x, at.y);
    }
    for (int i = 0; i < 90; ++i) // three seconds: every picture in, faded, the cards in their slots
        runtime->runFrame();
    DisplayObject* card = root->childByNameDeep("m17f3_cardBagian");
    if (!card || card->getBounds(nullptr).isEmpty())
        return fail("the exercise page did not come up");
    Renderer& renderer = runtime->renderer();

    double frameTotal = 0, frameWorst = 0;
    for (int i = 0; i < SAMPLES; ++i) {
        renderer.forceRedraw();
        auto t0 = std::chrono::steady_clock::now();
        runtime->runFrame();
        const double ms = msSince(t0);
        frameTotal += ms;
        frameWorst = std::max(frameWorst, ms);
    }

    // The drag: pressed at the card's centre, then moves between frames, each drawn at once.
    Point from = centreOf(*card);
    stage.pointerDown(from.x, from.y);
    runtime->loop().runInput();
    double moveTotal = 0, moveWorst = 0;
    uint64_t drawn = 0;
    for (int i = 1; i <= SAMPLES; ++i) {
        const float x = from.x + static_cast<float>((i % 30) * 9), y = from.y - static_cast<float>(i % 20) * 6;
        auto t0 = std::chrono::steady_clock::now();
        stage.pointerMove(x, y);
        runtime->loop().runInput();
        const double ms = msSince(t0);
        moveTotal += ms;
        moveWorst = std::max(moveWorst, ms);
        drawn += renderer.drawCalls() > 0 ? 1 : 0;
        if (std::abs(centreOf(*card).x - x) > 20)
            return fail("the card does not follow the pointer");
    }
    stage.pointerUp(from.x, from.y);
    if (drawn != SAMPLES)
        return fail("a move was not drawn at once");

    const double frameMs = frameTotal / SAMPLES, moveMs = moveTotal / SAMPLES;
    std::printf("samples: %d\n", SAMPLES);
    std::printf("plain_frame_ms: %.3f\n", frameMs);
    std::printf("plain_frame_worst_ms: %.3f\n", frameWorst);
    std::printf("pointer_move_redraw_ms: %.3f\n", moveMs);
    std::printf("pointer_move_redraw_worst_ms: %.3f\n", moveWorst);
    std::printf("ratio: %.3f\n", moveMs / frameMs);

    module->unload();
    runtime->runFrame();
    module.reset();
    services.reset();
    runtime.reset();
    fs::remove_all(storage);
    return 0;
}
