/*
 * Draws a video display on a rendered stage and reads the pixels back to learn which picture is on
 * it. The player hands its pictures to the display, rig.frame() moves the player on, and only the
 * drawing after it brings a new picture to the stage, so the steps come in that order. The fixture
 * video carries its frame number as black and white bars.
 */
#include <gtest/gtest.h>

#include "RenderFixture.h"
#include "platform/video/VideoDisplay.h"
#include "platform/video/VideoPlayer.h"
#include "video_rig.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

class VideoDisplayTest : public RenderFixture {
  protected:
    VideoRig rig;
    VideoDisplayPtr display = std::make_shared<VideoDisplay>();

    // The frame number as drawn on the stage: bar k of a picture stretched over width × height.
    int drawnNumber(float x0, float width, float y) {
        // Bar k is bit k, lowest bit at the left, and is sampled at its centre: with a width of
        // 1280, bar 0 is read at x = 40 and bar 1 at x = 120. A middling red means a blend or a
        // missed bar and gives -1.
        int n = 0;
        for (int k = 0; k < 16; ++k) {
            const Rgb c = at(int(x0 + width * (2 * k + 1) / 32), int(y));
            if (c.r > 170)
                n |= 1 << k;
            else if (c.r > 60)
                return -1;
        }
        return n;
    }
};

} // namespace

TEST_F(VideoDisplayTest, ShowsThePictureStretchedToItsSizeAndNothingBeforeOrAfter) {
    renderer().setBackgroundColour(0x0000FF);
    display->setSmoothing(true);
    stage->addChild(display);
    auto player = rig.started(videoFixture("counter_silent.mp4"));
    draw();
    EXPECT_EQ(at(640, 360).b, 255) << "nothing drawn before a picture is attached";

    player->setDisplay(display);
    // Paused first, so the frame that follows does not carry the playhead past picture 45.
    player->pause();
    player->seek(45 / 30.0);
    rig.frame();
    draw();
    EXPECT_EQ(drawnNumber(0, 1280, 360), 45);
    EXPECT_GT(at(5, 715).r, 200) << "the 320 x 180 picture fills the stage";

    display->setDisplaySize(640, 360);
    display->setX(320);
    display->setY(180);
    player->seek(77 / 30.0);
    rig.frame();
    draw();
    EXPECT_EQ(drawnNumber(320, 640, 300), 77);
    EXPECT_EQ(at(100, 100).b, 255);

    player->setDisplay(nullptr);
    draw();
    EXPECT_EQ(at(640, 360).b, 255) << "a detached display is empty";
}

TEST_F(VideoDisplayTest, UploadsEachPictureOnceAndRedrawsOnlyWhenItChanges) {
    stage->addChild(display);
    auto player = rig.started(videoFixture("counter_silent.mp4"));
    player->setDisplay(display);
    rig.frame();
    // Rendered directly, because drawCalls is compared for single frames.
    renderer().renderFrame(*stage);
    const uint64_t drawn = renderer().drawCalls();
    EXPECT_GT(drawn, 0u);
    player->pause();
    rig.frame();
    renderer().renderFrame(*stage);
    EXPECT_EQ(renderer().drawCalls(), 0u) << "a paused picture is not drawn again";

    display->setAlpha(0.5f);
    renderer().setBackgroundColour(0x000000);
    player->seek(1 / 30.0); // frame 1: bar 0 white
    rig.frame();
    draw();
    EXPECT_NEAR(at(40, 360).r, 128, 3) << "the picture fades with its display";
    EXPECT_NEAR(at(120, 360).r, 0, 3);
}
