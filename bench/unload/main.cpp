// Resident memory after 100 open/run/close cycles of the busy fixture module against after one:
// a module that leaves anything behind (objects, callbacks, a library that stays mapped) grows it.
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <memory>

#include "common/module/ModuleContext.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/display/Stage.h"
#include "platform/module/ModuleLoader.h"
#include "platform/tween/TweenEngine.h"

using namespace velunta;

namespace {

long residentKb() {
    malloc_trim(0); // count what is held, not what the allocator keeps free
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

bool cycle(EventLoop& loop, ManualClock& clock, ModuleLoader& loader, Container& slot) {
    static const ModuleServices services; // the busy module needs nothing of the run but its scope
    auto root = std::make_shared<Container>();
    slot.addChild(root);
    auto h = loader.load("busy", root, [](Container& r, ModuleScope& s) {
        return std::make_shared<ModuleContext>(r, s, services);
    });
    bool failed = false;
    h->setOnError([&](const ModuleError& e) {
        std::fprintf(stderr, "load failed: %s\n", e.text.c_str());
        failed = true;
    });
    for (int i = 0; i < 5000 && h->state() == ModuleHandle::State::Loading; ++i) {
        loop.waitForPost(5);
        loop.runTurn();
    }
    for (int f = 0; f < 30 && !failed; ++f) { // one second of the module running
        clock.advance(f % 3 == 2 ? 34 : 33);
        loop.runTurn();
    }
    h->unload();
    loop.runTurn();
    return !failed && h->isReleased();
}

} // namespace

int main() {
    // One malloc arena: otherwise whether the loader's worker thread gets an arena of its own
    // depends on lock timing, and that one-off step shows up as a jump unrelated to the module.
    mallopt(M_ARENA_MAX, 1);
    setTraceSink([](std::string_view, void*) {}, nullptr);
    ManualClock clock;
    EventLoop loop(clock);
    auto stage = std::make_shared<Stage>();
    TweenEngine tweens(loop);
    Platform::get().loop = &loop;
    Platform::get().stage = stage.get();
    Platform::get().tweens = &tweens;
    auto slot = std::make_shared<Container>();
    stage->addChild(slot);
    ModuleLoader loader(loop, stage.get(), VELUNTA_FIXTURE_INSTALL_DIR);

    if (!cycle(loop, clock, loader, *slot))
        return 1;
    const long after1 = residentKb();
    for (int i = 1; i < 100; ++i)
        if (!cycle(loop, clock, loader, *slot))
            return 1;
    const long after100 = residentKb();
    std::printf("rss_after_1_kb: %ld\n", after1);
    std::printf("rss_after_100_kb: %ld\n", after100);
    std::printf("ratio: %.3f\n", static_cast<double>(after100) / static_cast<double>(after1));
    Platform::get() = Platform {};
    return 0;
}
