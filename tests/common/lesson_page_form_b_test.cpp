/*
 * Drives a stretched-background lesson page through its life against fake pictures, fake sounds
 * and a clock the test moves. The tests build the page from one shared spec, answer its loads by
 * file name, then step frames and check what has been laid out, fired or finished. Order matters:
 * the page starts once its counted cards have landed, the sounds are answered after that, and the
 * rows, the end delay and the exit follow from the narration. The last test puts a real content
 * folder under the rig and reads the page's log instead.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "LessonRig.h"
#include "common/module/ContentFolderFiles.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

// A stretched-background page with an end delay, a pin and a continue button.
LessonPageSpec stretchedPage() {
    LessonPageSpec s;
    s.logPrefix = "M10";
    s.form = PageForm::Stretched;
    // The fade adds 0.025 a frame: 20 frames reach 0.5 and 40 reach 1, which the background test
    // counts on.
    s.stretched = { "image/bg_materi10.png", 0.025f };
    s.layers = { "content", "popups" };
    s.cardFolder = "image/materi10/";
    // Loaded in list order, stacked by `stack`.
    s.cards = {
        { "m10_title", "m10_title.png", { 0, 20, 600, 90 }, true, -1, 2 },
        { "m10_tabel", "m10_tabel.png", { 500, 200, 700, 300 }, false, -1, 3 },
        { "m10_dekorKiri", "m10_dekor_kiri.png", { 0, 560, 200, 160 }, false, -1, 0 },
        { "m10_dekorKanan", "m10_dekor_kanan.png", { 1080, 560, 200, 160 }, false, -1, 1 },
        { "m10_popup", "m10_popup.png", { 850, 365, 400, 300 }, false, -1, 4, 1 },
    };
    s.rows = {
        { "m10_showDekor", 200, { "m10_dekorKiri", "m10_dekorKanan" }, Entrance::SlideY, 70, 0.05f },
        { "m10_showTitle", 500, { "m10_title" }, Entrance::SlideY, -70, 0.09f },
        { "m10_showTabel", 6500, { "m10_tabel" }, Entrance::Pop, 0.9f, 0.07f },
    };
    s.popStart = PopStart::TopLeft;
    s.slideStart = SlideStart::Offset;
    s.easing = Easing::OneStep;
    s.easeSkipsInvisible = true;
    s.fitGuard = true;
    s.narration = { "audio/materi10.mp3", 0, 1 };
    // Once the narration has ended its position reads as this value, so rows set beyond the real
    // sound still fire: a 5000 ms narration would miss the row at 6500, but 18000 is past it.
    s.pinMs = 18000;
    s.endRule = EndRule::EndDelay;
    s.endDelayMs = 10000;
    s.useContinueButton = true;
    return s;
}

// Same order as the card list in the spec, so index 0 is the title and index 4 the popup. The
// names must match the spec's, because loads are answered by file name.
const char* FILES[] = { "m10_title.png", "m10_tabel.png", "m10_dekor_kiri.png", "m10_dekor_kanan.png", "m10_popup.png" };

// The button goes into the root before a page is built, so a test can check that the page slips in
// beneath it. Pages get it as a raw pointer; the fixture keeps it alive.
struct FormB : ::testing::Test {
    void SetUp() override {
        button = std::make_shared<Container>();
        button->setName("btn_lanjut_pengertian");
        rig.root->addChild(button);
    }
    // Landing these five cards is what starts the page. The background is left out because the
    // start does not wait for it.
    void loadCards() {
        for (auto* f : FILES)
            ASSERT_TRUE(rig.pictures.complete(f));
    }
    // Call this after the cards have landed, since the page asks for its sounds after it has
    // started. The length given here decides when the page sees the narration end.
    void startNarration(int64_t ms) {
        ASSERT_TRUE(rig.sounds.complete("bg_materi.mp3"));
        ASSERT_TRUE(rig.sounds.complete("materi10.mp3", ms));
    }
    void click() { button->dispatchEvent(events::CLICK); }

    LessonRig rig;
    std::shared_ptr<Container> button;
};

} // namespace

TEST_F(FormB, LoadsEverythingTogetherAndStacksByTheStackColumn) {
    auto page = rig.build(stretchedPage(), button.get());
    EXPECT_EQ(rig.root->childAt(0), page->container()) << "beneath the page's button";
    // Six is the background plus the five cards; the background is asked for first, then the cards
    // in list order.
    ASSERT_EQ(rig.pictures.requests.size(), 6u);
    EXPECT_NE(rig.pictures.requests[0].location.find("bg_materi10.png"), std::string::npos);
    EXPECT_NE(rig.pictures.requests[1].location.find("m10_title.png"), std::string::npos);
    // Arrival in reverse; the background is not counted and never awaited.
    for (int i = 4; i >= 0; --i) {
        // Checked before each arrival, so the last check, at i = 0, sees four of the five cards
        // landed and still no start.
        EXPECT_FALSE(page->isStarted());
        EXPECT_EQ(page->card("m10_title")->parent(), nullptr) << "out of the display until layout";
        ASSERT_TRUE(rig.pictures.complete(FILES[i]));
    }
    EXPECT_TRUE(page->isStarted());
    Container* content = page->layer(0);
    ASSERT_EQ(content->numChildren(), 4);
    // The order follows the stack values 0, 1, 2, 3, neither the list order nor the order of
    // arrival. The popup is placed in layer 1, so it is not among these four.
    const char* order[] = { "m10_dekorKiri", "m10_dekorKanan", "m10_title", "m10_tabel" };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(content->childAt(i)->name(), order[i]);
    EXPECT_EQ(page->layer(1)->childAt(0)->name(), "m10_popup");
    for (auto& c : content->children())
        EXPECT_FALSE(c->visible());

    // The background arrives after the start: stretched, at the bottom, fading in linearly.
    rig.frames(10);
    // A square picture shows that the stretch ignores the aspect: 1000 x 1000 becomes 1280 x 720.
    ASSERT_TRUE(rig.pictures.complete("bg_materi10.png", 1000, 1000));
    auto* bg = page->background();
    EXPECT_EQ(page->container()->childAt(0), bg);
    EXPECT_FLOAT_EQ(bg->width(), 1280);
    EXPECT_FLOAT_EQ(bg->height(), 720);
    EXPECT_EQ(bg->alpha(), 0);
    rig.frames(20);
    EXPECT_NEAR(bg->alpha(), 0.5f, 1e-4);
    rig.frames(20);
    EXPECT_EQ(bg->alpha(), 1);
}

TEST_F(FormB, GroupRowMovesItsCardsAsOneAndTheFitKeepsAspectOrLeavesEmptyPicturesAlone) {
    auto page = rig.build(stretchedPage(), button.get());
    // The frame is 600 x 90, so the ratios are 600 / 1200 = 0.5 and 90 / 90 = 1; the smaller is
    // used on both axes.
    ASSERT_TRUE(rig.pictures.complete("m10_title.png", 1200, 90));
    // Fitting a width of zero would mean dividing 700 by 0, so the scale has to stay at 1.
    ASSERT_TRUE(rig.pictures.complete("m10_tabel.png", 0, 300));
    ASSERT_TRUE(rig.pictures.complete("m10_dekor_kiri.png", 400, 160));
    ASSERT_TRUE(rig.pictures.complete("m10_dekor_kanan.png", 400, 160));
    ASSERT_TRUE(rig.pictures.complete("m10_popup.png", 800, 300));
    auto* title = page->card("m10_title");
    EXPECT_FLOAT_EQ(title->scaleX(), 0.5f) << "the smaller ratio";
    EXPECT_FLOAT_EQ(title->scaleY(), 0.5f);
    EXPECT_FLOAT_EQ(page->target(title)->x, (1280 - 600) / 2.0f) << "centred";
    EXPECT_FLOAT_EQ(page->card("m10_tabel")->scaleX(), 1) << "zero width: left unscaled";
    EXPECT_FLOAT_EQ(page->card("m10_popup")->scaleX(), 0.5f);

    startNarration(20000);
    // 300 ms is past the decoration row's 200 and short of the title row's 500.
    rig.runFor(300);
    auto* left = page->card("m10_dekorKiri");
    auto* right = page->card("m10_dekorKanan");
    ASSERT_TRUE(page->rowFired("m10_showDekor"));
    for (int i = 0; i < 30; ++i) {
        // The distance from the target and the alpha are compared within the same frame, so one
        // card running even a single step ahead of the other would fail.
        EXPECT_FLOAT_EQ(left->y() - page->target(left)->y, right->y() - page->target(right)->y);
        EXPECT_FLOAT_EQ(left->alpha(), right->alpha());
        rig.frame();
    }
}

TEST_F(FormB, PinFiresTheRestAfterTheEndAndTheEndDelayRunsOnTheMillisecondClock) {
    auto page = rig.build(stretchedPage(), button.get());
    loadCards();
    startNarration(5000);
    while (!page->narrationEnded()) {
        // The sound lasts 5000 ms and this row waits for 6500, so the real position cannot reach
        // it.
        EXPECT_FALSE(page->rowFired("m10_showTabel"));
        rig.frame();
    }
    EXPECT_TRUE(page->rowFired("m10_showTabel")) << "pinned: fires on the tick after the end";
    int64_t end = page->endedAtMs();
    EXPECT_TRUE(page->isWaitingEndDelay());
    // Frames of uneven length: the exit starts on the first tick at least 10000 ms after the end.
    while (!page->isExiting()) {
        int64_t before = rig.clock.nowMs();
        // Uneven frames make the frame count and the elapsed time disagree, so a delay counted in
        // frames would miss the limits checked here.
        rig.longFrame(before % 3 == 0 ? 250 : 0);
        if (!page->isExiting()) {
            EXPECT_LT(rig.clock.nowMs() - end, 10000);
        }
        // Bounds the loop: a page that fails to leave ends the test instead of hanging it.
        ASSERT_LT(rig.clock.nowMs() - end, 12000);
    }
    EXPECT_GE(rig.clock.nowMs() - end, 10000);
    EXPECT_EQ(rig.sounds.channels[0]->stopped, false) << "music plays on through the delay";
    // The exit took its first step on the tick that started it; 28 in all.
    rig.frames(26);
    // One step on the starting tick plus 26 makes 27; the next frame takes the 28th and the page
    // finishes.
    EXPECT_TRUE(page->isAlive());
    rig.frame();
    EXPECT_FALSE(page->isAlive());
    EXPECT_EQ(rig.finishes, std::vector<LessonPage::Finish> { LessonPage::Finish::Exit });
}

TEST_F(FormB, ContinueAtAnyMomentLeavesOnceAndLateNoticesChangeNothing) {
    // 0 loading, 1 narrating, 2 waiting, 3 exiting
    for (int moment = 0; moment < 4; ++moment) {
        SCOPED_TRACE(moment);
        // The rig is shared by the four rounds and the same files are asked for again, so the
        // records of the round before are dropped first.
        rig.finishes.clear();
        rig.pictures.requests.clear();
        rig.sounds.requests.clear();
        auto page = rig.build(stretchedPage(), button.get());
        if (moment == 0) {
            ASSERT_TRUE(rig.pictures.complete("m10_title.png"));
        } else {
            loadCards();
            startNarration(3000);
            // With a narration of 3000 ms, 1000 falls inside it, 5000 falls in the delay that
            // lasts until about 13000, and 13500 falls in the exit that begins there.
            rig.runFor(moment == 1 ? 1000 : moment == 2 ? 5000 : 13500);
        }
        EXPECT_EQ(page->isExiting(), moment == 3);
        Container* container = page->container();
        click();
        EXPECT_FALSE(page->isAlive());
        EXPECT_EQ(container->parent(), nullptr);
        ASSERT_EQ(rig.finishes, std::vector<LessonPage::Finish> { LessonPage::Finish::Continue });
        click();
        rig.frames(40);
        EXPECT_EQ(rig.finishes.size(), 1u) << "no second move, no exit after continue";
        // Loaders that answer anyway find the old page gone.
        for (auto* f : FILES)
            rig.pictures.complete(f, 10, 10, true);
        rig.pictures.complete("bg_materi10.png", 10, 10, true);
        rig.sounds.complete("materi10.mp3", 1000, false, true);
        EXPECT_EQ(container->numChildren(), 2) << "only its two layers";
        // In round 0 the title had landed before the click and in the later rounds every card had,
        // so leaving must unload pictures as well as ignore late ones.
        EXPECT_FALSE(page->card("m10_title")->isLoaded());
        rig.frames(5);
        for (auto& ch : rig.sounds.channels)
            EXPECT_TRUE(ch->stopped || ch->ended);
        rig.sounds.channels.clear();
    }
}

TEST_F(FormB, NextPageBuiltFromTheClickDoesNotTakeThatClick) {
    int built = 0;
    // Keeps finished pages alive: the next page is built from inside the old one's finish
    // callback, so the old one must not be destroyed there.
    std::vector<std::shared_ptr<LessonPage>> pages;
    std::function<void()> buildNext = [&] {
        ++built;
        pages.push_back(LessonPage::build(
            stretchedPage(), rig.context, *rig.root, [&](LessonPage::Finish) { buildNext(); }, button.get()));
    };
    buildNext();
    // The new page begins to listen on the button while this click is still being dispatched. If
    // it took the same click it would finish at once and build another page, and so on without
    // end.
    click();
    EXPECT_EQ(built, 2) << "one page per click";
    click();
    click();
    EXPECT_EQ(built, 4);
    EXPECT_EQ(rig.root->numChildren(), 2) << "the live page's container and the button";
}

TEST(LessonPagePath, LogsLocationExistenceAndSizeWithThePagePrefix) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("lessonkit_path_" + std::to_string(::getpid()));
    fs::create_directories(dir / "image");
    std::ofstream(dir / "image" / "a.png") << "12345";
    ContentFolderFiles files(dir.string());
    LessonRig rig(&files);
    auto spec = stretchedPage();
    spec.cardFolder = "image/";
    spec.cards = { { "m10_a", "a.png", { 0, 0, 10, 10 } }, { "m10_b", "b.png", { 0, 0, 10, 10 } } };
    // The shared rows name cards that the replaced list no longer has.
    spec.rows.clear();
    TraceCapture log;
    auto page = rig.build(spec);
    EXPECT_TRUE(log.has("M10 PATH   : " + (dir / "image/a.png").string()));
    EXPECT_TRUE(log.has("M10 EXISTS : true"));
    EXPECT_TRUE(log.has("M10 SIZE   : 5"));
    EXPECT_TRUE(log.has("M10 EXISTS : false"));
    EXPECT_TRUE(rig.pictures.requested("image/b.png")) << "a missing file is still loaded";
    fs::remove_all(dir);
}
