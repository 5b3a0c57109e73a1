/*
 * Hands one picker outcome to the caller's handlers through the event loop. select, cancel and
 * fail all pass through answer, which claims the outcome at once and posts the delivery, so close
 * can still stop it before that turn comes. The posted task shares the State rather than this
 * object, and can run after the handle is destroyed.
 */
#include "platform/desktop/PickInFlight.h"

#include "platform/core/EventLoop.h"

namespace velunta {

PickInFlight::PickInFlight(EventLoop& loop, FilePickHandlers handlers)
    : m_loop(loop), m_state(std::make_shared<State>()) {
    m_state->handlers = std::move(handlers);
}

PickInFlight::~PickInFlight() { close(); }

void PickInFlight::answer(std::function<void(FilePickHandlers&)> deliver) {
    if (m_state->answered || m_state->closed)
        return;
    m_state->answered = true;
    m_loop.post([state = m_state, deliver = std::move(deliver)] {
        if (state->closed)
            return;
        // Taken out of the state first, so a handler that closes this handle does not destroy the
        // closure it is running in.
        auto handlers = std::move(state->handlers);
        state->handlers = {};
        EventLoop::guard([&] { deliver(handlers); }, "FILE PICKER");
    });
}

void PickInFlight::select(const PickedFile& file) {
    answer([file](FilePickHandlers& h) {
        if (h.onSelected)
            h.onSelected(file);
    });
}

void PickInFlight::cancel() {
    answer([](FilePickHandlers& h) {
        if (h.onCancelled)
            h.onCancelled();
    });
}

void PickInFlight::fail(const FilePickError& error) {
    answer([error](FilePickHandlers& h) {
        if (h.onError)
            h.onError(error);
    });
}

void PickInFlight::close() {
    m_state->closed = true;
    m_state->handlers = {};
    // Emptied before the call, so a nested close finds no runner to close again.
    if (auto runner = std::move(m_runner))
        runner->close();
}

} // namespace velunta
