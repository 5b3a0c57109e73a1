#pragma once
#include <memory>

#include "platform/desktop/FilePicker.h"

namespace velunta {

class EventLoop;

// One open picker as its caller holds it: the answer reaches the handlers once, posted to a later
// turn, unless the handle is closed first. Whatever runs the dialog (a child process) is kept
// here and closed with it.
class PickInFlight final : public Closeable {
public:
    PickInFlight(EventLoop& loop, FilePickHandlers handlers);
    ~PickInFlight() override;

    // Each answers once; later answers, and answers after close(), are dropped.
    void select(const PickedFile& file);
    void cancel();
    void fail(const FilePickError& error);

    void keep(std::shared_ptr<Closeable> runner) { m_runner = std::move(runner); }
    bool isOpen() const { return !m_state->answered && !m_state->closed; }
    void close() override;

private:
    struct State {
        FilePickHandlers handlers;
        bool answered { false };
        bool closed { false };
    };
    void answer(std::function<void(FilePickHandlers&)> deliver);

    EventLoop& m_loop;
    std::shared_ptr<State> m_state;
    std::shared_ptr<Closeable> m_runner;
};

} // namespace velunta
