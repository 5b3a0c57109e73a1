/*
 * Builds lesson pages on the rig's fakes from one shared spec whose cards load separately and
 * whose brightness follows the narration. The tests answer picture and sound requests by file
 * name, run frames on the manual clock, and compare alpha, scale and position with worked-out
 * values. Easing is counted in frames from the moment a picture arrives, so the order of answers
 * and frames decides the expected numbers. The last two tests reuse the spec for an end delay
 * started by hand and for a three-page sequence moved by button clicks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "LessonRig.h"
#include "common/lesson/LessonSequence.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

// A page whose pictures come in on their own through the box image loader and fade by narration
// windows: two cards that follow the windows and a title that simply fades in.
LessonPageSpec windowPage() {
    LessonPageSpec s;
    s.logPrefix = "M17 F2";
    s.form = PageForm::Stretched;
    s.stretched = { "image/materi17/bg.png", 0.06f, BackgroundFade::Eased };
    s.cardFolder = "image/materi17/";
    s.cardLoading = CardLoading::BoxLoader;
    s.cards = { { "title", "title.png", { 45, 25, 720, 105 } },
                { "k1", "k1.png", { 385, 135, 760, 155 } },
                { "k2", "k2.png", { 385, 350, 760, 155 } } };
    s.fades = { { "title", 1, 0.12f } };
    // A window holds from its start time until the next one begins, and gives each card a level
    // and the share of the remaining distance covered per frame. From 800 ms k1 heads for 1 at
    // 0.14 while k2 heads for 0.22 at 0.12.
    s.windows = { { 0, { { "k1", 0.25f, 0.1f }, { "k2", 0.25f, 0.1f } } },
                  { 800, { { "k1", 1, 0.14f }, { "k2", 0.22f, 0.12f } } },
                  { 9900, { { "k1", 0.25f, 0.12f }, { "k2", 1, 0.14f } } } };
    s.narration = { "audio/struktur2.mp3", 0, 1 };
    // The position a page reports once its narration has ended. It must lie past 9900, the start
    // of the last window, or the cards would fall back to an earlier window's levels.
    s.pinMs = 35605;
    s.endRule = EndRule::EndDelay;
    s.endDelayMs = 10000;
    s.exit = { 0.035f, 0.03f, true, 0.965f, 0.07f, true };
    s.ignoresPointer = true;
    return s;
}

// Closed form of n easing steps that each cover the share k of what is left. From 0 to 0.25 at
// 0.1, ten steps give 0.25 * (1 - 0.9^10), about 0.163.
float approachN(float from, float to, float k, int n) { return to + (from - to) * std::pow(1 - k, n); }

} // namespace

TEST(LessonPageBoxCards, EachCardComesInOnItsOwnStackedInRequestOrderFittedAndPlaced) {
    LessonRig rig;
    TraceCapture trace;
    auto page = rig.build(windowPage());
    EXPECT_TRUE(page->isStarted()) << "nothing is counted";
    Container* layer = page->layer(0);
    ASSERT_EQ(layer->numChildren(), 3) << "in the layer from the request";
    EXPECT_EQ(layer->childAt(0)->name(), "title");
    EXPECT_EQ(layer->childAt(2)->name(), "k2");
    for (auto* c : { "title", "k1", "k2" }) {
        EXPECT_FALSE(page->card(c)->visible());
        EXPECT_EQ(page->card(c)->alpha(), 0);
    }
    // Last request first: its place in the stack stays.
    ASSERT_TRUE(rig.pictures.complete("k2.png", 1520, 310));
    PictureHolder& k2 = *page->card("k2");
    EXPECT_TRUE(k2.visible());
    EXPECT_EQ(k2.alpha(), 0);
    // 1520 x 310 in a box of 760 x 155 gives 0.5 on both axes, so the picture fills the box and
    // sits exactly at its corner.
    EXPECT_FLOAT_EQ(k2.scaleX(), 0.5f);
    EXPECT_FLOAT_EQ(k2.x(), 385);
    EXPECT_FLOAT_EQ(k2.y(), 350);
    EXPECT_EQ(layer->childAt(2), &k2);
    // A target exists once the picture has been fitted; the title, whose picture comes after the
    // cleanup, still has none at the end of this test.
    ASSERT_NE(page->target(&k2), nullptr);

    ASSERT_TRUE(rig.pictures.fail("k1.png"));
    EXPECT_TRUE(trace.has("M17 F2 ERROR: image/materi17/k1.png"));
    EXPECT_FALSE(page->card("k1")->visible());

    // Whatever still arrives after the page's cleanup shows nothing.
    page->cleanup();
    // The last argument answers the request even if the cleanup has cancelled it, so the page's
    // own guard is what keeps the title hidden.
    ASSERT_TRUE(rig.pictures.complete("title.png", 720, 105, true));
    EXPECT_FALSE(page->card("title")->visible());
    EXPECT_EQ(page->target(page->card("title")), nullptr);
}

TEST(LessonPageBoxCards, WindowsEaseEachCardUpOrDownByTheNarrationAndTheExitFreezesThePage) {
    LessonRig rig;
    auto page = rig.build(windowPage());
    EXPECT_FALSE(page->container()->mouseEnabled());
    EXPECT_FALSE(page->container()->mouseChildren());
    ASSERT_TRUE(rig.pictures.complete("bg.png", 1280, 720));
    ASSERT_TRUE(rig.pictures.complete("title.png", 720, 105));
    ASSERT_TRUE(rig.pictures.complete("k1.png", 760, 155));
    rig.frames(10); // no narration yet: the first window
    PictureHolder& k1 = *page->card("k1");
    EXPECT_NEAR(k1.alpha(), approachN(0, 0.25f, 0.1f, 10), 1e-4);
    EXPECT_NEAR(page->card("title")->alpha(), approachN(0, 1, 0.12f, 10), 1e-4);
    // The two kinds of fade are far apart by now: easing gives 1 - 0.94^10, about 0.46, where ten
    // linear steps of 0.06 would give 0.6.
    EXPECT_NEAR(page->background()->alpha(), approachN(0, 1, 0.06f, 10), 1e-4) << "eased, not linear";

    ASSERT_TRUE(rig.sounds.complete("struktur2.mp3", 12000));
    // The first 800 ms still belong to the dim window, which leaves k1 about 126 frames at 0.14,
    // ample to get within 0.01 of 1.
    rig.runFor(5000); // 0.8 s to 9.9 s: k1 bright
    EXPECT_GT(k1.alpha(), 0.99f);
    // A card that arrives late starts at 0 and eases toward its window's level.
    ASSERT_TRUE(rig.pictures.complete("k2.png", 760, 155));
    PictureHolder& k2 = *page->card("k2");
    rig.frame();
    // One step from 0 covers 0.12 of the way to 0.22, which is 0.0264. A card that had been eased
    // while still loading would be brighter here.
    EXPECT_NEAR(k2.alpha(), 0.22f * 0.12f, 1e-4);
    // This ends some 0.6 s, or about 19 frames, into the last window: k1 is then near 0.32 and k2
    // near 0.95, which is why the limits below are loose.
    rig.runFor(5500); // past 9.9 s: k1 sinks, k2 rises
    EXPECT_LT(k1.alpha(), 0.5f);
    EXPECT_GT(k2.alpha(), 0.9f);

    // After the end the pin holds the last window; the exit starts the frame after the delay and
    // then only the container moves.
    while (!page->narrationEnded())
        rig.frame();
    while (!page->isExiting())
        rig.frame();
    EXPECT_FLOAT_EQ(page->container()->alpha(), 1) << "the transition runs from the next frame";
    // Taken before the first transition frame, these are the values the page must keep while its
    // container fades.
    const float k1Alpha = k1.alpha(), bgAlpha = page->background()->alpha();
    int frames = 0;
    while (page->isAlive()) {
        rig.frame();
        ++frames;
        // The frame that ends the page is counted too, but its cards are not compared, because the
        // page has been torn down by then.
        if (page->isAlive()) {
            EXPECT_EQ(k1.alpha(), k1Alpha);
            EXPECT_EQ(page->background()->alpha(), bgAlpha);
        }
    }
    EXPECT_EQ(frames, 28);
    EXPECT_EQ(rig.finishes, std::vector<LessonPage::Finish> { LessonPage::Finish::Exit });
}

TEST(LessonPageBoxCards, AnAddOnStartsTheEndDelayOnceWhenItsOwnConditionHolds) {
    LessonRig rig;
    auto spec = windowPage();
    // With no end rule the end of the narration starts no countdown, so the page stays until
    // startEndDelay is called from outside.
    spec.endRule = EndRule::None;
    spec.endDelayMs = 20000;
    auto page = rig.build(spec);
    ASSERT_TRUE(rig.sounds.complete("struktur2.mp3", 1000));
    rig.runFor(3000);
    EXPECT_TRUE(page->narrationEnded());
    EXPECT_FALSE(page->isWaitingEndDelay()) << "no end rule";
    const int64_t from = rig.clock.nowMs();
    page->startEndDelay();
    rig.runFor(5000);
    // Were the delay restarted here, 5 s in, the exit would come at about 25000 ms and miss the
    // upper limit below.
    page->startEndDelay(); // a second start changes nothing
    while (!page->isExiting())
        rig.frame();
    EXPECT_GE(rig.clock.nowMs() - from, 20000);
    // The exit falls on the first frame at or past the delay. Frames are 33 or 34 ms apart on the
    // whole-millisecond clock, so it can be at most 33 ms late.
    EXPECT_LT(rig.clock.nowMs() - from, 20034);
}

TEST(LessonSequenceButtons, BackGoesToThePageBeforeAndNextOnEachOnTheFramesThatPlaceThem) {
    LessonRig rig;
    LessonPlan plan;
    plan.name = "lesson";
    plan.pageCount = 3;
    plan.page = [](int n) {
        LessonPageSpec s = windowPage();
        s.logPrefix = "P" + std::to_string(n);
        s.useContinueButton = n < 3;
        s.useBackButton = n == 2;
        return s;
    };
    // The closing pair of numbers is the first and last frame that shows the button: 1 to 2 for
    // next, 2 alone for back. The spec's useContinueButton and useBackButton above agree with
    // these ranges.
    plan.continueButton = { "next", { 1168, 668, 92, 40 }, 1, 2 };
    plan.backButton = { "back", { 1168, 620, 92, 40 }, 2, 2 };
    LessonSequence lesson(rig.context, plan);
    lesson.start();
    EXPECT_EQ(lesson.backButton(), nullptr);
    ASSERT_NE(lesson.continueButton(), nullptr);
    auto click = [](DisplayObject* button) {
        auto keep = button->shared_from_this(); // as the stage keeps its target while it delivers
        button->dispatchEvent(events::CLICK);
    };
    // No picture or sound is answered in this test, so changing pages by button must not depend on
    // a page having loaded.
    click(lesson.continueButton());
    EXPECT_EQ(lesson.currentFrame(), 2);
    ASSERT_NE(lesson.backButton(), nullptr);
    Rect b = lesson.backButton()->getBounds(nullptr);
    EXPECT_NEAR(b.x, 1168, 1e-3) << "mirrored in its own box";
    EXPECT_NEAR(b.width, 92, 1e-3);
    click(lesson.backButton());
    EXPECT_EQ(lesson.currentFrame(), 1);
    // The prefix carries the page number given to the plan's page function, which tells the pages
    // apart although they share one spec.
    EXPECT_EQ(lesson.page()->spec().logPrefix, "P1") << "page 1 built afresh";
    click(lesson.continueButton());
    click(lesson.continueButton());
    EXPECT_EQ(lesson.currentFrame(), 3);
    EXPECT_EQ(lesson.continueButton(), nullptr);
    EXPECT_EQ(lesson.backButton(), nullptr);
    lesson.close();
}
