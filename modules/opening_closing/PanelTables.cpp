// The panel pages of the closing modules: x, y are the top-left corner on the stage, width the width
// each picture is scaled to; each row lies above the rows before it.
#include <stdexcept>
#include <string>

#include "modules/opening_closing/PanelPage.h"

namespace velunta::panel {

namespace {

using enum RowRole;

constexpr const char* SIMPULAN = "image/penutup/simpulan_refleksi/";
constexpr const char* REFLEKSI = "image/penutup/refleksi_interaktif/";

// 2, the conclusion; no controls.
constexpr PanelRow PAGE2[] = {
    {"bg_simpulan_refleksi_clean.png", 0, 0, PN_W},
    {"title_simpulan_refleksi.png", 340, 25, 600},
    {"step_pahami.png", 80, 220, 260},
    {"step_temukan.png", 360, 220, 260},
    {"step_bandingkan.png", 640, 220, 260},
    {"step_struktur.png", 920, 220, 260},
    {"step_bahasa.png", 80, 370, 260},
    {"step_evaluasi.png", 360, 370, 260},
    {"step_susun.png", 640, 370, 260},
    {"step_sajikan.png", 920, 370, 260},
    {"arrow_merge.png", 605, 510, 80},
    {"panel_lho.png", 300, 550, 680},
    {"badge_sistematis.png", 260, 650, 190},
    {"badge_objektif.png", 545, 650, 190},
    {"badge_faktual.png", 830, 650, 190},
};

// 3, the reflection question: three choices and the button.
constexpr PanelRow PAGE3[] = {
    {"bg_refleksi_clean.png", 0, 0, PN_W},
    {"title_refleksi_interaktif.png", 330, 35, 620},
    {"question_refleksi.png", 250, 210, 780},
    {"choice_paham.png", 160, 330, 280, -1, Choice, "ref_paham"},
    {"choice_berlatih.png", 500, 330, 280, -1, Choice, "ref_latihan"},
    {"choice_kembali.png", 840, 330, 280, -1, Choice, "ref_kembali"},
    {"panel_pertanyaan_lingkungan.png", 260, 500, 760},
    {"badge_karakter_deep_learning.png", 470, 610, 340},
    {"btn_lanjutkan.png", 510, 660, 260, -1, Button, "btn_lanjutkan"},
};

// 4, the message, with the delays of its pop-ins in seconds (the background has none).
constexpr PanelRow PAGE4[] = {
    {"bg_penguatan_pesan_clean.png", 0, 0, PN_W},
    {"title_penguatan_pesan.png", 330, 30, 620, 1},
    {"step_amati.png", 140, 220, 220, 3},
    {"step_temukan.png", 390, 220, 220, 4},
    {"step_pahami.png", 640, 220, 220, 5},
    {"step_hargai.png", 890, 220, 220, 6},
    {"topic_alam.png", 280, 360, 220, 8},
    {"topic_budaya.png", 530, 360, 220, 9},
    {"topic_kehidupan.png", 780, 360, 220, 10},
    {"character_observer.png", 60, 470, 250, 11},
    {"panel_pengamat_baik.png", 350, 470, 550, 12},
    {"checklist_lingkungan.png", 950, 430, 240, 15},
    {"checklist_budaya.png", 950, 500, 240, 16},
    {"checklist_fakta.png", 950, 570, 240, 17},
    {"checklist_tanggung_jawab.png", 950, 640, 240, 18},
    {"badge_deep_learning.png", 430, 620, 350, 19},
    {"btn_salam_penutup.png", 520, 675, 240, 20, Button, "btn_salam_penutup"},
};

// 5, the closing verse (its four lines are rows 7 to 10); no controls.
constexpr PanelRow PAGE5[] = {
    {"bg_pantun_penutup_clean.png", 0, 0, PN_W},
    {"landscape_lombok.png", 760, 80, 400},
    {"title_pantun_penutup.png", 330, 30, 620},
    {"student_observer_left.png", 60, 300, 230},
    {"student_observer_right.png", 240, 300, 230},
    {"panel_pantun.png", 430, 210, 480},
    {"pantun_baris_1.png", 470, 280, 390},
    {"pantun_baris_2.png", 470, 350, 390},
    {"pantun_baris_3.png", 470, 420, 390},
    {"pantun_baris_4.png", 470, 490, 390},
    {"step_amati.png", 970, 250, 180},
    {"step_temukan.png", 970, 340, 180},
    {"step_pahami.png", 970, 430, 180},
    {"step_hargai.png", 970, 520, 180},
    {"panel_terima_kasih.png", 80, 570, 300},
    {"panel_pesan_penutup.png", 420, 570, 500},
    {"student_salam_putra.png", 330, 500, 230},
    {"student_salam_putri.png", 560, 500, 230},
    {"panel_sampai_jumpa.png", 430, 650, 420},
};

// The combined reflection page: page 3's question with its choices lower, without the character
// badge, over the conclusion's summary panel and badges.
constexpr PanelRow COMBINED[] = {
    {"bg_refleksi_clean.png", 0, 0, PN_W},
    {"title_refleksi_interaktif.png", 330, 35, 620},
    {"panel_lho.png", 350, 500, 580, -1, Picture, nullptr, SIMPULAN},
    {"badge_sistematis.png", 200, 610, 170, -1, Picture, nullptr, SIMPULAN},
    {"badge_objektif.png", 550, 610, 170, -1, Picture, nullptr, SIMPULAN},
    {"badge_faktual.png", 900, 610, 170, -1, Picture, nullptr, SIMPULAN},
    {"question_refleksi.png", 250, 210, 780},
    {"choice_paham.png", 160, 350, 280, -1, Choice, "ref_paham"},
    {"choice_berlatih.png", 500, 350, 280, -1, Choice, "ref_latihan"},
    {"choice_kembali.png", 840, 350, 280, -1, Choice, "ref_kembali"},
    {"panel_pertanyaan_lingkungan.png", 260, 510, 760},
    {"btn_lanjutkan.png", 510, 660, 260, -1, Button, "btn_lanjutkan"},
};

constexpr PanelPageSpec PAGES[] = {
    {SIMPULAN, "penutup2.mp3", PAGE2},
    {REFLEKSI, "penutup3.mp3", PAGE3},
    {"image/penutup/penguatan_pesan/", "penutup4.mp3", PAGE4},
    {"image/penutup/pantun_penutup/", "penutup5.mp3", PAGE5},
};

constexpr PanelPageSpec COMBINED_PAGE{REFLEKSI, "penutup3.mp3", COMBINED};

} // namespace

const PanelPageSpec& panelPage(int number) {
    if (number < 2 || number > PN_LAST_FRAME)
        throw std::out_of_range("no panel page " + std::to_string(number));
    return PAGES[number - 2];
}

const PanelPageSpec& combinedReflectionPage() {
    return COMBINED_PAGE;
}

} // namespace velunta::panel
