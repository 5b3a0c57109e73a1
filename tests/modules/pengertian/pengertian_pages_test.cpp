/*
 * Checks how single pages of the definition lesson move along their narration: when cards appear,
 * how far they ease per tick, how they stack, how backgrounds fill the stage and how a page ends.
 * The tests answer the fake picture and sound requests themselves, then step the manual clock
 * frame by frame and read the card holders. Loops that go through several pages drop the old
 * lesson before opening the next, while the rig is shared.
 */
#include <algorithm>
#include <random>

#include "LessonFixture.h"

using namespace velunta;
using namespace velunta::testing;

using PengertianPages = LessonFixture;

TEST_F(PengertianPages, Page1RevealsAlongItsNarrationWithShadowsAndFiresALongFramesRowsInOrder) {
    openAt(1);
    runPage(22600);
    EXPECT_NEAR(rig.visuals.tintAlpha, 0.46f, 1e-6);
    EXPECT_EQ(rig.visuals.tintRgb, 0x102B23u);

    runToPosition(400);
    PictureHolder& title = card("m1_title");
    EXPECT_TRUE(title.visible());
    EXPECT_NEAR(title.alpha(), 0.11f, 1e-5) << "one step at its rate on the cue frame";
    EXPECT_FALSE(card("m1_definisi").visible());

    runToPosition(2200);
    PictureHolder& def = card("m1_definisi");
    // The card starts at y -80 and covers a tenth of the distance on its cue frame. A resting y of
    // 40 gives -80 + 120 * 0.1 = -68.
    float ty = page().target(&def)->y;
    EXPECT_NEAR(def.y(), -80 + (ty + 80) * 0.1f, 1e-3) << "a tenth of the way from above the stage";
    EXPECT_NEAR(rig.visuals.shadowAlpha, 0.32f, 1e-6);

    runToPosition(18000);
    // Cleared so that the list holds only what the long frame brings in. That frame jumps from
    // about 18000 to 21700, and the rows it skips over must still fire one by one in table order.
    rig.visuals.shadowed.clear();
    rig.longFrame(3700); // past 18200 ... 21600 at once
    EXPECT_EQ(rig.visuals.shadowed,
              (std::vector<std::string> { "m1_labelProses", "m1_step1", "m1_arrow1", "m1_step2", "m1_arrow2",
                                          "m1_step3", "m1_arrow3", "m1_step4" }));
}

