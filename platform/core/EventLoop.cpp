#include "platform/core/EventLoop.h"

#include <exception>
#include <string>

#include "platform/core/Log.h"

namespace velunta {

EventLoop::EventLoop(Clock& clock) : m_clock(clock) {}
EventLoop::~EventLoop() = default;

bool EventLoop::guard(const std::function<void()>& fn, const char* where) {
    try {
        fn();
        return true;
    } catch (const std::exception& e) {
        trace(std::string(where) + " ERROR: " + e.what());
    } catch (...) {
        trace(std::string(where) + " ERROR: unknown exception");
    }
    return false;
}

EventLoop::Id EventLoop::setTimeout(int64_t delayMs, std::function<void()> fn) {
    Id id = m_next_id++;
    int64_t due = nowMs() + (delayMs < 0 ? 0 : delayMs);
    m_timers[id] = Timer { due, std::move(fn) };
    m_timer_order[{ due, id }] = id;
    return id;
}

void EventLoop::clearTimeout(Id id) {
    auto it = m_timers.find(id);
    if (it == m_timers.end())
        return;
    m_timer_order.erase({ it->second.due, id });
    m_timers.erase(it);
}

EventLoop::Id EventLoop::addFrameHandler(std::function<void()> fn) {
    Id id = m_next_id++;
    m_frame_handlers[id] = std::move(fn);
    return id;
}

void EventLoop::removeFrameHandler(Id id) { m_frame_handlers.erase(id); }

EventLoop::Id EventLoop::addPoller(std::function<void()> fn) {
    Id id = m_next_id++;
    m_pollers[id] = std::move(fn);
    return id;
}

void EventLoop::removePoller(Id id) { m_pollers.erase(id); }

void EventLoop::post(std::function<void()> fn) {
    {
        std::lock_guard lock(m_post_mutex);
        // Into an empty queue only: until the main thread takes the queue, it is already awake
        // or about to find work waiting.
        if (m_posted.empty() && m_post_waker)
            m_post_waker();
        m_posted.push_back(std::move(fn));
    }
    m_post_cv.notify_all();
}

void EventLoop::setPostWaker(std::function<void()> fn) {
    std::lock_guard lock(m_post_mutex);
    m_post_waker = std::move(fn);
}

bool EventLoop::hasPosted() const {
    std::lock_guard lock(m_post_mutex);
    return !m_posted.empty();
}

void EventLoop::deferToEndOfTurn(std::function<void()> fn) { m_deferred.push_back(std::move(fn)); }

void EventLoop::beginAsync() {
    std::lock_guard lock(m_post_mutex);
    ++m_pending_async;
}

void EventLoop::endAsync() {
    {
        std::lock_guard lock(m_post_mutex);
        if (m_pending_async > 0)
            --m_pending_async;
    }
    m_post_cv.notify_all();
}

int EventLoop::pendingAsync() const {
    std::lock_guard lock(m_post_mutex);
    return m_pending_async;
}

void EventLoop::waitForPost(int timeoutMs) {
    std::unique_lock lock(m_post_mutex);
    m_post_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return !m_posted.empty(); });
}

bool EventLoop::waitForPostUntil(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock lock(m_post_mutex);
    return m_post_cv.wait_until(lock, deadline, [&] { return !m_posted.empty(); });
}

int EventLoop::runRealtime() {
    using namespace std::chrono;
    const auto period = duration_cast<steady_clock::duration>(duration<double, std::milli>(1000.0 / FPS));
    auto next = steady_clock::now();
    m_realtime = true;
    while (!m_exit_requested) {
        runTurn();
        next += period;
        runBetweenTurns(next);
        const auto now = steady_clock::now();
        if (now > next)
            next = now; // running late: no burst of turns to catch up
    }
    m_realtime = false;
    return m_exit_code;
}

void EventLoop::runBetweenTurns(std::chrono::steady_clock::time_point due) {
    using namespace std::chrono;
    for (auto now = steady_clock::now(); now < due && !m_exit_requested; now = steady_clock::now()) {
        if (hasPosted()) {
            runCompletions();
        } else if (m_input_waiter) {
            // Input is handled as it arrives, so a dragged card that asks for a redraw follows the
            // pointer between frames; posted work wakes the waiter through the post waker.
            const auto left = duration_cast<milliseconds>(due - now).count() + 1;
            if (m_input_waiter(static_cast<int>(left)))
                runInput();
        } else if (waitForPostUntil(due)) {
            runCompletions();
        }
    }
}

bool EventLoop::waitForIdle(int timeoutMs) {
    std::unique_lock lock(m_post_mutex);
    return m_post_cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_pending_async == 0; });
}

void EventLoop::runTimers() {
    const int64_t now = nowMs();
    // Only timers due now and set before this step run; a timer set by a timer waits a turn.
    const Id limit = m_next_id;
    std::vector<Id> due;
    for (auto& [key, id] : m_timer_order) {
        if (key.first > now)
            break;
        if (id < limit)
            due.push_back(id);
    }
    for (Id id : due) {
        auto it = m_timers.find(id);
        if (it == m_timers.end())
            continue; // cleared by an earlier timer of this turn
        auto fn = std::move(it->second.fn);
        m_timer_order.erase({ it->second.due, id });
        m_timers.erase(it);
        guard(fn, "TIMER");
    }
}

void EventLoop::runCompletions() {
    runPostedAndPollers();
    runDeferred();
}

void EventLoop::runPostedAndPollers() {
    if (!m_pollers.empty()) {
        std::vector<Id> ids;
        for (auto& [id, _] : m_pollers)
            ids.push_back(id);
        for (Id id : ids) {
            auto it = m_pollers.find(id);
            if (it == m_pollers.end())
                continue;
            auto fn = it->second; // the poller may remove itself
            guard(fn, "POLL");
        }
    }
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(m_post_mutex);
        batch.swap(m_posted);
    }
    for (auto& fn : batch)
        guard(fn, "COMPLETION");
}

void EventLoop::runFrameHandlers() {
    std::vector<Id> ids;
    ids.reserve(m_frame_handlers.size());
    for (auto& [id, _] : m_frame_handlers)
        ids.push_back(id);
    for (Id id : ids) {
        auto it = m_frame_handlers.find(id);
        if (it == m_frame_handlers.end())
            continue; // removed earlier in this turn
        auto fn = it->second;
        guard(fn, "FRAME");
    }
}

void EventLoop::runDeferred() {
    while (!m_deferred.empty()) {
        auto batch = std::move(m_deferred);
        m_deferred.clear();
        // Each piece is released right after it runs, before the next one: a later piece may
        // close the library whose code an earlier one's captures still need to destroy.
        for (auto& fn : batch) {
            guard(fn, "DEFERRED");
            fn = nullptr;
        }
    }
}

void EventLoop::runTurn() {
    ++m_turns;
    if (m_input)
        guard(m_input, "INPUT");
    runTimers();
    runPostedAndPollers();
    runFrameHandlers();
    render();
    runDeferred();
}

void EventLoop::runInput() {
    if (m_input)
        guard(m_input, "INPUT");
    if (m_redraw_requested)
        render();
    runDeferred();
}

void EventLoop::render() {
    m_redraw_requested = false; // this drawing shows whatever was asked for
    if (m_render)
        guard(m_render, "RENDER");
}

double EventLoop::random() {
    return std::uniform_real_distribution<double>(0.0, 1.0)(m_rng);
}

void EventLoop::requestExit(int code) {
    m_exit_requested = true;
    m_exit_code = code;
}

} // namespace velunta
