// Page 3 of the structure lesson: the matching exercise.
#include <set>

#include "StrukturFixture.h"

using namespace velunta;
using namespace velunta::testing;
using velunta::struktur::MatchingExercise;

namespace {

using StrukturExercise = StrukturFixture;

// Indices into cardRows(), so exerciseCard(i), targetOf(i), home(i) and locked(i) speak of the
// same card whatever slot the shuffle gave it.
constexpr int UMUM = 0, BAGIAN = 1, MANFAAT = 2;

// A hidden picture counts as 0 whatever alpha it still carries, so the tests need not care whether
// it was hidden or faded out.
float alphaOf(PictureHolder& h) { return h.visible() ? h.alpha() : 0; }

} // namespace

TEST_F(StrukturExercise, DealsTheCardsToShuffledSlotsOnceAllHaveArrivedANewDealEachVisit) {
    std::set<std::vector<float>> orders;
    // Three slots have 3! = 6 orders. Sixty fixed seeds leave ample room for each to turn up, and
    // the outcome is the same on every run.
    for (uint64_t seed = 1; seed <= 60; ++seed) {
        rig.loop.seedRandom(seed);
        open(3);
        // The slots are read with no picture answered yet: the deal is made when the page opens,
        // and only placing the cards waits for their pictures.
        std::vector<float> xs;
        for (Point p : exercise().slots())
            xs.push_back(p.x);
        orders.insert(xs);
        // open() builds a new sequence each round, so the old one is closed and its top taken out
        // of the root before the next.
        lesson->close();
        rig.root->removeChild(&lesson->top());
    }
    EXPECT_EQ(orders.size(), 6u) << "every order of the three slots comes up";

    // The last card to arrive places all three; until then a card that has arrived sits at the
    // layer's origin, shown, and takes no press.
    rig.loop.seedRandom(3);
    open(3);
    loadPictures({}, "m17_paragraf_manfaat.png");
    rig.frames(3);
    PictureHolder& umum = exerciseCard(UMUM);
    EXPECT_FALSE(exercise().slotsApplied());
    EXPECT_TRUE(umum.visible());
    EXPECT_EQ(umum.alpha(), 1);
    EXPECT_EQ(umum.x(), 0);
    EXPECT_FLOAT_EQ(exercise().restScale(UMUM), 1);
    // A card that is not yet placed must not start a drag: no current card and no stage-wide
    // listener, although the press lies on its picture.
    press(centreOf(umum));
    EXPECT_EQ(exercise().current(), -1);
    EXPECT_EQ(rig.scope.activeStageListeners(), 0);
    release(centreOf(umum));
    // Requests already answered are skipped, so this call delivers just the paragraph held back
    // above.
    loadPictures();
    rig.frame();
    ASSERT_TRUE(exercise().slotsApplied());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(exerciseCard(i).x(), exercise().slots()[i].x);
        EXPECT_EQ(exerciseCard(i).y(), 455);
        EXPECT_EQ(exercise().home(i).x, exercise().slots()[i].x);
    }
}

