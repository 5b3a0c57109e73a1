// The timed reveal's pieces on the real loop and scope under the manual clock: the page clock, the
// per-picture delayed reveal with its own handler, and the delayed call.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "LessonRig.h"
#include "common/lesson/TimedReveal.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

struct Revealed {
    std::shared_ptr<FakePicture> picture = std::make_shared<FakePicture>(100, 50);
    RevealTarget target { 40, 30, 0.5f, 0.5f };
    std::shared_ptr<FrameStep> step;
};

// A page's visit whose clock started at the first frame.
struct DelayedReveal : ::testing::Test {
    DelayedReveal() { clock->start(rig.clock.nowMs()); }
    void reveal(Revealed& r, int64_t delayMs, const DelayedRevealStyle& style = {}) {
        r.step = revealAfterDelay(rig.scope, visit.watch(), r.picture, r.target, clock, delayMs, style);
    }
    int64_t sinceStart() const { return rig.clock.nowMs() - clock->startMs(); }

    LessonRig rig;
    std::shared_ptr<PageClock> clock = std::make_shared<PageClock>();
    Liveness visit;
};

} // namespace

TEST(PageClock, CountsFromItsFirstStartOnly) {
    PageClock clock;
    EXPECT_FALSE(clock.reached(5000, 0)) << "nothing is due before the start";
    clock.start(1000);
    clock.start(4000);
    EXPECT_EQ(clock.startMs(), 1000);
    EXPECT_FALSE(clock.reached(1199, 200));
    EXPECT_TRUE(clock.reached(1200, 200));
}

// A picture waits hidden at 0.88 of its scale, at its target corner, until the clock has run its
// delay; then it fades in at 0.14 and grows at 0.12 per frame without moving, and once its alpha
// reaches 0.99 it is put at rest and its handler is gone.
TEST_F(DelayedReveal, WaitsHiddenThenFadesInPlaceAndEndsAtRest) {
    Revealed r;
    reveal(r, 900);
    ASSERT_TRUE(r.step);
    EXPECT_FALSE(r.picture->visible());
    EXPECT_EQ(r.picture->alpha(), 0);
    EXPECT_FLOAT_EQ(r.picture->scaleX(), 0.44f);
    EXPECT_EQ(r.picture->x(), 40);

    int frames = 0;
    while (!r.picture->visible() && frames < 100) {
        rig.frame();
        ++frames;
    }
    EXPECT_GE(sinceStart(), 900);
    EXPECT_LT(sinceStart(), 900 + 34) << "the first frame at its time";
    EXPECT_NEAR(r.picture->alpha(), 0.14f, 1e-5);
    EXPECT_NEAR(r.picture->scaleX(), 0.44f + 0.06f * 0.12f, 1e-5);
    EXPECT_EQ(r.picture->x(), 40);
    EXPECT_EQ(r.picture->y(), 30);

    int fade = 1;
    while (r.step->running() && fade < 100) {
        rig.frame();
        ++fade;
    }
    // 1 - 0.86^n >= 0.99 from the 31st step on.
    EXPECT_EQ(fade, 31);
    EXPECT_EQ(r.picture->alpha(), 1);
    EXPECT_EQ(r.picture->scaleX(), 0.5f);
    EXPECT_EQ(rig.scope.activeFrameHandlers(), 0);
}

// Many pictures, each on its own handler: each begins at its time (one whose time has passed when
// it arrives begins in the next frame), ends on its own, and removing itself mid-dispatch leaves
// the others stepping.
TEST_F(DelayedReveal, EachPictureKeepsItsOwnTimeAndEndsAlone) {
    const int delays[] = { 0, 200, 900, 2000, 4000, 6000, 7400, 8800, 10200 };
    std::vector<Revealed> pictures(std::size(delays));
    std::vector<int64_t> began(std::size(delays), -1);
    for (size_t i = 0; i < std::size(delays); ++i)
        reveal(pictures[i], delays[i]);
    rig.runFor(3000);
    Revealed late; // arrives long after its time
    reveal(late, 500);
    EXPECT_FALSE(late.picture->visible());
    rig.frame();
    EXPECT_TRUE(late.picture->visible()) << "a late picture begins in the next frame";
    EXPECT_NEAR(late.picture->alpha(), 0.14f, 1e-5);

    for (int f = 0; f < 400; ++f) {
        for (size_t i = 0; i < pictures.size(); ++i)
            if (began[i] < 0 && pictures[i].picture->visible())
                began[i] = sinceStart();
        rig.frame();
    }
    for (size_t i = 0; i < pictures.size(); ++i) {
        SCOPED_TRACE(delays[i]);
        if (delays[i] >= 3000) {
            EXPECT_GE(began[i], delays[i]);
            EXPECT_LT(began[i], delays[i] + 34);
        }
        EXPECT_FALSE(pictures[i].step->running());
        EXPECT_EQ(pictures[i].picture->alpha(), 1);
    }
    EXPECT_EQ(rig.scope.activeFrameHandlers(), 0);
}

