// The definition lesson as the shell runs it: the built module file opened by the module loader
// into a stage on the manual clock, reading pictures and narrations made here.
#include "ModuleFileRig.h"
#include "modules/pengertian/PengertianPages.h"
#include "platform/display/Bitmap.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

struct PengertianModuleTest : ModuleFileTest {
    PengertianModuleTest() : ModuleFileTest("pengertian", PENGERTIAN_INSTALL_DIR) {}

    // Every picture and the sounds of page `n`, the narration `seconds` long.
    void makePage(int n, double seconds) {
        LessonPageSpec s = pengertian::pageSpec(n);
        writePng(content(n <= 6 ? s.cover.file : s.stretched.file), 1280, 720);
        for (auto& c : s.cards)
            writePng(content(s.cardFolder + c.file), 80, 40);
        writeMp3(content(s.narration.file), seconds);
        if (!fs::exists(content(s.backsound.file)))
            writeMp3(content(s.backsound.file), 2);
    }
};

} // namespace

TEST_F(PengertianModuleTest, OpensAtPage1ShowsItsCardsAlongTheNarrationAndGoesOnToPage2) {
    makePage(1, 1.2);
    open();
    settle();
    Clip* clip = lessonClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(clip->currentFrame(), 1);
    EXPECT_EQ(clip->getChildByName("btn_lanjut_pengertian"), nullptr) << "no continue button on page 1";
    auto* page = dynamic_cast<Container*>(clip->getChildByName("M1_container"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(clip->childAt(0), page);

    auto* title = dynamic_cast<Container*>(page->childByNameDeep("m1_title"));
    ASSERT_NE(title, nullptr);
    for (int i = 0; i < 60 && !title->visible(); ++i)
        frame();
    ASSERT_TRUE(title->visible()) << "the title shows at 400 ms of narration";
    ASSERT_EQ(title->numChildren(), 1);
    EXPECT_NE(dynamic_cast<Bitmap*>(title->childAt(0)), nullptr);
    EXPECT_FALSE(page->childByNameDeep("m1_definisi")->visible()) << "2200 ms lies past this narration";

    // The 1.2 s narration ends; the page fades for 28 frames; page 2 follows.
    for (int i = 0; i < 200 && clip->currentFrame() == 1; ++i)
        frame();
    EXPECT_EQ(clip->currentFrame(), 2);
    EXPECT_EQ(clip->getChildByName("M1_container"), nullptr);
    EXPECT_NE(clip->getChildByName("M2_container"), nullptr);

    // Page 2's files are missing: blank, silent, until "Kembali" closes the module.
    TraceLines trace;
    runMs(3000);
    EXPECT_EQ(clip->currentFrame(), 2);
    handle->unload();
    EXPECT_EQ(handle->root()->parent(), nullptr);
    frame();
    EXPECT_TRUE(handle->isReleased());
    size_t seen = trace.lines.size();
    runMs(2000);
    EXPECT_EQ(trace.lines.size(), seen) << "nothing of the module runs after its unload";
    EXPECT_TRUE(exits.empty());
}

TEST_F(PengertianModuleTest, Page11SendsOneExitEventAsItsLastActAndTheHostClosesItThere) {
    makePage(11, 1.0);
    for (int way = 0; way < 2; ++way) {
        SCOPED_TRACE(way == 0 ? "continue button" : "narration end");
        exits.clear();
        open();
        Clip* clip = lessonClip();
        ASSERT_NE(clip, nullptr);
        clip->gotoAndStop(11);
        auto* button = clip->getChildByName("btn_lanjut_pengertian");
        ASSERT_NE(button, nullptr);
        EXPECT_GT(clip->getChildIndex(button), clip->getChildIndex(clip->getChildByName("M11_container")));
        if (way == 0) {
            button->dispatchEvent(events::CLICK);
        } else {
            for (int i = 0; i < 300 && exits.empty(); ++i)
                frame();
        }
        EXPECT_EQ(exits, std::vector<std::string> { way == 0 ? "VELUNTA_MATERI" : "PAGE_MATERI_MENU" });
        EXPECT_EQ(handle->root()->parent(), nullptr);
        frame();
        EXPECT_TRUE(handle->isReleased());
        runMs(1000);
        EXPECT_EQ(exits.size(), 1u);
    }
}

TEST_F(PengertianModuleTest, ClosingAtAnyMomentOfPage1LeavesNothingRunning) {
    makePage(1, 3.0);
    // While the background decodes, while the cards decode, while the narration plays.
    for (int moment = 0; moment < 3; ++moment) {
        SCOPED_TRACE("moment " + std::to_string(moment));
        open();
        Clip* clip = lessonClip();
        ASSERT_NE(clip, nullptr);
        auto* page = dynamic_cast<Container*>(clip->getChildByName("M1_container"));
        ASSERT_NE(page, nullptr);
        if (moment >= 1) {
            // The background arrives; the card loads start in that turn.
            for (int i = 0; i < 400 && page->numChildren() < 3; ++i) {
                loop.waitForPost(5);
                loop.runTurn();
            }
            ASSERT_GE(page->numChildren(), 3);
        }
        if (moment == 2) {
            auto* title = page->childByNameDeep("m1_title");
            for (int i = 0; i < 90 && !title->visible(); ++i)
                frame();
            ASSERT_TRUE(title->visible());
        }
        closeAndExpectSilence("M1 ");
    }
}
