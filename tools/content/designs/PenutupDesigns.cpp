// The closing pages: conclusion (simpulan), reflection (refleksi), message (penguatan pesan) and
// the closing verse (pantun penutup), with their narrations.
#include "Design.h"

namespace velunta::designs {

namespace {

using enum Art;

// Each row gives a picture's path, the kind of art, a word that the kind reads in its own way, and
// two texts. For Scene that word is a setting such as "garden", for Step it is the number and for
// Arrow the direction. A field with nothing to say is an empty string. The step numbers are typed
// by hand, so a step that is added or moved means renumbering those after it. The title and
// panel_lho.png are also named by path in penutupNarrations(), and a renamed picture must be
// changed in both places.
const PictureDesign CONCLUSION[] = {
    {"image/penutup/simpulan_refleksi/bg_simpulan_refleksi_clean.png", Scene, "garden", "", ""},
    {"image/penutup/simpulan_refleksi/title_simpulan_refleksi.png", Title, "", "Kesimpulan",
     "Apa saja yang sudah kita pelajari?"},
    {"image/penutup/simpulan_refleksi/step_pahami.png", Step, "1", "Pahami", "Pengertian teks LHO"},
    {"image/penutup/simpulan_refleksi/step_temukan.png", Step, "2", "Temukan",
     "Fakta dari objek yang diamati"},
    {"image/penutup/simpulan_refleksi/step_bandingkan.png", Step, "3", "Bandingkan", "Fakta dan opini"},
    {"image/penutup/simpulan_refleksi/step_struktur.png", Step, "4", "Struktur", "Umum, bagian, dan manfaat"},
    {"image/penutup/simpulan_refleksi/step_bahasa.png", Step, "5", "Kaidah Bahasa",
     "Nomina, verba, dan istilah"},
    {"image/penutup/simpulan_refleksi/step_evaluasi.png", Step, "6", "Evaluasi",
     "Periksa kebenaran informasi"},
    {"image/penutup/simpulan_refleksi/step_susun.png", Step, "7", "Susun", "Tulis laporan yang runtut"},
    {"image/penutup/simpulan_refleksi/step_sajikan.png", Step, "8", "Sajikan", "Bagikan laporanmu"},
    {"image/penutup/simpulan_refleksi/arrow_merge.png", Arrow, "down", "", ""},
    {"image/penutup/simpulan_refleksi/panel_lho.png", Card, "accent", "Teks LHO",
     "Laporan hasil pengamatan yang faktual, objektif, dan sistematis."},
    {"image/penutup/simpulan_refleksi/badge_sistematis.png", Badge, "", "Sistematis", ""},
    {"image/penutup/simpulan_refleksi/badge_objektif.png", Badge, "", "Objektif", ""},
    {"image/penutup/simpulan_refleksi/badge_faktual.png", Badge, "", "Faktual", ""},
};

// The question and the panel about the surroundings are Cards without a heading: their whole text
// stands in the last field. Both are cued by path from penutup3.mp3, the same recording that opens
// on the conclusion's title, so a change to either path reaches into a narration that starts on
// the other page. The third word of each Choice ("check", "pencil", "book") sets the three answers
// apart.
const PictureDesign REFLECTION[] = {
    {"image/penutup/refleksi_interaktif/bg_refleksi_clean.png", Scene, "meadow", "", ""},
    {"image/penutup/refleksi_interaktif/title_refleksi_interaktif.png", Title, "", "Refleksi",
     "Bagaimana hasil belajarmu hari ini?"},
    {"image/penutup/refleksi_interaktif/question_refleksi.png", Card, "accent", "",
     "Seberapa paham kamu tentang teks laporan hasil observasi?"},
    {"image/penutup/refleksi_interaktif/choice_paham.png", Choice, "check", "Saya sudah paham",
     "Siap menulis teks LHO sendiri."},
    {"image/penutup/refleksi_interaktif/choice_berlatih.png", Choice, "pencil", "Saya perlu berlatih",
     "Mencoba lagi dengan objek lain."},
    {"image/penutup/refleksi_interaktif/choice_kembali.png", Choice, "book", "Saya ingin mengulang",
     "Membaca lagi materinya."},
    {"image/penutup/refleksi_interaktif/panel_pertanyaan_lingkungan.png", Card, "note", "",
     "Objek apa di lingkungan sekitarmu yang ingin kamu amati berikutnya?"},
    {"image/penutup/refleksi_interaktif/badge_karakter_deep_learning.png", Badge, "heart",
     "Pembelajar yang Reflektif", ""},
    {"image/penutup/refleksi_interaktif/btn_lanjutkan.png", Button, "arrow", "Lanjutkan", ""},
    {"image/penutup/refleksi_interaktif/checklist.png", Check, "", "", ""},
};

// Much of this page's wording is said again in penutup4.mp3: the four steps in the order Amati,
// Temukan, Pahami, Hargai, the three topics, and the four checklist captions in one sentence at 15
// s. Keep the order and words here in step with those lines. The third field can hold several
// words separated by spaces, as in "boy lup" for the student. The step file names also occur on
// other closing pages, where only the directory tells them apart.
const PictureDesign MESSAGE[] = {
    {"image/penutup/penguatan_pesan/bg_penguatan_pesan_clean.png", Scene, "garden", "", ""},
    {"image/penutup/penguatan_pesan/title_penguatan_pesan.png", Title, "", "Pesan untukmu",
     "Jadilah pengamat yang baik"},
    {"image/penutup/penguatan_pesan/step_amati.png", Step, "1", "Amati", "Lihat dengan teliti"},
    {"image/penutup/penguatan_pesan/step_temukan.png", Step, "2", "Temukan", "Catat faktanya"},
    {"image/penutup/penguatan_pesan/step_pahami.png", Step, "3", "Pahami", "Cari maknanya"},
    {"image/penutup/penguatan_pesan/step_hargai.png", Step, "4", "Hargai", "Jaga alam dan budaya"},
    {"image/penutup/penguatan_pesan/topic_alam.png", Card, "", "Alam", "Tumbuhan dan hewan"},
    {"image/penutup/penguatan_pesan/topic_budaya.png", Card, "", "Budaya", "Tradisi daerah"},
    {"image/penutup/penguatan_pesan/topic_kehidupan.png", Card, "", "Kehidupan", "Kegiatan sehari-hari"},
    {"image/penutup/penguatan_pesan/character_observer.png", Student, "boy lup", "", ""},
    {"image/penutup/penguatan_pesan/panel_pengamat_baik.png", Card, "accent", "Pengamat yang Baik",
     "Jujur mencatat fakta, teliti, dan menghargai apa yang diamati."},
    {"image/penutup/penguatan_pesan/checklist_lingkungan.png", Checklist, "", "Peduli lingkungan", ""},
    {"image/penutup/penguatan_pesan/checklist_budaya.png", Checklist, "", "Menghargai budaya", ""},
    {"image/penutup/penguatan_pesan/checklist_fakta.png", Checklist, "", "Setia pada fakta", ""},
    {"image/penutup/penguatan_pesan/checklist_tanggung_jawab.png", Checklist, "", "Bertanggung jawab", ""},
    {"image/penutup/penguatan_pesan/badge_deep_learning.png", Badge, "star", "Pembelajaran Mendalam", ""},
    {"image/penutup/penguatan_pesan/btn_salam_penutup.png", Button, "arrow", "Salam Penutup", ""},
};

const PictureDesign VERSE[] = {
    {"image/penutup/pantun_penutup/bg_pantun_penutup_clean.png", Scene, "sunset", "", ""},
    {"image/penutup/pantun_penutup/landscape_lombok.png", Landscape, "", "", ""},
    {"image/penutup/pantun_penutup/title_pantun_penutup.png", Title, "", "Pantun Penutup",
     "Sebait pesan dari kami"},
    {"image/penutup/pantun_penutup/student_observer_left.png", Student, "girl lup", "", ""},
    {"image/penutup/pantun_penutup/student_observer_right.png", Student, "boy catat", "", ""},
    {"image/penutup/pantun_penutup/panel_pantun.png", Card, "header", "Pantun", ""},
    {"image/penutup/pantun_penutup/pantun_baris_1.png", Subtitle, "", "Pergi ke Lombok membeli sirih,", ""},
    {"image/penutup/pantun_penutup/pantun_baris_2.png", Subtitle, "", "sirih dibawa ke kota Praya.", ""},
    {"image/penutup/pantun_penutup/pantun_baris_3.png", Subtitle, "", "Amati alam dengan hati bersih,", ""},
    {"image/penutup/pantun_penutup/pantun_baris_4.png", Subtitle, "", "laporkan fakta apa adanya.", ""},
    {"image/penutup/pantun_penutup/step_amati.png", Step, "1", "Amati", ""},
    {"image/penutup/pantun_penutup/step_temukan.png", Step, "2", "Temukan", ""},
    {"image/penutup/pantun_penutup/step_pahami.png", Step, "3", "Pahami", ""},
    {"image/penutup/pantun_penutup/step_hargai.png", Step, "4", "Hargai", ""},
    {"image/penutup/pantun_penutup/panel_terima_kasih.png", Card, "warm", "Terima kasih!", ""},
    {"image/penutup/pantun_penutup/panel_pesan_penutup.png", Card, "right", "",
     "Teruslah mengamati dan menulis dengan jujur."},
    {"image/penutup/pantun_penutup/student_salam_putra.png", Student, "boy salam short", "", ""},
    {"image/penutup/pantun_penutup/student_salam_putri.png", Student, "girl salam short", "", ""},
    {"image/penutup/pantun_penutup/panel_sampai_jumpa.png", Subtitle, "", "Sampai jumpa lagi!", ""},
};

// Joins the page tables into the one list that penutup() hands out; a new table must be named here
// or its pictures do not reach the caller. It stands below the tables because objects in one
// source file are initialised in the order in which they are defined.
const std::vector<PictureDesign> ALL = joinTables({CONCLUSION, REFLECTION, MESSAGE, VERSE});

} // namespace

// Returns a view of ALL, not a copy, so the caller owns nothing and the rows stay valid while the
// program runs. Do not call it from the initialiser of a global in another source file: ALL may
// not have been built by then.
std::span<const PictureDesign> penutup() {
    return ALL;
}

// Builds the scripts afresh on each call and returns them by value, unlike penutup(). A cue holds
// its time in milliseconds from the start of its recording, the path of a picture or nullptr, and
// a text or nullptr. Here each cue has at least one of the two, and the times rise within a
// script. The times belong to the recordings: a new recording needs new times.
std::vector<NarrationScript> penutupNarrations() {
    // As an example, penutup3.mp3 cues question_refleksi.png at 15600, half a second after the
    // page changes at 15.1 s. If the change moved later than 15.6 s, that cue would fall while the
    // conclusion is still showing. The last cue for a conclusion picture, panel_lho.png at 11500,
    // has to stay before the change for the same reason.
    return {
        {"audio/penutup2.mp3",
         {{300, "image/penutup/simpulan_refleksi/title_simpulan_refleksi.png", "Kesimpulan."},
          {1500, "image/penutup/simpulan_refleksi/panel_lho.png", nullptr},
          {6000, nullptr, "Sistematis, objektif, dan faktual."}}},
        // Across both pages of the conclusion module: the summary until 15.1 s, then the reflection.
        {"audio/penutup3.mp3",
         {{300, "image/penutup/simpulan_refleksi/title_simpulan_refleksi.png",
           "Mari kita simpulkan pelajaran hari ini."},
          {2500, nullptr,
           "Kita memahami pengertian teks LHO, menemukan fakta, dan membandingkan fakta dengan opini."},
          {7500, nullptr, "Kita belajar struktur, kaidah bahasa, dan cara mengevaluasi informasi."},
          {11500, "image/penutup/simpulan_refleksi/panel_lho.png",
           "Semuanya membentuk teks LHO yang sistematis, objektif, dan faktual."},
          {15600, "image/penutup/refleksi_interaktif/question_refleksi.png", nullptr},
          {19500, nullptr, "Pilih jawaban yang paling sesuai dengan dirimu."},
          {22000, "image/penutup/refleksi_interaktif/panel_pertanyaan_lingkungan.png", nullptr}}},
        {"audio/penutup4.mp3",
         {{1000, "image/penutup/penguatan_pesan/title_penguatan_pesan.png",
           "Pesan untukmu: jadilah pengamat yang baik."},
          {3000, nullptr, "Amati, temukan, pahami, dan hargai."},
          {8000, nullptr, "Alam, budaya, dan kehidupan sehari-hari."},
          {12000, "image/penutup/penguatan_pesan/panel_pengamat_baik.png", nullptr},
          {15000, nullptr, "Peduli lingkungan, menghargai budaya, setia pada fakta, dan bertanggung jawab."},
          {19500, "image/penutup/penguatan_pesan/btn_salam_penutup.png", "Tekan tombol salam penutup."}}},
        {"audio/penutup5.mp3",
         {{300, nullptr, "Pergi ke Lombok membeli sirih, sirih dibawa ke kota Praya."},
          {4800, nullptr, "Amati alam dengan hati bersih, laporkan fakta apa adanya."},
          {9500, nullptr, "Terima kasih. Sampai jumpa lagi!"}}},
    };
}

} // namespace velunta::designs
