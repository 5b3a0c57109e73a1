// The sample-text lesson's pages on the real player and services, on the manual clock.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ContohRig.h"
#include "modules/contoh_teks_lho/VideoTime.h"
#include "platform/display/Filter.h"
#include "platform/tween/Easing.h"
#include "platform/video/VideoDisplay.h"
#include "platform/video/VideoPlayer.h"

using namespace velunta;
using namespace velunta::contoh;
using namespace velunta::testing;

namespace {

constexpr double FIXTURE_SECONDS = 4;
constexpr double FRAME = 1.0 / 30;

float glowBlurOf(DisplayObject* o) {
    if (!o || o->filters().size() != 1)
        return -1;
    auto* glow = dynamic_cast<GlowFilter*>(o->filters()[0].get());
    return glow ? glow->blurX : -1;
}

float knobX(ContohRig& rig) { return rig.named("progressKnob")->x(); }

} // namespace

TEST(FormatWaktuVideo, MinutesAndSecondsOfWholeSeconds) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        { 0, "00:00" },      { 59.99, "00:59" }, { 75.9, "01:15" },  { 605, "10:05" },
        { 3600, "60:00" },   { 6000, "100:00" }, { std::nan(""), "00:00" }, { -1, "00:00" },
        { std::numeric_limits<double>::infinity(), "00:00" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatWaktuVideo(c.seconds), c.text) << c.seconds;
}

// Page 1: the background fades in over 1.4 s, the button stays at 0.2 with its warm glow pulsing
// 54 frames up and 54 down, music and narration play; one click, not two, fades to black over
// 1.3 s while the sounds go on, and only then page 2.
TEST(ContohPage1, FadesInPulsesAndLeavesOnceThroughBlack) {
    ContohRig rig;
    rig.open();
    DisplayObject* bg = rig.named("bg_frame1");
    DisplayObject* button = rig.named("btn_mulai_video");
    ASSERT_TRUE(bg && button);
    EXPECT_FLOAT_EQ(bg->alpha(), 0);
    EXPECT_FLOAT_EQ(button->alpha(), ContohTeksLho::START_BUTTON_ALPHA);
    EXPECT_TRUE(button->buttonMode());
    for (int i = 0; i < 21; ++i) // 0.7 s
        rig.frame();
    EXPECT_NEAR(bg->alpha(), easeBetween(Ease::StrongOut, 0, 1, 0.5), 1e-3);
    EXPECT_TRUE(rig.playing("audio/bg_motivasi.mp3"));
    EXPECT_TRUE(rig.playing("audio/contoh1.mp3"));
    for (int i = 21; i < 54; ++i)
        rig.frame();
    EXPECT_FLOAT_EQ(rig.lesson->frame1().glowValue, 24);
    EXPECT_FLOAT_EQ(glowBlurOf(button), 24);
    EXPECT_FLOAT_EQ(bg->alpha(), 1);
    for (int i = 0; i < 54; ++i)
        rig.frame();
    EXPECT_NEAR(rig.lesson->frame1().glowValue, 8, 1e-3) << "one pulse is 108 frames";
    EXPECT_FLOAT_EQ(button->alpha(), ContohTeksLho::START_BUTTON_ALPHA) << "nothing raises it";

    rig.click("btn_mulai_video");
    const double clickedAt = rig.seconds();
    EXPECT_EQ(glowBlurOf(button), 38) << "the white glow of the taken click";
    EXPECT_EQ(static_cast<GlowFilter&>(*button->filters()[0]).colour, 0xFFFFFFu);
    rig.clickAt({ 640, 545 }); // a second click, while it fades
    ASSERT_NE(rig.lesson->frame1().transitionLayer, nullptr);
    DisplayObject* black = rig.lesson->frame1().transitionLayer.get();
    EXPECT_EQ(rig.lesson->clip().childAt(rig.lesson->clip().numChildren() - 1), black);
    rig.framesFor(0.6);
    EXPECT_FLOAT_EQ(button->alpha(), 0);
    EXPECT_TRUE(rig.playing("audio/contoh1.mp3")) << "the narration is cut only when the stage is black";
    EXPECT_LT(black->alpha(), 1);
    ASSERT_TRUE(rig.frameUntil([&] { return rig.lesson->page() == 2; }, 40));
    EXPECT_NEAR(rig.seconds() - clickedAt, 1.3, FRAME);
    EXPECT_FALSE(rig.playing("audio/contoh1.mp3"));
    EXPECT_FALSE(rig.playing("audio/bg_motivasi.mp3"));
    EXPECT_EQ(rig.named("btn_mulai_video"), nullptr);
    EXPECT_EQ(rig.named("transitionLayer"), nullptr);
    EXPECT_NE(rig.named("videoLayer"), nullptr) << "the video page's own black layer in the same step";
}

