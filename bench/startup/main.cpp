// Start-up time, each run a fresh process so that loading the libraries counts:
//  - from process start to the first drawn loading-screen frame, against an empty SDL window
//    program (window, renderer, one presented frame) in the same run: the ratio line;
//  - from process start to the first screen with a complete content store and an unreachable
//    server (the offline start).
// The child processes are this program again with a mode argument; each writes one byte to its
// standard output when it has reached its point, and the parent times the spawn to that byte.
#include <SDL.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/AppRoot.h"
#include "app/Runtime.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "shell/startup/Main.h"

extern char** environ;

using namespace velunta;
namespace fs = std::filesystem;

namespace {

constexpr int ROUNDS = 7;
// Nothing listens on port 1 of this computer: the manifest request fails at once.
constexpr const char* UNREACHABLE = "http://127.0.0.1:1";

void quiet(std::string_view, void*) {}

void signalReady() {
    char c = 'r';
    (void)!write(STDOUT_FILENO, &c, 1);
}

int childBaseline() {
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return 1;
    SDL_Window* w = SDL_CreateWindow("baseline", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, 1280, 720, 0);
    SDL_Renderer* r = w ? SDL_CreateRenderer(w, -1, 0) : nullptr;
    if (!r)
        return 1;
    SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
    SDL_RenderClear(r);
    SDL_RenderPresent(r);
    signalReady();
    SDL_DestroyRenderer(r);
    SDL_DestroyWindow(w);
    SDL_Quit();
    return 0;
}

// The app as main.cpp starts it, with the storage folder and server given.
int childApp(const std::string& storage, bool untilFirstScreen) {
    setTraceSink(quiet, nullptr);
    RuntimeOptions options;
    options.storageDir = storage;
    options.serverHost = UNREACHABLE;
    std::string error;
    auto runtime = Runtime::create(options, error);
    if (!runtime)
        return 1;
    startAppRoot(*runtime);
    auto* main = dynamic_cast<Main*>(runtime->stage().childAt(0));
    if (!main)
        return 1;
    // One turn draws the loading screen; the offline start opens the first screen once the failed
    // manifest request has come back, and the turn after draws it.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    runtime->loop().runTurn();
    if (untilFirstScreen) {
        while (!main->downloadIndicator()) {
            if (std::chrono::steady_clock::now() > deadline)
                return 1;
            runtime->loop().waitForPost(1);
            runtime->loop().runTurn();
        }
        runtime->loop().runTurn();
    } else if (!main->statusTxt()) {
        return 1;
    }
    signalReady();
    return 0;
}

// Milliseconds from spawning `args` to its ready byte; negative when it failed.
double timeChild(const std::string& self, const std::vector<std::string>& args) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv { const_cast<char*>(self.c_str()) };
    for (auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    auto start = std::chrono::steady_clock::now();
    int rc = posix_spawn(&pid, self.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    char c = 0;
    ssize_t n = read(fds[0], &c, 1);
    auto end = std::chrono::steady_clock::now();
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (n != 1 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? -1 : v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::string(argv[1]) == "--child-baseline")
        return childBaseline();
    if (argc >= 3 && std::string(argv[1]) == "--child-loading")
        return childApp(argv[2], false);
    if (argc >= 3 && std::string(argv[1]) == "--child-offline")
        return childApp(argv[2], true);

    const std::string self = fs::canonical("/proc/self/exe").string();
    const fs::path root = fs::temp_directory_path() / ("velunta-bench-startup-" + std::to_string(getpid()));
    const fs::path empty = root / "empty";
    const fs::path complete = root / "complete";
    fs::create_directories(empty);
    fs::create_directories(complete / "content/image/menu");
    std::ofstream(complete / "content/image/menu/bg_menu_clean.png") << "marker";

    std::vector<double> baseline, loading, offline;
    for (int i = 0; i < ROUNDS; ++i) {
        baseline.push_back(timeChild(self, { "--child-baseline" }));
        fs::remove_all(empty);
        fs::create_directories(empty);
        loading.push_back(timeChild(self, { "--child-loading", empty.string() }));
        offline.push_back(timeChild(self, { "--child-offline", complete.string() }));
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    for (auto* v : { &baseline, &loading, &offline }) {
        if (std::any_of(v->begin(), v->end(), [](double x) { return x < 0; })) {
            std::fprintf(stderr, "bench-startup: a child run failed\n");
            return 1;
        }
    }
    const double b = median(baseline), l = median(loading), o = median(offline);
    std::printf("rounds: %d\n", ROUNDS);
    std::printf("baseline_empty_window_ms: %.1f\n", b);
    std::printf("offline_first_screen_ms: %.1f\n", o);
    std::printf("loading_screen_first_frame_ms: %.1f\n", l);
    std::printf("ratio: %.2f\n", l / b);
    return 0;
}
