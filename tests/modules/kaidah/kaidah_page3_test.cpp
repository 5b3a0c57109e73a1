// Page 3 of the rules lesson and the lesson as a whole: pictures that each fade in at their own time
// from the page's build, the narration's end showing them, the alpha-only fade-out and one
// "PAGE_MATERI_MENU"; back to page 2 at any moment; a visit's loads bound to that visit.
#include "KaidahFixture.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

struct Delay {
    const char* role;
    int ms;
};
const Delay DELAYS[] = { { "m16_background", 0 }, { "m16_title", 200 },    { "m16_iceberg", 900 },
                         { "m16_peringatan", 2000 }, { "m16_formula", 4000 }, { "m16_fakta", 6000 },
                         { "m16_bukti", 7400 },     { "m16_sumber", 8800 },   { "m16_logis", 10200 } };

struct Page3 : KaidahFixture {
    // Frames until `role` shows; returns its time on the page clock.
    int64_t timeShown(const char* role) {
        while (!card(role).visible() && rig.clock.nowMs() - page().pageClock().startMs() < 20000)
            rig.frame();
        return rig.clock.nowMs() - page().pageClock().startMs();
    }
};

} // namespace

// The page clock is the build; each picture, fitted into its box and stacked in call order even
// when loaded in reverse, waits hidden at 0.88 of its scale and fades in from its own time. The
// narration's end shows the loaded ones; 10 s later the page fades by alpha alone for 28 frames,
// then the lesson sends "PAGE_MATERI_MENU" once.
TEST_F(Page3, PicturesFadeInAtTheirTimesAndTheEndSendsOneEvent) {
    openAt(3);
    EXPECT_EQ(page().pageClock().startMs(), rig.clock.nowMs());
    ASSERT_EQ(rig.pictures.requests.size(), 9u);
    EXPECT_TRUE(rig.sounds.requested("kaidah4.mp3")) << "nothing is counted: the sounds start at once";
    for (size_t i = rig.pictures.requests.size(); i-- > 1;)
        rig.pictures.complete(rig.pictures.requests[i].location, 640, 210);
    Container* content = page().layer(1);
    ASSERT_EQ(content->numChildren(), 8);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(content->childAt(i)->name(), DELAYS[i + 1].role) << "call order, whatever the arrival";
    PictureHolder& formula = card("m16_formula");
    EXPECT_FALSE(formula.visible());
    EXPECT_FLOAT_EQ(formula.scaleX(), 0.88f * 0.5f) << "680 x 105 box: scale 0.5, waiting at 0.88 of it";
    EXPECT_EQ(formula.x(), 480);
    EXPECT_EQ(formula.y(), 285);

    rig.runFor(1500);
    ASSERT_TRUE(rig.pictures.complete("m15_background.png", 1280, 720));
    EXPECT_EQ(page().layer(0)->childAt(0), &card("m16_background"));
    rig.frame();
    EXPECT_TRUE(card("m16_background").visible()) << "its time has passed: it begins in the next frame";
    EXPECT_NEAR(card("m16_background").alpha(), 0.14f, 1e-5);
    for (const Delay& d : DELAYS) {
        if (d.ms < 2000)
            continue;
        int64_t at = timeShown(d.role);
        EXPECT_GE(at, d.ms) << d.role;
        EXPECT_LT(at, d.ms + 34) << d.role;
    }

    loadSounds(12000);
    while (!page().narrationEnded())
        rig.frame();
    for (const Delay& d : DELAYS)
        EXPECT_EQ(card(d.role).alpha(), 1) << d.role;
    while (!page().isExiting())
        rig.frame();
    EXPECT_GE(rig.clock.nowMs() - page().endedAtMs(), 10000);
    Container& c = *page().container();
    EXPECT_NEAR(c.alpha(), 0.965f, 1e-5) << "its first step comes with the delay's end";
    int frames = 1;
    while (!lesson->hasEnded() && frames < 100) {
        EXPECT_EQ(c.scaleX(), 1) << "alpha alone";
        EXPECT_EQ(c.x(), 0);
        rig.frame();
        ++frames;
    }
    EXPECT_EQ(frames, 28);
    EXPECT_EQ(exits, std::vector<std::string> { "PAGE_MATERI_MENU" });
    rig.runFor(2000);
    EXPECT_EQ(exits.size(), 1u);
}

// A narration that ends before some pictures' times shows those that have loaded at once, fully
// opaque but still at 0.88 of their scale; each takes its target scale in one step at its time.
// A picture that is missing is left out.
TEST_F(Page3, TheNarrationsEndShowsLoadedPicturesAtOnce) {
    openAt(3);
    ASSERT_TRUE(rig.pictures.fail("m16_pertanyaan_bukti.png"));
    rig.answerPictures(640, 210);
    loadSounds(3000);
    rig.runFor(3100);
    ASSERT_TRUE(page().narrationEnded());
    PictureHolder& logis = card("m16_logis");
    const auto* t = page().target(&logis);
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(logis.visible());
    EXPECT_EQ(logis.alpha(), 1);
    EXPECT_FLOAT_EQ(logis.scaleX(), t->scaleX * 0.88f);
    EXPECT_FALSE(card("m16_bukti").visible()) << "never loaded, never shown";
    while (rig.clock.nowMs() - page().pageClock().startMs() < 10200)
        rig.frame();
    EXPECT_EQ(logis.scaleX(), t->scaleX);
    EXPECT_FALSE(card("m16_bukti").visible());
}

