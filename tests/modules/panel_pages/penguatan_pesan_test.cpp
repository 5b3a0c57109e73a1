// The message module: its pop-in schedule, the greeting button that leads to the closing verse,
// and the kit's narration and picture rules it shows them by.
#include <algorithm>
#include <cmath>

#include "PanelRig.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

constexpr const char* FOLDER4 = "image/penutup/penguatan_pesan/";
const std::string TITLE = std::string(FOLDER4) + "title_penguatan_pesan.png";
const std::string BUTTON = std::string(FOLDER4) + "btn_salam_penutup.png";
const std::string BACKGROUND = std::string(FOLDER4) + "bg_penguatan_pesan_clean.png";

struct PenguatanTest : PanelRig {
    // Opens the module and runs the frames up to the message page's build; the build's clock value.
    int64_t toMessage() {
        open<panel::PenguatanPesan>();
        int ticks = 0;
        while (clip().currentFrame() < 4 && ticks < 10) {
            frame();
            ++ticks;
        }
        EXPECT_EQ(ticks, 3) << "frame 4 is entered on the third tick";
        EXPECT_FALSE(clip().isPlaying());
        return clock.nowMs();
    }
    // Whether any picture of the message page is on the module's display.
    bool anyMessagePicture() const {
        bool any = false;
        walk(root.get(), [&](DisplayObject& o) { any = any || o.contentPath().rfind(FOLDER4, 0) == 0; });
        return any;
    }
};

} // namespace

// Every picture but the background pops in at its delay from the page's build: hidden at alpha 0
// and scale 0.82 until then, full alpha 0.55 s later, the scale overshooting to about 1.018 and
// settling on 1; the button last, from 20 s, and everything at rest by 20.65 s.
TEST_F(PenguatanTest, PicturesPopInOnTheirSchedule) {
    makeContent();
    const int64_t built = toMessage();
    struct Case {
        int64_t ms;
        std::string file;
        float alpha;
        float scale; // < 0: not checked
    };
    const Case cases[] = {
        { 900, TITLE, 0, 0.82f },
        { 1600, TITLE, 1, -1 },
        { 2000, std::string(FOLDER4) + "step_amati.png", 0, 0.82f },
        { 8500, std::string(FOLDER4) + "topic_alam.png", -1, -1 },
        { 19900, BUTTON, 0, 0.82f },
        { 19900, TITLE, 1, 1 },
        { 20700, BUTTON, 1, 1 },
        { 20700, std::string(FOLDER4) + "badge_deep_learning.png", 1, 1 },
    };
    float titlePeak = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + " at " + std::to_string(c.ms) + " ms");
        while (clock.nowMs() - built < c.ms) {
            frame();
            if (PictureHolder* t = holderOf(TITLE))
                titlePeak = std::max(titlePeak, t->scaleX());
        }
        PictureHolder* h = holderOf(c.file);
        ASSERT_NE(h, nullptr);
        EXPECT_TRUE(h->isLoaded());
        if (c.alpha >= 0) {
            EXPECT_NEAR(h->alpha(), c.alpha, 1e-3);
        } else {
            EXPECT_GT(h->alpha(), 0);
        }
        if (c.scale >= 0) {
            EXPECT_NEAR(h->scaleX(), c.scale, 1e-3);
        }
        EXPECT_FLOAT_EQ(h->scaleX(), h->scaleY());
    }
    EXPECT_NEAR(titlePeak, 1.018, 0.002);
    PictureHolder* bg = holderOf(BACKGROUND);
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->alpha(), 1);
    EXPECT_EQ(bg->scaleX(), 1);
    EXPECT_FLOAT_EQ(bg->pictureWidth() * bg->childAt(0)->scaleX(), panel::PN_W);
    for (const TweenPtr& t : kit().tweens())
        EXPECT_FALSE(t->isPlaying());
    EXPECT_TRUE(playing("audio/penutup4.mp3"));
}

