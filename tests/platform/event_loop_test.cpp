/*
 * Checks the order in which the event loop runs its callbacks and what may run between turns. Most
 * tests drive single turns by hand on a manual clock, which stands still unless advanced, and let
 * callbacks append to a list that is compared afterwards. The realtime test instead leaves the
 * loop running on a steady clock while worker threads post to it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/core/EventLoop.h"

using namespace velunta;

// The callbacks are registered in another order than they must run, so the sequence can only come
// from the loop. The second turn shows no timer or posted entry, because both run once.
TEST(EventLoop, TurnRunsTimersThenCompletionsThenFrameHandlersThenRender) {
    ManualClock clock;
    EventLoop loop(clock);
    std::vector<std::string> order;
    loop.setInputPump([&] { order.push_back("input"); });
    loop.setRenderer([&] { order.push_back("render"); });
    loop.addFrameHandler([&] { order.push_back("frame"); });
    loop.setTimeout(0, [&] { order.push_back("timer"); });
    loop.post([&] { order.push_back("posted"); });
    loop.deferToEndOfTurn([&] { order.push_back("deferred"); });
    loop.runTurn();
    EXPECT_EQ(order, (std::vector<std::string> { "input", "timer", "posted", "frame", "render", "deferred" }));

    // Work deferred from inside a turn also runs after render.
    order.clear();
    loop.setTimeout(0, [&] { loop.deferToEndOfTurn([&] { order.push_back("deferred"); }); });
    loop.runTurn();
    EXPECT_EQ(order, (std::vector<std::string> { "input", "frame", "render", "deferred" }));
}

// In real time, a chain of steps that hops to a worker and back runs each completion as soon as it
// is posted, between frames, not one step a frame; the turns keep their order meanwhile. With a
// window the loop waits for its input between frames, and a post wakes that wait.
class RealtimeLoop : public ::testing::TestWithParam<bool> {};

TEST_P(RealtimeLoop, RunsPostedCompletionsBetweenFrames) {
    SteadyClock clock;
    EventLoop loop(clock);
    std::mutex m;
    std::condition_variable cv;
    bool woken = false;
    int inputs = 0;
    if (GetParam()) {
        loop.setInputPump([&] { ++inputs; });
        // Returns whether a post ended the wait. The flag remembers a post that comes before the
        // wait begins, and clearing it under the lock makes the next wait block again.
        loop.setInputWaiter([&](int timeoutMs) {
            std::unique_lock lock(m);
            cv.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return woken; });
            return std::exchange(woken, false);
        });
        loop.setPostWaker([&] {
            std::lock_guard lock(m);
            woken = true;
            cv.notify_all();
        });
    }
    constexpr int STEPS = 30;
    int done = 0;
    std::vector<std::thread> workers;
    // Runs on the loop's thread, first as a timer and then as a completion, so done and workers
    // need no lock. Each of the first 29 steps starts a thread that posts the next one; the
    // thirtieth asks for the exit.
    std::function<void()> step = [&] {
        if (++done == STEPS) {
            loop.requestExit(7);
            return;
        }
        workers.emplace_back([&] { loop.post(step); });
    };
    std::vector<std::string> order;
    loop.setRenderer([&] { order.push_back("render"); });
    loop.addFrameHandler([&] { order.push_back("frame"); });
    loop.setTimeout(0, step);
    EXPECT_EQ(loop.runRealtime(), 7);
    for (auto& w : workers)
        w.join();
    // Cleared after the joins, when no worker can still be posting. The waker refers to the mutex
    // and the condition variable, which are declared after the loop and so destroyed before it.
    loop.setPostWaker(nullptr);
    EXPECT_EQ(done, STEPS);
    // One step a frame would have taken STEPS turns.
    EXPECT_LT(loop.turnCount(), static_cast<uint64_t>(STEPS / 2));
    ASSERT_GE(order.size(), 2u);
    for (size_t i = 0; i < order.size(); ++i)
        EXPECT_EQ(order[i], i % 2 ? "render" : "frame");
    if (GetParam()) {
        EXPECT_GE(inputs, static_cast<int>(loop.turnCount())); // the pump ran for every wake too
    }
}

INSTANTIATE_TEST_SUITE_P(Waits, RealtimeLoop, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "ForInputAndPosts" : "ForPosts"; });

// Two timers share a delay of 10 and have to fire in the order they were set, hence 10 before 11.
// At 9 ms nothing is due; at 109 ms one turn fires all that is left, without the cleared one.
TEST(EventLoop, TimersFireInDueOrderAndOnlyWhenDue) {
    ManualClock clock;
    EventLoop loop(clock);
    std::vector<int> fired;
    loop.setTimeout(50, [&] { fired.push_back(50); });
    loop.setTimeout(10, [&] { fired.push_back(10); });
    auto id = loop.setTimeout(20, [&] { fired.push_back(20); });
    loop.setTimeout(10, [&] { fired.push_back(11); });
    loop.clearTimeout(id);
    clock.advance(9);
    loop.runTurn();
    EXPECT_TRUE(fired.empty());
    clock.advance(100);
    loop.runTurn();
    EXPECT_EQ(fired, (std::vector<int> { 10, 11, 50 }));
}

TEST(EventLoop, HandlersAddedOrRemovedWhileRunning) {
    ManualClock clock;
    EventLoop loop(clock);
    int a = 0, b = 0, c = 0;
    EventLoop::Id idB = 0;
    // Captures idB by reference, since its value is assigned after this handler is added but
    // before the first turn.
    loop.addFrameHandler([&] {
        ++a;
        loop.removeFrameHandler(idB);                   // removed before it runs this turn
        if (a == 1)
            loop.addFrameHandler([&] { ++c; });         // runs from the next turn on
    });
    idB = loop.addFrameHandler([&] { ++b; });
    loop.runTurn();
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(c, 0);
    loop.runTurn();
    EXPECT_EQ(c, 1);
}

TEST(EventLoop, ThrowingHandlerIsAbsorbed) {
    ManualClock clock;
    EventLoop loop(clock);
    int after = 0;
    loop.addFrameHandler([] { throw std::runtime_error("boom"); });
    loop.addFrameHandler([&] { ++after; });
    EXPECT_NO_THROW(loop.runTurn());
    EXPECT_EQ(after, 1);
}

// Two loops with the same seed must agree exactly, number by number, and stay at or above 0 and
// below 1.
TEST(EventLoop, RandomIsSeedableAndInRange) {
    ManualClock clock;
    EventLoop a(clock), b(clock);
    a.seedRandom(42);
    b.seedRandom(42);
    for (int i = 0; i < 100; ++i) {
        double x = a.random();
        EXPECT_EQ(x, b.random());
        EXPECT_GE(x, 0.0);
        EXPECT_LT(x, 1.0);
    }
}

TEST(EventLoop, InputBetweenTurnsDrawsOnlyWhenAHandlerAsksAndRunsNothingElse) {
    ManualClock clock;
    EventLoop loop(clock);
    std::vector<std::string> order;
    bool ask = false;
    loop.setInputPump([&] {
        order.push_back("input");
        if (ask)
            loop.requestRedraw();
    });
    loop.setRenderer([&] { order.push_back("render"); });
    loop.addFrameHandler([&] { order.push_back("frame"); });
    loop.setTimeout(0, [&] { order.push_back("timer"); });
    loop.post([&] { order.push_back("posted"); });

    // The waiting timer and the posted work stay queued through both calls of runInput; they turn
    // up in the full turn further down.
    loop.runInput();
    EXPECT_EQ(order, (std::vector<std::string> { "input" })) << "nothing asked: no drawing";
    order.clear();
    ask = true;
    loop.deferToEndOfTurn([&] { order.push_back("deferred"); });
    loop.runInput();
    EXPECT_EQ(order, (std::vector<std::string> { "input", "render", "deferred" }));
    EXPECT_FALSE(loop.redrawRequested());

    // The turn's own drawing answers a request made during the turn; the next input draws only
    // when asked again.
    order.clear();
    // From here the request comes from a frame handler, which runs before the drawing of the same
    // turn. That drawing clears it, so the input afterwards finds nothing to draw.
    ask = false;
    loop.addFrameHandler([&] { loop.requestRedraw(); });
    loop.runTurn();
    EXPECT_EQ(order, (std::vector<std::string> { "input", "timer", "posted", "frame", "render" }));
    loop.runInput();
    EXPECT_FALSE(loop.redrawRequested());
}
