// What the student waits for at the first start: the whole stand-in pack brought into an empty
// content store by the running app (headless, in the real-time loop, drawing every frame): the
// shell's ContentDownloader fetching the manifest, planning it, downloading the boot files under the
// loading screen, opening the first screen and downloading the rest in the background, each file
// streamed into the store's temporary file and flushed and renamed by the files worker before the
// next request starts.
//
// The baseline does the same work in one thread with nothing else to do: the same manifest and
// plan, then every file one after the other over one kept-alive libcurl connection, each written
// the same way (temporary file in its folder, fsync, rename). The two sides alternate over several
// rounds against the same server, each from an empty store; the medians are printed.
//
// Then one 512 MB video fetched through the store download path: the memory it takes (the body is
// never held).
//   bench-download [--pack DIR] [--rounds N]
#include "BenchSupport.h"
#include "DevServer.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppRoot.h"
#include "app/Runtime.h"
#include "common/ContentPaths.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/fs/Files.h"
#include "platform/net/HttpClient.h"
#include "platform/net/StoreDownload.h"
#include "shell/startup/DownloadPlan.h"

using namespace velunta;
using namespace velunta::bench;
namespace fs = std::filesystem;

namespace {

constexpr double TARGET_RATIO = 1.25;

struct Timing {
    double bootMs { -1 };
    double totalMs { -1 };
    int files { 0 };
    bool failed { false };
};

// --- ours: the app ---

struct AppWatch {
    Wall::time_point start;
    Timing timing;
    EventLoop* loop { nullptr };
};

// The shell's own trace lines mark the boot finish and the end of the background download.
void watchTrace(std::string_view line, void* user) {
    auto& w = *static_cast<AppWatch*>(user);
    auto starts = [&](std::string_view head) { return line.substr(0, head.size()) == head; };
    if (starts("SAVED: ")) {
        ++w.timing.files;
    } else if (starts("BOOT DOWNLOAD FINISHED")) {
        w.timing.bootMs = msSince(w.start);
    } else if (starts("BACKGROUND DOWNLOAD FINISHED")) {
        w.timing.totalMs = msSince(w.start);
        w.loop->requestExit(0);
    } else if (starts("DOWNLOAD ERROR") || starts("SAVE ERROR") || starts("STARTUP STOPPED")) {
        std::fprintf(stderr, "bench-download: %.*s\n", static_cast<int>(line.size()), line.data());
        w.timing.failed = true;
        w.loop->requestExit(1);
    }
}

Timing runApp(const std::string& server, const fs::path& storage) {
    RuntimeOptions options;
    options.headless = true;
    options.realTime = true;
    options.storageDir = storage.string();
    options.serverHost = server;
    AppWatch watch;
    setTraceSink(watchTrace, &watch);
    std::string error;
    auto runtime = Runtime::create(options, error);
    if (!runtime) {
        setTraceSink(nullptr, nullptr);
        std::fprintf(stderr, "bench-download: %s\n", error.c_str());
        watch.timing.failed = true;
        return watch.timing;
    }
    watch.loop = &runtime->loop();
    // A run that hangs ends after a minute.
    runtime->loop().setTimeout(60000, [&] {
        watch.timing.failed = true;
        runtime->loop().requestExit(1);
    });
    watch.start = Wall::now();
    startAppRoot(*runtime);
    runtime->runRealtime();
    runtime.reset();
    setTraceSink(nullptr, nullptr);
    return watch.timing;
}

// --- the baseline: one thread, one libcurl handle ---

size_t toString(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

size_t toFile(char* data, size_t size, size_t count, void* user) {
    const int fd = *static_cast<int*>(user);
    size_t n = size * count;
    for (size_t done = 0; done < n;) {
        ssize_t w = ::write(fd, data + done, n - done);
        if (w <= 0)
            return 0;
        done += static_cast<size_t>(w);
    }
    return n;
}

bool fetchToStore(CURL* curl, const std::string& url, const fs::path& file) {
    std::error_code ec;
    fs::create_directories(file.parent_path(), ec);
    const fs::path temp = file.parent_path() / ("." + file.filename().string() + ".part");
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, toFile);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &fd);
    long status = 0;
    bool ok = curl_easy_perform(curl) == CURLE_OK && curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
              status == 200;
    ok = ::fsync(fd) == 0 && ok;
    ::close(fd);
    ok = ok && ::rename(temp.c_str(), file.c_str()) == 0;
    return ok;
}

