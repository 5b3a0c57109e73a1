#pragma once
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <vector>

#include "platform/core/Clock.h"

namespace velunta {

// The one main thread's turn-based loop. Each turn runs, in order:
//   1. input events (the input pump),
//   2. one-shot timers that are due (in due-time order, then in the order they were set),
//   3. pollers (e.g. the HTTP multi handle) and completions posted by worker threads,
//   4. per-frame handlers (in the order they were added),
//   5. render,
//   6. work deferred to the end of the turn (e.g. closing a module's library).
// Handlers may add or remove timers, handlers and objects while running; a handler removed during
// the turn does not run later in that turn, one added during the turn runs from the next turn on.
// No exception ever leaves a handler: it is logged as a trace line and absorbed.
//
// In real time (runRealtime) a turn starts every 1000 / FPS ms. Between turns the loop sleeps until
// input arrives (runInput) or something is posted (steps 3 and 6 at once), so a chain of steps
// across threads (a request, its save, the next request) moves on as fast as its work, not a step a
// frame, and a dragged card follows the pointer between frames.
class EventLoop {
public:
    using Id = uint64_t;
    static constexpr int FPS = 30;

    explicit EventLoop(Clock& clock);
    ~EventLoop();

    Clock& clock() { return m_clock; }
    int64_t nowMs() const { return m_clock.nowMs(); }

    // One-shot timer: fn runs once in the first turn at or after now + delayMs.
    Id setTimeout(int64_t delayMs, std::function<void()> fn);
    void clearTimeout(Id id);

    Id addFrameHandler(std::function<void()> fn);
    void removeFrameHandler(Id id);

    // Called in step 3 of every turn and while the driver waits for real work.
    Id addPoller(std::function<void()> fn);
    void removePoller(Id id);

    // Thread-safe: fn runs on the main thread in step 3 of a later turn (or of this one).
    void post(std::function<void()> fn);
    // Runs fn at step 6 of the current turn (or of the next one when called outside a turn).
    void deferToEndOfTurn(std::function<void()> fn);
    // Keeps a share of each object until step 6, then lets go: for things whose own code may be
    // on the stack right now (a button whose click is running, a module's container).
    template <class... Kept>
    void releaseAtEndOfTurn(Kept... kept) {
        deferToEndOfTurn([... kept = std::move(kept)] {});
    }

    // Work in flight on workers or the network. The headless driver lets real time pass while
    // any is pending, holding the stage clock. Thread-safe.
    void beginAsync();
    void endAsync();
    int pendingAsync() const;

    void setInputPump(std::function<void()> fn) { m_input = std::move(fn); }
    // In real time between turns: blocks up to timeoutMs until input is waiting (a window's event
    // queue) and returns whether some is. Unset (no window): the loop waits for posted work alone.
    void setInputWaiter(std::function<bool(int timeoutMs)> fn) { m_input_waiter = std::move(fn); }
    // Called on the posting thread, under the loop's lock, when post() puts work into an empty
    // queue: wakes the input waiter so that posted work does not wait for input. Thread-safe.
    void setPostWaker(std::function<void()> fn);
    // Whether posted work waits to run. Thread-safe.
    bool hasPosted() const;
    void setRenderer(std::function<void()> fn) { m_render = std::move(fn); }

    // A pointer handler wants its change on screen before the next frame (a dragged card that
    // follows the pointer): the renderer runs once right after the input that asked for it.
    void requestRedraw() { m_redraw_requested = true; }
    bool redrawRequested() const { return m_redraw_requested; }

    void runTurn();
    // Between two turns: input events (step 1), then the renderer if a handler asked for a redraw,
    // then work deferred to the end of the turn (step 6). No timer, completion, poller or
    // per-frame handler runs.
    void runInput();
    // Steps 3 and 6 only: pollers, posted completions, deferred work.
    void runCompletions();
    // Blocks the calling (main) thread up to timeoutMs or until something is posted.
    void waitForPost(int timeoutMs);
    // Blocks the calling (main) thread until `deadline` or until something is posted; returns
    // whether something is waiting to run.
    bool waitForPostUntil(std::chrono::steady_clock::time_point deadline);
    // Turns at FPS on the steady clock until an exit is requested, input and completions running
    // between them as they arrive; returns the exit code. A late turn starts at once, and the frames
    // it missed are not caught up.
    int runRealtime();
    // Whether runRealtime is running the loop (not the manual clock of the headless driver, whose
    // frames each settle the work in flight before their turn).
    bool runsInRealTime() const { return m_realtime; }
    // Blocks the calling (main) thread up to timeoutMs or until no work is in flight.
    // Returns whether nothing is in flight.
    bool waitForIdle(int timeoutMs);

    // Uniform random number in [0, 1). Seedable for tests.
    double random();
    void seedRandom(uint64_t seed) { m_rng.seed(seed); }

    // Application exit: the loop owner ends the run with this code.
    void requestExit(int code);
    bool exitRequested() const { return m_exit_requested; }
    int exitCode() const { return m_exit_code; }

    // Runs fn, turning any exception into a trace line. Returns false if it threw.
    static bool guard(const std::function<void()>& fn, const char* where = "HANDLER");

    uint64_t turnCount() const { return m_turns; }

private:
    struct Timer {
        int64_t due;
        std::function<void()> fn;
    };
    void runBetweenTurns(std::chrono::steady_clock::time_point due);
    void runTimers();
    void runPostedAndPollers();
    void runFrameHandlers();
    void render();
    void runDeferred();

    Clock& m_clock;
    Id m_next_id { 1 };
    std::map<std::pair<int64_t, Id>, Id> m_timer_order;
    std::map<Id, Timer> m_timers;
    std::map<Id, std::function<void()>> m_frame_handlers;
    std::map<Id, std::function<void()>> m_pollers;

    mutable std::mutex m_post_mutex;
    std::condition_variable m_post_cv;
    std::deque<std::function<void()>> m_posted;
    int m_pending_async { 0 };

    std::vector<std::function<void()>> m_deferred;
    std::function<void()> m_input;
    std::function<bool(int)> m_input_waiter;
    std::function<void()> m_post_waker;
    std::function<void()> m_render;
    std::mt19937_64 m_rng { 0x5eed };
    bool m_exit_requested { false };
    bool m_redraw_requested { false };
    bool m_realtime { false };
    int m_exit_code { 0 };
    uint64_t m_turns { 0 };
};

} // namespace velunta