// The card's centre decides: on its own target's picture, left and top edges included, it
// locks, centred on the target with its bottom 15 px above the target's; anywhere else it goes
// home with the try-again picture.
TEST_F(StrukturExercise, DropTable) {
    // All rows run on one page and a locked card stays locked, so the order matters: the five
    // wrong drops of UMUM come before its right one, and each card's right drop is its last row.
    openExercise();
    struct Drop {
        int card;
        const char* where;
        bool right;
    };
    const Drop drops[] = {
        { UMUM, "right edge", false }, { UMUM, "bottom edge", false }, { UMUM, "another target", false },
        { UMUM, "empty space", false }, { UMUM, "own slot", false },   { UMUM, "left edge", true },
        { BAGIAN, "top edge", true },   { MANFAAT, "middle", true },
    };
    PictureHolder& benar = card(MatchingExercise::FEEDBACK_BENAR);
    PictureHolder& salah = card(MatchingExercise::FEEDBACK_SALAH);
    for (const Drop& d : drops) {
        SCOPED_TRACE(d.where);
        PictureHolder& c = exerciseCard(d.card);
        const Rect t = targetOf(d.card).getBounds(nullptr);
        const std::string w = d.where;
        // The right and bottom edges lie outside the target while the left and top edges lie
        // inside it. For "own slot" the start and the end of the drag are the same point, so the
        // card is released without having moved.
        const Point to = w == "right edge"       ? Point { t.right(), t.y + 100 }
                         : w == "bottom edge"    ? Point { t.x + 100, t.bottom() }
                         : w == "another target" ? centreOf(targetOf((d.card + 1) % 3))
                         : w == "empty space"    ? Point { 640, 437 }
                         : w == "own slot"       ? centreOf(c)
                         : w == "left edge"      ? Point { t.x, t.y + 100 }
                         : w == "top edge"       ? Point { t.x + 100, t.y }
                                                 : centreOf(targetOf(d.card));
        const Point home = exercise().home(d.card);
        drag(c, to);
        EXPECT_EQ(exercise().locked(d.card), d.right);
        EXPECT_FLOAT_EQ(c.scaleX(), exercise().restScale(d.card));
        if (d.right) {
            // Centred across the target: a card 250 wide on a target 300 wide would leave 25 on
            // each side.
            EXPECT_FLOAT_EQ(c.x(), t.x + (t.width - c.width()) / 2);
            EXPECT_FLOAT_EQ(c.y() + c.height(), t.bottom() - 15);
        } else {
            EXPECT_EQ(c.x(), home.x);
            EXPECT_EQ(c.y(), home.y);
        }
        // No frame has run since the drop, so the picture must switch in the release itself. The
        // previous row's picture is still within its hold, which makes the first right drop
        // replace a try-again picture that is showing.
        EXPECT_EQ(alphaOf(d.right ? benar : salah), 1);
        EXPECT_EQ(alphaOf(d.right ? salah : benar), 0);
        rig.frame();
    }
    // Three right drops, one for each card, solve the exercise, and the five wrong ones add
    // nothing to the count.
    EXPECT_EQ(exercise().placed(), 3);
    EXPECT_TRUE(exercise().solved());
    EXPECT_EQ(alphaOf(card(MatchingExercise::PENGINGAT)), 1);

    // A locked card takes no more presses.
    PictureHolder& locked = exerciseCard(UMUM);
    const float x = locked.x();
    drag(locked, { 640, 437 });
    EXPECT_EQ(locked.x(), x);
    EXPECT_EQ(rig.scope.activeStageListeners(), 0);
}

TEST_F(StrukturExercise, APressedCardGrowsAndFollowsEveryMoveAtOnceInsideTheWindowOrOutOfIt) {
    openExercise();
    Container* layer = page().layer(struktur::M17F3_DRAG_LAYER);
    PictureHolder& bagian = exerciseCard(BAGIAN);
    const Point home = exercise().home(BAGIAN);
    // The grip is off the card's centre so that the test can tell whether the card keeps its
    // offset from the pointer or jumps to it.
    const Point grip { home.x + 40, home.y + 30 };
    press(grip);
    EXPECT_EQ(exercise().current(), BAGIAN);
    EXPECT_EQ(layer->childAt(layer->numChildren() - 1), &bagian) << "above the other cards";
    EXPECT_FLOAT_EQ(bagian.scaleX(), 1.04f);
    EXPECT_EQ(bagian.x(), home.x) << "grows from its top-left corner";
    // The drag listens on the stage, not on the card, which is why moves outside the card and the
    // window still reach it. Both listeners must be gone after the release.
    EXPECT_EQ(rig.scope.activeStageListeners(), 2);
    EXPECT_TRUE(rig.loop.redrawRequested());

    // Each move, with no frame between: the card is there and a redraw is asked for.
    for (Point p : { Point { 300, 200 }, Point { 310, 180 }, Point { -250, 900 }, Point { 1500, -40 } }) {
        rig.loop.runInput(); // draws what was asked; nothing else runs
        // The earlier request is used up here, so the redraw seen after the move can come from
        // that move alone.
        EXPECT_FALSE(rig.loop.redrawRequested());
        move(p);
        // The offset stays at the 40 and 30 of the press, not scaled by the growth, and nothing
        // clamps it: a move to (-250, 900) puts the card at (-290, 870).
        EXPECT_EQ(bagian.x(), p.x - 40);
        EXPECT_EQ(bagian.y(), p.y - 30);
        EXPECT_TRUE(rig.loop.redrawRequested());
    }
    // A second press before the release (one lost somewhere) lands on the card it follows: no
    // second pair of listeners, no second growth.
    move({ 310, 180 });
    press({ 310, 180 });
    EXPECT_EQ(rig.scope.activeStageListeners(), 2);
    EXPECT_EQ(exercise().current(), BAGIAN);
    EXPECT_FLOAT_EQ(bagian.scaleX(), 1.04f);
    move({ 1500, -40 });
    // Released outside the window: judged like any drop.
    release({ 1500, -40 });
    EXPECT_EQ(rig.scope.activeStageListeners(), 0);
    EXPECT_EQ(exercise().current(), -1);
    EXPECT_EQ(bagian.x(), home.x);
    EXPECT_FLOAT_EQ(bagian.scaleX(), 1);
    EXPECT_EQ(alphaOf(card(MatchingExercise::FEEDBACK_SALAH)), 1);
    move({ 200, 200 });
    EXPECT_EQ(bagian.x(), home.x) << "no drag after the release";
}