// Missing sound files are traced and left out; the pages go on in the same order and times.
TEST(ContohPage1, RunsWithoutItsSoundFiles) {
    ContohRig rig;
    std::filesystem::remove(rig.content("audio/bg_motivasi.mp3"));
    std::filesystem::remove(rig.content("audio/contoh1.mp3"));
    TraceLines trace;
    rig.open();
    rig.framesFor(0.5);
    EXPECT_TRUE(trace.has("FILE TIDAK ADA: " + rig.content("audio/bg_motivasi.mp3").string()));
    EXPECT_TRUE(trace.has("FILE TIDAK ADA: " + rig.content("audio/contoh1.mp3").string()));
    EXPECT_TRUE(rig.mixer.playingSources().empty());
    rig.toPlaying();
}

// The video page: the picture fades in over 1 s once playback starts; the time text, fill and knob
// follow the playhead; pause holds them while the clock runs; mute sets the stream's volume to 0;
// neither a resume nor a seek fades the picture in again.
TEST(ContohVideoPage, ControlsFollowThePlayheadAndThePictureFadesInOnce) {
    ContohRig rig;
    rig.open();
    rig.toVideoPage();
    VideoPage& page = rig.video();
    EXPECT_EQ(rig.textOf("txtWaktu"), "(none)") << "no bar before the connection";
    rig.frame();
    EXPECT_EQ(rig.textOf("txtWaktu"), "00:00 / 00:00");
    EXPECT_EQ(rig.labelOf("btnPlayPause"), "\u2161");
    EXPECT_EQ(rig.labelOf("btnMute"), "VOL");
    EXPECT_EQ(rig.labelOf("btnLewati"), "Lewati Video");
    ASSERT_TRUE(rig.frameUntil([&] { return page.stream()->isRunning(); }, 60));
    EXPECT_DOUBLE_EQ(page.duration(), FIXTURE_SECONDS);
    EXPECT_DOUBLE_EQ(page.stream()->bufferTime(), 1);
    for (int i = 0; i < 15; ++i)
        rig.frame();
    EXPECT_NEAR(page.display()->alpha(), easeBetween(Ease::StrongOut, 0, 1, 0.5), 0.02);
    rig.framesFor(1.5);
    EXPECT_FLOAT_EQ(page.display()->alpha(), 1);
    const double t = page.stream()->time();
    EXPECT_EQ(rig.textOf("txtWaktu"), formatWaktuVideo(t) + " / 00:04");
    EXPECT_EQ(rig.textOf("txtWaktu"), "00:02 / 00:04");
    EXPECT_NEAR(knobX(rig), 265 + 680 * t / FIXTURE_SECONDS, 0.01);
    EXPECT_NEAR(rig.named("progressIsi")->scaleX(), t / FIXTURE_SECONDS, 1e-4);
    EXPECT_TRUE(rig.playing("video/pedaq_api.mp4"));

    rig.click("btnPlayPause");
    EXPECT_EQ(rig.labelOf("btnPlayPause"), "\u25B6");
    EXPECT_TRUE(page.isPaused());
    rig.frame();
    const double held = page.stream()->time();
    const float heldKnob = knobX(rig);
    rig.framesFor(1);
    EXPECT_DOUBLE_EQ(page.stream()->time(), held);
    EXPECT_FLOAT_EQ(knobX(rig), heldKnob);
    rig.click("btnMute");
    EXPECT_EQ(rig.labelOf("btnMute"), "MUTE");
    EXPECT_DOUBLE_EQ(page.stream()->volume(), 0);
    rig.click("btnPlayPause");
    EXPECT_EQ(rig.labelOf("btnPlayPause"), "\u2161");
    rig.click("progressHit");
    rig.framesFor(0.5);
    EXPECT_GT(page.stream()->time(), 2) << "sought to the middle and on from there";
    EXPECT_FLOAT_EQ(page.display()->alpha(), 1) << "a resume or a seek is not a new start";
    rig.click("btnMute");
    EXPECT_EQ(rig.labelOf("btnMute"), "VOL");
    EXPECT_DOUBLE_EQ(page.stream()->volume(), 1);
}

