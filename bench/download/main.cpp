// The whole stand-in pack fetched one file at a time by our HTTP layer straight into a content
// store (the shell downloader's path: the body streamed into the store's temporary file, held to
// the entry's bytes, renamed into place), against the curl tool fetching the same URL list over
// one kept-alive connection, from the same server in the same run. Each side writes every file to
// disk. Then one 512 MB video fetched the same way: the memory it took (the body is never held).
//   bench-download [--pack DIR] [--rounds N]
#include "Catalogue.h"
#include "DevServer.h"
#include "PackGenerator.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/fs/Files.h"
#include "platform/net/HttpClient.h"
#include "platform/net/StoreDownload.h"

extern char** environ;

using namespace velunta;
namespace fs = std::filesystem;
using Wall = std::chrono::steady_clock;

namespace {

struct Entry {
    std::string path;
    int64_t bytes;
};

double msSince(Wall::time_point start) { return std::chrono::duration<double, std::milli>(Wall::now() - start).count(); }

std::string timeQuery()
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return "?t=" + std::to_string(ms);
}

// Ours: one request after the other through HttpClient into a Files store, as the downloader does.
double fetchWithOurs(const std::string& base, const std::vector<Entry>& entries, const fs::path& out, size_t& bytes) {
    SteadyClock clock;
    EventLoop loop(clock);
    HttpClient http(loop);
    Files files(loop, out.string(), out.string());
    size_t next = 0;
    bool failed = false;
    bytes = 0;
    HttpRequestPtr request;
    std::function<void()> fetchNext = [&] {
        if (next == entries.size())
            return;
        const Entry& entry = entries[next];
        HttpGetOptions limits;
        limits.exactBytes = entry.bytes;
        limits.maxBytes = int64_t(1) << 31;
        request = StoreDownload::start(http, files, base + entry.path + timeQuery(), entry.path, limits, nullptr,
                                       [&, entry](const StoreDownload::Result& result) {
                                           if (!result.received || !result.error.empty()) {
                                               std::fprintf(stderr, "bench-download: %s: %s\n", entry.path.c_str(),
                                                            result.error.c_str());
                                               failed = true;
                                               return;
                                           }
                                           bytes += size_t(std::max<int64_t>(entry.bytes, 0));
                                           ++next;
                                           fetchNext();
                                       });
    };
    auto start = Wall::now();
    fetchNext();
    while (next < entries.size() && !failed) {
        loop.waitForPost(50);
        loop.runCompletions();
    }
    double ms = msSince(start);
    files.waitIdle();
    return failed ? -1 : ms;
}

long peakRssKb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return 0;
}

// The baseline: one curl process, every URL in one config, one connection kept alive.
double fetchWithCurl(const std::string& base, const std::vector<Entry>& entries, const fs::path& out) {
    fs::path config = out / "curl.config";
    fs::create_directories(out);
    {
        std::ofstream c(config);
        for (auto& entry : entries)
            c << "url = \"" << base << entry.path << timeQuery() << "\"\noutput = \"" << (out / entry.path).string()
              << "\"\n";
    }
    std::string configArg = config.string();
    const char* argv[] = { "curl", "--silent", "--show-error", "--fail", "--create-dirs", "--config", configArg.c_str(), nullptr };
    auto start = Wall::now();
    pid_t pid = 0;
    if (posix_spawnp(&pid, "curl", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    double ms = msSince(start);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? ms : -1;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}

int main(int argc, char** argv)
{
    fs::path pack = VELUNTA_BENCH_PACK_DIR;
    int rounds = 5;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--pack" && i + 1 < argc)
            pack = argv[++i];
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: bench-download [--pack DIR] [--rounds N]\n");
            return 2;
        }
    }
    if (!fs::exists(pack / "struktur" / "manifest.json")) {
        PackGenerator generator(Catalogue::load(VELUNTA_CATALOGUE_FILE), pack);
        generator.setJobs(8);
        generator.run();
    }
    std::vector<Entry> paths;
    {
        std::ifstream in(pack / "struktur" / "manifest.json");
        nlohmann::json manifest = nlohmann::json::parse(in);
        for (auto& f : manifest.at("files"))
            paths.push_back({ f.at("path").get<std::string>(), f.value("bytes", int64_t(-1)) });
    }

    DevServer server(pack);
    if (!server.start(0)) {
        std::fprintf(stderr, "bench-download: %s\n", server.error().c_str());
        return 1;
    }
    std::string base = server.baseUrl() + DevServer::CONTENT_PREFIX;
    fs::path scratch = fs::temp_directory_path() / ("velunta-bench-download-" + std::to_string(getpid()));

    std::vector<double> ours, curl;
    size_t bytes = 0;
    for (int r = 0; r < rounds; ++r) {
        fs::remove_all(scratch);
        ours.push_back(fetchWithOurs(base, paths, scratch / "ours", bytes));
        curl.push_back(fetchWithCurl(base, paths, scratch / "curl"));
        if (ours.back() < 0 || curl.back() < 0) {
            std::fprintf(stderr, "bench-download: a fetch failed\n");
            fs::remove_all(scratch);
            return 1;
        }
    }
    // One big file, made up by the server on the fly: what fetching it costs in memory.
    const int64_t BIG = int64_t(512) << 20;
    Fault huge = *Fault::parse("huge:" + std::to_string(BIG));
    server.setFault(DevServer::contentPath("video/pedaq_api.mp4"), huge);
    long rssBefore = peakRssKb();
    size_t bigBytes = 0;
    double bigMs = fetchWithOurs(base, { { "video/pedaq_api.mp4", BIG } }, scratch / "big", bigBytes);
    long rssAfter = peakRssKb();
    fs::remove_all(scratch);
    server.stop();
    if (bigMs < 0) {
        std::fprintf(stderr, "bench-download: the big file failed\n");
        return 1;
    }
    double o = median(ours), c = median(curl);
    std::printf("files: %zu\n", paths.size());
    std::printf("bytes: %zu\n", bytes);
    std::printf("ours_ms: %.1f\n", o);
    std::printf("curl_ms: %.1f\n", c);
    std::printf("big_file_mb: %lld\n", (long long)(BIG >> 20));
    std::printf("big_file_ms: %.1f\n", bigMs);
    std::printf("big_file_peak_rss_growth_mb: %.1f\n", (rssAfter - rssBefore) / 1024.0);
    std::printf("ratio: %.3f\n", o / c);
    return 0;
}