TEST_F(StrukturExercise, FeedbackHoldsFor1200MsThenFadesOutInEighteenFramesAndALaterDropReplacesIt) {
    openExercise();
    PictureHolder& salah = card(MatchingExercise::FEEDBACK_SALAH);
    PictureHolder& benar = card(MatchingExercise::FEEDBACK_BENAR);
    drag(exerciseCard(UMUM), { 640, 437 });
    int64_t shownAt = rig.clock.nowMs();
    // The second drop comes 600 ms into the first hold. Had it not restarted the hold, the first
    // would run out about 600 ms into the loop below, where the alpha is checked in every frame.
    rig.runFor(600);
    // A second wrong drop within the hold restarts it.
    drag(exerciseCard(BAGIAN), { 640, 437 });
    shownAt = rig.clock.nowMs();
    // A frame lasts at most 34 ms, so the loop stops short of the end of the hold and the next
    // call can land on it exactly.
    while (rig.clock.nowMs() + 34 <= shownAt + 1200) {
        rig.frame();
        EXPECT_EQ(alphaOf(salah), 1);
    }
    rig.frameAtMs(shownAt + 1200);
    // At 1200 ms the picture is still at full opacity; the fade shows from the following frame, so
    // the count below starts at the first faded one.
    EXPECT_EQ(alphaOf(salah), 1);
    int frames = 0;
    while (alphaOf(salah) > 0) {
        rig.frame();
        ++frames;
    }
    EXPECT_EQ(frames, 18);
    EXPECT_FALSE(exercise().feedbackShowing());

    // A right drop while the try-again picture shows replaces it at full opacity.
    drag(exerciseCard(UMUM), { 640, 437 });
    rig.runFor(300);
    drag(exerciseCard(UMUM), centreOf(targetOf(UMUM)));
    EXPECT_EQ(alphaOf(benar), 1);
    EXPECT_EQ(alphaOf(salah), 0);
}

TEST_F(StrukturExercise, TheFeedbackPicturesOverTheMiddleSlotNeverTakeItsPress) {
    openExercise();
    int middle = 0;
    // The seed decides which card lies in the middle slot, so it is looked up by the slot's x.
    for (int i = 0; i < 3; ++i)
        if (exercise().home(i).x == 435)
            middle = i;
    // Inside the try-again picture's box (from y 555) and the card's lower edge (to y 600).
    const Point p { 560, 590 };
    ASSERT_TRUE(card(MatchingExercise::FEEDBACK_SALAH).getBounds(nullptr).contains(p.x, p.y));
    // The assertion above proves that the point lies in the picture's box, so a drag starting here
    // shows that the picture lets the press through to the card.
    press(p);
    EXPECT_EQ(exercise().current(), middle);
    release(p);
}

TEST_F(StrukturExercise, TheLessonEndsOnce20SecondsAfterTheLaterOfSolveAndNarrationEnd) {
    for (bool solveFirst : { true, false }) {
        SCOPED_TRACE(solveFirst ? "solved first" : "narration first");
        exits.clear();
        // Solved first, the 6000 ms narration is still playing when the cards are placed.
        // Otherwise it lasts 1000 ms and the 3000 ms run below lets it end before the first drag.
        openExercise(solveFirst ? 6000 : 1000);
        if (!solveFirst)
            rig.runFor(3000);
        for (int i = 0; i < 3; ++i)
            drag(exerciseCard(i), centreOf(targetOf(i)));
        const int64_t solvedAt = rig.clock.nowMs();
        EXPECT_TRUE(exercise().solved());
        EXPECT_EQ(alphaOf(card(MatchingExercise::PENGINGAT)), 1) << "the reminder shows at once";
        // The end delay needs both conditions, so right after the solve it runs only if the
        // narration has already ended.
        EXPECT_EQ(page().isWaitingEndDelay(), !solveFirst);
        while (!page().narrationEnded())
            rig.frame();
        const int64_t from = solveFirst ? page().endedAtMs() : solvedAt;
        // The bound is about 66 s of frames, so a lesson that never ends fails the assertion below
        // and does not hang the test.
        for (int i = 0; i < 2000 && exits.empty(); ++i)
            rig.frame();
        ASSERT_EQ(exits, std::vector<std::string> { EXIT_PAGE_MATERI_MENU });
        // After the 20 s come the frames of the exit transition: the window runs from 20891 ms (27
        // frames of 33) to 20952 ms (28 of 34).
        EXPECT_GE(exitAtMs - from, 20000 + 27 * 33);
        EXPECT_LE(exitAtMs - from, 20000 + 28 * 34);
        EXPECT_EQ(alphaOf(card(MatchingExercise::PENGINGAT)), 1) << "until the page ends";
        EXPECT_TRUE(lesson->hasEnded());
        // Longer than the whole end delay, so a second delay started by mistake would show up as a
        // second exit.
        rig.runFor(25000);
        EXPECT_EQ(exits.size(), 1u);
        EXPECT_EQ(rig.scope.activeFrameHandlers(), 0);
        lesson->close();
        rig.root->removeChild(&lesson->top());
    }
}

