// Longest main-thread gap while 20 pictures decode and a 20 MB download runs from a loopback
// server, once with the network on its own thread and once pumped from the event loop.
// The loop turns about every millisecond, so a gap is time the main thread spent blocked.
#include <cairo.h>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <httplib.h>
#include <random>
#include <thread>

#include "platform/core/EventLoop.h"
#include "platform/fs/Files.h"
#include "platform/image/ImageLoader.h"
#include "platform/net/HttpClient.h"

using namespace velunta;
namespace fs = std::filesystem;
using Ms = std::chrono::duration<double, std::milli>;

namespace {

constexpr int PICTURES = 20;
constexpr size_t DOWNLOAD_BYTES = 20u * 1024 * 1024;

void makePictures(const fs::path& dir) {
    fs::create_directories(dir);
    std::mt19937 rng(7);
    for (int i = 0; i < PICTURES; ++i) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 1280, 720);
        cairo_t* cr = cairo_create(s);
        for (int k = 0; k < 400; ++k) {
            cairo_set_source_rgba(cr, (rng() % 256) / 255.0, (rng() % 256) / 255.0, (rng() % 256) / 255.0, 0.7);
            cairo_arc(cr, rng() % 1280, rng() % 720, 5 + rng() % 120, 0, 6.3);
            cairo_fill(cr);
        }
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, (dir / ("p" + std::to_string(i) + ".png")).c_str());
        cairo_surface_destroy(s);
    }
}

struct Run {
    double maxGapMs { 0 };
    double maxTurnMs { 0 };
    double totalMs { 0 };
    size_t received { 0 };
    int pictures { 0 };
};

Run measure(HttpClient::Mode mode, const std::string& storage, const std::string& url) {
    SteadyClock clock;
    EventLoop loop(clock);
    Files files(loop, storage, storage);
    ImageLoader images(loop, files);
    HttpClient http(loop, mode);
    files.waitIdle();

    Run run;
    bool downloaded = false;
    std::vector<ImageLoadPtr> loads;
    auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < PICTURES; ++i)
        loads.push_back(images.load("image/p" + std::to_string(i) + ".png", [&](PicturePtr, int, int) { ++run.pictures; },
            [&](const std::string& e) { std::fprintf(stderr, "picture failed: %s\n", e.c_str()); ++run.pictures; }));
    auto request = http.get(url, { nullptr,
                                     [&](const HttpResponse& r) {
                                         run.received = r.body.size();
                                         downloaded = true;
                                     },
                                     [&](const HttpError& e) {
                                         std::fprintf(stderr, "download failed: %s\n", e.message.c_str());
                                         downloaded = true;
                                     } });
    auto last = std::chrono::steady_clock::now();
    while (!(downloaded && run.pictures == PICTURES)) {
        auto turnStart = std::chrono::steady_clock::now();
        run.maxGapMs = std::max(run.maxGapMs, Ms(turnStart - last).count());
        last = turnStart;
        loop.runTurn();
        run.maxTurnMs = std::max(run.maxTurnMs, Ms(std::chrono::steady_clock::now() - turnStart).count());
        loop.waitForPost(1);
        if (Ms(std::chrono::steady_clock::now() - start).count() > 120000)
            break;
    }
    run.totalMs = Ms(std::chrono::steady_clock::now() - start).count();
    return run;
}

} // namespace

int main() {
    fs::path storage = fs::temp_directory_path() / ("velunta-bench-stall-" + std::to_string(::getpid()));
    makePictures(storage / "content/image");

    const std::string body(DOWNLOAD_BYTES, 'x');
    httplib::Server server;
    server.Get("/big", [&](const httplib::Request&, httplib::Response& res) { res.set_content(body, "application/octet-stream"); });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread serverThread([&] { server.listen_after_bind(); });
    std::string url = "http://127.0.0.1:" + std::to_string(port) + "/big";

    Run worker = measure(HttpClient::Mode::Worker, storage.string(), url);
    Run poller = measure(HttpClient::Mode::Poller, storage.string(), url);

    server.stop();
    serverThread.join();
    fs::remove_all(storage);

    std::printf("received_bytes: %zu\n", worker.received);
    std::printf("worker_total_ms: %.1f\n", worker.totalMs);
    std::printf("worker_max_turn_ms: %.2f\n", worker.maxTurnMs);
    std::printf("poller_total_ms: %.1f\n", poller.totalMs);
    std::printf("poller_max_turn_ms: %.2f\n", poller.maxTurnMs);
    std::printf("poller_max_gap_ms: %.2f\n", poller.maxGapMs);
    std::printf("max_gap_ms: %.2f\n", worker.maxGapMs);
    return worker.received == DOWNLOAD_BYTES && poller.received == DOWNLOAD_BYTES ? 0 : 1;
}
