// Pages 3 to 6: cover background under a light tint, slides by an offset from the card's place,
// one easing step for every entrance, no shadow. Page 3 pops keeping its top edge; pages 4 to 6
// pop from the top-left corner, dropped a few pixels.
#include "modules/pengertian/PengertianPages.h"

namespace velunta::pengertian {

namespace {

LessonPageSpec offsetPage(int n) {
    LessonPageSpec s = basePage(n);
    s.form = PageForm::CoverTint;
    s.slideStart = SlideStart::Offset;
    s.easing = Easing::OneStep;
    return s;
}

// `stack` is 1-based as in the tables (1 = lowest card, just above the tint).
CardSpec stacked(std::string role, std::string file, CardBox box, int stack, bool centred = false) {
    CardSpec c { std::move(role), std::move(file), box, centred };
    c.stack = stack - 1;
    return c;
}

} // namespace

LessonPageSpec page3() {
    LessonPageSpec s = offsetPage(3);
    s.cover = { "image/bg_materi3.png", 1.06f, 1.025f, 0.035f, 0.0025f, 0x102B23, 0.14f, 0.025f };
    s.popStart = PopStart::TopEdge;
    s.endRule = EndRule::ExitAtOnce;
    // Requested (and stacked) title, definition, the steps and arrows, then the two students, so
    // the students lie above the steps where they overlap.
    s.cards = {
        stacked("m3_title", "m3_title.png", { 0, 24, 760, 90 }, 1, true),
        stacked("m3_definisi", "m3_definisi.png", { 0, 120, 900, 140 }, 2, true),
        stacked("m3_siswa_amati", "m3_siswa_amati.png", { 10, 465, 180, 240 }, 8),
        stacked("m3_mengamati", "m3_mengamati.png", { 150, 300, 280, 200 }, 3),
        stacked("m3_arrow1", "m3_arrow1.png", { 440, 375, 60, 50 }, 4),
        stacked("m3_memahami", "m3_memahami.png", { 500, 300, 280, 200 }, 5),
        stacked("m3_siswa_catat", "m3_siswa_catat.png", { 1090, 465, 180, 240 }, 9),
        stacked("m3_arrow2", "m3_arrow2.png", { 790, 375, 60, 50 }, 6),
        stacked("m3_menginformasikan", "m3_menginformasikan.png", { 850, 300, 280, 200 }, 7),
    };
    s.rows = {
        { "m3_showTitle", 300, { "m3_title" }, Entrance::SlideY, -80, 0.09f },
        { "m3_showDefinisi", 2200, { "m3_definisi" }, Entrance::Pop, 0.82f, 0.09f },
        { "m3_showSiswaAmati", 5300, { "m3_siswa_amati" }, Entrance::SlideX, -170, 0.085f },
        { "m3_showMengamati", 7100, { "m3_mengamati" }, Entrance::Pop, 0.65f, 0.11f },
        { "m3_showArrow1", 9200, { "m3_arrow1" }, Entrance::SlideX, -45, 0.14f },
        { "m3_showMemahami", 10000, { "m3_memahami" }, Entrance::Pop, 0.65f, 0.11f },
        { "m3_showSiswaCatat", 12500, { "m3_siswa_catat" }, Entrance::SlideX, 170, 0.085f },
        { "m3_showArrow2", 14000, { "m3_arrow2" }, Entrance::SlideX, -45, 0.14f },
        { "m3_showMenginformasikan", 14800, { "m3_menginformasikan" }, Entrance::Pop, 0.65f, 0.11f },
    };
    return s;
}

LessonPageSpec page4() {
    LessonPageSpec s = offsetPage(4);
    s.cover = { "image/bg_materi3.png", 1.055f, 1.02f, 0.035f, 0.0025f, 0x12301F, 0.11f, 0.025f };
    s.popStart = PopStart::Dropped;
    s.popDropPx = 15;
    s.endRule = EndRule::ExitAtOnce;
    s.pinMs = 12454;
    // Left half: the set of items with its labels and the observing student in front; right
    // half: result, checklist, opinion and note, the opinion's student in the corner; footer on top.
    s.cards = {
        stacked("m4_title", "m4_title.png", { 0, 18, 760, 80 }, 1, true),
        stacked("m4_subtitle", "m4_subtitle.png", { 40, 104, 560, 60 }, 2),
        stacked("m4_piranti", "m4_piranti_pedaq.png", { 40, 175, 560, 420 }, 3),
        stacked("m4_siswaAmati", "m4_siswa_amati.png", { 470, 430, 170, 290 }, 12),
        stacked("m4_labelSirih", "m4_label_sirih.png", { 70, 200, 160, 56 }, 4),
        stacked("m4_labelLegundi", "m4_label_legundi.png", { 330, 200, 160, 56 }, 5),
        stacked("m4_labelPinang", "m4_label_pinang.png", { 40, 380, 160, 56 }, 6),
        stacked("m4_labelKapur", "m4_label_kapur.png", { 220, 540, 160, 56 }, 7),
        stacked("m4_hasil", "m4_hasil_pengamatan.png", { 680, 110, 560, 160 }, 8),
        stacked("m4_checklist", "m4_checklist.png", { 680, 280, 560, 130 }, 9),
        stacked("m4_opini", "m4_opini.png", { 680, 420, 420, 120 }, 10),
        stacked("m4_siswaOpini", "m4_siswa_opini.png", { 1110, 430, 160, 280 }, 13),
        stacked("m4_keterangan", "m4_keterangan.png", { 680, 550, 420, 90 }, 11),
        stacked("m4_footer", "m4_footer.png", { 0, 650, 900, 60 }, 14, true),
    };
    s.rows = {
        { "m4_showTitle", 200, { "m4_title" }, Entrance::SlideY, -70, 0.1f },
        { "m4_showSubtitle", 900, { "m4_subtitle" }, Entrance::SlideX, -90, 0.1f },
        { "m4_showPiranti", 1300, { "m4_piranti" }, Entrance::Pop, 0.88f, 0.065f },
        { "m4_showSiswaAmati", 2000, { "m4_siswaAmati" }, Entrance::SlideY, 110, 0.09f },
        { "m4_showSirih", 2500, { "m4_labelSirih" }, Entrance::Pop, 0.55f, 0.13f },
        { "m4_showLegundi", 2900, { "m4_labelLegundi" }, Entrance::Pop, 0.55f, 0.13f },
        { "m4_showPinang", 3300, { "m4_labelPinang" }, Entrance::Pop, 0.55f, 0.13f },
        { "m4_showKapur", 3700, { "m4_labelKapur" }, Entrance::Pop, 0.55f, 0.13f },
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
    LessonPageSpec s = offsetPage(5);
    s.cover = { "image/bg_materi3.png", 1.055f, 1.02f, 0.035f, 0.0025f, 0x0F2A22, 0.10f, 0.025f };
    s.popStart = PopStart::Dropped;
    s.popDropPx = 12;
    s.endRule = EndRule::EndDelay;
    // Left half: the student in front of the set of items and its four labels; right half: the
    // header over a column of five equal rows; footer at the bottom left.
    s.cards = {
        stacked("m5_title", "m5_title.png", { 0, 18, 760, 80 }, 1, true),
        stacked("m5_intro", "m5_intro.png", { 200, 100, 700, 70 }, 2),
        stacked("m5_piranti", "m5_piranti_pedaq.png", { 160, 190, 460, 440 }, 3),
        stacked("m5_siswa", "m5_siswa_amati.png", { 10, 300, 200, 410 }, 4),
        stacked("m5_sirih", "m5_label_sirih.png", { 200, 210, 150, 50 }, 5),
        stacked("m5_legundi", "m5_label_legundi.png", { 420, 210, 150, 50 }, 6),
        stacked("m5_pinang", "m5_label_pinang.png", { 200, 540, 150, 50 }, 7),
        stacked("m5_kapur", "m5_label_kapur.png", { 420, 540, 150, 50 }, 8),
        stacked("m5_infoHeader", "m5_info_header.png", { 700, 190, 520, 70 }, 9),
        stacked("m5_identitas", "m5_identitas.png", { 720, 270, 500, 60 }, 10),
        stacked("m5_ciri", "m5_ciri.png", { 720, 340, 500, 60 }, 11),
        stacked("m5_bagian", "m5_bagian.png", { 720, 410, 500, 60 }, 12),
        stacked("m5_fungsi", "m5_fungsi.png", { 720, 480, 500, 60 }, 13),
        stacked("m5_konteks", "m5_konteks.png", { 720, 550, 500, 60 }, 14),
        stacked("m5_footer", "m5_footer.png", { 40, 650, 700, 60 }, 15),
    };
    s.rows = {
        { "m5_showTitle", 300, { "m5_title" }, Entrance::SlideY, -80, 0.09f },
        { "m5_showIntro", 1200, { "m5_intro" }, Entrance::Pop, 0.86f, 0.085f },
        { "m5_showPiranti", 2500, { "m5_piranti" }, Entrance::Pop, 0.88f, 0.065f },
        { "m5_showSiswa", 3000, { "m5_siswa" }, Entrance::SlideX, -150, 0.08f },
        { "m5_showSirih", 4000, { "m5_sirih" }, Entrance::Pop, 0.55f, 0.12f },
        { "m5_showLegundi", 4500, { "m5_legundi" }, Entrance::Pop, 0.55f, 0.12f },
        { "m5_showPinang", 5000, { "m5_pinang" }, Entrance::Pop, 0.55f, 0.12f },
        { "m5_showKapur", 5500, { "m5_kapur" }, Entrance::Pop, 0.55f, 0.12f },
        { "m5_showInfoHeader", 6500, { "m5_infoHeader" }, Entrance::SlideX, 100, 0.09f },
        { "m5_showIdentitas", 7500, { "m5_identitas" }, Entrance::SlideX, 140, 0.1f },
        { "m5_showCiri", 9000, { "m5_ciri" }, Entrance::SlideX, 140, 0.1f },
        { "m5_showBagian", 10500, { "m5_bagian" }, Entrance::SlideX, 140, 0.1f },
        { "m5_showFungsi", 12000, { "m5_fungsi" }, Entrance::SlideX, 140, 0.1f },
        { "m5_showKonteks", 13500, { "m5_konteks" }, Entrance::SlideX, 140, 0.1f },
        { "m5_showFooter", 14800, { "m5_footer" }, Entrance::SlideY, 55, 0.09f },
    };
    return s;
}

LessonPageSpec page6() {
    LessonPageSpec s = offsetPage(6);
    s.cover = { "image/bg_materi3.png", 1.055f, 1.02f, 0.035f, 0.0025f, 0x112E24, 0.10f, 0.025f };
    s.popStart = PopStart::Dropped;
    s.popDropPx = 15;
    s.endRule = EndRule::EndDelay;
    // Title, two instructions, the two students framing seven materials in two rows, the
    // instruction on what to find, five aspects in a row, footer; loaded and stacked in this order.
    s.cards = {
        { "m6_title", "m6_title.png", { 0, 14, 760, 76 }, true },
        { "m6_instruksiPiranti", "m6_instruksi_piranti.png", { 40, 96, 560, 70 } },
        { "m6_introFakta", "m6_intro_fakta.png", { 680, 96, 560, 70 } },
        { "m6_siswaLup", "m6_siswa_lup.png", { 10, 180, 190, 300 } },
        { "m6_siswaCatat", "m6_siswa_catat.png", { 1080, 180, 190, 300 } },
        { "m6_daunSirih", "m6_daun_sirih.png", { 220, 180, 200, 140 } },
        { "m6_legundi", "m6_legundi.png", { 430, 180, 200, 140 } },
        { "m6_pinang", "m6_pinang.png", { 640, 180, 200, 140 } },
        { "m6_kapur", "m6_kapur.png", { 850, 180, 200, 140 } },
        { "m6_air", "m6_air.png", { 325, 330, 200, 140 } },
        { "m6_janurKain", "m6_janur_kain_putih.png", { 535, 330, 200, 140 } },
        { "m6_bahanAlam", "m6_bahan_alam_lainnya.png", { 745, 330, 200, 140 } },
        { "m6_instruksiTemukan", "m6_instruksi_temukan.png", { 0, 480, 800, 60 }, true },
        { "m6_identitas", "m6_identitas.png", { 25, 550, 230, 80 } },
        { "m6_ciri", "m6_ciri.png", { 275, 550, 230, 80 } },
        { "m6_bagian", "m6_bagian.png", { 525, 550, 230, 80 } },
        { "m6_fungsi", "m6_fungsi.png", { 775, 550, 230, 80 } },
        { "m6_konteks", "m6_konteks.png", { 1025, 550, 230, 80 } },
        { "m6_footer", "m6_footer.png", { 0, 650, 900, 60 }, true },
    };
    s.rows = {
        { "m6_showTitle", 200, { "m6_title" }, Entrance::SlideY, -70, 0.1f },
        { "m6_showInstruksiPiranti", 800, { "m6_instruksiPiranti" }, Entrance::SlideX, -100, 0.1f },
        { "m6_showIntroFakta", 1400, { "m6_introFakta" }, Entrance::SlideX, 100, 0.1f },
        { "m6_showSiswaLup", 2000, { "m6_siswaLup" }, Entrance::SlideX, -130, 0.1f },
        { "m6_showSiswaCatat", 2300, { "m6_siswaCatat" }, Entrance::SlideX, 130, 0.1f },
        { "m6_showSirih", 2800, { "m6_daunSirih" }, Entrance::Pop, 0.45f, 0.12f },
        { "m6_showLegundi", 3300, { "m6_legundi" }, Entrance::Pop, 0.45f, 0.12f },
        { "m6_showPinang", 3800, { "m6_pinang" }, Entrance::Pop, 0.45f, 0.12f },
        { "m6_showKapur", 4300, { "m6_kapur" }, Entrance::Pop, 0.45f, 0.12f },
        { "m6_showAir", 4800, { "m6_air" }, Entrance::Pop, 0.45f, 0.12f },
        { "m6_showJanur", 5300, { "m6_janurKain" }, Entrance::Pop, 0.45f, 0.12f },
        { "m6_showBahanAlam", 5800, { "m6_bahanAlam" }, Entrance::Pop, 0.45f, 0.12f },
        { "m6_showInstruksiTemukan", 6400, { "m6_instruksiTemukan" }, Entrance::Pop, 0.8f, 0.1f },
        { "m6_showIdentitas", 7200, { "m6_identitas" }, Entrance::SlideY, 80, 0.12f },
        { "m6_showCiri", 8000, { "m6_ciri" }, Entrance::SlideY, 80, 0.12f },
        { "m6_showBagian", 8700, { "m6_bagian" }, Entrance::SlideY, 80, 0.12f },
        { "m6_showFungsi", 9400, { "m6_fungsi" }, Entrance::SlideY, 80, 0.12f },
        { "m6_showKonteks", 10100, { "m6_konteks" }, Entrance::SlideY, 80, 0.12f },
        { "m6_showFooter", 10800, { "m6_footer" }, Entrance::SlideY, 45, 0.12f },
    };
    return s;
}

} // namespace velunta::pengertian
