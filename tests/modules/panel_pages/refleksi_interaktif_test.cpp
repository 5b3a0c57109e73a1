// The reflection pages module: pages 2 to 5 in a row, the editor buttons above their pages that
// leave the page beneath, the pages' own buttons that clean it up, and the kit's choice highlight.
#include "PanelRig.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

struct RefleksiTest : PanelRig {
    using PanelRig::open;
    void open() {
        PanelRig::open<panel::RefleksiInteraktif>();
        frame();
        frame();
    }
    DisplayObject& named(const std::string& name) {
        DisplayObject* o = root->childByNameDeep(name);
        EXPECT_NE(o, nullptr) << name;
        return *o;
    }
    DisplayObject& editorButton(int frame) { return named(panel::RefleksiInteraktif::editorButton(frame)); }
    // Clicks the editor button of the current frame where it shows on the stage.
    void editorNext() {
        const int f = clip().currentFrame();
        clickCentre(editorButton(f));
        ASSERT_EQ(clip().currentFrame(), f + 1);
        frame();
        frame();
    }
};

} // namespace

// Page 2 one tick after the start, its editor button raised above the page (the page's full-stage
// background would hide and block it) and reached by a click on its place; page 3 then lies on
// top, page 2's narration stops there and then, and page 2 stays beneath.
TEST_F(RefleksiTest, EditorButtonsLieAbovePagesAndLeaveThePageBeneath) {
    makeContent();
    TraceLines trace;
    PanelRig::open<panel::RefleksiInteraktif>();
    EXPECT_EQ(clip().currentFrame(), 1);
    frame();
    EXPECT_EQ(clip().currentFrame(), 2);
    EXPECT_TRUE(trace.has("FRAME 2 SIMPULAN REFLEKSI ASSET MODE"));
    frame();
    ASSERT_EQ(pages().size(), 1u);
    EXPECT_TRUE(playing("audio/penutup2.mp3"));
    EXPECT_GT(clip().getChildIndex(&editorButton(2)), clip().getChildIndex(pages()[0]));
    Container* page2 = pages()[0];
    editorNext();
    EXPECT_FALSE(playing("audio/penutup2.mp3"));
    EXPECT_TRUE(playing("audio/penutup3.mp3"));
    ASSERT_EQ(pages().size(), 2u);
    EXPECT_EQ(pages()[0], page2);
    EXPECT_NE(holderOf("image/penutup/simpulan_refleksi/title_simpulan_refleksi.png"), nullptr);
    EXPECT_EQ(clip().getChildByName(panel::RefleksiInteraktif::editorButton(2)), nullptr);
}

// On page 3 the glow moves from choice to choice, all three keep the shadow; its own button cleans
// page 3 up (narration stopped, container gone) before page 4, which shows without pop-ins; page
// 4's button leads to page 5, the end.
TEST_F(RefleksiTest, ChoicesGlowOneAtATimeAndPageButtonsCleanUp) {
    makeContent();
    open();
    editorNext();
    clickCentre(named("ref_paham"));
    clickCentre(named("ref_latihan"));
    EXPECT_TRUE(glows(named("ref_latihan")));
    EXPECT_TRUE(shadowOnly(named("ref_paham")));
    EXPECT_TRUE(shadowOnly(named("ref_kembali")));
    clickCentre(named("ref_latihan"));
    EXPECT_TRUE(glows(named("ref_latihan")));
    EXPECT_EQ(named("ref_latihan").filters().size(), 2u);

    Container* page2 = pages()[0];
    clickCentre(named("btn_lanjutkan"));
    EXPECT_EQ(clip().currentFrame(), 4);
    EXPECT_FALSE(playing("audio/penutup3.mp3"));
    EXPECT_EQ(holderOf("image/penutup/refleksi_interaktif/choice_paham.png"), nullptr);
    ASSERT_EQ(pages().size(), 2u);
    EXPECT_EQ(pages()[0], page2);
    frame();
    frame();
    EXPECT_TRUE(playing("audio/penutup4.mp3"));
    PictureHolder* greeting = holderOf("image/penutup/penguatan_pesan/btn_salam_penutup.png");
    ASSERT_NE(greeting, nullptr);
    EXPECT_EQ(greeting->alpha(), 1);
    EXPECT_EQ(greeting->scaleX(), 1);
    EXPECT_TRUE(kit().tweens().empty());

    clickCentre(*greeting);
    EXPECT_EQ(clip().currentFrame(), 5);
    frame();
    frame();
    EXPECT_TRUE(playing("audio/penutup5.mp3"));
    EXPECT_FALSE(playing("audio/penutup4.mp3"));
    kit().pnNext(clip());
    EXPECT_EQ(clip().currentFrame(), 5);
    EXPECT_NE(holderOf("image/penutup/pantun_penutup/panel_sampai_jumpa.png"), nullptr);
}

// A page left beneath by an editor button takes no more clicks: with page 4's background missing,
// a click into its gap over page 3's first choice reaches nothing.
TEST_F(RefleksiTest, APageLeftBeneathTakesNoClicksThroughTheGapsAbove) {
    makeContent({ "image/penutup/penguatan_pesan/bg_penguatan_pesan_clean.png" });
    open();
    editorNext();
    editorNext();
    ASSERT_EQ(clip().currentFrame(), 4);
    ASSERT_EQ(pages().size(), 3u);
    DisplayObject* paham = pages()[1]->getChildByName("ref_paham");
    ASSERT_NE(paham, nullptr);
    // Over ref_paham (160..440, 330..400), clear of every picture of page 4.
    clickAt(200, 340);
    EXPECT_TRUE(paham->filters().empty());
    EXPECT_EQ(clip().currentFrame(), 4);
    editorNext();
    EXPECT_EQ(clip().currentFrame(), 5);
}