// With the master volume at 0 the mute button still switches its label and the stream's volume;
// nothing is heard either way, and the module never touches the master volume.
TEST(ContohVideoPage, MuteUnderASilentMasterVolume) {
    ContohRig rig;
    rig.mixer.setMasterVolume(0);
    rig.open();
    rig.toPlaying();
    rig.click("btnMute");
    EXPECT_EQ(rig.labelOf("btnMute"), "MUTE");
    EXPECT_DOUBLE_EQ(rig.video().stream()->volume(), 0);
    rig.click("btnMute");
    EXPECT_DOUBLE_EQ(rig.video().stream()->volume(), 1);
    EXPECT_DOUBLE_EQ(rig.mixer.masterVolume(), 0);
}

// A press at the strip's left edge seeks to 0, a drag past its right end holds at the duration, a
// press on the knob seeks too, and the picture shown is the one at the time sought; a press before
// the metadata does nothing. The release anywhere ends the drag.
TEST(ContohVideoPage, SeekStripPressAndDrag) {
    ContohRig rig;
    rig.open();
    rig.toVideoPage();
    VideoPage& page = rig.video();
    rig.frame(); // the bar, before the metadata
    ASSERT_DOUBLE_EQ(page.duration(), 0);
    rig.stage->pointerDown(605, 680);
    EXPECT_FALSE(page.isSeeking());
    rig.stage->pointerUp(605, 680);
    ASSERT_TRUE(rig.frameUntil([&] { return page.stream()->isRunning(); }, 60));
    rig.click("btnPlayPause"); // paused, so that the picture stays where it was sought

    const float y = VideoPage::BAR_Y + 40;
    struct Case {
        float pressX;
        float dragX; // < 0: no drag
        double time;
    } cases[] = {
        { VideoPage::STRIP_X, -1, 0 },
        { 300, 1250, FIXTURE_SECONDS },
        { 300, 100, 0 },
        { 300, VideoPage::STRIP_X + VideoPage::STRIP_W * 0.6f, FIXTURE_SECONDS * 0.6 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pressX);
        rig.stage->pointerDown(c.pressX, y);
        EXPECT_TRUE(page.isSeeking());
        if (c.dragX >= 0)
            rig.stage->pointerMove(c.dragX, 300); // off the strip and the bar
        rig.frame();
        rig.stage->pointerUp(c.dragX >= 0 ? c.dragX : c.pressX, 300);
        EXPECT_FALSE(page.isSeeking());
        rig.frame();
        EXPECT_NEAR(page.stream()->time(), c.time, 1e-6);
        EXPECT_NEAR(rig.named("progressIsi")->scaleX(), c.time / FIXTURE_SECONDS, 1e-4);
        EXPECT_NEAR(page.stream()->shownTime(), std::min(c.time, FIXTURE_SECONDS - FRAME), FRAME / 2 + 0.006);
    }
    // The knob lies at 60 %: a press on it seeks there.
    rig.stage->pointerDown(knobX(rig) + 3, y);
    rig.stage->pointerUp(knobX(rig) + 3, y);
    rig.frame();
    EXPECT_NEAR(page.stream()->time(), FIXTURE_SECONDS * (0.6 + 3.0 / 680), 1e-6);
    // The stage-wide listeners went with the release.
    const int listeners = rig.scope.activeStageListeners();
    rig.stage->pointerMove(300, y);
    EXPECT_NEAR(page.stream()->time(), FIXTURE_SECONDS * (0.6 + 3.0 / 680), 1e-6);
    EXPECT_EQ(listeners, 0);
}

