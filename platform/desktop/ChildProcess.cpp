/*
 * Starts a program with posix_spawn and follows it from an event loop poller. start() spawns the
 * child and puts its data in a State, held by the handle and weakly by the poller. State::poll()
 * empties the pipes and asks waitpid() without blocking; once the child has ended, it stops the
 * watching and then gives the notice. The running flag guards the pid: poll(), close() and
 * detach() clear it, and after that nothing here waits for the pid or signals it.
 */
#include "platform/desktop/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"

extern char** environ;

namespace velunta {

struct ChildProcess::State {
    EventLoop* loop { nullptr };
    pid_t pid { -1 };
    int outFd { -1 };
    int errFd { -1 };
    EventLoop::Id poller { 0 };
    bool running { false };
    Result result;
    Ended ended;

    ~State() { closeFds(); }

    void closeFds() {
        if (outFd >= 0)
            ::close(outFd);
        if (errFd >= 0)
            ::close(errFd);
        outFd = errFd = -1;
    }

    // Can run twice: the poller id goes back to 0 and the descriptors to -1. Clearing ended also
    // frees what the callback captured.
    void stopWatching() {
        if (poller && loop)
            loop->removePoller(poller);
        poller = 0;
        closeFds();
        ended = nullptr;
    }

    // Takes what the pipe holds now; closes it at its end.
    static void drain(int& fd, std::string& into) {
        if (fd < 0)
            return;
        char buf[4096];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0) {
                // Keeps the first 65536 bytes and drops the rest, but goes on reading so that the
                // child does not stall on a full pipe. With 65000 bytes held and 4096 read, room
                // is 536, so 536 are appended.
                size_t room = MAX_OUTPUT_BYTES - std::min(MAX_OUTPUT_BYTES, into.size());
                into.append(buf, std::min(room, static_cast<size_t>(n)));
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n == 0) {
                ::close(fd);
                fd = -1;
            }
            return; // EAGAIN: nothing more for now
        }
    }

    void poll() {
        drain(outFd, result.output);
        drain(errFd, result.errors);
        int status = 0;
        pid_t r = ::waitpid(pid, &status, WNOHANG);
        if (r == 0)
            return;
        // If waitpid() fails, result keeps its defaults (exited false, exitCode -1) and the notice
        // still follows.
        if (r == pid) {
            result.exited = WIFEXITED(status);
            result.exitCode = result.exited ? WEXITSTATUS(status) : -1;
            result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
        // What the child wrote before it ended is in the pipes by now; a grandchild that still
        // holds them is not waited for.
        drain(outFd, result.output);
        drain(errFd, result.errors);
        // The order matters: running is cleared first, so a callback that closes the handle does
        // not signal a pid already reaped, and ended is moved out because stopWatching() clears
        // it.
        running = false;
        auto done = std::move(ended);
        Result finished = std::move(result);
        stopWatching();
        if (done)
            EventLoop::guard([&] { done(finished); }, "CHILD PROCESS");
    }
};

std::string ChildProcess::environmentPath() {
    const char* path = std::getenv("PATH");
    return path ? path : "/usr/local/bin:/usr/bin:/bin";
}

std::string ChildProcess::findProgram(const std::string& name, const std::string& searchPath) {
    if (name.empty() || name.find('/') != std::string::npos)
        return {};
    size_t start = 0;
    // For "/usr/bin:/bin" (13 characters) start goes 0, 9, 14, and 14 ends the loop. The first
    // match wins, so the order of the folders decides.
    while (start <= searchPath.size()) {
        size_t end = searchPath.find(':', start);
        if (end == std::string::npos)
            end = searchPath.size();
        std::string folder = searchPath.substr(start, end - start);
        // An empty entry would mean the working folder: never searched.
        if (!folder.empty() && folder[0] == '/') {
            std::string candidate = folder + "/" + name;
            struct stat st {};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
                return candidate;
        }
        start = end + 1;
    }
    return {};
}

