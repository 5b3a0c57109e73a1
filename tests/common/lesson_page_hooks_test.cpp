/*
 * Checks where a lesson page calls its add-on, which clock sets off its rows, how a second
 * narration follows the first and how the exit shrinks the page. The tests start from one small
 * two-card spec, answer the picture loads and then the narration, and step frames until the state
 * they want is reached. That order is needed because the page asks for its narration after it has
 * started. Times are read from the rig's own clock, so the limits do not depend on how fast the
 * machine runs.
 */
#include <gtest/gtest.h>

#include "LessonRig.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

// One row goes by the narration's position and the other has no threshold. The end rule stays at
// its default, under which the page starts to leave as soon as the narration ends.
LessonPageSpec twoCards() {
    LessonPageSpec s;
    s.logPrefix = "M11";
    s.form = PageForm::Stretched;
    s.stretched.file.clear();
    s.cards = { { "m11_a", "a.png", { 0, 0, 100, 100 } }, { "m11_b", "b.png", { 200, 0, 100, 100 } } };
    s.rows = {
        { "m11_showA", 1000, { "m11_a" }, Entrance::Pop, 0.6f, 0.12f },
        { "m11_showB", NO_THRESHOLD, { "m11_b" }, Entrance::Pop, 0.45f, 0.11f },
    };
    s.narration = { "audio/materi11.mp3", 0, 1 };
    s.pinMs = 33829;
    s.useContinueButton = true;
    return s;
}

void loadBoth(LessonRig& rig) {
    ASSERT_TRUE(rig.pictures.complete("a.png"));
    ASSERT_TRUE(rig.pictures.complete("b.png"));
}

} // namespace

// Records where the page calls it, checking what holds at each place.
struct RecordingAddOn final : PageAddOn {
    // Both are references, so the list and the rig must outlive the add-on; the test declares them
    // before it builds the page.
    std::vector<std::string>& calls;
    LessonRig& rig;
    RecordingAddOn(std::vector<std::string>& calls, LessonRig& rig) : calls(calls), rig(rig) {}
    void afterStart(LessonPage& p) override {
        calls.push_back("start");
        EXPECT_NE(p.target(p.card("m11_a")), nullptr) << "after layout";
        EXPECT_TRUE(rig.sounds.requests.empty()) << "before the sounds";
    }
    void tick(LessonPage& p) override {
        // A run of ticks is kept as one entry, so the expected list does not depend on the number
        // of frames. Calling back() needs a list that is not empty, which holds because afterStart
        // has pushed its entry first.
        if (calls.back() != "tick")
            calls.push_back("tick");
        if (p.narrationPosition() >= 1000) {
            EXPECT_TRUE(p.rowFired("m11_showA")) << "after the rows";
        }
    }
    void narrationEnded(LessonPage& p) override {
        calls.push_back("end");
        EXPECT_TRUE(p.isExiting()) << "after the end rule";
    }
    void cleanup(LessonPage& p) override {
        calls.push_back("cleanup");
        EXPECT_FALSE(p.isAlive());
    }
};

TEST(LessonPageHooks, RunAtTheirPlacesInThePageAndCleanupRunsOnce) {
    LessonRig rig;
    std::vector<std::string> calls;
    auto spec = twoCards();
    spec.addOn = [&] { return std::make_shared<RecordingAddOn>(calls, rig); };
    auto page = rig.build(spec);
    EXPECT_NE(page->addOn<RecordingAddOn>(), nullptr) << "made with the page, named in its table";
    loadBoth(rig);
    ASSERT_TRUE(rig.sounds.complete("materi11.mp3", 3000));
    // 3000 ms of narration and the exit both fit into 5000 ms, so the page has already cleaned up
    // by itself and the two calls below must add nothing. The second "tick" in the list comes from
    // the frames of the exit.
    rig.runFor(5000);
    page->cleanup();
    page->continueClicked();
    EXPECT_EQ(calls, (std::vector<std::string> { "start", "tick", "end", "tick", "cleanup" }));
    EXPECT_EQ(rig.finishes, std::vector<LessonPage::Finish> { LessonPage::Finish::Exit });
}

