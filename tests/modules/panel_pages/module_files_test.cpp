// The three built module files as the shell runs them, closed by its "Kembali" at the moments
// where most of theirs is still under way: nothing of a module draws, plays, loads or traces a line
// afterwards, and its file is released (under AddressSanitizer: no callback into freed code or
// objects).
#include "PanelRig.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

struct PanelModuleFileTest : ModuleFileTest {
    explicit PanelModuleFileTest(const char* key) : ModuleFileTest(key, PANEL_INSTALL_DIR) {}
    void SetUp() override {
        ModuleFileTest::SetUp();
        makePanelContent([this](const std::string& rel) { return content(rel); });
    }
    void clickOn(const char* name) {
        DisplayObject* o = handle->root()->childByNameDeep(name);
        ASSERT_NE(o, nullptr) << name;
        Rect r = o->getBounds(nullptr);
        stage->pointerMove(r.x + r.width / 2, r.y + r.height / 2);
        stage->pointerDown(r.x + r.width / 2, r.y + r.height / 2);
        stage->pointerUp(r.x + r.width / 2, r.y + r.height / 2);
    }
    // Closes it as the shell's button does; then nothing of it runs or plays for `ms`.
    void closeAndExpectNothingMore(int64_t ms) {
        TraceLines trace;
        handle->unload();
        EXPECT_TRUE(mixer->playingSources().empty());
        frame();
        EXPECT_TRUE(handle->isReleased());
        runMs(ms);
        for (auto& l : trace.lines)
            for (const char* head : { "FRAME", "LOAD IMAGE", "IMAGE NOT FOUND", "PENUTUP", "KLIK" })
                EXPECT_NE(l.rfind(head, 0), 0u) << l;
        EXPECT_TRUE(mixer->playingSources().empty());
        EXPECT_EQ(stage->numChildren(), 1);
        EXPECT_EQ(slot->numChildren(), 0);
    }
};

struct PenguatanFile : PanelModuleFileTest {
    PenguatanFile() : PanelModuleFileTest("penguatan_pesan") {}
};
struct SimpulanFile : PanelModuleFileTest {
    SimpulanFile() : PanelModuleFileTest("simpulan_refleksi") {}
};
struct RefleksiFile : PanelModuleFileTest {
    RefleksiFile() : PanelModuleFileTest("refleksi_interaktif") {}
};

} // namespace

// In the middle of the pop-ins: none pops in afterwards, narration 4 is silent; opened again, it
// starts afresh from frame 1.
TEST_F(PenguatanFile, KembaliDuringThePopIns) {
    for (int visit = 0; visit < 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        open();
        ASSERT_NE(lessonClip(), nullptr);
        EXPECT_EQ(lessonClip()->currentFrame(), 1);
        runMs(5500);
        ASSERT_EQ(lessonClip()->currentFrame(), 4);
        EXPECT_FALSE(mixer->playingSources().empty());
        closeAndExpectNothingMore(17000);
    }
}

// Before the page change (its timer pending) and after two choice clicks (check mark popping in,
// click sounds playing).
TEST_F(SimpulanFile, KembaliBeforeThePageChangeAndDuringTheMarks) {
    open();
    runMs(10000);
    closeAndExpectNothingMore(8000);

    open();
    runMs(15400);
    clickOn("ref_paham");
    frame();
    clickOn("ref_kembali");
    frame();
    closeAndExpectNothingMore(2000);
}

// On page 3 over page 2 left beneath, with its narration playing.
TEST_F(RefleksiFile, KembaliOnAPageOverAnother) {
    open();
    runMs(300);
    clickOn("btn_lanjut_penutup1");
    runMs(300);
    ASSERT_EQ(lessonClip()->currentFrame(), 3);
    closeAndExpectNothingMore(2000);
}
