// Page 1 of the rules lesson: its timed cues, the icon row that rises once all seven icons are in,
// and the word-class cards opened from the sentence's hotspots and the icons, through the pointer
// on a real stage.
#include "KaidahFixture.h"

#include "platform/display/Stage.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

const char* COUNTED[] = { "m13_title.png",        "m13_contoh_analisis.png", "m13_petunjuk.png",
                          "m13_kalimat.png",      "m13_kartu_nomina.png",    "m13_kartu_verba.png",
                          "m13_kartu_adjektiva.png", "m13_kartu_istilah.png", "m13_kartu_definisi.png",
                          "m13_kartu_deskripsi.png", "m13_kartu_konjungsi.png" };

struct Page1 : KaidahFixture {
    Page1() { stage->addChild(rig.root); }
    ~Page1() override { stage->removeChild(rig.root.get()); }

    // Only the eleven counted pictures; the icons, requested at the start, wait.
    void loadCounted() {
        for (const char* f : COUNTED) {
            bool sentence = std::string(f) == "m13_kalimat.png";
            ASSERT_TRUE(rig.pictures.complete(f, sentence ? 1050 : 330, sentence ? 145 : 220)) << f;
        }
    }
    // Icons `from` to `to` - 1 of the row.
    void loadIcons(size_t from = 0, size_t to = 7) {
        for (size_t i = from; i < to; ++i)
            ASSERT_TRUE(rig.pictures.complete(kaidah::WordClassCards::categories()[i].file, 330, 220));
    }
    // On the stage, visible all the way up and above alpha 0: what a student sees.
    bool seen(DisplayObject& o) const {
        return o.root() == stage.get() && o.isVisibleOnStage() && o.worldAlpha() > 0;
    }
    Point centre(DisplayObject& o) {
        Rect r = o.getBounds(nullptr);
        return { r.x + r.width / 2, r.y + r.height / 2 };
    }
    void clickAt(Point p) {
        stage->pointerMove(p.x, p.y);
        stage->pointerDown(p.x, p.y);
        stage->pointerUp(p.x, p.y);
    }
    void clickOn(const std::string& name) {
        DisplayObject* o = page().container()->childByNameDeep(name);
        ASSERT_NE(o, nullptr) << name;
        clickAt(centre(*o));
    }
    // Opens the page and runs it until the icon row is at rest, interaction on.
    void runToRest() {
        open();
        loadCounted();
        loadIcons();
        loadSounds(6000);
        rig.runFor(5000);
    }

    std::shared_ptr<Stage>& stage = rig.stage;
};

} // namespace

// Nothing shows until the eleventh counted picture has loaded; the page clock starts then. After a
// stalled tick every due cue fires in the one frame and each picture starts its entrance from its
// start state; the icon row waits for its seventh icon and rises in the frame after it.
TEST_F(Page1, CuesFireFromThePageClockAndTheIconRowWaitsForAllSeven) {
    open();
    EXPECT_EQ(rig.pictures.requests.size(), 11u) << "the icons are requested at the start";
    EXPECT_FALSE(rig.sounds.requested("kaidah1.mp3"));
    loadCounted();
    ASSERT_TRUE(page().isStarted());
    EXPECT_EQ(page().pageClock().startMs(), rig.clock.nowMs());
    EXPECT_EQ(rig.pictures.requests.size(), 18u);
    EXPECT_TRUE(rig.sounds.requested("kaidah1.mp3"));
    for (const char* role : { "m13_title", "m13_contoh", "m13_petunjuk", "m13_kalimat", "m13_nomina" })
        EXPECT_FALSE(card(role).visible()) << role;

    rig.longFrame(2500);
    for (const char* row : { "m13_showTitle", "m13_showContoh", "m13_showPetunjuk", kaidah::M13_SENTENCE_ROW })
        EXPECT_TRUE(page().rowFired(row)) << row;
    // One step from each start state: a slide from 30 px above, a pop from 0.88 at its corner.
    const auto* t = page().target(&card("m13_title"));
    EXPECT_NEAR(card("m13_title").y(), t->y - 30 + 30 * 0.12f, 1e-3);
    EXPECT_NEAR(card("m13_title").alpha(), 0.13f, 1e-5);
    const auto* s = page().target(&card("m13_kalimat"));
    EXPECT_FLOAT_EQ(s->x, (1280 - 1050) / 2.0f);
    EXPECT_FLOAT_EQ(s->y, 180);
    EXPECT_NEAR(card("m13_kalimat").scaleX(), s->scaleX * (0.88f + 0.12f * 0.12f), 1e-4);
    EXPECT_EQ(card("m13_kalimat").x(), s->x) << "a pop grows from its top-left corner";

    loadIcons(0, 6);
    rig.runFor(1000);
    EXPECT_FALSE(page().rowFired(kaidah::M13_ICON_ROW));
    EXPECT_FALSE(seen(card("m13_iconKonjungsi")));
    EXPECT_EQ(card("m13_iconNomina").parent(), nullptr) << "laid out together, once all are in";
    loadIcons(6, 7);
    rig.frame();
    EXPECT_TRUE(page().rowFired(kaidah::M13_ICON_ROW));
    rig.runFor(4000);
    for (size_t i = 0; i < 7; ++i) {
        PictureHolder& icon = card(kaidah::WordClassCards::categories()[i].icon);
        SCOPED_TRACE(icon.name());
        Rect r = icon.getBounds(nullptr);
        EXPECT_NEAR(r.x, 67.5f + 165 * i + (155 - r.width) / 2, 0.05);
        EXPECT_NEAR(r.y + r.height, 700, 0.05);
        EXPECT_NEAR(r.width, 155, 0.05);
        EXPECT_EQ(icon.parent(), page().layer(1));
        EXPECT_EQ(page().layer(1)->childAt(static_cast<int>(i)), &icon) << "in row order";
    }
}

