// The whole stand-in pack fetched one file at a time by our HTTP layer (as the shell's downloader
// does), against the curl tool fetching the same URL list over one kept-alive connection, from
// the same server in the same run. Each side writes every file to disk.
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
#include "platform/net/HttpClient.h"

extern char** environ;

using namespace velunta;
namespace fs = std::filesystem;
using Wall = std::chrono::steady_clock;

namespace {

double msSince(Wall::time_point start) { return std::chrono::duration<double, std::milli>(Wall::now() - start).count(); }

std::string timeQuery()
{
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return "?t=" + std::to_string(ms);
}

// Ours: one request after the other through HttpClient, each body saved as the downloader would.
double fetchWithOurs(const std::string& base, const std::vector<std::string>& paths, const fs::path& out, size_t& bytes)
{
    SteadyClock clock;
    EventLoop loop(clock);
    HttpClient http(loop);
    size_t next = 0;
    bool failed = false;
    bytes = 0;
    HttpRequestPtr request;
    std::function<void()> fetchNext = [&] {
        if (next == paths.size())
            return;
        const std::string& path = paths[next];
        HttpHandlers handlers;
        handlers.onComplete = [&, path](const HttpResponse& response) {
            fs::path file = out / path;
            fs::create_directories(file.parent_path());
            std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(response.body.data()), std::streamsize(response.body.size()));
            bytes += response.body.size();
            ++next;
            fetchNext();
        };
        handlers.onFailed = [&](const HttpError& error) {
            std::fprintf(stderr, "bench-download: %s: %s\n", paths[next].c_str(), error.message.c_str());
            failed = true;
        };
        request = http.get(base + path + timeQuery(), std::move(handlers));
    };
    auto start = Wall::now();
    fetchNext();
    while (next < paths.size() && !failed) {
        loop.waitForPost(50);
        loop.runCompletions();
    }
    double ms = msSince(start);
    return failed ? -1 : ms;
}

// The baseline: one curl process, every URL in one config, one connection kept alive.
double fetchWithCurl(const std::string& base, const std::vector<std::string>& paths, const fs::path& out)
{
    fs::path config = out / "curl.config";
    fs::create_directories(out);
    {
        std::ofstream c(config);
        for (auto& path : paths)
            c << "url = \"" << base << path << timeQuery() << "\"\noutput = \"" << (out / path).string() << "\"\n";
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
    std::vector<std::string> paths;
    {
        std::ifstream in(pack / "struktur" / "manifest.json");
        nlohmann::json manifest = nlohmann::json::parse(in);
        for (auto& f : manifest.at("files"))
            paths.push_back(f.at("path").get<std::string>());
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
    fs::remove_all(scratch);
    server.stop();
    double o = median(ours), c = median(curl);
    std::printf("files: %zu\n", paths.size());
    std::printf("bytes: %zu\n", bytes);
    std::printf("ours_ms: %.1f\n", o);
    std::printf("curl_ms: %.1f\n", c);
    std::printf("ratio: %.3f\n", o / c);
    return 0;
}
