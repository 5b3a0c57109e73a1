/*
 * Checks the easing curves against fixed values, then runs tweens on a clock that the tests set by
 * hand. Starting a tween writes its first value; after that a value moves only when a loop turn
 * reads the clock, so every expected position follows from the milliseconds set before that turn.
 * Most tests share a fixture that is built anew for each of them. The last one ties the engine to
 * a module scope and stops the scope while a tween is halfway.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/EventLoop.h"
#include "platform/display/DisplayObject.h"
#include "platform/module/ModuleScope.h"
#include "platform/tween/TweenEngine.h"

using namespace velunta;

TEST(Easing, PennerValuesAtQuarterPoints) {
    struct Row {
        Ease ease;
        double at0, at25, at50, at100;
    };
    // The Strong rows are fifth powers: StrongIn at 0.25 is 0.25^5 = 0.0009765625, StrongOut
    // mirrors it as 1 - 0.75^5 = 0.7626953125, and StrongInOut gives 16 * 0.25^5 = 0.015625. The
    // Back curves overshoot, so results below 0 and above 1 are expected: the progress is clamped,
    // not the result.
    const Row rows[] = {
        { Ease::Linear, 0, 0.25, 0.5, 1 },
        { Ease::StrongIn, 0, 0.0009765625, 0.03125, 1 },
        { Ease::StrongOut, 0, 0.7626953125, 0.96875, 1 },
        { Ease::StrongInOut, 0, 0.015625, 0.5, 1 },
        { Ease::BackIn, 0, -0.0641365625, -0.0876975, 1 },
        { Ease::BackOut, 0, 0.8174096875, 1.0876975, 1 },
        { Ease::BackInOut, 0, -0.09968184375, 0.5, 1 },
        { Ease::SineInOut, 0, 0.14644660940672624, 0.5, 1 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.ease));
        EXPECT_NEAR(easeProgress(r.ease, 0.0), r.at0, 1e-9);
        EXPECT_NEAR(easeProgress(r.ease, 0.25), r.at25, 1e-9);
        EXPECT_NEAR(easeProgress(r.ease, 0.5), r.at50, 1e-9);
        EXPECT_NEAR(easeProgress(r.ease, 1.0), r.at100, 1e-9);
        // Progress past the ends is clamped, so a late frame lands on the end value.
        EXPECT_NEAR(easeProgress(r.ease, 1.7), r.at100, 1e-9);
    }
    EXPECT_DOUBLE_EQ(easeBetween(Ease::Linear, 10, 30, 0.25), 15);
}

// The members are built in the order they are declared: the loop needs the clock and the engine
// needs the loop, so this order must stay.
struct TweenTest : ::testing::Test {
    ManualClock clock;
    EventLoop loop { clock };
    TweenEngine engine { loop };
    std::shared_ptr<DisplayObject> obj = std::make_shared<DisplayObject>();

    // The time is absolute, not a step: frameAt(250) followed by frameAt(990) moves the clock on
    // by 740 ms. The clock must be set before the turn, because the turn works with the time it
    // finds.
    void frameAt(int64_t ms) {
        clock.set(ms);
        loop.runTurn();
    }
};

TEST_F(TweenTest, MovesOnTheClockAndFinishesOnce) {
    auto t = engine.start(obj, Tween::Property::X, 0, 100, 1.0);
    int finished = 0;
    t->setOnFinish([&] { ++finished; });
    EXPECT_FLOAT_EQ(obj->x(), 0); // the start value is written at once

    frameAt(250);
    EXPECT_FLOAT_EQ(obj->x(), 25);
    frameAt(990);
    EXPECT_FLOAT_EQ(obj->x(), 99);
    EXPECT_EQ(finished, 0);
    frameAt(1040); // a late frame lands exactly on the end value
    EXPECT_FLOAT_EQ(obj->x(), 100);
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(t->isFinished());
    // One more turn long after the end would expose a tween that is still on the engine's list, as
    // it would report its finish again.
    frameAt(2000);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(engine.runningCount(), 0);
}

TEST_F(TweenTest, EachPropertyAndASetter) {
    struct Row {
        Tween::Property p;
        float (DisplayObject::*get)() const;
    };
    const Row rows[] = {
        { Tween::Property::X, &DisplayObject::x },           { Tween::Property::Y, &DisplayObject::y },
        { Tween::Property::ScaleX, &DisplayObject::scaleX }, { Tween::Property::ScaleY, &DisplayObject::scaleY },
        { Tween::Property::Alpha, &DisplayObject::alpha },   { Tween::Property::Rotation, &DisplayObject::rotation },
    };
    // Six tweens run on one object side by side, since each drives another property. The returned
    // pointers are dropped, so the engine itself has to keep running tweens alive.
    for (const Row& r : rows)
        engine.start(obj, r.p, 2, 4, 1.0, Ease::StrongOut);
    double custom = 0;
    // This tween lasts 2 s, so the frame at 500 ms is a quarter of its way but half of the
    // others'. BackIn is below zero there, which puts the value at about 9.36, under its start of
    // 10.
    engine.start([&](double v) { custom = v; }, 10, 20, 2.0, Ease::BackIn);
    frameAt(500);
    for (const Row& r : rows)
        EXPECT_NEAR((obj.get()->*r.get)(), 2 + 2 * 0.96875, 1e-5);
    EXPECT_NEAR(custom, 10 + 10 * -0.0641365625, 1e-9);
}

TEST_F(TweenTest, StopCloseAndAVanishedTargetEndWithoutNotice) {
    int finished = 0;
    auto stopped = engine.start(obj, Tween::Property::Y, 0, 10, 1.0);
    stopped->setOnFinish([&] { ++finished; });
    auto closed = engine.start(obj, Tween::Property::Alpha, 1, 0, 1.0);
    closed->setOnFinish([&] { ++finished; });
    auto gone = std::make_shared<DisplayObject>();
    // The orphan can only end early if the tween does not keep its target alive; an owning pointer
    // inside it would let it run on to its finish notice.
    auto orphan = engine.start(gone, Tween::Property::X, 0, 10, 1.0);
    orphan->setOnFinish([&] { ++finished; });

    frameAt(500);
    stopped->stop();
    closed->close();
    gone.reset();
    // The first turn after the three endings is where a leftover tween would write again; the turn
    // at 5000 is past every duration, where a leftover would report its finish.
    frameAt(600);
    frameAt(5000);
    EXPECT_FLOAT_EQ(obj->y(), 5);
    EXPECT_FLOAT_EQ(obj->alpha(), 0.5f);
    EXPECT_EQ(finished, 0);
    EXPECT_FALSE(orphan->isPlaying());
    EXPECT_EQ(engine.runningCount(), 0);
}

TEST_F(TweenTest, FinishNoticeMayStartAndCloseTweens) {
    auto first = engine.start(obj, Tween::Property::X, 0, 10, 0.1);
    TweenPtr second;
    // The callback runs inside the engine's own frame work, so closing one tween and adding
    // another there must not upset the pass over the running tweens.
    first->setOnFinish([&] {
        first->close(); // closing itself from its own notice
        second = engine.start(obj, Tween::Property::X, 10, 20, 0.1);
    });
    frameAt(100);
    ASSERT_TRUE(second);
    EXPECT_FLOAT_EQ(obj->x(), 10);
    frameAt(150);
    EXPECT_FLOAT_EQ(obj->x(), 15); // the new tween counts from when it started
    frameAt(200);
    EXPECT_FLOAT_EQ(obj->x(), 20);
}

// A module's tweens run on a frame handler of its scope: they stop with the scope, with no finish
// notice and no further write, and the closed engine refuses new ones.
TEST(ScopeTweens, StopWithTheScopeAndNoneStartAfter) {
    ManualClock clock;
    EventLoop loop { clock };
    ModuleScope scope { loop, nullptr };
    auto engine = TweenEngine::forScope(scope);
    auto obj = std::make_shared<DisplayObject>();
    int finished = 0;
    auto fade = engine->start(obj, Tween::Property::Alpha, 0, 1, 1.0, Ease::StrongOut);
    fade->setOnFinish([&] { ++finished; });
    // The engine takes one frame handler of the scope, and that handler is what stopAll takes
    // away.
    EXPECT_EQ(scope.activeFrameHandlers(), 1);
    clock.set(500);
    loop.runTurn();
    EXPECT_NEAR(obj->alpha(), easeBetween(Ease::StrongOut, 0, 1, 0.5), 1e-6);

    scope.stopAll();
    EXPECT_TRUE(engine->isClosed());
    EXPECT_EQ(engine->runningCount(), 0);
    const float held = obj->alpha();
    clock.set(2000);
    loop.runTurn();
    EXPECT_FLOAT_EQ(obj->alpha(), held);
    EXPECT_EQ(finished, 0);

    // A closed engine still returns a tween object, one that is not playing, so the caller can ask
    // it for its state without a null check.
    auto late = engine->start(obj, Tween::Property::X, 40, 80, 1.0);
    EXPECT_FLOAT_EQ(obj->x(), 0) << "a refused tween does not write its start value";
    EXPECT_FALSE(late->isPlaying());
    scope.releaseAll();
}
