// How long the student's main thread can be kept from answering: the app as it runs (headless, in
// the real-time loop, drawing every frame) starts over a store that holds the definition lesson's
// files only, so that the shell's downloader brings in everything else from the stand-in server
// (the boot files under the loading screen, then the rest in the background, the video throttled so
// that the download lasts while the lesson plays). As soon as the first screen shows, the lesson is
// opened through the shell's host and plays its cover and the build of page 1 (pictures decoded,
// cards entering with their shadows) for a few seconds past the page's start.
//
// Meanwhile a thread posts a probe to the loop every millisecond; a probe's wait (from its post to
// its run on the main thread) is time the main thread spent busy elsewhere. Posted work runs between
// frames as it arrives, so a wait is the longest single stretch of the loop's work in front of it: a
// turn (timers, completions, frame handlers, the drawing) or a run of completions. Medians over the
// rounds.
//   bench-stall [--pack DIR] [--rounds N]
#include "BenchSupport.h"
#include "DevServer.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/AppRoot.h"
#include "app/Runtime.h"
#include "common/ReturnPages.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "shell/ShellScreens.h"
#include "shell/startup/Main.h"

using namespace velunta;
using namespace velunta::bench;
namespace fs = std::filesystem;

namespace {

constexpr double TARGET_MAX_GAP_MS = 1000.0 / EventLoop::FPS;
// How long the lesson plays past its first page's start.
constexpr int PLAY_MS_AFTER_PAGE_START = 6000;
constexpr int TIMEOUT_MS = 60000;
constexpr const char* VIDEO = "video/pedaq_api.mp4";
constexpr size_t VIDEO_BYTES_PER_SECOND = 80000;

// The relative content paths the definition lesson reads, from the pack's catalogue.
std::set<std::string> lessonPaths() {
    std::set<std::string> out;
    std::ifstream in(VELUNTA_CATALOGUE);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream row(line);
        std::string path, kind, modules;
        std::getline(row, path, '\t');
        std::getline(row, kind, '\t');
        std::getline(row, modules, '\t');
        if (("," + modules + ",").find(",pengertian,") != std::string::npos)
            out.insert(path);
    }
    return out;
}

struct Watch {
    std::atomic<bool> pageStarted { false };
    std::atomic<bool> backgroundRunning { false };
    std::atomic<bool> failed { false };
};

void watchTrace(std::string_view line, void* user) {
    auto& w = *static_cast<Watch*>(user);
    auto starts = [&](std::string_view head) { return line.substr(0, head.size()) == head; };
    if (starts("M1 PAGE START"))
        w.pageStarted = true;
    else if (starts("BOOT DOWNLOAD FINISHED"))
        w.backgroundRunning = true;
    else if (starts("BACKGROUND DOWNLOAD FINISHED"))
        w.backgroundRunning = false;
    else if (starts("DOWNLOAD ERROR") || starts("SAVE ERROR") || starts("STARTUP STOPPED"))
        w.failed = true;
}

struct Round {
    std::vector<double> waitsMs;
    int turns { 0 };
    bool downloadOverlapped { false };
    bool ok { false };
};

