// What the student waits for at start: from starting the app (the real executable, a fresh process
// each time, so that loading its libraries counts) to its first drawn frame of the loading screen,
// with an empty content store; against a plain SDL program that opens a window the same way and
// presents one frame (bench-startup-baseline). Each child says "FIRST FRAME DRAWN" on standard error;
// the two alternate over several rounds and the medians are compared. Both run on the display SDL
// finds (SDL_VIDEODRIVER=dummy without one).
//   bench-startup [--rounds N]
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "BenchSupport.h"

extern char** environ;

using namespace velunta::bench;
namespace fs = std::filesystem;

namespace {

constexpr double TARGET_RATIO = 1.5;
constexpr const char* MARKER = "FIRST FRAME DRAWN";

// Milliseconds from spawning `program` to its marker line; negative when it never came. The child
// is stopped (SIGTERM) once the marker has come and reaped.
double timeToFirstFrame(const fs::path& program, const fs::path& dataHome) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDERR_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    // The per-user storage (and so the content store) of this round only.
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::string(*e).rfind("XDG_DATA_HOME=", 0) != 0)
            env.emplace_back(*e);
    env.push_back("XDG_DATA_HOME=" + dataHome.string());
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string path = program.string();
    char* argv[] = { path.data(), nullptr };
    pid_t pid = 0;
    const auto start = Wall::now();
    const int rc = posix_spawn(&pid, path.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return -1;
    }
    double ms = -1;
    std::string seen;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        seen.append(buffer, static_cast<size_t>(n));
        if (ms < 0 && seen.find(MARKER) != std::string::npos) {
            ms = msSince(start);
            kill(pid, SIGTERM);
        }
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (ms < 0)
        std::fprintf(stderr, "bench-startup: %s drew no frame:\n%s\n", path.c_str(), seen.c_str());
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    int rounds = 15;
    if (!readOptions(argc, argv, { { "--rounds", &rounds, 1 } }, {}, "bench-startup [--rounds N]"))
        return 2;
    const fs::path here = fs::canonical("/proc/self/exe").parent_path();
    const fs::path app = here / "velunta", baseline = here / "bench-startup-baseline";
    ScratchDir scratch("startup");
    std::vector<double> ours, base;
    for (int r = 0; r < rounds; ++r) {
        const fs::path data = scratch.path() / std::to_string(r);
        fs::create_directories(data);
        const double b = timeToFirstFrame(baseline, data);
        const double o = timeToFirstFrame(app, data);
        if (b < 0 || o < 0)
            return 1;
        base.push_back(b);
        ours.push_back(o);
        fs::remove_all(data);
    }
    const double o = median(ours), b = median(base);
    printFigure("rounds", rounds, 0);
    printFigure("baseline_first_frame_ms", b);
    printFigure("loading_screen_first_frame_ms", o);
    printFigure("ratio", o / b, "<=", TARGET_RATIO, 2);
    return 0;
}
