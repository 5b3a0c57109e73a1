// Page 2 of the rules lesson: eight counted pictures with the background among them, seven timed
// reveals, everything at rest at the narration's end, and 10 s later the exit transition, which
// runs alone, to page 3. Its buttons act at any moment.
#include "KaidahFixture.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

const char* REVEALED[] = { "m15_title",    "m15_iceberg",        "m15_tersurat",      "m15_tersirat",
                           "m15_contoh",   "m15_contohTersurat", "m15_contohTersirat" };

struct Page2 : KaidahFixture {
    bool atRest(PictureHolder& c) {
        const auto* t = page().target(&c);
        return t && c.visible() && c.alpha() == 1 && c.x() == t->x && c.y() == t->y && c.scaleX() == t->scaleX;
    }
};

} // namespace

// The background counts like the cards and shows at once, stretched, at the start; the seven
// enter on the page clock; at the narration's end (L ms) all seven are at rest; the exit starts
// in the first frame 10 s after it and page 3 is built on its 28th frame.
TEST_F(Page2, RunsFromItsCountedPicturesThroughTheNarrationToTheExit) {
    openAt(2);
    ASSERT_EQ(rig.pictures.requests.size(), 8u);
    EXPECT_NE(rig.pictures.requests[0].location.find("m15_background.png"), std::string::npos);
    rig.answerPictures(330, 190, { { "m15_background", { 1000, 500 } } }, "m15_contoh_tersirat");
    EXPECT_FALSE(page().isStarted()) << "seven of eight";
    EXPECT_EQ(page().background()->parent(), nullptr) << "nothing shows before the start";
    loadPictures();
    ASSERT_TRUE(page().isStarted());
    PictureHolder& bg = *page().background();
    EXPECT_EQ(bg.parent(), page().layer(0));
    EXPECT_EQ(bg.alpha(), 1);
    EXPECT_FLOAT_EQ(bg.width(), 1280);
    EXPECT_FLOAT_EQ(bg.height(), 720) << "stretched, not fitted";
    for (const char* role : REVEALED)
        EXPECT_FALSE(card(role).visible()) << role;

    const int64_t L = 12000;
    loadSounds(L);
    const int64_t started = rig.clock.nowMs();
    while (!page().narrationEnded())
        rig.frame();
    EXPECT_NEAR(page().endedAtMs() - started, L, 34);
    for (const char* role : REVEALED)
        EXPECT_TRUE(atRest(card(role))) << role;

    while (!page().isExiting())
        rig.frame();
    EXPECT_GE(rig.clock.nowMs() - page().endedAtMs(), 10000);
    EXPECT_LT(rig.clock.nowMs() - page().endedAtMs(), 10034);
    Container& c = *page().container();
    EXPECT_EQ(c.alpha(), 1) << "the first step comes in the next frame";
    rig.frame();
    EXPECT_NEAR(c.alpha(), 0.965f, 1e-5);
    EXPECT_NEAR(c.scaleX(), 1 - 0.03f * 0.08f, 1e-5);
    EXPECT_NEAR(c.x(), (1280 - 1280 * c.scaleX()) / 2, 1e-3) << "shrinks about the stage centre";
    EXPECT_NEAR(c.y(), (720 - 720 * c.scaleY()) / 2, 1e-3);
    EXPECT_EQ(framesUntilNextPage(), 27);
    EXPECT_EQ(lesson->currentFrame(), 3);
    EXPECT_TRUE(exits.empty());
}

// A narration that ends before the last cues: all seven rest at once, and each cue still pending
// sends its picture back to its start state and plays its entrance again. During the exit nothing
// eases and no cue fires.
TEST_F(Page2, AShortNarrationRestsEverythingAndLaterCuesReplayButNotDuringTheExit) {
    openAt(2);
    loadPictures();
    loadSounds(1000);
    while (!page().narrationEnded())
        rig.frame();
    for (const char* role : REVEALED)
        EXPECT_TRUE(atRest(card(role))) << role;
    EXPECT_FALSE(page().rowFired("m15_showContoh"));

    const int64_t clock = page().pageClock().startMs();
    while (rig.clock.nowMs() - clock < 6800)
        rig.frame();
    PictureHolder& contoh = card("m15_contoh");
    const auto* t = page().target(&contoh);
    EXPECT_NEAR(contoh.alpha(), 0.12f, 1e-5) << "again from its start, one step in";
    EXPECT_NEAR(contoh.scaleX(), t->scaleX * (0.9f + 0.1f * 0.1f), 1e-4);
    EXPECT_TRUE(atRest(card("m15_title"))) << "a cue that fired before the end stays at rest";

    while (!page().isExiting())
        rig.frame();
    PictureHolder& last = card("m15_contohTersirat");
    float alpha = last.alpha(), y = last.y();
    EXPECT_LT(alpha, 0.99f) << "it entered at 10300 ms, 700 ms before the exit";
    rig.frames(10);
    EXPECT_EQ(last.alpha(), alpha);
    EXPECT_EQ(last.y(), y);
}

// Continue and back act while the page loads, while it runs and during the exit: each cleans up
// and moves at once; the other page is built anew and no exit event is sent.
TEST_F(Page2, ButtonsActAtEveryMoment) {
    struct Case {
        const char* moment;
        bool back;
    } cases[] = { { "loading", true }, { "loading", false }, { "running", true }, { "exiting", true }, { "exiting", false } };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.moment) + (c.back ? ", back" : ", continue"));
        openAt(2);
        if (std::string(c.moment) != "loading") {
            runPage(1000);
            rig.runFor(c.moment == std::string("exiting") ? 11500 : 2000);
            ASSERT_EQ(page().isExiting(), c.moment == std::string("exiting"));
        }
        size_t channels = rig.sounds.channels.size();
        if (c.back)
            clickBack();
        else
            clickContinue();
        EXPECT_EQ(lesson->currentFrame(), c.back ? 1 : 3);
        ASSERT_EQ(lesson->top().childAt(0), page().container());
        EXPECT_EQ(page().spec().logPrefix, c.back ? "M13" : "M16");
        EXPECT_EQ(lesson->top().getChildByName("M15_container"), nullptr);
        for (size_t i = 0; i < channels; ++i)
            EXPECT_TRUE(rig.sounds.channels[i]->stopped || rig.sounds.channels[i]->ended);
        rig.runFor(3000);
        EXPECT_EQ(lesson->currentFrame(), c.back ? 1 : 3) << "the abandoned exit does not finish later";
        EXPECT_TRUE(exits.empty());
    }
}

// A missing background keeps the page empty like any counted picture; a missing narration lets
// the pictures enter but never rests them or ends the page.
TEST_F(Page2, AMissingBackgroundEmptiesThePageAMissingNarrationKeepsIt) {
    openAt(2);
    ASSERT_TRUE(rig.pictures.fail("m15_background.png"));
    loadPictures();
    rig.runFor(3000);
    EXPECT_FALSE(page().isStarted());
    EXPECT_FALSE(rig.sounds.requested("kaidah3.mp3"));

    openAt(2);
    loadPictures();
    ASSERT_TRUE(rig.sounds.complete("bg_materi.mp3"));
    ASSERT_TRUE(rig.sounds.fail("kaidah3.mp3"));
    rig.runFor(40000);
    EXPECT_TRUE(card("m15_contohTersirat").visible());
    EXPECT_FALSE(page().isWaitingEndDelay());
    EXPECT_EQ(lesson->currentFrame(), 2);
}
