/*
 * Puts the definition lesson on a stage and drives it with a pointer to check how the cards of
 * pages 7 and 11 answer hover and click. The tests open a page, answer its picture and sound
 * requests, and run frames up to a narration position before they point or click. Results are
 * compared with the card's target, the pose it rests in once its entry has eased out. Reactions
 * that happen inside the pointer event are checked exactly with no frame between; eased ones get
 * some frames and a tolerance.
 */
#include "LessonFixture.h"
#include "platform/display/Stage.h"

using namespace velunta;
using namespace velunta::testing;
using velunta::pengertian::ItemPopups;
using velunta::pengertian::TwoChoiceCheck;

namespace {

// The constructor hangs the rig's root on the stage, so pointer events can reach the cards. The
// destructor body detaches it while both still exist: the stage member goes next, and the rig in
// the base class after that.
struct OnStage : LessonFixture {
    OnStage() { stage->addChild(rig.root); }
    ~OnStage() override { stage->removeChildren(); }

    // The stage point at the middle of `c`'s resting place.
    std::pair<float, float> middle(PictureHolder& c) {
        // Worked out from the resting pose, not the current one, so the point stays the same while
        // the card eases, pulses or dips. With x 100, a picture 400 wide and scale 0.5, the middle
        // is at 200.
        const auto* t = page().target(&c);
        return { t->x + c.pictureWidth() * t->scaleX / 2, t->y + c.pictureHeight() * t->scaleY / 2 };
    }
    void pointAt(PictureHolder& c) {
        auto [x, y] = middle(c);
        stage->pointerMove(x, y);
    }
    void clickOn(PictureHolder& c) {
        // The move comes first, so a click also carries the hover that goes with it. Tests that
        // measure a resting pose afterwards call pointAway before they do.
        auto [x, y] = middle(c);
        stage->pointerMove(x, y);
        stage->pointerDown(x, y);
        stage->pointerUp(x, y);
    }
    void pointAway() { stage->pointerMove(1270, 5); }
    float targetScale(PictureHolder& c) { return page().target(&c)->scaleX; }

    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
};

using Page7 = OnStage;
using Page11 = OnStage;

} // namespace

TEST_F(Page7, ItemsReactFrom19500AndTheirPopupGrowsInFromRightAndBelow) {
    openAt(7);
    runPage(28394);
    ItemPopups& items = *lesson->addOn<ItemPopups>();
    runToPosition(15000);
    PictureHolder& sirih = card("m7_sirih");
    PictureHolder& popup = card("m7_popupSirih");
    float ts = targetScale(sirih);
    EXPECT_FALSE(sirih.useHandCursor());

    // Before 19500: hover and click do nothing; pointer-out still settles the item at once.
    pointAt(sirih);
    // At 15000 the item is still easing in, below its target scale, and hovering must not lift it.
    EXPECT_LT(sirih.scaleX(), ts);
    clickOn(sirih);
    EXPECT_FALSE(popup.visible());
    pointAway();
    EXPECT_FLOAT_EQ(sirih.scaleX(), ts);

    runToPosition(19500);
    EXPECT_TRUE(items.interactionActive());
    pointAt(sirih);
    // The pulse is set within the pointer event, so it is measured before a frame runs; 20 frames
    // later less than 1% of growth may be left.
    EXPECT_FLOAT_EQ(sirih.scaleX(), ts * 1.08f) << "a pulse from its top-left corner";
    rig.frames(20);
    EXPECT_LT(sirih.scaleX(), ts * 1.01f);
    pointAway();

    clickOn(sirih);
    const auto* t = page().target(&popup);
    ASSERT_NE(t, nullptr);
    // The click alone sets the start pose: transparent, at 78% of the resting scale, 35 right and
    // 25 down. A popup resting at x 850 therefore starts at 885.
    EXPECT_EQ(items.activePopup(), &popup);
    EXPECT_TRUE(popup.visible());
    EXPECT_FLOAT_EQ(popup.alpha(), 0);
    EXPECT_FLOAT_EQ(popup.scaleX(), t->scaleX * 0.78f);
    EXPECT_FLOAT_EQ(popup.x(), t->x + 35);
    EXPECT_FLOAT_EQ(popup.y(), t->y + 25);
    // Easing closes in on the target without landing on it exactly, hence the tolerances: of the
    // 35 and 25 offsets, 0.4 and 0.3 may remain.
    rig.frames(36);
    EXPECT_NEAR(popup.alpha(), 1, 0.011);
    EXPECT_NEAR(popup.scaleX() / t->scaleX, 1, 0.01);
    EXPECT_NEAR(popup.x(), t->x, 0.4);
    EXPECT_NEAR(popup.y(), t->y, 0.3);
    // It rests inside the popup region.
    EXPECT_GE(popup.x(), 850 - 0.5f);
    EXPECT_GE(popup.y(), 365 - 0.5f);
    EXPECT_LE(popup.x() + popup.pictureWidth() * popup.scaleX(), 1250 + 0.5f);
    EXPECT_LE(popup.y() + popup.pictureHeight() * popup.scaleY(), 665 + 0.5f);
}