// The end comes once, from the skip or the stopped notice, whichever is first: a 1 s fade of the
// whole layer, the stream closed, page 3 built once.
TEST(ContohVideoPage, TheEndComesOnceWhicheverComesFirst) {
    for (bool skipFirst : { true, false }) {
        SCOPED_TRACE(skipFirst ? "skip, then the end of the file" : "the end of the file, then skip");
        ContohRig rig;
        TraceLines trace;
        rig.open();
        rig.toPlaying();
        VideoPage* page = &rig.video();
        if (skipFirst) {
            rig.framesFor(3.5);
            rig.click("btnLewati");
        } else {
            ASSERT_TRUE(rig.frameUntil([&] { return page->isEnded(); }, 200));
            EXPECT_TRUE(trace.has("VIDEO: STOPPED"));
            rig.click("btnLewati");
        }
        ASSERT_TRUE(page->isEnded());
        const double endedAt = rig.seconds();
        DisplayObject* layer = page->layer();
        rig.click("btnPlayPause");
        EXPECT_FALSE(page->isPaused()) << "play/pause does nothing during the fade";
        rig.framesFor(0.5);
        EXPECT_GT(layer->alpha(), 0);
        EXPECT_LT(layer->alpha(), 1);
        ASSERT_TRUE(rig.frameUntil([&] { return rig.lesson->page() == 3; }, 60));
        EXPECT_NEAR(rig.seconds() - endedAt, 1.0, FRAME);
        rig.framesFor(2); // the other one may come now: nothing changes
        EXPECT_EQ(rig.lesson->page(), 3);
        EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "CONTOH PAGE: 3"), 1);
        EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "VIDEO SELESAI"), 1);
        EXPECT_EQ(rig.named("videoLayer"), nullptr);
        EXPECT_TRUE(rig.roster.videos().empty()) << "the stream is closed";
        EXPECT_FALSE(rig.playing("video/pedaq_api.mp4"));
        EXPECT_EQ(rig.loop.pendingAsync(), 0) << "its worker is joined";
    }
}

// Files that do not play. Missing: black, no bar, no way on but the shell's button. Not a video:
// the bar with "00:00 / 00:00", play/pause only flips its label, the strip does nothing, skip
// leads on. No duration in the header: the time runs against "00:00", the strip is dead, and the
// end of the file still leads to page 3.
TEST(ContohVideoPage, VideosThatAreMissingCannotBeOpenedOrHaveNoLength) {
    {
        ContohRig rig("");
        TraceLines trace;
        rig.open();
        rig.toVideoPage();
        rig.framesFor(3);
        EXPECT_TRUE(trace.has("VIDEO TIDAK ADA: " + rig.content("video/pedaq_api.mp4").string()));
        EXPECT_TRUE(trace.has("VIDEO EXISTS : false"));
        EXPECT_EQ(rig.named("controllerVideo"), nullptr);
        EXPECT_NE(rig.named("videoLayer"), nullptr);
        EXPECT_EQ(rig.lesson->page(), 2);
    }
    for (const char* kind : { "empty", "picture" }) {
        SCOPED_TRACE(kind);
        TempDir dir;
        const std::string file = dir.file("video.mp4");
        writeFile(file, std::string(kind) == "empty" ? std::vector<uint8_t> {}
                                                     : readBytes(videoFixture("picture.png")));
        ContohRig rig(file);
        TraceLines trace;
        rig.open();
        rig.toVideoPage();
        rig.framesFor(1);
        EXPECT_TRUE(trace.has("VIDEO LOCAL TIDAK DAPAT DIBUKA"));
        EXPECT_EQ(rig.textOf("txtWaktu"), "00:00 / 00:00");
        rig.click("btnPlayPause");
        EXPECT_EQ(rig.labelOf("btnPlayPause"), "\u25B6");
        rig.click("progressHit");
        EXPECT_FALSE(rig.video().isSeeking());
        rig.frame();
        EXPECT_FLOAT_EQ(knobX(rig), VideoPage::STRIP_X);
        rig.click("btnLewati");
        ASSERT_TRUE(rig.frameUntil([&] { return rig.lesson->page() == 3; }, 60));
    }
    {
        TempDir dir;
        ContohRig rig(withoutDurationCopy(videoFixture("counter_silent.mp4"), dir.file("video.mp4")));
        rig.open();
        rig.toPlaying();
        rig.framesFor(2);
        EXPECT_EQ(rig.textOf("txtWaktu"), "00:02 / 00:00");
        EXPECT_TRUE(rig.playing("video/pedaq_api.mp4") || rig.roster.videos()[0]->isRunning());
        rig.click("progressHit");
        EXPECT_FALSE(rig.video().isSeeking());
        EXPECT_FLOAT_EQ(knobX(rig), VideoPage::STRIP_X);
        ASSERT_TRUE(rig.frameUntil([&] { return rig.lesson->page() == 3; }, 120));
    }
}

