// The rules lesson as the shell runs it: the built module file opened by the module loader into a
// stage on the manual clock, reading pictures and narrations made here.
#include "ModuleFileRig.h"
#include "modules/kaidah/KaidahPages.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

struct KaidahModuleTest : ModuleFileTest {
    KaidahModuleTest() : ModuleFileTest("kaidah", KAIDAH_INSTALL_DIR) {}

    // Every picture of the three pages and their sounds, each narration `seconds` long.
    void makeContent(double seconds) {
        for (int n = 1; n <= kaidah::PAGE_COUNT; ++n) {
            LessonPageSpec s = kaidah::pageSpec(n);
            if (!s.stretched.file.empty())
                writePng(content(s.stretched.file), 640, 360);
            for (auto& c : s.cards)
                if (!fs::exists(content(s.cardFolder + c.file)))
                    writePng(content(s.cardFolder + c.file), 120, 80);
            writeMp3(content(s.narration.file), seconds);
        }
        writeMp3(content("audio/bg_materi.mp3"), 2);
    }
    DisplayObject* button(const char* name) { return lessonClip()->getChildByName(name); }
};

} // namespace

// Closed by the shell's button on each page, at a moment when its pictures are on view and its
// sounds play: nothing of the module runs afterwards, and its file is released.
TEST_F(KaidahModuleTest, ClosingOnEachPageLeavesNothingRunning) {
    makeContent(3.0);
    for (int n = 1; n <= kaidah::PAGE_COUNT; ++n) {
        SCOPED_TRACE("page " + std::to_string(n));
        open();
        Clip* clip = lessonClip();
        ASSERT_NE(clip, nullptr);
        if (n > 1)
            clip->gotoAndStop(n);
        runMs(2500);
        std::string prefix = kaidah::pageSpec(n).logPrefix;
        auto* page = dynamic_cast<Container*>(clip->getChildByName(prefix + "_container"));
        ASSERT_NE(page, nullptr);
        ASSERT_NE(page->childByNameDeep(n == 1 ? "m13_kalimat" : n == 2 ? "m15_iceberg" : "m16_iceberg"), nullptr);
        EXPECT_TRUE(page->childByNameDeep(n == 1 ? "m13_kalimat" : n == 2 ? "m15_iceberg" : "m16_iceberg")->visible());
        closeAndExpectSilence("M1");
    }
}

// The whole lesson: continue on page 1, page 2 running out into page 3, back from page 3 and on
// again, page 3 running out: one "PAGE_MATERI_MENU", after which the host closes the module.
TEST_F(KaidahModuleTest, RunsThroughToOneExitEvent) {
    makeContent(1.0);
    open();
    Clip* clip = lessonClip();
    ASSERT_NE(clip, nullptr);
    runMs(3000);
    EXPECT_EQ(button(kaidah::BACK_BUTTON), nullptr);
    button(kaidah::CONTINUE_BUTTON)->dispatchEvent(events::CLICK);
    EXPECT_EQ(clip->currentFrame(), 2);
    for (int i = 0; i < 600 && clip->currentFrame() == 2; ++i)
        frame();
    ASSERT_EQ(clip->currentFrame(), 3);
    EXPECT_EQ(button(kaidah::CONTINUE_BUTTON), nullptr);
    runMs(1000);
    button(kaidah::BACK_BUTTON)->dispatchEvent(events::CLICK);
    EXPECT_EQ(clip->currentFrame(), 2);
    button(kaidah::CONTINUE_BUTTON)->dispatchEvent(events::CLICK);
    ASSERT_EQ(clip->currentFrame(), 3);
    for (int i = 0; i < 600 && exits.empty(); ++i)
        frame();
    EXPECT_EQ(exits, std::vector<std::string> { "PAGE_MATERI_MENU" });
    EXPECT_EQ(handle->root()->parent(), nullptr);
    frame();
    EXPECT_TRUE(handle->isReleased());
    runMs(1000);
    EXPECT_EQ(exits.size(), 1u);
}
