/*
 * Takes a page with a covering background, a tint and five cued cards through its whole life:
 * loading, cues, exit, failures and closing. Loading runs in a fixed chain, with the background
 * first, then the cards, then the two sounds, and a test must answer the requests in that order
 * because later ones do not exist yet. Once the narration plays, its position fires the rows, and
 * its end starts the exit. Tests that need a page to stay up leave the narration unanswered or
 * give it enough length.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "LessonRig.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

// A cover-and-tint page shaped like the definition lesson's first page.
LessonPageSpec coverPage() {
    LessonPageSpec s;
    s.logPrefix = "M1";
    s.form = PageForm::CoverTint;
    // The background starts at 1.07 times the size that just covers the stage and closes 0.0025 of
    // the remaining distance to 1.0 on each frame.
    s.cover = { "image/bg_materi1.png", 1.07f, 1.0f, 0.04f, 0.0025f, 0x102B23, 0.46f, 0.035f };
    s.cardFolder = "image/materi1/";
    s.cards = {
        { "m1_title", "m1_title.png", { 0, 20, 600, 100 }, true },
        { "m1_definisi", "m1_definisi.png", { 0, 130, 900, 150 }, true },
        { "m1_diamati", "m1_diamati.png", { 60, 300, 300, 200 } },
        { "m1_step1", "m1_step1.png", { 100, 580, 200, 120 } },
        { "m1_arrow1", "m1_arrow1.png", { 320, 610, 80, 60 } },
    };
    // Rows stand in rising order of their cue time, with the last at 19350 ms. Narration lengths,
    // pins and long frames in the tests are chosen around these times.
    s.rows = {
        { "m1_showTitle", 400, { "m1_title" }, Entrance::Pop, 0.55f, 0.11f },
        { "m1_showDefinisi", 2200, { "m1_definisi" }, Entrance::SlideY, -80, 0.1f },
        { "m1_showDiamati", 7200, { "m1_diamati" }, Entrance::SlideX, -400, 0.1f },
        { "m1_showStep1", 18700, { "m1_step1" }, Entrance::SlideY, 760, 0.13f },
        { "m1_showArrow1", 19350, { "m1_arrow1" }, Entrance::Pop, 0.25f, 0.18f },
    };
    s.popStart = PopStart::CentreKept;
    s.slideStart = SlideStart::Absolute;
    s.easing = Easing::PerKind;
    s.shadow = ShadowSpec {};
    s.narration = { "audio/materi1.mp3", 0, 1 };
    s.endRule = EndRule::ExitAtOnce;
    return s;
}

// Same order as the spec's card list; the stacking and cue order checks rely on the names
// matching.
const char* CARD_FILES[] = { "m1_title.png", "m1_definisi.png", "m1_diamati.png", "m1_step1.png", "m1_arrow1.png" };

// An ASSERT in here ends this helper but not the calling test, which would go on with a
// half-loaded page. The default narration outlasts the last cue by more than 5 s.
void loadAll(LessonRig& rig, int64_t narrationMs = 25000) {
    // Must come first: the cards are requested when the background arrives, and completing a
    // request that does not exist returns false.
    ASSERT_TRUE(rig.pictures.complete("bg_materi1.png", 1280, 720));
    for (auto* f : CARD_FILES)
        ASSERT_TRUE(rig.pictures.complete(f));
    ASSERT_TRUE(rig.sounds.complete("bg_materi.mp3"));
    ASSERT_TRUE(rig.sounds.complete("materi1.mp3", narrationMs));
}

} // namespace

TEST(LessonPageFormA, StartsOnceOnTheLastCompletionInAnyOrderAndShowsNothingBefore) {
    // The fixed seed gives the same sequence of arrival orders on each run, so a failing round can
    // be repeated.
    std::mt19937 rng(7);
    for (int round = 0; round < 6; ++round) {
        LessonRig rig;
        auto page = rig.build(coverPage());
        EXPECT_FALSE(rig.pictures.requested("m1_title.png")) << "cards wait for the background";
        ASSERT_TRUE(rig.pictures.complete("bg_materi1.png", 1280, 720));

        std::vector<std::string> files(std::begin(CARD_FILES), std::end(CARD_FILES));
        std::shuffle(files.begin(), files.end(), rng);
        for (size_t i = 0; i < files.size(); ++i) {
            // Time passes between arrivals to show that waiting alone does not start the page; the
            // last missing card has to arrive.
            rig.frames(3);
            EXPECT_FALSE(page->isStarted());
            EXPECT_TRUE(rig.sounds.requests.empty());
            EXPECT_EQ(page->background()->alpha(), 0);
            EXPECT_EQ(page->overlay()->alpha(), 0);
            for (auto* f : CARD_FILES) {
                // Cuts the three-character prefix and the four characters of the extension, seven
                // in all, and puts the prefix back: m1_title.png gives m1_title.
                auto* card = page->card(std::string("m1_") + std::string(f).substr(3, std::string(f).size() - 7));
                ASSERT_NE(card, nullptr);
                EXPECT_FALSE(card->visible());
                EXPECT_EQ(card->alpha(), 0);
            }
            ASSERT_TRUE(rig.pictures.complete(files[i]));
        }
        EXPECT_TRUE(page->isStarted());
        // Counts the cards alone; the background has loaded too but is not part of the number.
        EXPECT_EQ(page->loadedCount(), 5);
        ASSERT_EQ(rig.sounds.requests.size(), 2u) << "backsound and narration, once";

        // Stacking: background, tint, then the cards in their list order, whatever the arrival order.
        Container* c = page->container();
        ASSERT_EQ(c->numChildren(), 7);
        EXPECT_EQ(c->childAt(0), page->background());
        EXPECT_EQ(c->childAt(1), page->overlay());
        EXPECT_EQ(c->childAt(2)->name(), "m1_title");
        EXPECT_EQ(c->childAt(6)->name(), "m1_arrow1");
        EXPECT_EQ(rig.root->childAt(0), c);
    }
}

TEST(LessonPageFormA, CuesFireInTableOrderFromTheNarrationOnlyAndEaseByTheirRate) {
    LessonRig rig;
    auto page = rig.build(coverPage());
    ASSERT_TRUE(rig.pictures.complete("bg_materi1.png", 1280, 720));
    for (auto* f : CARD_FILES)
        ASSERT_TRUE(rig.pictures.complete(f));
    // Without a narration nothing is cued, however long the page runs.
    rig.runFor(2000);
    EXPECT_FALSE(page->rowFired("m1_showTitle"));
    ASSERT_TRUE(rig.sounds.complete("materi1.mp3", 25000));

    while (!page->rowFired("m1_showTitle"))
        rig.frame();
    EXPECT_GE(page->narrationPosition(), 400);
    // A cue fires on the first frame at or past its time, so it can be late by less than one frame
    // of 33 or 34 ms.
    EXPECT_LT(page->narrationPosition(), 400 + 34);
    auto* title = page->card("m1_title");
    EXPECT_TRUE(title->visible());
    EXPECT_NEAR(title->alpha(), 0.11f, 1e-6);

    while (!page->rowFired("m1_showDefinisi"))
        rig.frame();
    auto* def = page->card("m1_definisi");
    const auto* t = page->target(def);
    ASSERT_NE(t, nullptr);
    EXPECT_NEAR(def->y(), -80 + (t->y + 80) * 0.1f, 1e-3) << "a tenth of the way on its cue frame";
    EXPECT_NEAR(def->alpha(), 0.1f, 1e-6);
    EXPECT_EQ(def->x(), t->x);

    // One long frame past the three remaining thresholds fires them in table order.
    rig.longFrame(19500 - static_cast<int64_t>(page->narrationPosition()));
    EXPECT_TRUE(page->rowFired("m1_showArrow1"));
    std::vector<std::string> expected = { "m1_title", "m1_definisi", "m1_diamati", "m1_step1", "m1_arrow1" };
    // The order in which cards received their shadow serves as the record of the order in which
    // the rows fired.
    EXPECT_EQ(rig.visuals.shadowed, expected);
    EXPECT_FLOAT_EQ(rig.visuals.shadowAlpha, 0.32f);
    EXPECT_NEAR(page->card("m1_step1")->alpha(), 0.13f, 1e-6) << "each takes its first step on that frame";

    // Geometric approach: after n frames (1 - k)^n of the distance is left.
    float y0 = def->y();
    rig.frames(22);
    // 0.9^22 is about 0.098, so roughly a tenth of the distance is still left.
    EXPECT_NEAR(def->y() - t->y, (y0 - t->y) * std::pow(0.9f, 22), 1e-2);
}

TEST(LessonPageFormA, CentreKeptPopGrowsAboutItsFinalCentreOnEveryFrame) {
    LessonRig rig;
    auto page = rig.build(coverPage());
    loadAll(rig);
    auto* arrow = page->card("m1_arrow1");
    const auto* t = page->target(arrow);
    ASSERT_NE(t, nullptr);
    // The centre is worked out from the target, not from the card's present state. It can stay put
    // while the card grows only if position and scale cover the same share of their way on each
    // frame.
    float cx = t->x + arrow->pictureWidth() * t->scaleX / 2, cy = t->y + arrow->pictureHeight() * t->scaleY / 2;
    while (!page->rowFired("m1_showArrow1"))
        rig.frame();
    for (int i = 0; i < 60; ++i) {
        EXPECT_NEAR(arrow->x() + arrow->width() / 2, cx, 1e-3) << "frame " << i;
        EXPECT_NEAR(arrow->y() + arrow->height() / 2, cy, 1e-3) << "frame " << i;
        rig.frame();
    }
    EXPECT_NEAR(arrow->scaleX(), t->scaleX, 1e-4);
    EXPECT_NEAR(arrow->x(), t->x, 1e-2);
}

TEST(LessonPageFormA, CoverBackgroundZoomsAboutTheCentreAndNeverUncoversTheStage) {
    struct Case {
        float start, target, w, h;
    };
    // The three shapes give cover scales of 1, 1.28 and 0.8, so the case where width decides and
    // the case where height decides are both run.
    for (Case c : { Case { 1.055f, 1.02f, 1280, 720 }, Case { 1.06f, 1.025f, 1000, 800 }, Case { 1.07f, 1.0f, 2000, 900 } }) {
        LessonRig rig;
        auto spec = coverPage();
        spec.cover.startFactor = c.start;
        spec.cover.targetFactor = c.target;
        auto page = rig.build(spec);
        ASSERT_TRUE(rig.pictures.complete("bg_materi1.png", c.w, c.h));
        // The sounds stay unanswered on purpose: 2000 frames are about 67 s, and a narration that
        // ended within them would start the exit and disturb the measurements.
        for (auto* f : CARD_FILES)
            ASSERT_TRUE(rig.pictures.complete(f));
        float cover = std::max(1280 / c.w, 720 / c.h);
        auto* bg = page->background();
        EXPECT_NEAR(bg->scaleX(), cover * c.start, 1e-5);
        for (int i = 0; i < 2000; ++i) {
            rig.frame();
            Rect r = bg->getBounds(page->container());
            // The tolerance matters most when the target factor is 1.0, because the overhang then
            // shrinks toward nothing and rounding could push an edge just inside the stage.
            ASSERT_LE(r.x, 0.01f) << i;
            ASSERT_LE(r.y, 0.01f) << i;
            ASSERT_GE(r.right(), 1279.99f) << i;
            ASSERT_GE(r.bottom(), 719.99f) << i;
            ASSERT_NEAR(r.x + r.width / 2, 640, 1e-2);
        }
        // About 0.0067 of the zoom is left after 2000 frames. In the last case the factor has gone
        // from 1.07 to about 1.0005.
        float left = std::pow(1 - 0.0025f, 2000.0f);
        EXPECT_NEAR(bg->scaleX(), cover * (c.target + (c.start - c.target) * left), cover * 1e-4f);
        EXPECT_GT(bg->alpha(), 0.99f);
        EXPECT_GT(page->overlay()->alpha(), 0.99f);
        EXPECT_EQ(rig.visuals.tintRgb, 0x102B23u);
        EXPECT_FLOAT_EQ(rig.visuals.tintAlpha, 0.46f);
    }
}

TEST(LessonPageFormA, SmallerStartLeavesAMarginThatClosesTowardTheCover) {
    LessonRig rig;
    auto spec = coverPage();
    // At 0.96 the background is 1228.8 px wide on a 1280 px stage, which leaves 25.6 px, or 0.02
    // of the width, on either side.
    spec.cover.startFactor = 0.96f;
    auto page = rig.build(spec);
    loadAll(rig);
    Rect r = page->background()->getBounds(page->container());
    EXPECT_NEAR(r.x, 1280 * 0.02f, 1e-2);
    EXPECT_NEAR(r.y, 720 * 0.02f, 1e-2);
    // 0.9975^600 is about 0.22, just under the quarter allowed below. The 20 s this takes stay
    // inside the 25 s narration, so no exit interferes.
    rig.frames(600);
    EXPECT_LT(page->background()->getBounds(page->container()).x, 1280 * 0.02f * 0.25f);
}

TEST(LessonPageFormA, NarrationEndFadesAndShrinksTheContainerIn28FramesThenMovesOnce) {
    LessonRig rig;
    auto page = rig.build(coverPage());
    loadAll(rig, 10000); // ends before the last two cues
    rig.runFor(9900);
    ASSERT_FALSE(page->narrationEnded());
    Container* c = page->container();
    EXPECT_EQ(c->alpha(), 1);
    int frames = 0;
    // The end notice comes before the frame's tick, so the exit takes its first step on that frame.
    while (page->isAlive()) {
        rig.frame();
        // Frames before the end notice leave alpha at 1 and are not counted, so the total covers
        // the exit alone.
        if (c->alpha() < 1)
            ++frames;
        // Scaling works from the top-left corner, so the container has to move by half of what it
        // loses to shrink about the stage centre: at scale 0.98 that is 12.8 px to the right.
        EXPECT_NEAR(c->x(), (1280 - 1280 * c->scaleX()) / 2, 1e-3);
        EXPECT_NEAR(c->y(), (720 - 720 * c->scaleY()) / 2, 1e-3);
        ASSERT_LT(frames, 100);
    }
    EXPECT_EQ(frames, 28);
    // 0.96^28 is about 0.32, so the scale is near 0.9796 at the end; the fade finishes the exit
    // before the shrink has settled at 0.97.
    EXPECT_NEAR(c->scaleX(), 0.97f + 0.03f * std::pow(0.96f, 28), 1e-4);
    ASSERT_EQ(rig.finishes.size(), 1u);
    EXPECT_EQ(rig.finishes[0], LessonPage::Finish::Exit);
    EXPECT_EQ(c->parent(), nullptr);
    // Channels are listed in the order they were played, which follows the order in which loadAll
    // answers the sounds: backsound first, then narration.
    ASSERT_EQ(rig.sounds.channels.size(), 2u);
    EXPECT_TRUE(rig.sounds.channels[0]->stopped) << "backsound";
    EXPECT_TRUE(rig.sounds.channels[1]->ended) << "narration";
    EXPECT_FALSE(page->rowFired("m1_showStep1")) << "no pin: nothing is cued after the end";
    for (auto* f : CARD_FILES)
        EXPECT_FALSE(page->card(std::string("m1_") + std::string(f).substr(3, std::string(f).size() - 7))->isLoaded());
    rig.frames(60);
    EXPECT_EQ(rig.finishes.size(), 1u);
}

TEST(LessonPageFormA, PinnedPageFiresTheRestOnTheFirstTickAfterTheEndAndEasesThemDuringTheExit) {
    LessonRig rig;
    auto spec = coverPage();
    // Past the last cue at 19350, so that both rows the short narration never reaches become due
    // together when it ends.
    spec.pinMs = 20000;
    auto page = rig.build(spec);
    loadAll(rig, 9000);
    while (!page->narrationEnded()) {
        EXPECT_FALSE(page->rowFired("m1_showStep1"));
        rig.frame();
    }
    // The tick right after the end notice reads the pin.
    EXPECT_TRUE(page->rowFired("m1_showStep1"));
    EXPECT_TRUE(page->rowFired("m1_showArrow1"));
    EXPECT_EQ(page->narrationPosition(), 20000);
    float a = page->card("m1_step1")->alpha();
    rig.frame();
    // The exit is already under way, yet the cards keep easing; a pin would be of little use if
    // late cards froze at their first step.
    EXPECT_GT(page->card("m1_step1")->alpha(), a);
}

TEST(LessonPageFormA, FailuresLeaveThePageBlankOrShowingItsBackgroundAlone) {
    // One capture spans all the blocks, so the messages looked for must differ from block to
    // block.
    TraceCapture log;
    {   // A missing card: never counted, never starts, stays blank for a minute.
        LessonRig rig;
        auto page = rig.build(coverPage());
        ASSERT_TRUE(rig.pictures.complete("bg_materi1.png", 1280, 720));
        ASSERT_TRUE(rig.pictures.fail("m1_diamati.png"));
        // The results are not asserted because the failed card counts as answered, and completing
        // it returns false.
        for (auto* f : CARD_FILES)
            rig.pictures.complete(f);
        rig.runFor(60000);
        EXPECT_FALSE(page->isStarted());
        EXPECT_EQ(page->loadedCount(), 4);
        EXPECT_TRUE(rig.sounds.requests.empty());
        EXPECT_EQ(page->background()->alpha(), 0);
        EXPECT_TRUE(log.has("M1 LOAD ERROR: image/materi1/m1_diamati.png"));
    }
    {   // A missing background: no card is requested.
        LessonRig rig;
        auto page = rig.build(coverPage());
        ASSERT_TRUE(rig.pictures.fail("bg_materi1.png"));
        rig.runFor(60000);
        EXPECT_EQ(rig.pictures.requests.size(), 1u);
        EXPECT_TRUE(log.has("M1 BACKGROUND LOAD ERROR: "));
    }
    // A missing narration, or one without a channel: background only, no cue, no end; a pin
    // counts only after a narration that has ended.
    for (bool refuses : { false, true }) {
        LessonRig rig;
        auto spec = coverPage();
        // If this pin counted without a narration that has ended, the title's cue at 400 would
        // fire at once, which the check below would catch.
        spec.pinMs = 20000;
        auto page = rig.build(spec);
        ASSERT_TRUE(rig.pictures.complete("bg_materi1.png", 1280, 720));
        for (auto* f : CARD_FILES)
            ASSERT_TRUE(rig.pictures.complete(f));
        ASSERT_TRUE(rig.sounds.fail("bg_materi.mp3"));
        if (refuses) {
            // The file loads, but playing it returns no channel, so there is neither a position to
            // read nor an end notice to wait for.
            ASSERT_TRUE(rig.sounds.complete("materi1.mp3", 25000, true));
        } else {
            ASSERT_TRUE(rig.sounds.fail("materi1.mp3"));
        }
        rig.runFor(60000);
        EXPECT_TRUE(page->isAlive());
        EXPECT_GT(page->background()->alpha(), 0.99f);
        EXPECT_FALSE(page->rowFired("m1_showTitle"));
        EXPECT_FALSE(page->isExiting());
        EXPECT_TRUE(rig.finishes.empty());
    }
}

TEST(LessonPageFormA, NothingActsAfterCloseEvenForLateNotices) {
    // Moment 0 closes with the cards still loading, 1 with both sounds pending, and 2 with the
    // narration playing and the backsound still on its way.
    for (int moment = 0; moment < 3; ++moment) {
        LessonRig rig;
        auto page = rig.build(coverPage());
        ASSERT_TRUE(rig.pictures.complete("bg_materi1.png", 1280, 720));
        if (moment >= 1) {
            for (auto* f : CARD_FILES)
                ASSERT_TRUE(rig.pictures.complete(f));
        }
        if (moment >= 2) {
            ASSERT_TRUE(rig.sounds.complete("materi1.mp3", 3000));
            rig.runFor(1000);
        }
        page->close();
        EXPECT_FALSE(page->isAlive());
        // A request must have been answered or cancelled by the close; one left open could still
        // call back into the page.
        for (auto& r : rig.pictures.requests)
            EXPECT_TRUE(r.answered || r.handle->closed);
        for (auto& r : rig.sounds.requests)
            EXPECT_TRUE(r.answered || r.handle->closed);
        for (auto& ch : rig.sounds.channels)
            EXPECT_TRUE(ch->stopped);
        // The host drops the module's objects; loaders that still answer find nothing to touch.
        std::weak_ptr<LessonPage> weak = page;
        page.reset();
        // The rig holds its own reference, so both must go. The fake loaders keep the callbacks of
        // past requests, so the page can expire only if none of those owns it.
        rig.page.reset();
        rig.root.reset();
        EXPECT_TRUE(weak.expired());
        for (auto* f : CARD_FILES)
            rig.pictures.complete(f, 10, 10, true);
        // Requests that were never made or were already answered return false here, which depends
        // on the moment, so nothing is asserted.
        rig.sounds.complete("bg_materi.mp3", 1000, false, true);
        rig.sounds.complete("materi1.mp3", 1000, false, true);
        rig.runFor(5000);
        EXPECT_TRUE(rig.finishes.empty());
    }
}
