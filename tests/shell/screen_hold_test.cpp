/*
 * Tests how ScreenHold keeps the stage's last picture up while the next screen gets ready, and how
 * it decides whether a container would draw anything. The first test moves a manual clock by exact
 * amounts, so both ways a hold can end, its ready test and its time limit, are checked to the
 * millisecond. The second needs neither clock nor loop and runs a table of small display trees
 * through drawsAnything.
 */
#include <gtest/gtest.h>

#include <memory>

#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"
#include "shell/ScreenHold.h"

using namespace velunta;

namespace {

// Members are built from those above them: the loop from the clock, the hold from the loop and
// main. The constructor puts main on the stage, so it is already attached when a test asks for a
// hold.
struct HoldRun {
    ManualClock clock;
    EventLoop loop { clock };
    Stage stage;
    ContainerPtr main { std::make_shared<Container>() };
    ScreenHold hold { loop, *main };
    HoldRun() { stage.addChild(main); }
    void frame(int64_t ms = 33) {
        clock.advance(ms);
        loop.runTurn();
    }
};

TEST(ScreenHold, HoldsUntilTheNextScreenIsReadyOrAtMostMaxMs) {
    HoldRun run;
    bool ready = false;
    run.hold.hold("MENU", [&] { return ready; });
    // The hold starts inside the call, before a turn has run.
    EXPECT_TRUE(run.stage.lastPictureHeld());
    run.frame();
    run.frame();
    EXPECT_TRUE(run.stage.lastPictureHeld());
    // Changing the flag releases nothing by itself; the ready test is asked again in the next
    // turn.
    ready = true;
    run.frame();
    EXPECT_FALSE(run.stage.lastPictureHeld());
    EXPECT_FALSE(run.hold.held());

    // Never ready (a picture that never settles): the stage is shown as it is after MAX_MS.
    run.hold.hold("MODULE", [] { return false; });
    // The limit is exact: one millisecond short of MAX_MS the picture is still held, and at MAX_MS
    // it is let go.
    run.frame(ScreenHold::MAX_MS - 1);
    EXPECT_TRUE(run.stage.lastPictureHeld());
    run.frame(1);
    EXPECT_FALSE(run.stage.lastPictureHeld());

    // A later hold takes the place of the earlier one, with a fresh time limit.
    run.hold.hold("FIRST SCREEN", [] { return false; });
    run.frame(ScreenHold::MAX_MS - 100);
    ready = false;
    run.hold.hold("MENU", [&] { return ready; });
    // By now MAX_MS + 100 ms have passed since the first hold but only 200 since the second. Still
    // being held shows that the first limit no longer counts.
    run.frame(200);
    EXPECT_TRUE(run.stage.lastPictureHeld());
    ready = true;
    run.frame();
    EXPECT_FALSE(run.stage.lastPictureHeld());
}

TEST(ScreenHold, ASlotDrawsOnlyWhatIsShownAndHasContent) {
    auto picture = std::make_shared<Picture>();
    picture->width = picture->height = 1;
    picture->stride = 4;
    picture->pixels = { 0, 0, 0, 255 };
    // Each call makes a new shape, so hiding one or setting its alpha does not touch the other
    // cases.
    auto shape = [] {
        auto s = std::make_shared<Shape>();
        s->beginFill(0xFF0000);
        s->drawRect(0, 0, 10, 10);
        return s;
    };
    auto text = [](const char* t) {
        auto f = std::make_shared<TextField>();
        f->setText(t);
        return f;
    };
    auto hidden = shape();
    hidden->setVisible(false);
    auto clear = shape();
    clear->setAlpha(0);
    auto nested = std::make_shared<Container>();
    nested->addChild(shape());
    auto fadedParent = std::make_shared<Container>();
    // The child itself is opaque; the alpha of its parent alone makes the answer false.
    fadedParent->addChild(shape());
    fadedParent->setAlpha(0);
    struct Case {
        const char* what;
        DisplayObjectPtr child; // in an otherwise empty container
        bool draws;
    };
    const Case cases[] = {
        { "nothing", nullptr, false },
        { "an empty container", std::make_shared<Container>(), false },
        { "a picture still loading", std::make_shared<Bitmap>(), false },
        { "a picture", std::make_shared<Bitmap>(picture), true },
        { "a shape", shape(), true },
        { "a hidden shape", hidden, false },
        { "a shape at alpha 0", clear, false },
        { "an empty text box", text(""), false },
        { "a text", text("Kembali"), true },
        { "a shape deeper down", nested, true },
        { "a shape under a container at alpha 0", fadedParent, false },
    };
    for (const Case& c : cases) {
        // A new slot for each case, left empty when the child is null.
        Container slot;
        if (c.child)
            slot.addChild(c.child);
        EXPECT_EQ(ScreenHold::drawsAnything(slot), c.draws) << c.what;
    }
}

} // namespace