// Back during the fade-out builds page 2 anew and no exit event follows; without its narration the
// page never ends.
TEST_F(Page3, BackDuringTheFadeRebuildsPage2AndNoNarrationMeansNoEnd) {
    openAt(3);
    runPage(1000);
    while (!page().isExiting())
        rig.frame();
    rig.frames(10);
    clickBack();
    EXPECT_EQ(lesson->currentFrame(), 2);
    EXPECT_EQ(page().spec().logPrefix, "M15");
    EXPECT_EQ(lesson->top().getChildByName("M16_container"), nullptr);
    rig.runFor(3000);
    EXPECT_TRUE(exits.empty());

    openAt(3);
    rig.answerPictures(640, 210);
    ASSERT_TRUE(rig.sounds.fail("kaidah4.mp3"));
    rig.runFor(60000);
    EXPECT_FALSE(page().isExiting());
    EXPECT_TRUE(exits.empty());
}

// A visit's loads belong to that visit: after back and forward, a narration or a picture of the
// earlier visit that completes late (even through a loader that ignores the cancel) plays and
// shows nothing; the clean-up closed it, and the new visit starts over on its own clock.
TEST_F(Page3, AnEarlierVisitsLateLoadsNeverActInALaterOne) {
    openAt(3);
    const int64_t firstClock = page().pageClock().startMs();
    ASSERT_TRUE(rig.sounds.complete("bg_materi.mp3"));
    rig.runFor(500);
    clickBack();
    EXPECT_TRUE(rig.sounds.requests.back().handle->closed) << "the pending narration is closed";
    for (size_t i = 0; i < 9; ++i)
        EXPECT_TRUE(rig.pictures.requests[i].handle->closed) << rig.pictures.requests[i].location;
    runPage(12000);
    rig.runFor(500);
    clickContinue();
    ASSERT_EQ(lesson->currentFrame(), 3);
    EXPECT_GT(page().pageClock().startMs(), firstClock);

    size_t channels = rig.sounds.channels.size();
    ASSERT_TRUE(rig.sounds.complete("kaidah4.mp3", 12000, false, true)) << "the first visit's request";
    ASSERT_TRUE(rig.pictures.complete("m16_peringatan.png", 640, 210, true));
    rig.runFor(3000);
    EXPECT_EQ(rig.sounds.channels.size(), channels) << "nothing of the earlier visit plays";
    EXPECT_FALSE(card("m16_peringatan").visible());
    ASSERT_TRUE(rig.sounds.complete("kaidah4.mp3", 12000));
    EXPECT_EQ(rig.sounds.channels.size(), channels + 1);
    int playing = 0;
    for (auto& ch : rig.sounds.channels)
        playing += !ch->stopped && !ch->ended && ch->loops == 0;
    EXPECT_EQ(playing, 1) << "one narration";
}

// The lesson from page 1 to the end: continue, then pages 2 and 3 running out; back from page 3
// rebuilds page 2 with one narration; everything of each visit is gone when the next is built.
TEST_F(Page3, TheLessonRunsThroughAndBackRebuildsPage2WithOneNarration) {
    open();
    EXPECT_EQ(lesson->backButton(), nullptr) << "no back on page 1";
    ASSERT_NE(lesson->continueButton(), nullptr);
    runPage(6000);
    rig.runFor(3000);
    clickContinue();
    ASSERT_EQ(lesson->currentFrame(), 2);
    ASSERT_NE(lesson->backButton(), nullptr);
    runPage(12000);
    EXPECT_GT(framesUntilNextPage(), 600);
    ASSERT_EQ(lesson->currentFrame(), 3);
    EXPECT_EQ(lesson->continueButton(), nullptr) << "no continue on page 3";
    EXPECT_EQ(rig.scope.activeFrameHandlers(), 1) << "page 2's handler went with it";
    runPage(12000);
    rig.runFor(2000);
    clickBack();
    ASSERT_EQ(lesson->currentFrame(), 2);
    runPage(12000);
    int playing = 0;
    for (auto& ch : rig.sounds.channels)
        playing += !ch->stopped && !ch->ended && ch->loops == 0;
    EXPECT_EQ(playing, 1);
    framesUntilNextPage();
    runPage(12000);
    framesUntilNextPage();
    EXPECT_TRUE(lesson->hasEnded());
    EXPECT_EQ(exits, std::vector<std::string> { "PAGE_MATERI_MENU" });
    EXPECT_EQ(rig.scope.activeFrameHandlers(), 0);
}
