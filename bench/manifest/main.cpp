// The main thread while the shell reads a manifest of 100,000 entries (about 16 MB): the real
// downloader, planning on the files worker, with the loop turning every millisecond, and its
// longest turn; against the same plan made on the main thread, which is how long one turn would
// block without the worker.
//   bench-manifest [--rounds N]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/fs/Files.h"
#include "shell/startup/ContentDownloader.h"
#include "shell/startup/DownloadPlan.h"

using namespace velunta;
namespace fs = std::filesystem;
using Wall = std::chrono::steady_clock;

namespace {

// Drops every trace line, so that printing the log is not part of the timings.
void quiet(std::string_view, void*) {}

double msSince(Wall::time_point start) {
    return std::chrono::duration<double, std::milli>(Wall::now() - start).count();
}

// Builds the JSON text in memory, with MAX_ENTRIES entries. The folder cycles through 1 to 17
// while the card number is the index itself, so no path repeats: entry 20 is
// image/materi4/card20.png.
std::string bigManifest() {
    std::string text = R"({"version": "bench", "files": [)";
    // Padding that makes up 100 of the roughly 167 bytes of an entry; without it the text would be
    // well under half the size.
    const std::string note(100, 'n');
    for (size_t i = 0; i < DownloadPlan::MAX_ENTRIES; ++i)
        text += (i ? "," : "") + std::string(R"({"path": "image/materi)") + std::to_string(1 + i % 17) + "/card" +
                std::to_string(i) + R"(.png", "bytes": 2743, "note": ")" + note + "\"}";
    return text + "]}";
}

class NoView : public ContentDownloader::View {
public:
    void setStatusText(const std::string&) override {}
    void setBootProgress(double) override {}
    void openFirstScreen() override {}
    void showDownloadIndicator(const std::string&) override {}
    void hideDownloadIndicator() override {}
};

struct Stall {
    double totalMs { 0 };
    double maxTurnMs { 0 };
};

// The downloader reads the manifest; the loop turns until the plan is made.
Stall withTheDownloader(const std::string& manifest, const fs::path& storage) {
    SteadyClock clock;
    EventLoop loop(clock);
    Files files(loop, storage.string(), storage.string());
    // Lets the worker finish whatever it already has in hand before the clock starts, so that the
    // time measured is the plan's own.
    files.waitIdle();
    ContentDownloader::Services s;
    s.wallMs = [] { return int64_t { 0 }; };
    // The callbacks hold files and loop by reference. Both are declared before the downloader, so
    // they are destroyed after it.
    s.exists = [&files](const std::string& p) { return files.contentExists(p); };
    s.runInBackground = [&files](std::function<void()> work, std::function<void()> done) {
        files.runOnWorker(std::move(work), std::move(done));
    };
    // Stands in for the network. The reply is posted instead of being handed over inside the call,
    // so it arrives in a turn of the loop and its cost counts in that turn. complete is copied
    // because get has returned by then; the manifest is only referenced and belongs to the caller.
    // The empty pointer means there is no request object to close.
    s.get = [&](const std::string&, int64_t, ContentDownloader::Request::ProgressFn,
                ContentDownloader::Request::CompleteFn complete, ContentDownloader::Request::FailFn) {
        loop.post([complete, &manifest] { complete(manifest); });
        return std::shared_ptr<Closeable>();
    };
    NoView view;
    ContentDownloader downloader(loop, s, view);
    Stall stall;
    auto start = Wall::now();
    downloader.loadManifest();
    // Relies on loadManifest having entered this phase before it returns; otherwise the loop would
    // end without one turn.
    while (downloader.phase() == ContentDownloader::Phase::CheckingManifest) {
        auto turn = Wall::now();
        loop.runTurn();
        // Only runTurn is inside this measure. The sleep below counts in totalMs, not in the
        // longest turn.
        stall.maxTurnMs = std::max(stall.maxTurnMs, msSince(turn));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    stall.totalMs = msSince(start);
    return stall;
}

// Sorts its own copy, so the caller's order stays. An even count gives the upper of the two middle
// values: 1, 2, 3, 4 gives 3. The list must not be empty, which main ensures with at least one
// round.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 3;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--rounds" && i + 1 < argc) {
            // atoi gives 0 for text that is not a number, which max raises to 1. A --rounds
            // without a value falls through to the usage message.
            rounds = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: bench-manifest [--rounds N]\n");
            return 2;
        }
    }
    setTraceSink(quiet, nullptr);
    const std::string manifest = bigManifest();
    // The process id keeps two runs at the same time out of each other's folder.
    const fs::path storage = fs::temp_directory_path() / ("velunta-bench-manifest-" + std::to_string(getpid()));
    fs::create_directories(storage / "content");
    std::vector<double> gaps, totals, onMain;
    for (int r = 0; r < rounds; ++r) {
        Stall s = withTheDownloader(manifest, storage);
        gaps.push_back(s.maxTurnMs);
        totals.push_back(s.totalMs);
        // The baseline: the same plan made in one turn of the main thread.
        SteadyClock clock;
        // Files needs a loop, but this one is never turned: fromText does the planning inside the
        // call, on this thread.
        EventLoop loop(clock);
        Files files(loop, storage.string(), storage.string());
        auto start = Wall::now();
        auto plan = DownloadPlan::fromText(manifest, [&files](const std::string& p) { return files.contentExists(p); });
        onMain.push_back(msSince(start));
        // A manifest that was turned down early would give a baseline far too short, so anything
        // but a ready plan ends the run.
        if (plan.outcome != DownloadPlan::Outcome::Ready) {
            std::fprintf(stderr, "bench-manifest: the manifest did not plan\n");
            return 1;
        }
    }
    fs::remove_all(storage);
    setTraceSink(nullptr, nullptr);
    const double gap = median(gaps), baseline = median(onMain);
    std::printf("manifest_bytes: %zu\n", manifest.size());
    std::printf("entries: %zu\n", DownloadPlan::MAX_ENTRIES);
    std::printf("plan_total_ms: %.1f\n", median(totals));
    std::printf("longest_main_thread_turn_ms: %.2f\n", gap);
    std::printf("plan_on_main_thread_ms: %.1f\n", baseline);
    // Below 1 the worker helps: a longest turn of 5 ms against a plan of 200 ms prints 0.025.
    std::printf("ratio: %.3f\n", gap / baseline);
    return 0;
}
