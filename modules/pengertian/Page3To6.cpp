// Pages 3 to 6: cover background under a light tint, slides by an offset from the card's place,
// one easing step for every entrance, no shadow. Page 3 pops keeping its top edge; pages 4 to 6
// pop from the top-left corner, dropped a few pixels.
#include "modules/pengertian/PengertianPages.h"

namespace velunta::pengertian {

namespace {

// Every page here zooms the same cover under a tint of its own; page 3 zooms a little further.
LessonPageSpec offsetPage(int n, uint32_t tintRgb, float tintAlpha, float startFactor = 1.055f,
                          float targetFactor = 1.02f) {
    // The base settings come first because the lines below overwrite some of them. popStart and
    // endRule are left to each page, since they differ between the callers.
    LessonPageSpec s = basePage(n);
    s.form = PageForm::CoverTint;
    // The default factors run from 1.055 to 1.02 and page 3 passes 1.06 and 1.025, so both cover
    // the same distance of 0.035 and page 3 just stays 0.005 larger.
    s.cover = { "image/bg_materi3.png", startFactor, targetFactor, 0.035f, 0.0025f, tintRgb, tintAlpha, 0.025f };
    // With Offset, a slide row's start is added to the card's own place, so moving a box moves its
    // starting point too. A title at y 24 with start -80 begins at y -56.
    s.slideStart = SlideStart::Offset;
    s.easing = Easing::OneStep;
    return s;
}

// A page's cards of one size and its rows of one entrance are named once per page; the tables
// give what differs.
struct Size {
    float width;
    float height;
};

// The last three values of a row, bundled so that rows sharing an entrance can't drift apart when
// one of them is tuned.
struct Enter {
    Entrance entrance;
    // Read according to the entrance: a scale for Pop, such as 0.55, and a signed pixel offset for
    // SlideX and SlideY, where negative means from the left or from above.
    float start;
    float rate;
};

// Joins a card's own position with a size shared by its group, so changing the Size constant
// resizes the whole group while the top-left corners stay put.
constexpr CardBox at(float x, float y, Size size) { return { x, y, size.width, size.height }; }

// `stack` is 1-based as in the tables (1 = lowest card, just above the tint).
CardSpec stacked(std::string role, std::string file, CardBox box, int stack, bool centred = false) {
    CardSpec c { std::move(role), std::move(file), box, centred };
    // The spec counts from 0, so table number 1 becomes 0. Numbers passed in must start at 1 and
    // be unique within a page for the order to be definite.
    c.stack = stack - 1;
    return c;
}

// A row that brings in one card.
CueRow cue(std::string name, int thresholdMs, std::string card, Enter enter) {
    // The single role becomes a list of one, the form a row needs because it can also bring in
    // several cards at once.
    return { std::move(name), thresholdMs, { std::move(card) }, enter.entrance, enter.start, enter.rate };
}

} // namespace

LessonPageSpec page3() {
    LessonPageSpec s = offsetPage(3, 0x102B23, 0.14f, 1.06f, 1.025f);
    s.popStart = PopStart::TopEdge;
    s.endRule = EndRule::ExitAtOnce;
    // Requested (and stacked) title, definition, the steps and arrows, then the two students, so
    // the students lie above the steps where they overlap.
    constexpr Size SISWA { 180, 240 }, STEP { 280, 200 }, ARROW { 60, 50 };
    // With the top edge kept, a step card popping from 0.65 begins 130 pixels high and grows down
    // to 200 while its top stays at y 300. An arrow starts 45 pixels to the left: the first begins
    // at x 395, over the step that ends at 430, and slides out to 440.
    constexpr Enter STEP_POP { Entrance::Pop, 0.65f, 0.11f }, ARROW_SLIDE { Entrance::SlideX, -45, 0.14f };
    // Entries follow the order of the cues below, which is why the stack numbers jump. Each
    // student overlaps a step card by 40 by 35 pixels, so 8 and 9 must stay above the steps' 3 to
    // 7.
    s.cards = {
        stacked("m3_title", "m3_title.png", { 0, 24, 760, 90 }, 1, true),
        stacked("m3_definisi", "m3_definisi.png", { 0, 120, 900, 140 }, 2, true),
        stacked("m3_siswa_amati", "m3_siswa_amati.png", at(10, 465, SISWA), 8),
        stacked("m3_mengamati", "m3_mengamati.png", at(150, 300, STEP), 3),
        stacked("m3_arrow1", "m3_arrow1.png", at(440, 375, ARROW), 4),
        stacked("m3_memahami", "m3_memahami.png", at(500, 300, STEP), 5),
        stacked("m3_siswa_catat", "m3_siswa_catat.png", at(1090, 465, SISWA), 9),
        stacked("m3_arrow2", "m3_arrow2.png", at(790, 375, ARROW), 6),
        stacked("m3_menginformasikan", "m3_menginformasikan.png", at(850, 300, STEP), 7),
    };
    // Each arrow is cued 800 ms before the step it leads to, as 9200 before 10000; shift the two
    // together. The students mirror each other with offsets of -170 and 170, and each starts with
    // 20 of its 180 pixels still on the stage.
    s.rows = {
        { "m3_showTitle", 300, { "m3_title" }, Entrance::SlideY, -80, 0.09f },
        { "m3_showDefinisi", 2200, { "m3_definisi" }, Entrance::Pop, 0.82f, 0.09f },
        { "m3_showSiswaAmati", 5300, { "m3_siswa_amati" }, Entrance::SlideX, -170, 0.085f },
        cue("m3_showMengamati", 7100, "m3_mengamati", STEP_POP),
        cue("m3_showArrow1", 9200, "m3_arrow1", ARROW_SLIDE),
        cue("m3_showMemahami", 10000, "m3_memahami", STEP_POP),
        { "m3_showSiswaCatat", 12500, { "m3_siswa_catat" }, Entrance::SlideX, 170, 0.085f },
        cue("m3_showArrow2", 14000, "m3_arrow2", ARROW_SLIDE),
        cue("m3_showMenginformasikan", 14800, "m3_menginformasikan", STEP_POP),
    };
    return s;
}

LessonPageSpec page4() {
    LessonPageSpec s = offsetPage(4, 0x12301F, 0.11f);
    s.popStart = PopStart::Dropped;
    // Added to the y of a popping card's start only. A label at (70, 200) begins at (70, 215) with
    // scale 0.55, so 88 pixels wide, then rises and grows into its box.
    s.popDropPx = 15;
    s.endRule = EndRule::ExitAtOnce;
    // Lies after the last row's threshold of 10800. No other page in this group sets it.
    s.pinMs = 12454;
    // Left half: the set of items with its labels and the observing student in front; right
    // half: result, checklist, opinion and note, the opinion's student in the corner; footer on top.
    constexpr Size LABEL { 160, 56 };
    constexpr Enter LABEL_POP { Entrance::Pop, 0.55f, 0.13f };
    // The labels take 4 to 7 because they lie on the m4_piranti picture at 3. The footer needs the
    // highest number: centred, it spans x 190 to 1090 and crosses the lower part of m4_siswaAmati,
    // which is at 12.
    s.cards = {
        stacked("m4_title", "m4_title.png", { 0, 18, 760, 80 }, 1, true),
        stacked("m4_subtitle", "m4_subtitle.png", { 40, 104, 560, 60 }, 2),
        stacked("m4_piranti", "m4_piranti_pedaq.png", { 40, 175, 560, 420 }, 3),
        stacked("m4_siswaAmati", "m4_siswa_amati.png", { 470, 430, 170, 290 }, 12),
        stacked("m4_labelSirih", "m4_label_sirih.png", at(70, 200, LABEL), 4),
        stacked("m4_labelLegundi", "m4_label_legundi.png", at(330, 200, LABEL), 5),
        stacked("m4_labelPinang", "m4_label_pinang.png", at(40, 380, LABEL), 6),
        stacked("m4_labelKapur", "m4_label_kapur.png", at(220, 540, LABEL), 7),
        stacked("m4_hasil", "m4_hasil_pengamatan.png", { 680, 110, 560, 160 }, 8),
        stacked("m4_checklist", "m4_checklist.png", { 680, 280, 560, 130 }, 9),
        stacked("m4_opini", "m4_opini.png", { 680, 420, 420, 120 }, 10),
        stacked("m4_siswaOpini", "m4_siswa_opini.png", { 1110, 430, 160, 280 }, 13),
        stacked("m4_keterangan", "m4_keterangan.png", { 680, 550, 420, 90 }, 11),
        stacked("m4_footer", "m4_footer.png", { 0, 650, 900, 60 }, 14, true),
    };
    // The picture is cued at 1300, ahead of the labels that lie on it, which follow from 2500 at
    // 400 ms steps. Row names needn't equal roles: m4_showSirih brings in m4_labelSirih, and it is
    // the role that has to match the card table.
    s.rows = {
        { "m4_showTitle", 200, { "m4_title" }, Entrance::SlideY, -70, 0.1f },
        { "m4_showSubtitle", 900, { "m4_subtitle" }, Entrance::SlideX, -90, 0.1f },
        { "m4_showPiranti", 1300, { "m4_piranti" }, Entrance::Pop, 0.88f, 0.065f },
        { "m4_showSiswaAmati", 2000, { "m4_siswaAmati" }, Entrance::SlideY, 110, 0.09f },
        cue("m4_showSirih", 2500, "m4_labelSirih", LABEL_POP),
        cue("m4_showLegundi", 2900, "m4_labelLegundi", LABEL_POP),
        cue("m4_showPinang", 3300, "m4_labelPinang", LABEL_POP),
        cue("m4_showKapur", 3700, "m4_labelKapur", LABEL_POP),
        { "m4_showHasil", 4200, { "m4_hasil" }, Entrance::SlideX, 150, 0.085f },
        { "m4_showChecklist", 6300, { "m4_checklist" }, Entrance::SlideX, 120, 0.09f },
        { "m4_showOpini", 8200, { "m4_opini" }, Entrance::Pop, 0.72f, 0.11f },
        { "m4_showSiswaOpini", 8700, { "m4_siswaOpini" }, Entrance::SlideX, 100, 0.085f },
        { "m4_showKeterangan", 10100, { "m4_keterangan" }, Entrance::Pop, 0.75f, 0.12f },
        { "m4_showFooter", 10800, { "m4_footer" }, Entrance::SlideY, 55, 0.1f },
    };
    return s;
}

LessonPageSpec page5() {
    LessonPageSpec s = offsetPage(5, 0x0F2A22, 0.10f);
    s.popStart = PopStart::Dropped;
    s.popDropPx = 12;
    // Pages 5 and 6 take EndDelay where pages 3 and 4 take ExitAtOnce, so the rule is set in each
    // page and not in offsetPage.
    s.endRule = EndRule::EndDelay;
    // Left half: the student in front of the set of items and its four labels; right half: the
    // header over a column of five equal rows; footer at the bottom left.
    constexpr Size LABEL { 150, 50 }, INFO { 500, 60 };
    // An info row travels from x 860 to 720. Being 500 wide, it begins with its last 80 pixels
    // beyond the right edge of the stage.
    constexpr Enter LABEL_POP { Entrance::Pop, 0.55f, 0.12f }, INFO_SLIDE { Entrance::SlideX, 140, 0.1f };
    // List order and stack order agree here, so a card inserted in the middle means renumbering
    // those after it. The info rows are 60 high and placed 70 apart, leaving 10 pixels between
    // them; a taller INFO needs new y values as well.
    s.cards = {
        stacked("m5_title", "m5_title.png", { 0, 18, 760, 80 }, 1, true),
        stacked("m5_intro", "m5_intro.png", { 200, 100, 700, 70 }, 2),
        stacked("m5_piranti", "m5_piranti_pedaq.png", { 160, 190, 460, 440 }, 3),
        stacked("m5_siswa", "m5_siswa_amati.png", { 10, 300, 200, 410 }, 4),
        stacked("m5_sirih", "m5_label_sirih.png", at(200, 210, LABEL), 5),
        stacked("m5_legundi", "m5_label_legundi.png", at(420, 210, LABEL), 6),
        stacked("m5_pinang", "m5_label_pinang.png", at(200, 540, LABEL), 7),
        stacked("m5_kapur", "m5_label_kapur.png", at(420, 540, LABEL), 8),
        stacked("m5_infoHeader", "m5_info_header.png", { 700, 190, 520, 70 }, 9),
        stacked("m5_identitas", "m5_identitas.png", at(720, 270, INFO), 10),
        stacked("m5_ciri", "m5_ciri.png", at(720, 340, INFO), 11),
        stacked("m5_bagian", "m5_bagian.png", at(720, 410, INFO), 12),
        stacked("m5_fungsi", "m5_fungsi.png", at(720, 480, INFO), 13),
        stacked("m5_konteks", "m5_konteks.png", at(720, 550, INFO), 14),
        stacked("m5_footer", "m5_footer.png", { 40, 650, 700, 60 }, 15),
    };
    // Labels follow one another at 500 ms and info rows at 1500 ms, the header being cued 1000 ms
    // before the first info row.
    s.rows = {
        { "m5_showTitle", 300, { "m5_title" }, Entrance::SlideY, -80, 0.09f },
        { "m5_showIntro", 1200, { "m5_intro" }, Entrance::Pop, 0.86f, 0.085f },
        { "m5_showPiranti", 2500, { "m5_piranti" }, Entrance::Pop, 0.88f, 0.065f },
        { "m5_showSiswa", 3000, { "m5_siswa" }, Entrance::SlideX, -150, 0.08f },
        cue("m5_showSirih", 4000, "m5_sirih", LABEL_POP),
        cue("m5_showLegundi", 4500, "m5_legundi", LABEL_POP),
        cue("m5_showPinang", 5000, "m5_pinang", LABEL_POP),
        cue("m5_showKapur", 5500, "m5_kapur", LABEL_POP),
        { "m5_showInfoHeader", 6500, { "m5_infoHeader" }, Entrance::SlideX, 100, 0.09f },
        cue("m5_showIdentitas", 7500, "m5_identitas", INFO_SLIDE),
        cue("m5_showCiri", 9000, "m5_ciri", INFO_SLIDE),
        cue("m5_showBagian", 10500, "m5_bagian", INFO_SLIDE),
        cue("m5_showFungsi", 12000, "m5_fungsi", INFO_SLIDE),
        cue("m5_showKonteks", 13500, "m5_konteks", INFO_SLIDE),
        { "m5_showFooter", 14800, { "m5_footer" }, Entrance::SlideY, 55, 0.09f },
    };
    return s;
}

LessonPageSpec page6() {
    LessonPageSpec s = offsetPage(6, 0x112E24, 0.10f);
    s.popStart = PopStart::Dropped;
    s.popDropPx = 15;
    s.endRule = EndRule::EndDelay;
    // Title, two instructions, the two students framing seven materials in two rows, the
    // instruction on what to find, five aspects in a row, footer; loaded and stacked in this order.
    constexpr Size INSTRUKSI { 560, 70 }, SISWA { 190, 300 }, BAHAN { 200, 140 }, ASPEK { 230, 80 };
    // A material pops from 0.45, so it begins 90 by 63 pixels instead of 200 by 140, and 15 pixels
    // low.
    constexpr Enter BAHAN_POP { Entrance::Pop, 0.45f, 0.12f }, ASPEK_SLIDE { Entrance::SlideY, 80, 0.12f };
    // These entries carry no stack numbers, so moving one changes what it covers. The upper
    // materials are 210 apart, and the lower row starts 105 further right, at 325 instead of 220,
    // so its three cards sit centred under the four. The five aspects are 250 apart and run from
    // 25 to 1255, leaving equal margins of 25.
    s.cards = {
        { "m6_title", "m6_title.png", { 0, 14, 760, 76 }, true },
        { "m6_instruksiPiranti", "m6_instruksi_piranti.png", at(40, 96, INSTRUKSI) },
        { "m6_introFakta", "m6_intro_fakta.png", at(680, 96, INSTRUKSI) },
        { "m6_siswaLup", "m6_siswa_lup.png", at(10, 180, SISWA) },
        { "m6_siswaCatat", "m6_siswa_catat.png", at(1080, 180, SISWA) },
        { "m6_daunSirih", "m6_daun_sirih.png", at(220, 180, BAHAN) },
        { "m6_legundi", "m6_legundi.png", at(430, 180, BAHAN) },
        { "m6_pinang", "m6_pinang.png", at(640, 180, BAHAN) },
        { "m6_kapur", "m6_kapur.png", at(850, 180, BAHAN) },
        { "m6_air", "m6_air.png", at(325, 330, BAHAN) },
        { "m6_janurKain", "m6_janur_kain_putih.png", at(535, 330, BAHAN) },
        { "m6_bahanAlam", "m6_bahan_alam_lainnya.png", at(745, 330, BAHAN) },
        { "m6_instruksiTemukan", "m6_instruksi_temukan.png", { 0, 480, 800, 60 }, true },
        { "m6_identitas", "m6_identitas.png", at(25, 550, ASPEK) },
        { "m6_ciri", "m6_ciri.png", at(275, 550, ASPEK) },
        { "m6_bagian", "m6_bagian.png", at(525, 550, ASPEK) },
        { "m6_fungsi", "m6_fungsi.png", at(775, 550, ASPEK) },
        { "m6_konteks", "m6_konteks.png", at(1025, 550, ASPEK) },
        { "m6_footer", "m6_footer.png", { 0, 650, 900, 60 }, true },
    };
    // Thresholds rise down the table. Materials come 500 ms apart; the aspects wait until the
    // instruction above them has been cued at 6400, then begin 80 pixels low, at y 630, and slide
    // up to 550. The footer, which lies in the space they pass through, is cued last.
    s.rows = {
        { "m6_showTitle", 200, { "m6_title" }, Entrance::SlideY, -70, 0.1f },
        { "m6_showInstruksiPiranti", 800, { "m6_instruksiPiranti" }, Entrance::SlideX, -100, 0.1f },
        { "m6_showIntroFakta", 1400, { "m6_introFakta" }, Entrance::SlideX, 100, 0.1f },
        { "m6_showSiswaLup", 2000, { "m6_siswaLup" }, Entrance::SlideX, -130, 0.1f },
        { "m6_showSiswaCatat", 2300, { "m6_siswaCatat" }, Entrance::SlideX, 130, 0.1f },
        cue("m6_showSirih", 2800, "m6_daunSirih", BAHAN_POP),
        cue("m6_showLegundi", 3300, "m6_legundi", BAHAN_POP),
        cue("m6_showPinang", 3800, "m6_pinang", BAHAN_POP),
        cue("m6_showKapur", 4300, "m6_kapur", BAHAN_POP),
        cue("m6_showAir", 4800, "m6_air", BAHAN_POP),
        cue("m6_showJanur", 5300, "m6_janurKain", BAHAN_POP),
        cue("m6_showBahanAlam", 5800, "m6_bahanAlam", BAHAN_POP),
        { "m6_showInstruksiTemukan", 6400, { "m6_instruksiTemukan" }, Entrance::Pop, 0.8f, 0.1f },
        cue("m6_showIdentitas", 7200, "m6_identitas", ASPEK_SLIDE),
        cue("m6_showCiri", 8000, "m6_ciri", ASPEK_SLIDE),
        cue("m6_showBagian", 8700, "m6_bagian", ASPEK_SLIDE),
        cue("m6_showFungsi", 9400, "m6_fungsi", ASPEK_SLIDE),
        cue("m6_showKonteks", 10100, "m6_konteks", ASPEK_SLIDE),
        { "m6_showFooter", 10800, { "m6_footer" }, Entrance::SlideY, 45, 0.12f },
    };
    return s;
}

} // namespace velunta::pengertian
