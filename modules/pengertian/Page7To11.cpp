// Pages 7 to 11: stretched background loaded with the cards, pops from the top-left corner,
// slides by an offset, one easing step, the continue button. Page 7 adds its item popups and
// page 11 its two-choice check in code (ItemPopups, TwoChoiceCheck), named here with their tables.
#include "modules/pengertian/ItemPopups.h"
#include "modules/pengertian/PengertianPages.h"
#include "modules/pengertian/TwoChoiceCheck.h"

namespace velunta::pengertian {

namespace {

// Loaded in `load` order, stacked by `stack` (both 1-based as the tables count them).
CardSpec ordered(std::string role, std::string file, CardBox box, int load, int stack, bool centred = false) {
    CardSpec c { std::move(role), std::move(file), box, centred };
    c.load = load - 1;
    c.stack = stack - 1;
    return c;
}

// Decorations in the two bottom corners, as pages 9 to 11 have them.
constexpr CardBox DEKOR_KIRI { 0, 580, 200, 140 };
constexpr CardBox DEKOR_KANAN { 1080, 580, 200, 140 };

} // namespace

LessonPageSpec page7() {
    LessonPageSpec s = stretchedPage(7);
    s.layers = { "m7_layerContent", "m7_layerPopup" };
    s.pinMs = 28394;
    s.addOn = pageAddOn<ItemPopups>();
    // Title, four steps, the example; six items in two rows of three, the lower row shifted right,
    // all left of the popup region at the lower right.
    s.cards = {
        { "m7_title", "m7_title.png", { 0, 16, 760, 80 }, true },
        { "m7_stepTemukan", "m7_step_temukan.png", { 40, 104, 280, 110 } },
        { "m7_stepKonteks", "m7_step_konteks.png", { 350, 104, 280, 110 } },
        { "m7_stepCariMakna", "m7_step_cari_makna.png", { 660, 104, 280, 110 } },
        { "m7_stepPahami", "m7_step_pahami.png", { 970, 104, 280, 110 } },
        { "m7_contohPiranti", "m7_contoh_piranti.png", { 0, 224, 560, 130 }, true },
        { "m7_sirih", "m7_sirih.png", { 40, 380, 200, 130 } },
        { "m7_pinang", "m7_pinang.png", { 280, 380, 200, 130 } },
        { "m7_sabut", "m7_sabut.png", { 520, 380, 200, 130 } },
        { "m7_kapur", "m7_kapur.png", { 140, 530, 200, 130 } },
        { "m7_janurKain", "m7_janur_kain.png", { 380, 530, 200, 130 } },
        { "m7_air", "m7_air.png", { 620, 530, 200, 130 } },
    };
    struct Popup {
        const char* role;
        const char* file;
    };
    for (Popup p : { Popup { "m7_popupSirih", "m7_popup_sirih.png" }, Popup { "m7_popupPinang", "m7_popup_pinang.png" },
                     Popup { "m7_popupSabut", "m7_popup_sabut.png" }, Popup { "m7_popupKapur", "m7_popup_kapur.png" },
                     Popup { "m7_popupJanurKain", "m7_popup_janur_kain.png" }, Popup { "m7_popupAir", "m7_popup_air.png" } }) {
        CardSpec popup { p.role, p.file, POPUP_BOX };
        popup.layer = 1; // above every card
        s.cards.push_back(popup);
    }
    s.rows = {
        { "m7_showTitle", 300, { "m7_title" }, Entrance::SlideY, -60, 0.09f },
        { "m7_showTemukan", 2000, { "m7_stepTemukan" }, Entrance::Pop, 0.7f, 0.1f },
        { "m7_showKonteks", 4000, { "m7_stepKonteks" }, Entrance::Pop, 0.7f, 0.1f },
        { "m7_showCariMakna", 6000, { "m7_stepCariMakna" }, Entrance::Pop, 0.7f, 0.1f },
        { "m7_showPahami", 8000, { "m7_stepPahami" }, Entrance::Pop, 0.7f, 0.1f },
        { "m7_showContoh", 10000, { "m7_contohPiranti" }, Entrance::SlideY, 40, 0.09f },
        { "m7_showSirih", 13000, { "m7_sirih" }, Entrance::Pop, 0.55f, 0.1f },
        { "m7_showPinang", 14000, { "m7_pinang" }, Entrance::Pop, 0.55f, 0.1f },
        { "m7_showSabut", 15000, { "m7_sabut" }, Entrance::Pop, 0.55f, 0.1f },
        { "m7_showKapur", 16000, { "m7_kapur" }, Entrance::Pop, 0.55f, 0.1f },
        { "m7_showJanur", 17000, { "m7_janurKain" }, Entrance::Pop, 0.55f, 0.1f },
        { "m7_showAir", 18000, { "m7_air" }, Entrance::Pop, 0.55f, 0.1f },
    };
    return s;
}

LessonPageSpec page8() {
    LessonPageSpec s = stretchedPage(8);
    // The student along the left edge; title and definition to its right, the label centred
    // under the definition, then three equal steps with an arrow in each gap.
    s.cards = {
        { "m8_siswa", "m8_siswa.png", { 20, 120, 240, 580 } },
        { "m8_title", "m8_title.png", { 300, 30, 900, 90 } },
        { "m8_definisi", "m8_definisi.png", { 300, 130, 940, 170 } },
        { "m8_cara", "m8_cara_menemukannya.png", { 570, 315, 400, 60 } },
        { "m8_baca", "m8_baca_simak.png", { 300, 420, 270, 180 } },
        { "m8_panah1", "m8_panah_1.png", { 575, 485, 60, 50 } },
        { "m8_temukan", "m8_temukan_pokok_bahasan.png", { 640, 420, 270, 180 } },
        { "m8_panah2", "m8_panah_2.png", { 915, 485, 60, 50 } },
        { "m8_bedakan", "m8_bedakan_informasi_utama.png", { 980, 420, 270, 180 } },
    };
    s.rows = {
        { "m8_showSiswa", 300, { "m8_siswa" }, Entrance::SlideX, -100, 0.07f },
        { "m8_showTitle", 1000, { "m8_title" }, Entrance::SlideY, -70, 0.09f },
        { "m8_showDefinisi", 3000, { "m8_definisi" }, Entrance::Pop, 0.82f, 0.08f },
        { "m8_showCara", 8000, { "m8_cara" }, Entrance::SlideY, 35, 0.1f },
        { "m8_showBaca", 10000, { "m8_baca" }, Entrance::Pop, 0.7f, 0.11f },
        { "m8_showPanah1", 12000, { "m8_panah1" }, Entrance::Pop, 0.45f, 0.13f },
        { "m8_showTemukan", 13000, { "m8_temukan" }, Entrance::Pop, 0.7f, 0.11f },
        { "m8_showPanah2", 16000, { "m8_panah2" }, Entrance::Pop, 0.45f, 0.13f },
        { "m8_showBedakan", 17000, { "m8_bedakan" }, Entrance::Pop, 0.7f, 0.11f },
    };
    return s;
}

LessonPageSpec page9() {
    LessonPageSpec s = stretchedPage(9);
    s.pinMs = 16000;
    // Three bands: title and subtitle; the paragraph and the question; the two concept cards
    // and the three icons. Decorations beneath everything, icons above.
    s.cards = {
        ordered("m9_dekorKiri", "m9_dekor_kiri.png", DEKOR_KIRI, 1, 1),
        ordered("m9_dekorKanan", "m9_dekor_kanan.png", DEKOR_KANAN, 2, 2),
        ordered("m9_title", "m9_title.png", { 40, 24, 600, 80 }, 3, 3),
        ordered("m9_subtitle", "m9_subtitle.png", { 680, 34, 560, 70 }, 4, 4),
        ordered("m9_paragraf", "m9_paragraf.png", { 40, 130, 760, 260 }, 5, 5),
        ordered("m9_daun", "m9_daun.png", { 870, 450, 110, 110 }, 6, 9),
        ordered("m9_bunga", "m9_bunga.png", { 990, 450, 110, 110 }, 7, 10),
        ordered("m9_air", "m9_air.png", { 1110, 450, 110, 110 }, 8, 11),
        ordered("m9_pertanyaan", "m9_pertanyaan.png", { 840, 150, 400, 200 }, 9, 6),
        ordered("m9_gagasanUtama", "m9_gagasan_utama.png", { 80, 420, 360, 180 }, 10, 7),
        ordered("m9_informasiPenjelas", "m9_informasi_penjelas.png", { 470, 420, 360, 180 }, 11, 8),
    };
    s.rows = {
        { "m9_showDekor", 200, { "m9_dekorKiri", "m9_dekorKanan" }, Entrance::SlideY, 60, 0.05f },
        { "m9_showTitle", 500, { "m9_title" }, Entrance::SlideY, -65, 0.09f },
        { "m9_showSubtitle", 1500, { "m9_subtitle" }, Entrance::SlideX, 100, 0.08f },
        { "m9_showParagraf", 3000, { "m9_paragraf" }, Entrance::Pop, 0.92f, 0.07f },
        { "m9_showDaun", 6000, { "m9_daun" }, Entrance::Pop, 0.45f, 0.11f },
        { "m9_showBunga", 6800, { "m9_bunga" }, Entrance::Pop, 0.45f, 0.11f },
        { "m9_showAir", 7600, { "m9_air" }, Entrance::Pop, 0.45f, 0.11f },
        { "m9_showPertanyaan", 8500, { "m9_pertanyaan" }, Entrance::SlideX, 100, 0.08f },
        { "m9_showGagasan", 11000, { "m9_gagasanUtama" }, Entrance::Pop, 0.72f, 0.09f },
        { "m9_showPenjelas", 13000, { "m9_informasiPenjelas" }, Entrance::Pop, 0.72f, 0.09f },
    };
    return s;
}

LessonPageSpec page10() {
    LessonPageSpec s = stretchedPage(10);
    s.pinMs = 18000;
    s.fitGuard = true;
    // Title centred on top; criteria in a tall left column; subtitle, table and the two mark
    // texts on the right; decorations in the bottom corners.
    s.cards = {
        ordered("m10_dekorKiri", "m10_dekor_kiri.png", DEKOR_KIRI, 7, 1),
        ordered("m10_dekorKanan", "m10_dekor_kanan.png", DEKOR_KANAN, 8, 2),
        ordered("m10_title", "m10_title.png", { 0, 20, 760, 80 }, 1, 3, true),
        ordered("m10_kriteria", "m10_kriteria.png", { 40, 120, 360, 520 }, 3, 4),
        ordered("m10_subtitle", "m10_subtitle.png", { 440, 120, 800, 60 }, 2, 5),
        ordered("m10_tabel", "m10_tabel.png", { 440, 190, 800, 340 }, 4, 6),
        ordered("m10_checkText", "m10_check_text.png", { 440, 545, 390, 90 }, 5, 7),
        ordered("m10_xText", "m10_x_text.png", { 850, 545, 390, 90 }, 6, 8),
    };
    s.rows = {
        { "m10_showDekor", 200, { "m10_dekorKiri", "m10_dekorKanan" }, Entrance::SlideY, 70, 0.05f },
        { "m10_showTitle", 500, { "m10_title" }, Entrance::SlideY, -70, 0.09f },
        { "m10_showKriteria", 2000, { "m10_kriteria" }, Entrance::SlideX, -100, 0.075f },
        { "m10_showSubtitle", 5000, { "m10_subtitle" }, Entrance::Pop, 0.7f, 0.1f },
        { "m10_showTabel", 6500, { "m10_tabel" }, Entrance::Pop, 0.9f, 0.07f },
        { "m10_showCheck", 11000, { "m10_checkText" }, Entrance::Pop, 0.55f, 0.11f },
        { "m10_showX", 14000, { "m10_xText" }, Entrance::Pop, 0.55f, 0.11f },
    };
    return s;
}

LessonPageSpec page11() {
    LessonPageSpec s = stretchedPage(11);
    s.pinMs = 33829;
    s.addOn = pageAddOn<TwoChoiceCheck>();
    s.fitGuard = true;
    s.endRule = EndRule::ExitAtOnce;
    // Title, formula strip, question and balance centred from the top; info cards at the sides,
    // level with the balance; the two choices over the balance; feedback centred at the bottom.
    s.cards = {
        ordered("m11_dekorKiri", "m11_dekor_kiri.png", DEKOR_KIRI, 10, 1),
        ordered("m11_dekorKanan", "m11_dekor_kanan.png", DEKOR_KANAN, 11, 2),
        ordered("m11_title", "m11_title.png", { 0, 14, 760, 70 }, 1, 3, true),
        ordered("m11_rumus", "m11_rumus.png", { 0, 90, 800, 60 }, 2, 4, true),
        ordered("m11_pertanyaan", "m11_pertanyaan.png", { 0, 158, 900, 80 }, 3, 5, true),
        ordered("m11_timbangan", "m11_timbangan.png", { 0, 250, 620, 300 }, 6, 6, true),
        ordered("m11_infoA", "m11_info_a.png", { 30, 250, 260, 220 }, 4, 7),
        ordered("m11_infoB", "m11_info_b.png", { 990, 250, 260, 220 }, 8, 8),
        ordered("m11_pilihanA", "m11_pilihan_a.png", { 380, 270, 250, 180 }, 5, 9),
        ordered("m11_pilihanB", "m11_pilihan_b.png", { 650, 270, 250, 180 }, 7, 10),
        ordered("m11_feedbackTepat", "m11_feedback_tepat.png", { 0, 570, 640, 130 }, 9, 11, true),
    };
    // Tested in this order. One row brings both choices (and stands for both their flags); the
    // feedback row has no cue: choice A fires it.
    s.rows = {
        { "m11_showDekor", 200, { "m11_dekorKiri", "m11_dekorKanan" }, Entrance::SlideY, 80, 0.05f },
        { "m11_showTitle", 500, { "m11_title" }, Entrance::SlideY, -60, 0.09f },
        { "m11_showRumus", 27000, { "m11_rumus" }, Entrance::SlideX, -100, 0.075f },
        { "m11_showPertanyaan", 1800, { "m11_pertanyaan" }, Entrance::Pop, 0.75f, 0.1f },
        { "m11_showTimbangan", 4500, { "m11_timbangan" }, Entrance::Pop, 0.82f, 0.07f },
        { "m11_showInfoA", 6500, { "m11_infoA" }, Entrance::SlideX, -80, 0.08f },
        { "m11_showInfoB", 13500, { "m11_infoB" }, Entrance::SlideX, 80, 0.08f },
        { "m11_showPilihanA", 20000, { "m11_pilihanA", "m11_pilihanB" }, Entrance::Pop, 0.6f, 0.12f },
        { "m11_showFeedback", NO_THRESHOLD, { "m11_feedbackTepat" }, Entrance::Pop, 0.45f, 0.11f },
    };
    return s;
}

} // namespace velunta::pengertian