// A click at the button's place at 5 s, while it is still invisible, builds the closing verse:
// narration 4 stops, narration 5 starts, nothing of page 4 stays and nothing pops in later.
TEST_F(PenguatanTest, GreetingClickBeforeTheButtonShowsLeadsToTheClosingVerse) {
    makeContent();
    const int64_t built = toMessage();
    runUntil(built, 5000);
    ASSERT_TRUE(playing("audio/penutup4.mp3"));
    PictureHolder* button = holderOf(BUTTON);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->alpha(), 0);
    clickCentre(*button);
    EXPECT_EQ(clip().currentFrame(), 5);
    EXPECT_FALSE(playing("audio/penutup4.mp3"));
    EXPECT_FALSE(anyMessagePicture());
    EXPECT_EQ(pages().size(), 1u);
    frame();
    frame();
    EXPECT_TRUE(playing("audio/penutup5.mp3"));
    EXPECT_TRUE(kit().tweens().empty());
    EXPECT_EQ(kit().loaders().size(), panel::panelPage(5).rows.size());
    runMs(17000);
    EXPECT_FALSE(anyMessagePicture());
    PictureHolder* verse = holderOf("image/penutup/pantun_penutup/pantun_baris_4.png");
    ASSERT_NE(verse, nullptr);
    EXPECT_EQ(verse->alpha(), 1);
    // The closing verse is the end: a click anywhere changes nothing.
    clickAt(640, 400);
    kit().pnNext(clip());
    EXPECT_EQ(clip().currentFrame(), 5);
    EXPECT_EQ(pages().size(), 1u);
}

// Without the button's picture the page has no way on: a click on its place does nothing. Without
// the background every other picture still shows, and the missing ones are only traced.
TEST_F(PenguatanTest, MissingPicturesLeaveGapsAndTakeNoClicks) {
    makeContent({ BUTTON, BACKGROUND });
    TraceLines trace;
    const int64_t built = toMessage();
    runUntil(built, 21000);
    EXPECT_TRUE(trace.has("IMAGE NOT FOUND: " + BUTTON));
    EXPECT_TRUE(trace.has("IMAGE NOT FOUND: " + BACKGROUND));
    clickAt(520 + 120, 675 + 30);
    EXPECT_EQ(clip().currentFrame(), 4);
    for (const PictureHolderPtr& h : kit().loaders()) {
        SCOPED_TRACE(h->name());
        EXPECT_EQ(h->isLoaded(), h->numChildren() > 0);
        if (h->isLoaded()) {
            EXPECT_EQ(h->alpha(), 1);
        }
    }
    EXPECT_EQ(std::count_if(kit().loaders().begin(), kit().loaders().end(), [](auto& h) { return !h->isLoaded(); }),
              2);
    EXPECT_TRUE(playing("audio/penutup4.mp3"));
}

// The kit's narration: one at a time; one replaced or stopped while still loading never plays; a
// missing file and one that cannot be decoded leave the page silent, each with its trace line.
TEST_F(PenguatanTest, NarrationReplacedOrStoppedWhileLoadingNeverPlays) {
    makeContent();
    writeFile(content("audio/rusak.mp3"), std::vector<uint8_t>(4096, 'x'));
    TraceLines trace;
    panel::PanelKit kit(*context, *root, panel::PENGUATAN_PESAN_FORM);
    kit.pnStartNarasi("penutup2.mp3");
    kit.pnStartNarasi("penutup3.mp3");
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_FALSE(playing("audio/penutup2.mp3"));
    EXPECT_TRUE(playing("audio/penutup3.mp3"));

    kit.pnStartNarasi("penutup4.mp3");
    EXPECT_FALSE(playing("audio/penutup3.mp3"));
    kit.pnStopNarasi();
    EXPECT_FALSE(kit.narrationPending());
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_TRUE(mixer.playingSources().empty());

    kit.pnStartNarasi("hilang.mp3");
    EXPECT_TRUE(trace.has("PENUTUP NARASI TIDAK DITEMUKAN: hilang.mp3"));
    EXPECT_FALSE(kit.narrationPending());
    kit.pnStartNarasi("rusak.mp3");
    for (int i = 0; i < 5; ++i)
        frame();
    EXPECT_TRUE(trace.has("PENUTUP AUDIO ERROR: "));
    EXPECT_TRUE(mixer.playingSources().empty());
}
