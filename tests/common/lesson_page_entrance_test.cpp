/*
 * Checks how a single card enters: where it stands when its cue fires, and how far one easing step
 * takes it from there. A table of pops and slides runs through the same page, each case on a fresh
 * rig, and stops on the cue frame. A second test then disturbs a revealed card to show which
 * properties the two easing modes keep pulling back to the target.
 */
#include <gtest/gtest.h>

#include "LessonRig.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

// One card of 800 x 400 px fitted into 400 x 400 at (100, 200): target scale 0.5.
constexpr float TX = 100, TY = 200, TS = 0.5f;

// Whatever card list the row brings is replaced by the one card, so the callers can leave it
// empty. The picture must be answered as 800 x 400 for the target scale of 0.5 to hold.
LessonPageSpec oneCard(const CueRow& row) {
    LessonPageSpec s;
    s.logPrefix = "M3";
    s.form = PageForm::Stretched;
    s.stretched.file.clear();
    s.cards = { { "m3_card", "m3_card.png", { TX, TY, 400, 400 } } };
    s.rows = { row };
    s.rows[0].cards = { "m3_card" };
    s.narration = { "audio/materi3.mp3", 0, 1 };
    return s;
}

} // namespace

TEST(LessonPageEntrance, EachStartStateThenOneEasingStepOnTheCueFrame) {
    struct Case {
        const char* what;
        Entrance entrance;
        float start;
        PopStart pop;
        float drop;
        SlideStart slide;
        Easing easing;
        float x0, y0, s0; // start state
        float positionRate = -1, scaleRate = -1;
    };
    // For a pop the start value is a factor on the target scale, so 0.7 starts at 0.5 * 0.7 =
    // 0.35. For a slide it is a stage coordinate with Absolute and a distance from the target with
    // Offset.
    const Case cases[] = {
        { "pop from the top-left corner", Entrance::Pop, 0.7f, PopStart::TopLeft, 0, SlideStart::Offset, Easing::OneStep, TX, TY, TS * 0.7f },
        { "pop dropped 15 px", Entrance::Pop, 0.55f, PopStart::Dropped, 15, SlideStart::Offset, Easing::OneStep, TX, TY + 15, TS * 0.55f },
        // (0.5 - 0.65 * 0.5) * (800 * 0.5 * 0.65) / 2 = 22.75, not the 70 px of a centred start.
        { "pop keeping the top edge", Entrance::Pop, 0.65f, PopStart::TopEdge, 0, SlideStart::Offset, Easing::OneStep, TX + 22.75f, TY, TS * 0.65f },
        // 100 px wide at the start, 400 at the end: 150 px right; 50 -> 200 high: 75 px down.
        { "pop keeping the centre", Entrance::Pop, 0.25f, PopStart::CentreKept, 0, SlideStart::Absolute, Easing::PerKind, TX + 150, TY + 75, TS * 0.25f },
        { "slide from a stage coordinate", Entrance::SlideX, -400, PopStart::CentreKept, 0, SlideStart::Absolute, Easing::PerKind, -400, TY, TS },
        { "slide by an offset", Entrance::SlideY, 80, PopStart::TopLeft, 0, SlideStart::Offset, Easing::OneStep, TX, TY + 80, TS },
        { "pop with its scale eased faster", Entrance::Pop, 0.35f, PopStart::TopLeft, 0, SlideStart::Offset, Easing::OneStep, TX, TY, TS * 0.35f, -1, 0.2f },
        { "slide with its position held", Entrance::SlideX, -90, PopStart::TopLeft, 0, SlideStart::Offset, Easing::OneStep, TX - 90, TY, TS, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CueRow row { "m3_showCard", 300, {}, c.entrance, c.start, 0.1f, c.positionRate, c.scaleRate };
        auto spec = oneCard(row);
        spec.popStart = c.pop;
        spec.popDropPx = c.drop;
        spec.slideStart = c.slide;
        spec.easing = c.easing;
        LessonRig rig;
        auto page = rig.build(spec);
        ASSERT_TRUE(rig.pictures.complete("m3_card.png", 800, 400));
        ASSERT_TRUE(rig.sounds.complete("materi3.mp3", 5000));
        auto* card = page->card("m3_card");
        while (!page->rowFired("m3_showCard"))
            rig.frame();
        // A negative rate falls back to the row's common 0.1, while 0 is a real rate that holds
        // the property: the last case starts at x = 10 and stays there.
        float p = c.positionRate < 0 ? 0.1f : c.positionRate;
        float s = c.scaleRate < 0 ? 0.1f : c.scaleRate;
        EXPECT_NEAR(card->alpha(), 0.1f, 1e-6);
        // The loop stops on the cue frame, which has already taken one step. The pop dropped 15 px
        // starts at y = 215 and is now at 213.5.
        EXPECT_NEAR(card->x(), c.x0 + (TX - c.x0) * p, 1e-3);
        EXPECT_NEAR(card->y(), c.y0 + (TY - c.y0) * p, 1e-3);
        EXPECT_NEAR(card->scaleX(), c.s0 + (TS - c.s0) * s, 1e-5);
        EXPECT_NEAR(card->scaleY(), card->scaleX(), 1e-6);
    }
}

TEST(LessonPageEntrance, PerKindSlideLeavesItsOtherAxisAndScaleAlone) {
    CueRow row { "m3_showCard", 300, {}, Entrance::SlideY, 760, 0.13f };
    auto spec = oneCard(row);
    spec.slideStart = SlideStart::Absolute;
    spec.easing = Easing::PerKind;
    LessonRig rig;
    auto page = rig.build(spec);
    ASSERT_TRUE(rig.pictures.complete("m3_card.png", 800, 400));
    ASSERT_TRUE(rig.sounds.complete("materi3.mp3", 5000));
    while (!page->rowFired("m3_showCard"))
        rig.frame();
    auto* card = page->card("m3_card");
    // A page's own code may jolt a revealed card (a hover); a slide's easing does not undo it.
    card->setScale(0.6f);
    card->setX(130);
    rig.frames(10);
    EXPECT_FLOAT_EQ(card->scaleX(), 0.6f);
    EXPECT_FLOAT_EQ(card->x(), 130);
    // The cue frame and ten more make eleven steps: 560 * 0.87^11 leaves about 121 px, so y is
    // near 321.
    EXPECT_NEAR(card->y(), TY + (760 - TY) * std::pow(0.87f, 11), 1e-2);

    // OneStep eases scale along with position, so here the jolted scale is pulled back to its
    // target.
    spec.easing = Easing::OneStep;
    LessonRig rig2;
    auto page2 = rig2.build(spec);
    ASSERT_TRUE(rig2.pictures.complete("m3_card.png", 800, 400));
    ASSERT_TRUE(rig2.sounds.complete("materi3.mp3", 5000));
    while (!page2->rowFired("m3_showCard"))
        rig2.frame();
    page2->card("m3_card")->setScale(0.6f);
    rig2.frames(40);
    // Of the 0.1 added to the scale, 0.87^40 is left after 40 frames, about 0.0004.
    EXPECT_NEAR(page2->card("m3_card")->scaleX(), TS, 1e-3);
}