// The row's cue fires at 2900 ms when all seven are in early, and in the first frame after the
// seventh when it comes late.
TEST_F(Page1, TheRowRisesAt2900OrTheFrameAfterALateSeventhIcon) {
    for (int late = 0; late < 2; ++late) {
        SCOPED_TRACE(late ? "late seventh icon" : "all in early");
        open();
        loadCounted();
        int64_t clock = page().pageClock().startMs();
        loadIcons(0, late ? 6 : 7);
        while (!page().rowFired(kaidah::M13_ICON_ROW) && rig.clock.nowMs() - clock < 4000)
            rig.frame();
        if (!late) {
            EXPECT_GE(rig.clock.nowMs() - clock, 2900);
            EXPECT_LT(rig.clock.nowMs() - clock, 2934);
            continue;
        }
        EXPECT_FALSE(page().rowFired(kaidah::M13_ICON_ROW));
        loadIcons(6, 7);
        rig.frame();
        EXPECT_TRUE(page().rowFired(kaidah::M13_ICON_ROW));
        PictureHolder& icon = card("m13_iconVerba");
        EXPECT_NEAR(icon.y(), page().target(&icon)->y + 40 * 0.88f, 1e-3) << "from 40 px below, one step";
        EXPECT_NEAR(icon.scaleX(), page().target(&icon)->scaleX * (0.85f + 0.15f * 0.12f), 1e-4);
    }
}

// Each of the six hotspots lies over its word's fractions of the sentence and opens its card; each
// icon opens its own. One card at a time, growing from its corner; the same word replays it.
TEST_F(Page1, HotspotsAndIconsOpenTheirCardsOneAtATime) {
    runToRest();
    PictureHolder& sentence = card(kaidah::M13_SENTENCE);
    const auto* s = page().target(&sentence);
    const float w = 1050 * s->scaleX, h = 145 * s->scaleY;
    for (const auto& spot : kaidah::WordClassCards::hotspots()) {
        SCOPED_TRACE(spot.name);
        DisplayObject* hot = page().layer(3)->getChildByName(spot.name);
        ASSERT_NE(hot, nullptr);
        Rect r = hot->getBounds(nullptr);
        EXPECT_NEAR(r.x, s->x + w * spot.fx, 0.01);
        EXPECT_NEAR(r.y, s->y + h * spot.fy, 0.01);
        EXPECT_NEAR(r.width, w * spot.fw, 0.01);
        EXPECT_NEAR(r.height, h * spot.fh, 0.01);
        EXPECT_TRUE(hot->buttonMode());
        clickAt(centre(*hot));
        EXPECT_EQ(visibleCards(), std::vector<std::string> { spot.card });
        rig.frame();
        PictureHolder& c = card(spot.card);
        const auto* t = page().target(&c);
        EXPECT_NEAR(c.alpha(), 0.18f, 1e-5);
        EXPECT_NEAR(c.scaleX(), t->scaleX * (0.2f + 0.8f * 0.2f), 1e-4);
        EXPECT_EQ(c.x(), t->x);
        EXPECT_EQ(c.y(), t->y);
        EXPECT_EQ(c.parent()->childAt(c.parent()->numChildren() - 1), &c) << "on top of the popup layer";
        rig.runFor(1000);
    }
    for (const auto& cat : kaidah::WordClassCards::categories()) {
        SCOPED_TRACE(cat.icon);
        clickOn(cat.icon);
        EXPECT_EQ(visibleCards(), std::vector<std::string> { cat.card });
        rig.runFor(500);
    }

    // The shown card's word again: it vanishes and grows in afresh.
    clickOn("m13_hotBulat");
    rig.runFor(1000);
    PictureHolder& adj = card("m13_adjektiva");
    EXPECT_GT(adj.alpha(), 0.99f);
    clickOn("m13_hotBulat");
    EXPECT_EQ(adj.alpha(), 0);
    EXPECT_FLOAT_EQ(adj.scaleX(), page().target(&adj)->scaleX * 0.2f);
    EXPECT_EQ(visibleCards(), std::vector<std::string> { "m13_adjektiva" });
    // Clicks on the card itself do nothing.
    clickAt(centre(adj));
    EXPECT_EQ(visibleCards(), std::vector<std::string> { "m13_adjektiva" });
}