TEST_F(PengertianPages, AShortNarrationLeavesLateCardsHiddenOnUnpinnedPagesAndStillEnds) {
    struct Case {
        int page;
        int64_t narrationMs;
        std::vector<std::string> hidden;
        // 0 stands for pages that exit at once, 10000 for those with the end delay.
        int exitAfterMs; // from the narration's end
    };
    const Case cases[] = {
        { 2, 22000, { "m2_ajakan" }, 0 },
        { 3, 14500, { "m3_menginformasikan" }, 0 },
        { 5, 14000, { "m5_footer" }, 10000 },
        { 6, 9000, { "m6_fungsi", "m6_konteks", "m6_footer" }, 10000 },
        { 8, 15000, { "m8_panah2", "m8_bedakan" }, 10000 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        lesson.reset();
        openAt(c.page);
        runPage(c.narrationMs);
        std::vector<PictureHolder*> hidden;
        for (auto& h : c.hidden)
            hidden.push_back(&card(h));
        while (!page().narrationEnded())
            rig.frame();
        int64_t endedAt = page().endedAtMs();
        while (!page().isExiting()) {
            rig.frame();
            for (auto* h : hidden)
                ASSERT_FALSE(h->visible()) << h->name();
        }
        EXPECT_GE(rig.clock.nowMs() - endedAt, c.exitAfterMs);
        // One frame lasts about 33.3 ms, so the exit may be noticed up to a frame late: a delay of
        // 10000 has to end between 10000 and 10034.
        EXPECT_LT(rig.clock.nowMs() - endedAt, c.exitAfterMs + 34);
        int from = lesson->currentFrame();
        while (lesson->currentFrame() == from) {
            // Looked at before the frame runs, because the frame that turns the page takes these
            // cards out of use, and the pointers with them.
            for (auto* h : hidden)
                ASSERT_FALSE(h->visible()) << h->name();
            rig.frame();
        }
    }
}

TEST_F(PengertianPages, PinnedPagesBringTheRestTogetherOnTheFirstTickAfterAShortNarration) {
    struct Case {
        int page;
        int64_t narrationMs;
        // Example: page 4 is pinned at 12454 but its narration ends at 9000, so these two rows
        // have not been reached by then.
        std::vector<std::string> late; // not in at the end, all in on the next tick
    };
    const Case cases[] = {
        { 4, 9000, { "m4_keterangan", "m4_footer" } },
        { 7, 14500, { "m7_sabut", "m7_kapur", "m7_janurKain", "m7_air" } },
        { 9, 5000, { "m9_daun", "m9_bunga", "m9_air", "m9_pertanyaan", "m9_gagasanUtama", "m9_informasiPenjelas" } },
        { 10, 10000, { "m10_checkText", "m10_xText" } },
        { 11, 15000, { "m11_pilihanA", "m11_pilihanB", "m11_rumus" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("page " + std::to_string(c.page));
        lesson.reset();
        openAt(c.page);
        runPage(c.narrationMs);
        // The end notice comes first in a frame, its tick right after it.
        while (!page().narrationEnded()) {
            // Also checked ahead of the frame: the frame that ends the narration is the same one
            // that brings the late cards in.
            for (auto& r : c.late)
                ASSERT_FALSE(card(r).visible()) << r;
            rig.frame();
        }
        for (auto& r : c.late) {
            EXPECT_TRUE(card(r).visible()) << r;
            EXPECT_GT(card(r).alpha(), 0) << r << " takes its first step";
        }
        // No narration position moves any more, so further growth shows that the easing runs on
        // page ticks alone.
        float before = card(c.late.back()).alpha();
        rig.frames(10);
        EXPECT_GT(card(c.late.back()).alpha(), before) << "eases during the wait or the exit";
    }
}

TEST_F(PengertianPages, Page4StacksByItsStackColumnWhateverOrderTheCardsArriveIn) {
    openAt(4);
    // The background is request 0; the card requests that follow it are the ones shuffled below.
    ASSERT_TRUE(rig.pictures.complete("bg_materi3.png", 1280, 720));
    std::vector<size_t> order;
    for (size_t i = 1; i < rig.pictures.requests.size(); ++i)
        order.push_back(i);
    // The fixed seed gives the same arrival order on each run, so a failure can be repeated.
    std::shuffle(order.begin(), order.end(), std::mt19937(7));
    for (size_t i : order) {
        auto& r = rig.pictures.requests[i];
        r.answered = true;
        // The callback is copied before the call, so it stays alive even if the call changes the
        // request list.
        auto done = r.done;
        done(std::make_shared<FakePicture>(300, 150));
        // The page must not start until the last outstanding card has arrived, whichever one that
        // is.
        EXPECT_EQ(page().isStarted(), i == order.back());
    }
    // Bottom to top after the background and the tint: the table's stack column.
    const char* stack[] = { "m4_title", "m4_subtitle", "m4_piranti", "m4_labelSirih", "m4_labelLegundi",
                            "m4_labelPinang", "m4_labelKapur", "m4_hasil", "m4_checklist", "m4_opini",
                            "m4_keterangan", "m4_siswaAmati", "m4_siswaOpini", "m4_footer" };
    Container& c = *page().container();
    // Background, tint and 14 cards; the cards therefore begin at child 2.
    ASSERT_EQ(c.numChildren(), 16);
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ(c.childAt(i + 2)->name(), stack[i]);
}

TEST_F(PengertianPages, Page5HoldsTenSecondsAfterItsNarrationThenFades) {
    openAt(5);
    loadPictures();
    ASSERT_TRUE(rig.sounds.complete("bg_materi.mp3"));
    ASSERT_TRUE(rig.sounds.complete("materi5.mp3", 15000));
    // Taken when the narration starts: 15000 of narration plus 10000 of delay make the 25000
    // expected below.
    int64_t started = rig.clock.nowMs();
    while (!page().isExiting())
        rig.frame();
    EXPECT_GE(rig.clock.nowMs() - started, 25000);
    EXPECT_LT(rig.clock.nowMs() - started, 25000 + 34);
    EXPECT_TRUE(card("m5_footer").visible());
    // Channel 0 is the music, since its request was answered first.
    EXPECT_FALSE(rig.sounds.channels[0]->stopped) << "the music plays through the wait";
}

TEST_F(PengertianPages, CoverBackgroundsKeepTheStageCoveredOnEveryTickOfPages3To6) {
    for (int n = 3; n <= 6; ++n) {
        SCOPED_TRACE("page " + std::to_string(n));
        lesson.reset();
        openAt(n);
        // A picture wider than the stage's proportions: the height decides the cover.
        loadPictures(400, 200, { { "bg_materi3.png", { 1600, 800 } } });
        // 1600 by 800 covers 1280 by 720 at scale 0.9, which gives 1440 by 720: the height fits
        // exactly and the width overhangs.
        loadSounds(n, 11800);
        PictureHolder* bg = page().background();
        int frames = 0;
        while (lesson->currentFrame() == n) {
            float w = bg->pictureWidth() * bg->scaleX(), h = bg->pictureHeight() * bg->scaleY();
            // The four corners of the stage lie on the picture.
            ASSERT_LE(bg->x(), 0.01f);
            ASSERT_LE(bg->y(), 0.01f);
            ASSERT_GE(bg->x() + w, 1280 - 0.01f);
            ASSERT_GE(bg->y() + h, 720 - 0.01f);
            rig.frame();
            ++frames;
        }
        // Guards against a loop that hardly ran: 11800 ms are about 354 frames, before any exit.
        EXPECT_GT(frames, 300);
    }
}

TEST_F(PengertianPages, Page2StartsWithAMarginUnderTheTintAndGrowsToCoverTheStage) {
    openAt(2);
    runPage(25000);
    PictureHolder* bg = page().background();
    rig.frame();
    // The margin is 2% of each side of the stage, 25.6 across and 14.4 down.
    EXPECT_NEAR(bg->x(), 1280 * 0.02f, 0.5f);
    EXPECT_NEAR(bg->y(), 720 * 0.02f, 0.5f);
    float x0 = bg->x();
    rig.frames(300);
    EXPECT_LT(bg->x(), x0 / 2) << "the margin narrows";
    // Still above 0 after 300 frames, so the growth is gradual and has not finished.
    EXPECT_GT(bg->x(), 0);
}