TEST_F(StrukturExercise, WhatAMissingFileLeaves) {
    struct Case {
        const char* missing;
        bool solvable;
        bool ends;
    };
    // A missing card or target makes the exercise unsolvable, so the page never ends. Without the
    // narration it can be solved, but the end still waits for a narration end. The feedback and
    // reminder pictures are not needed for either.
    for (Case c : { Case { "m17_target_bagian.png", false, false }, Case { "m17_paragraf_manfaat.png", false, false },
                    Case { "struktur3_baru.mp3", true, false }, Case { "m17_feedback_benar.png", true, true },
                    Case { "m17_pengingat.png", true, true } }) {
        SCOPED_TRACE(c.missing);
        exits.clear();
        rig.loop.seedRandom(5);
        open(3);
        loadPictures({ c.missing });
        ASSERT_TRUE(rig.sounds.complete("bg_materi.mp3"));
        if (std::string(c.missing).find(".mp3") != std::string::npos)
            ASSERT_TRUE(rig.sounds.fail(c.missing));
        else
            ASSERT_TRUE(rig.sounds.complete("struktur3_baru.mp3", 2000));
        rig.frame();
        // A card whose picture failed is left out, since it has no picture to be dragged by.
        for (int i = 0; i < 3; ++i)
            if (exercise().card(i)->isLoaded())
                drag(exerciseCard(i), centreOf(targetOf(i)));
        EXPECT_EQ(exercise().solved(), c.solvable);
        // Enough for the 2 s narration, the 20 s delay and the transition, so a case without an
        // exit has really stayed on the page.
        rig.runFor(30000);
        EXPECT_EQ(exits.size(), c.ends ? 1u : 0u);
        lesson->close();
        rig.root->removeChild(&lesson->top());
        // The same file names are requested again in the next case, so the old requests are
        // dropped and the fakes answer only the new ones.
        rig.pictures.requests.clear();
        rig.sounds.requests.clear();
    }
}

// The shell's unload in the middle of a drag: the module's scope closes, the stage-wide listeners
// go with it, and nothing of the page answers anything afterwards.
TEST_F(StrukturExercise, UnloadMidDragLeavesNoListenerAndNoLaterCallback) {
    openExercise();
    PictureHolder& umum = exerciseCard(UMUM);
    press(centreOf(umum));
    move({ 500, 300 });
    ASSERT_EQ(rig.scope.activeStageListeners(), 2);
    auto keep = lesson; // the host keeps the module's objects until the turn has unwound
    // Keeps the dragged card readable after the scope has closed, to prove that later moves leave
    // it where it was.
    auto held = std::static_pointer_cast<PictureHolder>(umum.shared_from_this());
    TraceCapture trace;
    rig.scope.close();
    EXPECT_EQ(rig.scope.activeStageListeners(), 0);
    EXPECT_EQ(rig.scope.activeFrameHandlers(), 0);
    const float x = held->x();
    move({ 900, 100 });
    release({ 900, 100 });
    // A sound end that arrives late, and then more time than the end delay needs: neither may
    // bring an exit once the scope is closed.
    rig.sounds.deliverEnds();
    rig.runFor(30000);
    EXPECT_EQ(held->x(), x);
    EXPECT_TRUE(exits.empty());
    for (auto& c : rig.sounds.channels)
        EXPECT_TRUE(c->stopped || c->ended);
    // The release above must not be judged as a drop, and the trace would show it if it were.
    EXPECT_FALSE(trace.has("M17 F3 DROP"));
}
