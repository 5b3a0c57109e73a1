#pragma once
#include <functional>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

#include "platform/core/Closeable.h"

namespace velunta {

class EventLoop;

// A program run as a child process with a fixed argument list, never through a shell: what the
// arguments hold (spaces, quotes, ";", "$(...)") reaches the program as it is. Its standard input
// is /dev/null; its output and error output are collected (each up to MAX_OUTPUT_BYTES) or sent to
// /dev/null. Nothing blocks: the child is watched from the event loop's pollers, and the end
// notice runs on the main thread in a later turn. Closing the handle while the child runs kills
// it (SIGKILL) and reaps it, and no notice follows; detach() lets a child run on unwatched.
class ChildProcess final : public Closeable {
public:
    static constexpr size_t MAX_OUTPUT_BYTES { 64 * 1024 };

    enum class Output { Collect, Discard };

    struct Result {
        bool exited { false }; // false: ended by a signal
        int exitCode { -1 };
        int signal { 0 };
        std::string output; // standard output
        std::string errors; // standard error
    };
    using Ended = std::function<void(const Result& result)>;

    // Starts `program` (an absolute path; argv[0] is its base name) with `args`. Null, with
    // `error` set (and `errorNumber`, an errno value, when given), when it cannot start.
    static std::shared_ptr<ChildProcess> start(EventLoop& loop, const std::string& program,
                                               const std::vector<std::string>& args, Output output,
                                               Ended ended, std::string* error, int* errorNumber = nullptr);
    // The executable `name` in the folders of `searchPath` (":"-separated, as $PATH), or "".
    static std::string findProgram(const std::string& name, const std::string& searchPath);
    // The folders of this process's $PATH.
    static std::string environmentPath();

    ~ChildProcess() override;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    void close() override;
    // Stops watching without killing: the child runs on, and no notice follows.
    void detach();
    bool isRunning() const;
    pid_t pid() const;

    struct State;

private:
    explicit ChildProcess(std::shared_ptr<State> state) : m_state(std::move(state)) {}
    std::shared_ptr<State> m_state;
};

} // namespace velunta