std::shared_ptr<ChildProcess> ChildProcess::start(EventLoop& loop, const std::string& program,
                                                  const std::vector<std::string>& args, Output output,
                                                  Ended ended, std::string* error, int* errorNumber) {
    // Fills error and errorNumber where the caller gave them. The ended callback is not called on
    // these paths.
    auto failWith = [&](int number, const std::string& what) -> std::shared_ptr<ChildProcess> {
        if (error)
            *error = what + (number ? std::string(": ") + std::strerror(number) : std::string());
        if (errorNumber)
            *errorNumber = number;
        return nullptr;
    };
    if (program.empty() || program[0] != '/')
        return failWith(EINVAL, "not an absolute program path: " + program);

    int outPipe[2] = { -1, -1 }, errPipe[2] = { -1, -1 };
    const bool collect = output == Output::Collect;
    // drain() reads until EAGAIN on the main thread, so a blocking read end would freeze the loop.
    // O_CLOEXEC keeps the pipes out of other programs this process starts; the dup2 copies at 1
    // and 2 lose the flag and so reach this child.
    if (collect && (::pipe2(outPipe, O_CLOEXEC | O_NONBLOCK) != 0 || ::pipe2(errPipe, O_CLOEXEC | O_NONBLOCK) != 0)) {
        int e = errno;
        for (int fd : { outPipe[0], outPipe[1], errPipe[0], errPipe[1] })
            if (fd >= 0)
                ::close(fd);
        return failWith(e, "cannot make pipes");
    }

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (collect) {
        posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    }
    // Nothing else of this process (sockets, files) leaks into the child.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Blocked and ignored signals pass through exec, so the child gets an empty mask and the
    // default action for SIGPIPE and SIGCHLD, whatever this process has set.
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGCHLD);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<std::string> words;
    words.push_back(program.substr(program.rfind('/') + 1));
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into words, so words must not change until the spawn is done.
    for (auto& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);

    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // With a write end still open here, read() would not return 0 at the child's end.
    if (collect) {
        ::close(outPipe[1]);
        ::close(errPipe[1]);
    }
    // posix_spawn returns the error number itself and need not set errno.
    if (spawned != 0) {
        if (collect) {
            ::close(outPipe[0]);
            ::close(errPipe[0]);
        }
        return failWith(spawned, "cannot start " + program);
    }

    auto state = std::make_shared<State>();
    state->loop = &loop;
    state->pid = pid;
    state->outFd = collect ? outPipe[0] : -1;
    state->errFd = collect ? errPipe[0] : -1;
    state->running = true;
    state->ended = std::move(ended);
    std::weak_ptr<State> weak = state;
    // The weak pointer keeps the poller from holding State alive; the locked one keeps State
    // through poll(), even if the callback drops the handle.
    state->poller = loop.addPoller([weak] {
        if (auto s = weak.lock(); s && s->running)
            s->poll();
    });
    trace("CHILD PROCESS STARTED: ", words[0] + " (" + std::to_string(pid) + ")");
    return std::shared_ptr<ChildProcess>(new ChildProcess(state));
}

ChildProcess::~ChildProcess() { close(); }

void ChildProcess::close() {
    State& s = *m_state;
    // An unreaped child keeps its pid, so while running is true the kill reaches this child and no
    // other.
    if (s.running) {
        ::kill(s.pid, SIGKILL);
        int status = 0;
        while (::waitpid(s.pid, &status, 0) < 0 && errno == EINTR) {
        }
        s.running = false;
        trace("CHILD PROCESS KILLED: ", std::to_string(s.pid));
    }
    s.stopWatching();
}

void ChildProcess::detach() {
    // Cleared so that the close() in the destructor does not kill the child.
    m_state->running = false;
    m_state->stopWatching();
}

bool ChildProcess::isRunning() const { return m_state->running; }

pid_t ChildProcess::pid() const { return m_state->pid; }

} // namespace velunta
