// What a long class session does to memory: the definition lesson (the heaviest module), opened
// from the Materi Inti menu through the shell's module host, playing page 1 with its narration for
// a second and a half, then closed by the shell's "Kembali" button, a hundred times over, in the
// app as it runs (headless, manual clock, the allocator as the app leaves it). Resident memory after
// the hundredth cycle against after the first: what a cycle leaves behind, whether objects,
// callbacks, a library that stays mapped or freed memory the allocator keeps.
//   bench-unload [--cycles N]
#include <malloc.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "BenchSupport.h"
#include "app/AppRoot.h"
#include "app/Runtime.h"
#include "common/ReturnPages.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "shell/ShellScreens.h"
#include "shell/startup/Main.h"

using namespace velunta;
using namespace velunta::bench;

namespace {

constexpr double TARGET_RATIO = 1.05;
constexpr int PLAY_FRAMES = 45;
// Nothing listens on port 1 of this computer: an offline start over the copied store.
constexpr const char* UNREACHABLE = "http://127.0.0.1:1";

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

double heapInUseMb() {
    const auto m = mallinfo2();
    return static_cast<double>(m.uordblks + m.hblkhd) / (1024 * 1024);
}

bool runUntil(Runtime& runtime, int maxFrames, const std::function<bool()>& done) {
    for (int i = 0; i < maxFrames; ++i) {
        if (done())
            return true;
        runtime.runFrame();
    }
    return done();
}

bool cycle(Runtime& runtime, ModuleHost& host) {
    host.openModule("pengertian", PAGE_MATERI_MENU);
    if (!runUntil(runtime, 300, [&] { return host.moduleIsLoaded(); }))
        return false;
    for (int f = 0; f < PLAY_FRAMES; ++f)
        runtime.runFrame();
    host.onModuleBack();
    // The deferred close, and what follows it.
    for (int f = 0; f < 3; ++f)
        runtime.runFrame();
    return !host.currentLoader();
}

} // namespace

int main(int argc, char** argv) {
    int cycles = 100;
    if (!readOptions(argc, argv, { { "--cycles", &cycles, 2 } }, {}, "bench-unload [--cycles N]"))
        return 2;
    ScratchDir storage("unload");
    copyIntoStore(storage.path(), [](const std::string&) { return true; });
    setTraceSink([](std::string_view, void*) {}, nullptr);
    RuntimeOptions options;
    options.headless = true;
    options.storageDir = storage.path().string();
    options.serverHost = UNREACHABLE;
    std::string error;
    auto runtime = Runtime::create(options, error);
    if (!runtime) {
        std::fprintf(stderr, "bench-unload: %s\n", error.c_str());
        return 1;
    }
    startAppRoot(*runtime);
    auto* main = dynamic_cast<Main*>(runtime->stage().childAt(0));
    if (!main || !runUntil(*runtime, 600, [&] { return main->firstScreen() != Main::FirstScreen::NotYet; }) ||
        !main->screens()) {
        std::fprintf(stderr, "bench-unload: the app did not reach its first screen\n");
        return 1;
    }
    ModuleHost& host = main->screens()->host();
    if (!cycle(*runtime, host)) {
        std::fprintf(stderr, "bench-unload: the lesson did not open and close\n");
        return 1;
    }
    const long after1 = residentKb();
    const double heap1 = heapInUseMb();
    for (int i = 1; i < cycles; ++i) {
        if (!cycle(*runtime, host)) {
            std::fprintf(stderr, "bench-unload: cycle %d failed\n", i + 1);
            return 1;
        }
    }
    const long afterN = residentKb();
    const double heapN = heapInUseMb();
    setTraceSink(nullptr, nullptr);
    printFigure("cycles", cycles, 0);
    printFigure("rss_after_1_mb", after1 / 1024.0);
    printFigure("rss_after_last_mb", afterN / 1024.0);
    printFigure("heap_in_use_after_1_mb", heap1);
    printFigure("heap_in_use_after_last_mb", heapN);
    printFigure("ratio", static_cast<double>(afterN) / static_cast<double>(after1), "<=", TARGET_RATIO, 3);
    return 0;
}