TEST(LessonPageHooks, RowWithoutThresholdFiresOnlyWhenAskedAndOnce) {
    LessonRig rig;
    auto page = rig.build(twoCards());
    loadBoth(rig);
    ASSERT_TRUE(rig.sounds.complete("materi11.mp3", 2000));
    rig.runFor(2100); // past the end: the pin reads 33829
    EXPECT_FALSE(page->rowFired("m11_showB"));
    EXPECT_FALSE(page->card("m11_b")->visible());
    page->fireRow("m11_showB");
    auto* b = page->card("m11_b");
    EXPECT_TRUE(b->visible());
    // The entrance starts at a share of the card's fitted scale, not at a plain 0.45, so the
    // fitted scale is read from the target.
    float ts = page->target(b)->scaleX;
    EXPECT_NEAR(b->scaleX(), ts * 0.45f, 1e-6);
    rig.frame();
    float s = b->scaleX();
    EXPECT_GT(s, ts * 0.45f);
    page->fireRow("m11_showB");
    EXPECT_FLOAT_EQ(b->scaleX(), s) << "a fired row does not restart";
}

TEST(LessonPageTimed, RowsCountFromThePageClockAndUncountedCardsEnterOnTheirOwn) {
    struct Case {
        PageClockStart clock;
        int64_t buildToStart;     // ms between build and the last counted card
        int64_t startToNarration; // ms between start and the narration playing
        int64_t expectedFromBuild;
    };
    const int DELAY = 1000;
    // With a delay of 1000, the build clock ignores both waits and fires at 1000; the start clock
    // adds the 500 before the start and fires at 1500; the narration clock adds 500 + 700 and
    // fires at 2200.
    for (Case c : { Case { PageClockStart::PageBuild, 500, 500, DELAY }, Case { PageClockStart::PageStart, 500, 500, 500 + DELAY },
                    Case { PageClockStart::FirstNarration, 500, 700, 1200 + DELAY } }) {
        SCOPED_TRACE(static_cast<int>(c.clock));
        LessonRig rig;
        auto spec = twoCards();
        spec.pageClock = c.clock;
        spec.rows = { { "m11_showA", DELAY, { "m11_a" }, Entrance::SlideX, -90, 0.13f, 0.12f, 0.12f, CueClock::Timed } };
        auto page = rig.build(spec);
        int64_t built = rig.clock.nowMs();
        rig.runFor(c.buildToStart);
        loadBoth(rig);
        rig.runFor(c.startToNarration);
        ASSERT_TRUE(rig.sounds.complete("materi11.mp3", 60000));
        while (!page->rowFired("m11_showA")) {
            rig.frame();
            ASSERT_LT(rig.clock.nowMs() - built, 5000);
        }
        EXPECT_GE(rig.clock.nowMs() - built, c.expectedFromBuild);
        // A row can fire only on a frame, so it may come up to one frame late; 34 ms leaves room
        // for that.
        EXPECT_LT(rig.clock.nowMs() - built, c.expectedFromBuild + 34);
        // The tick that fires the row also takes the first easing step: 0 + (1 - 0) * 0.13 = 0.13.
        EXPECT_NEAR(page->card("m11_a")->alpha(), 0.13f, 1e-6);
    }

    // Uncounted: the page starts at once; a missing picture is simply absent and a late one
    // enters as soon as it has loaded.
    LessonRig rig;
    auto spec = twoCards();
    spec.pageClock = PageClockStart::PageBuild;
    for (auto& card : spec.cards)
        card.counted = false;
    spec.rows = { { "m11_showA", 300, { "m11_a" }, Entrance::Pop, 0.65f, 0.1f, -1, -1, CueClock::Timed },
                  { "m11_showB", 500, { "m11_b" }, Entrance::Pop, 0.35f, 0.1f, -1, -1, CueClock::Timed } };
    auto page = rig.build(spec);
    EXPECT_TRUE(page->isStarted());
    // A failed picture no longer holds its row back, so the first row fires with nothing to show.
    // The second has passed its 500 ms as well, but waits because its picture is still loading.
    ASSERT_TRUE(rig.pictures.fail("a.png"));
    rig.runFor(2000);
    EXPECT_TRUE(page->rowFired("m11_showA"));
    EXPECT_FALSE(page->rowFired("m11_showB"));
    ASSERT_TRUE(rig.pictures.complete("b.png", 100, 100));
    EXPECT_FALSE(page->card("m11_b")->visible()) << "laid out and hidden until its row fires";
    rig.frame();
    EXPECT_TRUE(page->rowFired("m11_showB"));
    EXPECT_TRUE(page->card("m11_b")->visible());
    EXPECT_EQ(page->layer(0)->numChildren(), 1);
}

