// The picture holder's sizing and liveness, and the listener book.
#include <gtest/gtest.h>

#include "LessonRig.h"
#include "common/widgets/ListenerBook.h"
#include "common/widgets/PictureHolder.h"

using namespace velunta;
using namespace velunta::testing;

// Runs each sizing rule against a picture of known pixel size and checks where the resulting scale
// lands: on the holder's one child, while the holder's own scale stays 1. Each case needs a
// complete load, because the scale depends on a size that arrives only with the picture.
TEST(PictureHolder, SizesItsPictureByItsRuleAndStaysAtScaleOneItself) {
    struct Case {
        const char* name;
        PictureSizing sizing;
        float w, h;           // the picture's pixel size
        float scaleX, scaleY; // the picture's scale in the holder
    };
    using enum PictureFit;
    // Each sizing is a fit rule with a target width and height, and the scale is target over pixel
    // size. Box takes the smaller ratio for both axes: 200/400 = 0.5 against 200/200 = 1 gives
    // 0.5. Stretching keeps the two apart: 1280/640 = 2 and 720/480 = 1.5. A target of 0 means
    // that side is not given, and a picture of size 0 keeps scale 1 instead of dividing by zero.
    const Case cases[] = {
        { "natural", { Natural, 100, 100 }, 400, 200, 1, 1 },
        { "box, the width the smaller ratio", { Box, 200, 200 }, 400, 200, 0.5f, 0.5f },
        { "box, the height the smaller ratio", { Box, 400, 50 }, 400, 200, 0.25f, 0.25f },
        { "stretched to both", { StretchElseWidthElseHeight, 1280, 720 }, 640, 480, 2, 1.5f },
        { "width alone", { StretchElseWidthElseHeight, 320, 0 }, 640, 480, 0.5f, 0.5f },
        { "height alone", { StretchElseWidthElseHeight, 0, 240 }, 640, 480, 0.5f, 0.5f },
        { "no height rule", { StretchElseWidth, 0, 240 }, 640, 480, 1, 1 },
        { "width only ignores the height", { WidthOnly, 1280, 720 }, 640, 480, 2, 2 },
        { "nothing to stretch from", { StretchElseWidth, 1280, 720 }, 0, 0, 1, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh rig and holder per case, so the child and the outcome counted below belong to
        // this load alone.
        LessonRig rig;
        auto holder = std::make_shared<PictureHolder>();
        std::vector<PictureHolder::Outcome> settled;
        holder->load(rig.pictures, "image/a.png", c.sizing,
                     [&](PictureHolder::Outcome o, const std::string&) { settled.push_back(o); });
        // The outcome must not be reported from inside load; it comes when the source completes
        // the picture.
        EXPECT_TRUE(settled.empty());
        ASSERT_TRUE(rig.pictures.complete("image/a.png", c.w, c.h));
        ASSERT_EQ(settled, std::vector { PictureHolder::Outcome::Loaded });
        ASSERT_EQ(holder->numChildren(), 1);
        EXPECT_FLOAT_EQ(holder->childAt(0)->scaleX(), c.scaleX);
        EXPECT_FLOAT_EQ(holder->childAt(0)->scaleY(), c.scaleY);
        EXPECT_EQ(holder->scaleX(), 1);
        // The reported size is the picture's own pixels, not its scaled size: the first box case
        // reports 400 though it is shown 200 wide.
        EXPECT_EQ(holder->pictureWidth(), c.w);
        EXPECT_EQ(holder->pictureHeight(), c.h);
    }
}

TEST(PictureHolder, OnlyItsLatestLoadSettlesAndNoneAfterUnloadOrItsEnd) {
    LessonRig rig;
    auto holder = std::make_shared<PictureHolder>();
    std::vector<std::string> settled;
    // Builds a callback that logs its load's label. The label is captured by value because the
    // parameter is gone once note returns, while the log is shared by reference.
    auto note = [&](const char* which) {
        return [&settled, which](PictureHolder::Outcome o, const std::string&) {
            settled.push_back(std::string(which) +
                              (o == PictureHolder::Outcome::Loaded ? " loaded" : " failed"));
        };
    };
    holder->load(rig.pictures, "image/first.png", {}, note("first"));
    holder->load(rig.pictures, "image/second.png", {}, note("second"));
    // A source that answers a cancelled load anyway is still not heard.
    ASSERT_TRUE(rig.pictures.complete("image/first.png", 10, 10, /*evenIfClosed=*/true));
    ASSERT_TRUE(rig.pictures.complete("image/second.png", 20, 10));
    EXPECT_EQ(settled, std::vector<std::string> { "second loaded" });
    // The first picture was 10 wide, so 20 also shows that its late answer left the size alone.
    EXPECT_EQ(holder->pictureWidth(), 20);

    holder->load(rig.pictures, "image/third.png", {}, note("third"));
    // Unloading while the third load is still pending must silence it as well as empty the holder.
    holder->unload();
    EXPECT_FALSE(holder->isLoaded());
    EXPECT_EQ(holder->numChildren(), 0);
    ASSERT_TRUE(rig.pictures.complete("image/third.png", 10, 10, true));
    holder->load(rig.pictures, "image/fourth.png", {}, note("fourth"));
    // Drops the test's only reference with the fourth load pending, so the late answer finds no
    // holder to settle.
    holder.reset();
    ASSERT_TRUE(rig.pictures.complete("image/fourth.png", 10, 10, true));
    EXPECT_EQ(settled, std::vector<std::string> { "second loaded" });
}

TEST(ListenerBook, TakesOffOneTargetsListenersOrAllAndSkipsATargetThatHasGone) {
    auto a = std::make_shared<Container>();
    auto b = std::make_shared<Container>();
    int clicks = 0;
    {
        ListenerBook book;
        book.listen(*a, events::CLICK, [&](Event&) { ++clicks; });
        book.listen(*a, events::MOUSE_OVER, [&](Event&) { ++clicks; });
        book.listen(*b, events::CLICK, [&](Event&) { ++clicks; });
        auto gone = std::make_shared<Container>();
        book.listen(*gone, events::CLICK, [&](Event&) { ++clicks; });
        // This target goes while the book still has its entry, so both the clear and the book's
        // end must cope with it.
        gone.reset();
        book.clear(*a);
        a->dispatchEvent(events::CLICK);
        a->dispatchEvent(events::MOUSE_OVER);
        b->dispatchEvent(events::CLICK);
        // The one click is b's: clearing a took off both its listeners and left b's in place.
        EXPECT_EQ(clicks, 1);
        // Listening again after a clear gives the book's end a listener on each living target to
        // remove; one left behind would raise the final count above 1.
        book.listen(*a, events::CLICK, [&](Event&) { ++clicks; });
    } // the book's end takes off the rest
    a->dispatchEvent(events::CLICK);
    b->dispatchEvent(events::CLICK);
    EXPECT_EQ(clicks, 1);
}
