#include <gtest/gtest.h>

#include "LessonRig.h"
#include "common/lesson/BoxImageLoader.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

struct BoxRig {
    FakePictures pictures;
    Container layer;
    bool live { true };
    TraceCapture trace;
    BoxImageLoader loader { pictures, [this] { return live; }, "M17 F2 ERROR: " };
};

} // namespace

// Fitted by the smaller ratio on the holder itself, placed at the box's top-left corner (the spare
// room right of it or below it), made visible with its alpha left at 0.
TEST(BoxImageLoader, FitsPlacesAndShowsEachPictureOnceLoaded) {
    struct Case {
        float w, h;
        BoxImageLoader::Box box;
        float scale, shownW, shownH;
    };
    const Case cases[] = {
        { 1280, 720, { 30, 40, 640, 480 }, 0.5f, 640, 360 },
        { 100, 50, { 0, 0, 360, 145 }, 2.9f, 290, 145 },
        { 200, 400, { 10, 10, 300, 300 }, 0.75f, 150, 300 },
        { 0, 0, { 5, 6, 100, 100 }, 1, 0, 0 }, // no size: scale 1, still placed and shown
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h);
        BoxRig rig;
        auto holder = rig.loader.load(rig.layer, "image/materi12/a.png", c.box);
        EXPECT_FALSE(holder->visible());
        EXPECT_EQ(holder->alpha(), 0);
        EXPECT_EQ(rig.layer.numChildren(), 1);
        ASSERT_TRUE(rig.pictures.complete("image/materi12/a.png", c.w, c.h));
        EXPECT_TRUE(holder->visible());
        EXPECT_EQ(holder->alpha(), 0);
        EXPECT_FLOAT_EQ(holder->scaleX(), c.scale);
        EXPECT_FLOAT_EQ(holder->scaleY(), c.scale);
        EXPECT_EQ(holder->x(), c.box.x);
        EXPECT_EQ(holder->y(), c.box.y);
        Rect shown = holder->getBounds(&rig.layer);
        EXPECT_NEAR(shown.width, c.shownW, 0.01);
        EXPECT_NEAR(shown.height, c.shownH, 0.01);
    }
}

TEST(BoxImageLoader, StacksInCallOrderAndIgnoresLateOrFailedLoads) {
    BoxRig rig;
    auto a = rig.loader.load(rig.layer, "a.png", { 0, 0, 10, 10 });
    auto b = rig.loader.load(rig.layer, "b.png", { 0, 0, 10, 10 });
    auto c = rig.loader.load(rig.layer, "c.png", { 0, 0, 10, 10 });
    ASSERT_TRUE(rig.pictures.complete("c.png"));
    ASSERT_TRUE(rig.pictures.complete("a.png"));
    EXPECT_EQ(rig.layer.childAt(2), c.get());
    EXPECT_EQ(rig.layer.childAt(0), a.get());

    // A failure only logs; the holder stays hidden and empty in its place.
    ASSERT_TRUE(rig.pictures.fail("b.png"));
    EXPECT_TRUE(rig.trace.has("M17 F2 ERROR: b.png"));
    EXPECT_FALSE(b->visible());
    EXPECT_EQ(rig.layer.childAt(1), b.get());

    // Once the page is no longer live a completion neither places nor shows anything.
    auto late = rig.loader.load(rig.layer, "late.png", { 50, 60, 10, 10 });
    rig.live = false;
    ASSERT_TRUE(rig.pictures.complete("late.png"));
    EXPECT_FALSE(late->visible());
    EXPECT_EQ(late->x(), 0);
}

// A variant's own steps run after the common ones; an unplaced holder stays at its layer's origin.
TEST(BoxImageLoader, VariantsAddTheirStepsAfterTheCommonOnes) {
    BoxRig rig;
    bool sawVisible = false;
    auto card = rig.loader.load(rig.layer, "card.png", { 99, 99, 360, 145, false }, [&](PictureHolder& h) {
        sawVisible = h.visible();
        h.setAlpha(1);
    });
    ASSERT_TRUE(rig.pictures.complete("card.png", 720, 145));
    EXPECT_TRUE(sawVisible);
    EXPECT_EQ(card->alpha(), 1);
    EXPECT_FLOAT_EQ(card->scaleX(), 0.5f);
    EXPECT_EQ(card->x(), 0);
    EXPECT_EQ(card->y(), 0);
}