// Before the sentence's cue the hotspots show the hand cursor over empty ground and ignore
// clicks; hidden icons take no pointer input. A narration shorter than 1.9 s turns interaction
// on at its end, before the sentence shows.
TEST_F(Page1, ClicksActFromTheSentenceOrTheNarrationsEnd) {
    for (int64_t narration : { 6000, 1000 }) {
        SCOPED_TRACE(narration);
        open();
        loadCounted();
        loadIcons();
        loadSounds(narration);
        rig.runFor(600);
        DisplayObject* hot = page().layer(3)->getChildByName("m13_hotPiranti");
        ASSERT_NE(hot, nullptr);
        stage->pointerMove(centre(*hot).x, centre(*hot).y);
        EXPECT_TRUE(stage->wantsHandCursor());
        EXPECT_FALSE(card(kaidah::M13_SENTENCE).visible());
        clickOn("m13_hotPiranti");
        EXPECT_TRUE(visibleCards().empty());
        DisplayObject* icon = &card("m13_iconNomina");
        EXPECT_NE(stage->hitAt(centre(*icon).x, centre(*icon).y), icon) << "a hidden icon is not hit";

        rig.runFor(1000); // 1600 ms: past a short narration's end, before the sentence
        EXPECT_FALSE(card(kaidah::M13_SENTENCE).visible());
        clickOn("m13_hotPiranti");
        EXPECT_EQ(words().interactionActive(), narration < 1900);
        EXPECT_EQ(visibleCards().size(), narration < 1900 ? 1u : 0u);
        rig.runFor(400);
        EXPECT_TRUE(words().interactionActive()) << "on from the sentence's cue";
        EXPECT_TRUE(card(kaidah::M13_SENTENCE).visible());
        clickOn("m13_hotWadah");
        EXPECT_EQ(visibleCards(), std::vector<std::string> { "m13_nomina" });
    }
}

// A risen icon pulses under the pointer and settles back; the pointer leaving puts it back at once.
TEST_F(Page1, IconsPulseUnderThePointer) {
    runToRest();
    PictureHolder& icon = card("m13_iconIstilah");
    const auto* t = page().target(&icon);
    Point at = centre(icon);
    stage->pointerMove(at.x, at.y);
    EXPECT_FLOAT_EQ(icon.scaleX(), t->scaleX * 1.06f);
    EXPECT_EQ(icon.x(), t->x) << "from its top-left corner";
    rig.runFor(1000);
    EXPECT_NEAR(icon.scaleX(), t->scaleX, t->scaleX * 0.002f) << "the pulse has faded under a still pointer";
    stage->pointerMove(at.x, at.y - 300);
    EXPECT_FLOAT_EQ(icon.scaleX(), t->scaleX);
}

// A missing counted picture: page 1 stays empty and silent, with no hotspot, and continue still
// leads on. A missing icon: the row never rises, and the hotspots still open the cards.
TEST_F(Page1, AMissingPictureEmptiesThePageAMissingIconOnlyTheRow) {
    open();
    rig.pictures.fail("m13_petunjuk.png");
    loadPictures();
    rig.runFor(5000);
    EXPECT_FALSE(page().isStarted());
    EXPECT_FALSE(rig.sounds.requested("kaidah1.mp3"));
    EXPECT_EQ(page().layer(3)->numChildren(), 0);
    clickContinue();
    EXPECT_EQ(lesson->currentFrame(), 2);

    open();
    loadCounted();
    ASSERT_TRUE(rig.pictures.fail("m13_kartu_deskripsi.png")) << "the icon's own load";
    loadIcons(0, 5);
    ASSERT_TRUE(rig.pictures.complete("m13_kartu_konjungsi.png", 330, 220));
    loadSounds(6000);
    rig.runFor(10000);
    EXPECT_FALSE(page().rowFired(kaidah::M13_ICON_ROW));
    for (const auto& cat : kaidah::WordClassCards::categories())
        EXPECT_FALSE(seen(card(cat.icon))) << cat.icon;
    clickOn("m13_hotDan");
    EXPECT_EQ(visibleCards(), std::vector<std::string> { "m13_konjungsi" });
}