TEST(LessonPageNarration, SecondNarrationFollowsTheFirstAndTheEndRuleWaitsForIt) {
    for (EndRule rule : { EndRule::ExitAtOnce, EndRule::None }) {
        LessonRig rig;
        auto spec = twoCards();
        spec.narration2 = { "audio/materi11b.mp3", 0, 1 };
        spec.endRule = rule;
        auto page = rig.build(spec);
        loadBoth(rig);
        ASSERT_TRUE(rig.sounds.complete("materi11.mp3", 2000));
        // The second narration is not asked for while the first still plays, so there is no load
        // to answer yet.
        EXPECT_FALSE(rig.sounds.complete("materi11b.mp3"));
        rig.runFor(2100);
        // 2100 ms is past the first narration's 2000, but the second has only been asked for, so
        // the end is not reported and the end rule does not run.
        EXPECT_FALSE(page->narrationEnded());
        EXPECT_FALSE(page->isExiting());
        ASSERT_TRUE(rig.sounds.complete("materi11b.mp3", 1500));
        rig.runFor(1600);
        EXPECT_TRUE(page->narrationEnded());
        rig.runFor(2000);
        // By now an exit begun at the second narration's end is over, so only the page without an
        // end rule is left.
        EXPECT_EQ(page->isAlive(), rule == EndRule::None);
    }
}

TEST(LessonPageExit, TargetAndRateOrAlphaOnly) {
    struct Case {
        bool scales;
        float target, rate;
    };
    for (Case c : { Case { true, 0.965f, 0.07f }, Case { true, 0.97f, 0.08f }, Case { false, 1, 0 } }) {
        LessonRig rig;
        auto spec = twoCards();
        spec.exit.scales = c.scales;
        spec.exit.targetScale = c.target;
        spec.exit.scaleRate = c.rate;
        auto page = rig.build(spec);
        loadBoth(rig);
        ASSERT_TRUE(rig.sounds.complete("materi11.mp3", 1000));
        Container* box = page->container();
        while (page->isAlive())
            rig.frame();
        // Each of the 28 exit steps closes the given share of the distance to the target. For
        // 0.965 and 0.07 that leaves 0.965 + 0.035 * 0.93^28, about 0.9696; the alpha-only case
        // stays at 1.
        EXPECT_NEAR(box->scaleX(), c.scales ? c.target + (1 - c.target) * std::pow(1 - c.rate, 28) : 1, 1e-4);
        // The page shrinks about its centre, so half the lost width goes to the left: at 0.9696
        // the box sits at about 19.5.
        EXPECT_NEAR(box->x(), (1280 - 1280 * box->scaleX()) / 2, 1e-3);
        EXPECT_EQ(rig.finishes.size(), 1u);
    }
}

// A page clock that starts with the first narration starts when that narration is played, even
// when the sound output gives it no channel; a stretched background with a fade rate eases in.
TEST(LessonPageTimed, TheFirstNarrationStartsTheClockAndABackgroundCanEaseIn) {
    LessonRig rig;
    auto spec = twoCards();
    spec.stretched = { "image/bg.png", 0.045f, BackgroundFade::Eased };
    spec.pageClock = PageClockStart::FirstNarration;
    spec.endRule = EndRule::None;
    spec.rows = { { "m11_showA", 300, { "m11_a" }, Entrance::SlideX, -90, 0.1f, -1, -1, CueClock::Timed } };
    auto page = rig.build(spec);
    ASSERT_TRUE(rig.pictures.complete("bg.png", 640, 360));
    loadBoth(rig);
    rig.frame();
    EXPECT_NEAR(page->background()->alpha(), 0.045, 1e-6);
    rig.frame();
    // The second step covers 0.045 of what is left: 0.045 + 0.955 * 0.045 = 0.087975, the same as
    // 1 - 0.955 squared.
    EXPECT_NEAR(page->background()->alpha(), 1 - 0.955 * 0.955, 1e-6);
    EXPECT_FLOAT_EQ(page->background()->scaleX(), 2);
    // Well past the row's 300 ms, so a clock running from the build or the start would have fired
    // it by now.
    rig.runFor(1000);
    EXPECT_FALSE(page->rowFired("m11_showA")) << "nothing before the narration";
    ASSERT_TRUE(rig.sounds.complete("materi11.mp3", 60000, true)); // refused by the sound output
    rig.runFor(300);
    EXPECT_TRUE(page->rowFired("m11_showA"));
}