Timing runBaseline(const std::string& server, const fs::path& storage) {
    Timing t;
    auto start = Wall::now();
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    std::string manifest;
    curl_easy_setopt(curl, CURLOPT_URL, (server + "/struktur/manifest.json?t=" + std::to_string(wallClockMs())).c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, toString);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &manifest);
    if (curl_easy_perform(curl) != CURLE_OK) {
        curl_easy_cleanup(curl);
        t.failed = true;
        return t;
    }
    const fs::path content = storage / "content";
    auto plan = DownloadPlan::fromText(manifest, [&](const std::string& p) { return fs::exists(content / p); });
    const std::string base = server + "/struktur/content/";
    auto fetchAll = [&](const std::vector<std::string>& list) {
        for (auto& path : list) {
            if (!fetchToStore(curl, base + path + "?t=" + std::to_string(wallClockMs()), content / path)) {
                std::fprintf(stderr, "bench-download: baseline failed on %s\n", path.c_str());
                t.failed = true;
                return;
            }
            ++t.files;
        }
    };
    fetchAll(plan.downloadList);
    t.bootMs = msSince(start);
    fetchAll(plan.backgroundList);
    t.totalMs = msSince(start);
    curl_easy_cleanup(curl);
    return t;
}

// --- memory of one big file ---

long peakRssKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

double fetchBigFile(const std::string& url, int64_t bytes, const fs::path& out) {
    SteadyClock clock;
    EventLoop loop(clock);
    HttpClient http(loop);
    Files files(loop, out.string(), out.string());
    HttpGetOptions limits;
    limits.exactBytes = bytes;
    limits.maxBytes = bytes;
    bool done = false, ok = false;
    auto start = Wall::now();
    auto request = StoreDownload::start(http, files, url, "video/pedaq_api.mp4", limits, nullptr, nullptr,
                                        [&](const StoreDownload::Result& r) {
                                            done = true;
                                            ok = r.received && r.error.empty();
                                        });
    while (!done) {
        loop.waitForPost(50);
        loop.runCompletions();
    }
    double ms = msSince(start);
    files.waitIdle();
    return ok ? ms : -1;
}

} // namespace

int main(int argc, char** argv) {
    std::string packOption;
    int rounds = 5;
    if (!readOptions(argc, argv, { { "--rounds", &rounds, 1 } }, { { "--pack", &packOption } },
                     "bench-download [--pack DIR] [--rounds N]"))
        return 2;
    const fs::path pack = packOption.empty() ? packDir() : fs::path(packOption);
    curl_global_init(CURL_GLOBAL_DEFAULT);
    DevServer server(pack);
    if (!server.start(0)) {
        std::fprintf(stderr, "bench-download: %s\n", server.error().c_str());
        return 1;
    }
    const std::string host = server.baseUrl();
    ScratchDir scratchDir("download");
    const fs::path& scratch = scratchDir.path();

    std::vector<double> oursTotal, oursBoot, baseTotal, baseBoot;
    int files = 0;
    for (int r = 0; r < rounds; ++r) {
        fs::remove_all(scratch);
        Timing ours = runApp(host, scratch / "ours");
        Timing base = runBaseline(host, scratch / "baseline");
        if (ours.failed || base.failed || ours.files != base.files) {
            std::fprintf(stderr, "bench-download: a round failed (files: ours %d, baseline %d)\n", ours.files,
                         base.files);
            return 1;
        }
        files = ours.files;
        oursTotal.push_back(ours.totalMs);
        oursBoot.push_back(ours.bootMs);
        baseTotal.push_back(base.totalMs);
        baseBoot.push_back(base.bootMs);
    }

    // One big file, made up by the server on the fly: what fetching it costs in memory.
    const int64_t BIG = int64_t(512) << 20;
    server.setFault(DevServer::contentPath("video/pedaq_api.mp4"), *Fault::parse("huge:" + std::to_string(BIG)));
    setTraceSink([](std::string_view, void*) {}, nullptr);
    long rssBefore = peakRssKb();
    double bigMs = fetchBigFile(host + DevServer::CONTENT_PREFIX + "video/pedaq_api.mp4", BIG, scratch / "big");
    long rssAfter = peakRssKb();
    setTraceSink(nullptr, nullptr);
    server.stop();
    if (bigMs < 0) {
        std::fprintf(stderr, "bench-download: the big file failed\n");
        return 1;
    }
    const double o = median(oursTotal), b = median(baseTotal);
    printFigure("rounds", rounds, 0);
    printFigure("files", files, 0);
    printFigure("ours_ms", o);
    printFigure("baseline_ms", b);
    printFigure("boot_ms", median(oursBoot));
    printFigure("baseline_boot_ms", median(baseBoot));
    printFigure("big_file_mb", static_cast<double>(BIG >> 20), 0);
    printFigure("big_file_ms", bigMs);
    printFigure("big_file_peak_rss_growth_mb", (rssAfter - rssBefore) / 1024.0);
    printFigure("ratio", o / b, "<=", TARGET_RATIO, 3);
    return 0;
}
