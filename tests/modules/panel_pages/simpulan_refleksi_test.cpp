// The conclusion and reflection module: the page change at 15.1 s under one narration, the choice
// marks (every clicked choice glows, one check mark, a click sound each) and the continue button.
#include "PanelRig.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

const std::string CONCLUSION_BG = "image/penutup/simpulan_refleksi/bg_simpulan_refleksi_clean.png";
const std::string REFLECTION_BG = "image/penutup/refleksi_interaktif/bg_refleksi_clean.png";

struct SimpulanTest : PanelRig {
    int64_t started { 0 };
    panel::SimpulanRefleksi& openIt() {
        auto& m = open<panel::SimpulanRefleksi>();
        started = clock.nowMs();
        return m;
    }
    // At that moment exactly, with one turn of the loop.
    void at(int64_t ms) {
        settle();
        clock.set(started + ms);
        loop.runTurn();
        settle();
        loop.runTurn();
    }
    // Opened and run to the reflection page with its pictures loaded.
    void toReflection() {
        openIt();
        at(15100);
        frame();
        frame();
    }
    DisplayObject& choice(const char* name) {
        DisplayObject* c = root->childByNameDeep(name);
        EXPECT_NE(c, nullptr) << name;
        return *c;
    }
    int checkMarks() const {
        int n = 0;
        walk(root.get(), [&](DisplayObject& o) { n += o.contentPath() == panel::SimpulanRefleksi::CHECK_MARK; });
        return n;
    }
};

} // namespace

// The conclusion up to 15099 ms, the combined page from 15100 ms, with the narration started once
// and playing on across the change.
TEST_F(SimpulanTest, ConclusionGivesWayToTheReflectionAt15100MsUnderOneNarration) {
    makeContent();
    TraceLines trace;
    auto& m = openIt();
    frame();
    frame();
    ASSERT_TRUE(playing("audio/penutup3.mp3"));
    EXPECT_NE(holderOf(CONCLUSION_BG), nullptr);
    // The conclusion has no control.
    clickAt(640, 300);
    at(15099);
    EXPECT_FALSE(m.reflectionShown());
    EXPECT_NE(holderOf(CONCLUSION_BG), nullptr);
    at(15100);
    EXPECT_TRUE(m.reflectionShown());
    EXPECT_EQ(holderOf(CONCLUSION_BG), nullptr);
    ASSERT_NE(holderOf(REFLECTION_BG), nullptr);
    EXPECT_EQ(pages().size(), 1u);
    EXPECT_EQ(playingCount("audio/penutup3.mp3"), 1);
    EXPECT_EQ(std::count_if(trace.lines.begin(), trace.lines.end(),
                            [](const std::string& l) { return l.rfind("PENUTUP NARASI: ", 0) == 0; }),
              1);
    EXPECT_TRUE(trace.has("FRAME 3 SYNC AUDIO FINAL"));
    // The summary panel lies beneath the environment question where they overlap.
    Container& page = *pages().front();
    EXPECT_LT(page.getChildIndex(holderOf("image/penutup/simpulan_refleksi/panel_lho.png")),
              page.getChildIndex(holderOf("image/penutup/refleksi_interaktif/panel_pertanyaan_lingkungan.png")));
}

// ref_paham then ref_kembali: both glow, the one check mark pops in at (930, 320) overshooting to
// about 1.05, and each click plays its own "tring". The same choice clicked again while its mark
// still pops in replaces the mark; the earlier mark's tweens run out on a freed picture unharmed.
TEST_F(SimpulanTest, EveryClickedChoiceGlowsUnderOneCheckMark) {
    makeContent();
    toReflection();
    clickCentre(choice("ref_paham"));
    EXPECT_EQ(checkMarks(), 0); // still loading
    frame();
    EXPECT_EQ(checkMarks(), 1);
    clickCentre(choice("ref_kembali"));
    frame();
    frame();
    EXPECT_TRUE(glows(choice("ref_paham")));
    EXPECT_TRUE(glows(choice("ref_kembali")));
    EXPECT_TRUE(choice("ref_latihan").filters().empty());
    EXPECT_EQ(choice("ref_kembali").filters().size(), 2u);
    EXPECT_EQ(playingCount("audio/tring.mp3"), 2);
    ASSERT_EQ(checkMarks(), 1);
    auto* mark = holderOf(panel::SimpulanRefleksi::CHECK_MARK);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->x(), 930);
    EXPECT_EQ(mark->y(), 320);
    float peak = 0;
    for (int i = 0; i < 20; ++i) {
        frame();
        peak = std::max(peak, holderOf(panel::SimpulanRefleksi::CHECK_MARK)->scaleX());
    }
    EXPECT_NEAR(peak, 1.05, 0.005);
    EXPECT_EQ(holderOf(panel::SimpulanRefleksi::CHECK_MARK)->scaleX(), 1);
    EXPECT_EQ(holderOf(panel::SimpulanRefleksi::CHECK_MARK)->alpha(), 1);

    clickCentre(choice("ref_kembali"));
    frame();
    frame();
    clickCentre(choice("ref_kembali"));
    for (int i = 0; i < 30; ++i)
        frame();
    EXPECT_EQ(checkMarks(), 1);
    EXPECT_EQ(holderOf(panel::SimpulanRefleksi::CHECK_MARK)->scaleX(), 1);
    EXPECT_TRUE(glows(choice("ref_paham")));
}

// The continue button takes the page off the stage and leaves the narration playing: the module
// stays open with no page until "Kembali".
TEST_F(SimpulanTest, ContinueButtonLeavesAnEmptyStageWithTheNarrationOn) {
    makeContent();
    toReflection();
    clickCentre(choice("ref_paham"));
    frame();
    clickCentre(*root->childByNameDeep("btn_lanjutkan"));
    EXPECT_TRUE(pages().empty());
    EXPECT_EQ(checkMarks(), 0);
    EXPECT_EQ(clip().currentFrame(), 1);
    runMs(2000);
    EXPECT_TRUE(playing("audio/penutup3.mp3"));
    EXPECT_TRUE(pages().empty());
}

// Without the click sound and the check mark, a click still glows; a missing choice picture takes
// no clicks.
TEST_F(SimpulanTest, MissingClickSoundCheckMarkOrChoice) {
    makeContent({ panel::SimpulanRefleksi::CLICK_SOUND, panel::SimpulanRefleksi::CHECK_MARK,
                  "image/penutup/refleksi_interaktif/choice_berlatih.png" });
    TraceLines trace;
    toReflection();
    clickCentre(choice("ref_paham"));
    frame();
    EXPECT_TRUE(glows(choice("ref_paham")));
    EXPECT_TRUE(mixer.playingSources().size() == 1 && playing("audio/penutup3.mp3"));
    EXPECT_EQ(checkMarks(), 0);
    EXPECT_TRUE(trace.has(std::string("IMAGE NOT FOUND: ") + panel::SimpulanRefleksi::CHECK_MARK));
    clickAt(500 + 140, 350 + 35);
    EXPECT_TRUE(choice("ref_latihan").filters().empty());
}