// Page 3: the title and the cards pop in at 0.5, 3.0, 6.3 and 9.6 s and the final button at 13.6 s;
// before that it takes no click; then one click (not two) silences the page at once, fades it to
// black over 1.2 s and sends exactly one "PAGE_MATERI_MENU".
TEST(ContohPage3, EntrancesInTheirOrderThenTheFinalButton) {
    ContohRig rig;
    rig.open();
    rig.toPlaying();
    rig.click("btnLewati");
    ASSERT_TRUE(rig.frameUntil([&] { return rig.lesson->page() == 3; }, 60));
    const double start = rig.seconds();
    DisplayObject* button = rig.named("btn_mulai_observasi");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->visible());
    EXPECT_FLOAT_EQ(rig.named("bg_frame3")->alpha(), 0);
    const struct {
        const char* name;
        double at;
        float scale;
    } entrances[] = { { "judul_frame3", 0.5, 0.92f },
                      { "amati_mc", 3.0, 0.82f },
                      { "susun_mc", 6.3, 0.82f },
                      { "sajikan_mc", 9.6, 0.82f },
                      { "btn_mulai_observasi", 13.6, 0.88f } };
    for (const auto& e : entrances) {
        SCOPED_TRACE(e.name);
        DisplayObject* o = rig.named(e.name);
        ASSERT_NE(o, nullptr);
        ASSERT_TRUE(rig.frameUntil([&] { return o->alpha() > 0 || rig.seconds() - start > 20; }, 700));
        // The delays count from the start of the entrance before: each waits up to a frame.
        EXPECT_NEAR(rig.seconds() - start, e.at, 5 * FRAME);
        EXPECT_LT(o->scaleX(), e.scale + 0.05f);
        if (std::string(e.name) == "sajikan_mc") {
            rig.clickAt({ 640, 615 });
            rig.frame();
            EXPECT_TRUE(rig.exits.empty()) << "the final button takes no click before its entrance";
            EXPECT_TRUE(rig.playing("audio/bg_motivasi.mp3"));
        }
    }
    EXPECT_FLOAT_EQ(rig.named("bg_frame3")->alpha(), 1);
    // Back ease-out: past the end value on the way, settled at 1.
    float largest = 0;
    for (int i = 0; i < 30; ++i) {
        rig.frame();
        largest = std::max(largest, button->scaleX());
    }
    EXPECT_GT(largest, 1.005f);
    EXPECT_FLOAT_EQ(button->scaleX(), 1);
    EXPECT_GT(glowBlurOf(button), 8);

    rig.click("btn_mulai_observasi");
    rig.click("btn_mulai_observasi");
    EXPECT_FALSE(rig.playing("audio/bg_motivasi.mp3")) << "silent at the click";
    EXPECT_FALSE(rig.playing("audio/contoh2.mp3"));
    EXPECT_FLOAT_EQ(glowBlurOf(button), 36);
    const double clickedAt = rig.seconds();
    ASSERT_TRUE(rig.frameUntil([&] { return !rig.exits.empty(); }, 60));
    EXPECT_NEAR(rig.seconds() - clickedAt, 1.2, FRAME);
    rig.framesFor(1);
    EXPECT_EQ(rig.exits, std::vector<std::string> { "PAGE_MATERI_MENU" });
}
