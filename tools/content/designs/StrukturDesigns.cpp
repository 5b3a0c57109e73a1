// The structure lesson ("Struktur Teks LHO"): page 1, the growth diagram; page 2, the three parts
// highlighted; page 3, the matching exercise. The report is about the betel plant (sirih).
#include "Design.h"

namespace velunta::designs {

namespace {

using enum Art;

// The growth stages 1, 2 and 3 run in the same order as the three cards: general statement, parts,
// uses. struktur1.mp3 names the cards in that order too, at 1200, 4300 and 8000 ms, so reordering
// them means changing the stages, the cards and the cues together. Two arrows are enough to link
// three stages.
const PictureDesign PAGE_1[] = {
    {"image/materi12/m12_title.png", Title, "", "Struktur Teks LHO", "Tiga bagian yang tumbuh bersama"},
    {"image/materi12/m12_dekor_bawah_kiri.png", Flowers, "", "", ""},
    {"image/materi12/m12_dekor_bawah_kanan.png", Leaves, "bottom", "", ""},
    {"image/materi12/m12_catatan_kiri.png", Card, "note", "Ingat",
     "Teks LHO tersusun dari umum ke khusus, seperti tanaman yang tumbuh."},
    {"image/materi12/m12_catatan_kanan.png", Card, "note", "Tahukah kamu?",
     "Setiap bagian menjawab pertanyaan yang berbeda tentang objek."},
    {"image/materi12/m12_tumbuhan_tahap1.png", Growth, "1", "", ""},
    {"image/materi12/m12_tumbuhan_tahap2.png", Growth, "2", "", ""},
    {"image/materi12/m12_tumbuhan_tahap3.png", Growth, "3", "", ""},
    {"image/materi12/m12_kartu_umum.png", Card, "", "Pernyataan Umum",
     "Apa objek itu? Pengenalan secara umum."},
    {"image/materi12/m12_kartu_bagian.png", Card, "", "Deskripsi Bagian", "Seperti apa bagian-bagiannya?"},
    {"image/materi12/m12_kartu_manfaat.png", Card, "", "Deskripsi Manfaat", "Apa kegunaannya bagi kita?"},
    {"image/materi12/m12_panah_1.png", Arrow, "right", "", ""},
    {"image/materi12/m12_panah_2.png", Arrow, "right", "", ""},
};

// The same three parts as on page 1, now with a full explanation each and arrows that point down
// instead of right. struktur2.mp3 cues these cards by path and gives no text of its own with them.
// The pictures share the directory materi17 with the exercise on page 3, so a file name must be
// unique across both pages.
const PictureDesign PAGE_2[] = {
    {"image/materi17/m17_bg_frame2.png", Scene, "garden", "", ""},
    {"image/materi17/m17_title.png", Title, "", "Bagian-bagian Teks LHO", ""},
    {"image/materi17/m17_pedak_api.png", Piranti, "", "Piranti Pedaq Api",
     "Daun sirih, pinang, kapur, dan legundi di atas wadah anyaman."},
    {"image/materi17/m17_kartu_pernyataan_umum.png", Card, "", "Pernyataan Umum",
     "Bagian pembuka yang memperkenalkan objek secara umum: nama, jenis, dan gambaran singkatnya."},
    {"image/materi17/m17_kartu_deskripsi_bagian.png", Card, "", "Deskripsi Bagian",
     "Bagian yang merinci bagian-bagian objek beserta ciri-cirinya, seperti bentuk, warna, dan ukuran."},
    {"image/materi17/m17_kartu_deskripsi_manfaat.png", Card, "", "Deskripsi Manfaat",
     "Bagian penutup yang menjelaskan kegunaan objek bagi kehidupan manusia."},
    {"image/materi17/m17_panah1.png", Arrow, "down", "", ""},
    {"image/materi17/m17_panah2.png", Arrow, "down", "", ""},
};

// The three paragraphs of one short report about the betel plant, one per part, so the exercise
// can be solved by reading them.
const PictureDesign PAGE_3[] = {
    {"image/materi17/m17_bg_frame3.png", Scene, "meadow", "", ""},
    {"image/materi17/m17_drag_title.png", Title, "", "Susun Teks LHO", ""},
    {"image/materi17/m17_drag_instruksi.png", Subtitle, "", "Seret setiap paragraf ke bagian yang tepat.",
     ""},
    {"image/materi17/m17_ayo_berpikir.png", Bubble, "", "Ayo berpikir! Paragraf mana yang menjadi pembuka?",
     ""},
    {"image/materi17/m17_target_umum.png", Target, "", "Pernyataan Umum",
     "Letakkan paragraf pembuka di sini"},
    {"image/materi17/m17_target_bagian.png", Target, "", "Deskripsi Bagian",
     "Letakkan paragraf tentang bagian di sini"},
    {"image/materi17/m17_target_manfaat.png", Target, "", "Deskripsi Manfaat",
     "Letakkan paragraf tentang kegunaan di sini"},
    {"image/materi17/m17_paragraf_umum.png", Card, "", "",
     "Sirih (Piper betle) adalah tumbuhan merambat yang banyak ditanam di pekarangan rumah di Indonesia."},
    {"image/materi17/m17_paragraf_bagian.png", Card, "", "",
     "Daun sirih berbentuk hati, berwarna hijau, dan berbau khas. Batangnya beruas dan memanjat pada tiang."},
    {"image/materi17/m17_paragraf_manfaat.png", Card, "", "",
     "Daun sirih dipakai sebagai obat tradisional dan menjadi bahan utama dalam upacara adat."},
    {"image/materi17/m17_feedback_benar.png", Feedback, "right", "Benar!", ""},
    {"image/materi17/m17_feedback_coba_lagi.png", Feedback, "retry", "Coba lagi!", ""},
    {"image/materi17/m17_pengingat.png", Card, "note", "",
     "Urutannya: pernyataan umum, deskripsi bagian, lalu deskripsi manfaat."},
    {"image/materi17/m17_pedak_dekorasi.png", Plant, "climbing", "", ""},
};

// Page order is kept by the order of the names here. The tables must be defined above this line,
// as initialisation within a source file runs from top to bottom.
const std::vector<PictureDesign> ALL = joinTables({PAGE_1, PAGE_2, PAGE_3});

} // namespace

// The span points into ALL, which lasts as long as the program, so callers can keep it without
// copying the rows.
std::span<const PictureDesign> struktur() {
    return ALL;
}

// Returns a new list on each call, one script for each page in page order. The picture paths are
// plain strings that the compiler cannot check against the tables above, so a renamed picture has
// to be renamed here by hand.
std::vector<NarrationScript> strukturNarrations() {
    // The gaps between cues follow the length of the speech: in struktur2.mp3 the first card has
    // the time from 800 to 9900 ms, or 9.1 s, and the second from 9900 to 21400 ms, or 11.5 s. The
    // exercise's script cues only the title and the instruction, and none of the paragraphs or
    // targets.
    return {
        {"audio/struktur1.mp3",
         {{500, "image/materi12/m12_title.png", "Struktur teks LHO."},
          {1200, "image/materi12/m12_kartu_umum.png", "Pertama, pernyataan umum."},
          {4300, "image/materi12/m12_kartu_bagian.png", "Kedua, deskripsi bagian."},
          {8000, "image/materi12/m12_kartu_manfaat.png", "Ketiga, deskripsi manfaat."},
          {10500, "image/materi12/m12_catatan_kiri.png", "Dari umum ke khusus."}}},
        {"audio/struktur2.mp3",
         {{800, "image/materi17/m17_kartu_pernyataan_umum.png", nullptr},
          {9900, "image/materi17/m17_kartu_deskripsi_bagian.png", nullptr},
          {21400, "image/materi17/m17_kartu_deskripsi_manfaat.png", nullptr},
          {29450, nullptr, "Ketiga bagian ini membentuk teks LHO yang utuh."}}},
        {"audio/struktur3_baru.mp3",
         {{300, "image/materi17/m17_drag_title.png", nullptr},
          {1500, "image/materi17/m17_drag_instruksi.png", nullptr}}},
    };
}

} // namespace velunta::designs