Round runRound(const std::string& server, const fs::path& storage, const std::set<std::string>& lesson) {
    Round round;
    copyIntoStore(storage, [&](const std::string& p) { return lesson.count(p) > 0; });
    RuntimeOptions options;
    options.headless = true;
    options.realTime = true;
    options.storageDir = storage.string();
    options.serverHost = server;
    Watch watch;
    setTraceSink(watchTrace, &watch);
    std::string error;
    auto runtime = Runtime::create(options, error);
    if (!runtime) {
        setTraceSink(nullptr, nullptr);
        std::fprintf(stderr, "bench-stall: %s\n", error.c_str());
        return round;
    }
    EventLoop& loop = runtime->loop();
    startAppRoot(*runtime);
    auto* main = dynamic_cast<Main*>(runtime->stage().childAt(0));
    if (!main) {
        setTraceSink(nullptr, nullptr);
        std::fprintf(stderr, "bench-stall: the app has no shell\n");
        return round;
    }

    // The probes run from the lesson's opening to the end of the measurement.
    std::atomic<bool> probing { false }, stop { false };
    std::mutex waitsMutex;
    std::thread prober([&] {
        while (!stop) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            if (!probing)
                continue;
            const auto posted = Wall::now();
            loop.post([&, posted] {
                if (!probing)
                    return;
                std::lock_guard lock(waitsMutex);
                round.waitsMs.push_back(msSince(posted));
            });
        }
    });

    bool opened = false;
    uint64_t firstTurn = 0;
    Wall::time_point pageStart {};
    loop.addFrameHandler([&] {
        if (watch.failed) {
            loop.requestExit(1);
            return;
        }
        if (!opened && main->firstScreen() != Main::FirstScreen::NotYet && main->screens()) {
            opened = true;
            firstTurn = loop.turnCount();
            probing = true;
            main->screens()->host().openModule("pengertian", PAGE_MATERI_MENU);
            return;
        }
        if (!opened)
            return;
        if (watch.backgroundRunning)
            round.downloadOverlapped = true;
        if (watch.pageStarted && pageStart == Wall::time_point {})
            pageStart = Wall::now();
        if (pageStart != Wall::time_point {} && msSince(pageStart) >= PLAY_MS_AFTER_PAGE_START) {
            probing = false;
            round.ok = true;
            loop.requestExit(0);
        }
    });
    loop.setTimeout(TIMEOUT_MS, [&] { loop.requestExit(1); });
    runtime->runRealtime();
    round.turns = static_cast<int>(loop.turnCount() - firstTurn);
    probing = false;
    stop = true;
    prober.join();
    runtime.reset();
    setTraceSink(nullptr, nullptr);
    if (!round.ok)
        std::fprintf(stderr, "bench-stall: the lesson did not play page 1 (%s)\n",
                     watch.failed ? "a download failed" : "timed out");
    return round;
}

} // namespace

int main(int argc, char** argv) {
    std::string packOption;
    int rounds = 3;
    if (!readOptions(argc, argv, { { "--rounds", &rounds, 1 } }, { { "--pack", &packOption } },
                     "bench-stall [--pack DIR] [--rounds N]"))
        return 2;
    const fs::path pack = packOption.empty() ? packDir() : fs::path(packOption);
    const std::set<std::string> lesson = lessonPaths();
    if (lesson.empty()) {
        std::fprintf(stderr, "bench-stall: no lesson files in %s\n", VELUNTA_CATALOGUE);
        return 1;
    }
    DevServer server(pack);
    Fault slow = *Fault::parse("slow");
    slow.bytes_per_second = VIDEO_BYTES_PER_SECOND;
    server.setFault(DevServer::contentPath(VIDEO), slow);
    if (!server.start(0)) {
        std::fprintf(stderr, "bench-stall: %s\n", server.error().c_str());
        return 1;
    }
    ScratchDir scratch("stall");
    std::vector<double> maxima, p99s, p50s;
    int probes = 0, turns = 0;
    bool overlapped = true;
    for (int r = 0; r < rounds; ++r) {
        fs::remove_all(scratch.path());
        Round round = runRound(server.baseUrl(), scratch.path() / "store", lesson);
        if (!round.ok || round.waitsMs.empty())
            return 1;
        overlapped = overlapped && round.downloadOverlapped;
        maxima.push_back(*std::max_element(round.waitsMs.begin(), round.waitsMs.end()));
        p99s.push_back(percentile(round.waitsMs, 0.99));
        p50s.push_back(percentile(round.waitsMs, 0.50));
        probes = static_cast<int>(round.waitsMs.size());
        turns = round.turns;
    }
    server.stop();
    printFigure("rounds", rounds, 0);
    printFigure("turns", turns, 0);
    printFigure("probes", probes, 0);
    printFigure("download_during_lesson", overlapped ? 1 : 0, 0);
    printFigure("p50_gap_ms", median(p50s), 2);
    printFigure("p99_gap_ms", median(p99s), 2);
    printFigure("max_gap_ms", median(maxima), "<=", TARGET_MAX_GAP_MS, 2);
    return 0;
}
