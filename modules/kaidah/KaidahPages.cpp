// The rules lesson's three pages as tables on the lesson kit. Every page brings its pictures in on
// the millisecond clock from its page clock rather than at narration positions: pages 1 and 2 by
// timed rows from the moment their counted pictures have all loaded, page 3 each picture at its
// own delay from the page's build.
#include "modules/kaidah/KaidahPages.h"

#include <string>

#include "modules/kaidah/WordClassCards.h"

namespace velunta::kaidah {

namespace {

// A timed row with a page's easing rates.
struct Rates {
    float alpha, position, scale;
};

CueRow timed(Rates r, std::string name, int ms, std::vector<std::string> cards, Entrance entrance, float start,
             float offset = 0) {
    CueRow row { std::move(name), ms, std::move(cards), entrance, start, r.alpha, r.position, r.scale };
    row.clock = CueClock::Timed;
    row.offset = offset;
    return row;
}

// What the three pages share: no background of the kit's own, layers, timed reveals from the top-
// left corner, the lesson's backsound, the narration and its continue or back buttons.
LessonPageSpec basePage(const char* prefix, const char* narration, float narrationVolume, float bgVolume) {
    LessonPageSpec s;
    s.logPrefix = prefix;
    s.form = PageForm::Stretched;
    s.stretched = { "", 0.025f };
    s.popStart = PopStart::TopLeft;
    s.slideStart = SlideStart::Offset;
    s.easing = Easing::OneStep;
    s.easeSkipsInvisible = true;
    s.backsound = { "audio/bg_materi.mp3", BG_LOOPS, bgVolume };
    s.narration = { narration, 0, narrationVolume };
    return s;
}

CardSpec layered(std::string role, std::string file, CardBox box, int layer, bool centred = false) {
    CardSpec c { std::move(role), std::move(file), box, centred };
    c.layer = layer;
    return c;
}

// Page 3's pictures each bring themselves in at their delay, through the box image loader.
CardSpec delayed(std::string role, std::string path, CardBox box, int layer, int delayMs) {
    CardSpec c = layered(std::move(role), std::move(path), box, layer);
    c.counted = false;
    c.revealDelayMs = delayMs;
    return c;
}

} // namespace

// Title, label, instruction and the two-line sentence enter one after another; the word-class
// cards wait hidden under the sentence; the icon row rises along the bottom once all seven have
// loaded. No end rule: the page stays until continue.
LessonPageSpec page1() {
    LessonPageSpec s = basePage("M13", "audio/kaidah1.mp3", M13_VOLUME_NARASI, M13_VOLUME_BG);
    s.layers = { "m13_layerContent", "m13_layerKategori", "m13_layerPopup", "m13_layerHotspot" };
    s.cardFolder = "image/materi13/";
    s.cards = {
        layered("m13_title", "m13_title.png", { 105, 35, 390, 105 }, 0),
        layered("m13_contoh", "m13_contoh_analisis.png", { 510, 50, 285, 62 }, 0),
        layered("m13_petunjuk", "m13_petunjuk.png", { 820, 105, 300, 70 }, 0),
        layered(M13_SENTENCE, "m13_kalimat.png", { 0, 180, 1050, 145 }, 0, true),
    };
    for (const auto& c : WordClassCards::categories())
        s.cards.push_back(layered(c.card, c.file, { 0, 350, 330, 220 }, 2, true));
    std::vector<std::string> icons;
    int slot = 0;
    const float rowLeft = (1280 - (M13_ICON_COUNT * M13_SLOT_W + (M13_ICON_COUNT - 1) * M13_SLOT_GAP)) / 2;
    for (const auto& c : WordClassCards::categories()) {
        CardSpec icon = layered(c.icon, c.file,
                                { rowLeft + (M13_SLOT_W + M13_SLOT_GAP) * slot++, M13_ROW_BOTTOM - M13_SLOT_H,
                                  M13_SLOT_W, M13_SLOT_H },
                                1);
        icon.counted = false;
        icon.batch = M13_ICON_BATCH;
        icon.bottomInBox = true;
        s.cards.push_back(icon);
        icons.emplace_back(c.icon);
    }
    const Rates r { 0.13f, 0.12f, 0.12f };
    s.rows = {
        timed(r, "m13_showTitle", 250, { "m13_title" }, Entrance::SlideY, -30),
        timed(r, "m13_showContoh", 800, { "m13_contoh" }, Entrance::Pop, 0.75f),
        timed(r, "m13_showPetunjuk", 1300, { "m13_petunjuk" }, Entrance::SlideY, -20),
        timed(r, M13_SENTENCE_ROW, 1900, { M13_SENTENCE }, Entrance::Pop, 0.88f),
        timed(r, M13_ICON_ROW, 2900, icons, Entrance::Rise, 0.85f, 40),
    };
    s.pageClock = PageClockStart::PageStart;
    s.endRule = EndRule::None;
    s.useContinueButton = true;
    s.addOn = pageAddOn<WordClassCards>();
    return s;
}

// The iceberg, the two meaning cards, the example and its two meanings; the background shows at
// once with them. At the narration's end everything is at rest; 10 s later the page shrinks and
// fades to page 3.
LessonPageSpec page2() {
    LessonPageSpec s = basePage("M15", "audio/kaidah3.mp3", M15_VOLUME_NARASI, M15_VOLUME_BG);
    s.stretched.file = "image/materi15/m15_background.png";
    s.stretched.counted = true;
    s.layers = { "m15_layerBG", "m15_layerContent" };
    s.cardFolder = "image/materi15/";
    s.cards = {
        layered("m15_title", "m15_title.png", { 45, 35, 430, 125 }, 1),
        layered("m15_iceberg", "m15_iceberg.png", { 45, 180, 410, 440 }, 1),
        layered("m15_tersurat", "m15_kartu_tersurat.png", { 475, 155, 330, 190 }, 1),
        layered("m15_tersirat", "m15_kartu_tersirat.png", { 830, 155, 330, 190 }, 1),
        layered("m15_contoh", "m15_contoh.png", { 485, 355, 690, 150 }, 1),
        layered("m15_contohTersurat", "m15_contoh_tersurat.png", { 485, 525, 330, 145 }, 1),
        layered("m15_contohTersirat", "m15_contoh_tersirat.png", { 835, 525, 330, 145 }, 1),
    };
    const Rates r { 0.12f, 0.12f, 0.1f };
    s.rows = {
        timed(r, "m15_showTitle", 300, { "m15_title" }, Entrance::SlideX, -50),
        timed(r, "m15_showIceberg", 1300, { "m15_iceberg" }, Entrance::Pop, 0.82f),
        timed(r, "m15_showTersurat", 3000, { "m15_tersurat" }, Entrance::SlideX, 60),
        timed(r, "m15_showTersirat", 4800, { "m15_tersirat" }, Entrance::SlideX, 60),
        timed(r, "m15_showContoh", 6800, { "m15_contoh" }, Entrance::Pop, 0.9f),
        timed(r, "m15_showContohTersurat", 8500, { "m15_contohTersurat" }, Entrance::SlideY, 45),
        timed(r, "m15_showContohTersirat", 10300, { "m15_contohTersirat" }, Entrance::SlideY, 45),
    };
    s.pageClock = PageClockStart::PageStart;
    s.narrationEndShow = NarrationEndShow::RestRevealed;
    s.endRule = EndRule::EndDelay;
    s.endDelayMs = M15_DELAY_AKHIR;
    s.exit = { 0.035f, 0.03f, true, 0.97f, 0.08f, true };
    s.useContinueButton = true;
    s.useBackButton = true;
    return s;
}

// Page 2's title and iceberg beside a warning, a formula and four question cards, each fading in
// at its own time from the page's build; nothing is counted and nothing takes the pointer. 10 s
// after the narration the page fades out, without shrinking, and the lesson ends.
LessonPageSpec page3() {
    LessonPageSpec s = basePage("M16", "audio/kaidah4.mp3", M16_VOLUME_NARASI, M16_VOLUME_BG);
    s.layers = { "m16_layerBG", "m16_layerContent" };
    s.cards = {
        delayed("m16_background", "image/materi15/m15_background.png", { 0, 0, 1280, 720 }, 0, 0),
        delayed("m16_title", "image/materi15/m15_title.png", { 40, 30, 400, 115 }, 1, 200),
        delayed("m16_iceberg", "image/materi15/m15_iceberg.png", { 45, 175, 390, 460 }, 1, 900),
        delayed("m16_peringatan", "image/materi16/m16_peringatan.png", { 480, 125, 680, 145 }, 1, 2000),
        delayed("m16_formula", "image/materi16/m16_formula.png", { 480, 285, 680, 105 }, 1, 4000),
        delayed("m16_fakta", "image/materi16/m16_pertanyaan_fakta.png", { 475, 415, 320, 105 }, 1, 6000),
        delayed("m16_bukti", "image/materi16/m16_pertanyaan_bukti.png", { 825, 415, 320, 105 }, 1, 7400),
        delayed("m16_sumber", "image/materi16/m16_pertanyaan_sumber.png", { 475, 540, 320, 115 }, 1, 8800),
        delayed("m16_logis", "image/materi16/m16_pertanyaan_logis.png", { 825, 540, 320, 115 }, 1, 10200),
    };
    s.cards.front().showsAtNarrationEnd = false;
    s.cardLoading = CardLoading::BoxLoader;
    s.ignoresPointer = true;
    s.pageClock = PageClockStart::PageBuild;
    s.narrationEndShow = NarrationEndShow::ShowDelayed;
    s.endRule = EndRule::EndDelay;
    s.endDelayMs = M16_DELAY_AKHIR;
    s.exit.scales = false;
    s.useBackButton = true;
    return s;
}

LessonPlan lessonPlan() {
    LessonPlan plan;
    plan.name = "kaidah";
    plan.pageCount = PAGE_COUNT;
    plan.page = pageSpec;
    plan.continueButton = { CONTINUE_BUTTON, CONTINUE_BOX, 1, 2 };
    plan.backButton = { BACK_BUTTON, BACK_BOX, 2, 3 };
    plan.exitAtEnd = ExitEvent::PageMateriMenu;
    plan.exitByContinue = ExitEvent::PageMateriMenu; // page 3 has no continue
    plan.pageTrace = "KAIDAH PAGE: ";
    plan.traceAtEnd = "KAIDAH 3 -> MENU MATERI";
    return plan;
}

LessonPageSpec pageSpec(int n) {
    switch (n) {
    case 1: return page1();
    case 2: return page2();
    case 3: return page3();
    default: return {};
    }
}

} // namespace velunta::kaidah