TEST_F(Page7, AnotherItemReplacesThePopupAtOnceAndTheSameItemRestartsIt) {
    openAt(7);
    runPage(28394);
    runToPosition(20000);
    PictureHolder& first = card("m7_popupSirih");
    PictureHolder& second = card("m7_popupAir");
    clickOn(card("m7_sirih"));
    rig.frames(5);
    clickOn(card("m7_air"));
    // Switching puts the first popup back into its hidden resting state with no frame in between,
    // although it was only 5 frames into growing.
    EXPECT_FALSE(first.visible());
    EXPECT_FLOAT_EQ(first.alpha(), 0);
    EXPECT_FLOAT_EQ(first.scaleX(), page().target(&first)->scaleX) << "back at rest";
    EXPECT_TRUE(second.visible());
    EXPECT_EQ(second.parent()->childAt(second.parent()->numChildren() - 1), &second) << "on top of its layer";
    rig.frames(10);
    float grown = second.scaleX();
    // A click on the item whose popup is already open starts the growth again from 78% and alpha
    // 0.
    clickOn(card("m7_air"));
    EXPECT_LT(second.scaleX(), grown);
    EXPECT_FLOAT_EQ(second.scaleX(), page().target(&second)->scaleX * 0.78f);
    EXPECT_FLOAT_EQ(second.alpha(), 0);
}

TEST_F(Page7, PopupsStillOpenInTheEndDelayButNothingReactsFromTheExitOn) {
    openAt(7);
    // A narration of 21000 passes 19500, so the items are already active when it ends.
    runPage(21000);
    while (!page().narrationEnded())
        rig.frame();
    // Halfway through the end delay of 10000.
    rig.runFor(5000);
    ASSERT_TRUE(page().isWaitingEndDelay());
    clickOn(card("m7_kapur"));
    PictureHolder& kapur = card("m7_popupKapur");
    EXPECT_TRUE(kapur.visible());
    while (!page().isExiting())
        rig.frame();
    PictureHolder& pinang = card("m7_pinang");
    float scale = pinang.scaleX();
    pointAt(pinang);
    EXPECT_FLOAT_EQ(pinang.scaleX(), scale);
    clickOn(pinang);
    EXPECT_FALSE(card("m7_popupPinang").visible());
    // The exit neither closes the open popup nor lets another take its place.
    EXPECT_EQ(lesson->addOn<ItemPopups>()->activePopup(), &kapur);
}

TEST_F(Page11, BDipsTwiceThenAAnswersAndNothingReactsAfter) {
    openAt(11);
    runPage(33829);
    PictureHolder& a = card("m11_pilihanA");
    PictureHolder& b = card("m11_pilihanB");
    PictureHolder& infoB = card("m11_infoB");
    PictureHolder& feedback = card("m11_feedbackTepat");
    TwoChoiceCheck& check = *lesson->addOn<TwoChoiceCheck>();

    runToPosition(19900);
    // Hidden choices take no pointer input.
    pointAt(b);
    EXPECT_NE(stage->pointerTarget(), &b);
    clickOn(b);
    EXPECT_FALSE(b.visible());
    pointAway();

    runToPosition(20000);
    ASSERT_TRUE(check.interactionActive());
    // Being visible decides whether a choice takes the pointer, not its alpha, so B can be clicked
    // on its first frames.
    EXPECT_LT(b.alpha(), 0.2f) << "clickable while nearly transparent";
    float ts = targetScale(b);
    // Two rounds show that a wrong choice can be repeated: B recovers and the question stays open.
    for (int dip = 0; dip < 2; ++dip) {
        clickOn(b);
        EXPECT_FLOAT_EQ(b.alpha(), 0.45f);
        EXPECT_FLOAT_EQ(b.scaleX(), ts * 0.92f);
        pointAway();
        rig.frames(25);
        EXPECT_GT(b.alpha(), 0.95f) << "recovers";
    }
    EXPECT_FALSE(check.answered());
    EXPECT_FALSE(feedback.visible());

    rig.frames(20);
    clickOn(a);
    EXPECT_TRUE(check.answered());
    EXPECT_FALSE(check.interactionActive());
    EXPECT_FLOAT_EQ(a.alpha(), 1);
    EXPECT_FLOAT_EQ(b.alpha(), 0.45f);
    EXPECT_FLOAT_EQ(infoB.alpha(), 0.6f);
    // The answer fires this row itself; the narration has only just passed 20000. The feedback
    // then starts at 45% of its resting scale.
    EXPECT_TRUE(page().rowFired("m11_showFeedback"));
    EXPECT_TRUE(feedback.visible());
    EXPECT_FLOAT_EQ(feedback.scaleX(), targetScale(feedback) * 0.45f);
    pointAway();

    rig.frames(30);
    float bAlpha = b.alpha();
    clickOn(b);
    EXPECT_FLOAT_EQ(b.alpha(), bAlpha) << "no dip after the answer";
    pointAway();
    pointAt(a);
    EXPECT_NEAR(a.scaleX(), targetScale(a), 1e-3) << "no hover after the answer";
    EXPECT_GT(feedback.alpha(), 0.9f);
    EXPECT_TRUE(exits.empty());
}

TEST_F(Page11, HoverGrowsAChoiceUntilTheNarrationEndsAndPointerOutAlwaysSettlesIt) {
    openAt(11);
    // The end at 21000 leaves a window of about one second after the choices become active at
    // 20000.
    runPage(21000);
    runToPosition(20100);
    PictureHolder& a = card("m11_pilihanA");
    rig.frames(10);
    pointAt(a);
    EXPECT_FLOAT_EQ(a.scaleX(), targetScale(a) * 1.06f);
    pointAway();
    EXPECT_FLOAT_EQ(a.scaleX(), targetScale(a));
    while (!page().narrationEnded())
        rig.frame();
    pointAt(a);
    EXPECT_FLOAT_EQ(a.scaleX(), targetScale(a)) << "the answer window has closed";
    clickOn(a);
    EXPECT_FALSE(lesson->addOn<TwoChoiceCheck>()->answered());
}