// A picture shown at full opacity before its time (the narration has ended) keeps its smaller
// scale until its time, then takes its target scale in one step and ends.
TEST_F(DelayedReveal, AShownPictureTakesItsScaleInOneStepAtItsTime) {
    Revealed r;
    reveal(r, 1000);
    rig.runFor(300);
    r.picture->setVisible(true);
    r.picture->setAlpha(1);
    rig.runFor(600);
    EXPECT_FLOAT_EQ(r.picture->scaleX(), 0.44f);
    EXPECT_TRUE(r.step->running());
    rig.runFor(200);
    EXPECT_EQ(r.picture->scaleX(), 0.5f);
    EXPECT_FALSE(r.step->running());
}

// The page has been left (its watch ended), the picture has gone, or the step was closed: each
// handler goes in its next frame at the latest and touches nothing more.
TEST_F(DelayedReveal, EndsWithItsVisitItsPictureOrClose) {
    Revealed left, gone, closed;
    for (Revealed* r : { &left, &gone, &closed })
        reveal(*r, 100);
    gone.picture.reset();
    closed.step->close();
    EXPECT_FALSE(closed.step->running());
    visit.end();
    rig.runFor(1000);
    EXPECT_FALSE(left.step->running());
    EXPECT_FALSE(gone.step->running());
    EXPECT_FALSE(left.picture->visible());
    EXPECT_EQ(rig.scope.activeFrameHandlers(), 0);

    // A stopped scope starts nothing.
    rig.scope.close();
    Revealed after;
    EXPECT_EQ(revealAfterDelay(rig.scope, Liveness().watch(), after.picture, after.target, clock, 0, {}), nullptr);
}

// The form that eases for as long as the page lives (no end at rest), from an offset, with position
// eased too; and a clock that starts only later (the first narration) holds everything back.
TEST(DelayedRevealLater, WithoutAnEndItKeepsEasingFromALaterClock) {
    LessonRig rig;
    auto clock = std::make_shared<PageClock>();
    Liveness visit;
    Revealed r;
    DelayedRevealStyle style { { -90, 0, 1 }, { 0.1f, 0.1f, 0.1f }, false };
    r.step = revealAfterDelay(rig.scope, visit.watch(), r.picture, r.target, clock, 300, style);
    EXPECT_EQ(r.picture->x(), -50);
    rig.runFor(5000);
    EXPECT_FALSE(r.picture->visible()) << "no clock, no entrance";
    clock->start(rig.clock.nowMs());
    rig.runFor(250);
    EXPECT_FALSE(r.picture->visible());
    rig.runFor(3000);
    EXPECT_TRUE(r.step->running());
    EXPECT_GT(r.picture->alpha(), 0.99f);
    EXPECT_NEAR(r.picture->x(), 40, 0.1);
    EXPECT_LT(r.picture->alpha(), 1);
}

TEST_F(DelayedReveal, ACallRunsOnceInTheFirstFrameAtItsTime) {
    std::vector<int64_t> calls;
    auto step = callAfterDelay(rig.scope, visit.watch(), clock, 550, [&] { calls.push_back(rig.clock.nowMs()); });
    auto never = callAfterDelay(rig.scope, visit.watch(), clock, 5000, [&] { calls.push_back(-1); });
    rig.runFor(2000);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_GE(calls[0] - clock->startMs(), 550);
    EXPECT_LT(calls[0] - clock->startMs(), 550 + 34);
    EXPECT_FALSE(step->running());
    visit.end();
    rig.runFor(5000);
    EXPECT_EQ(calls.size(), 1u) << "a left page's call never comes";
}
