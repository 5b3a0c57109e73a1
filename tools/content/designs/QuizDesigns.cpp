// The interactive quiz's introduction, and the narrations of the quiz and of the sample-text
// lesson (whose pages draw their own words).
#include "Design.h"

namespace velunta::designs {

namespace {

using enum Art;

const PictureDesign INTRODUCTION[] = {
    {"image/pengantar_quiz/pq_bg.png", Scene, "meadow", "", ""},
    {"image/pengantar_quiz/pq_dekorasi_bunga.png", Flowers, "", "", ""},
    {"image/pengantar_quiz/pq_dekorasi_buku.png", Books, "plant", "", ""},
    {"image/pengantar_quiz/pq_visual_utama.png", Quiz, "", "Kuis Interaktif", ""},
    {"image/pengantar_quiz/pq_pilih_terbaik.png", Card, "", "Pilih Jawaban Terbaik",
     "Bacalah setiap soal dengan teliti, lalu pilih satu jawaban yang paling tepat."},
    {"image/pengantar_quiz/pq_mari_buktikan.png", Title, "", "Mari Buktikan Pemahamanmu!",
     "Seberapa jauh kamu memahami teks LHO?"},
    {"image/pengantar_quiz/pq_semoga_benar.png", Card, "warm", "",
     "Semoga semua jawabanmu benar. Selamat mengerjakan!"},
};

const std::vector<PictureDesign> ALL = joinTables({INTRODUCTION});

} // namespace

std::span<const PictureDesign> quiz() {
    return ALL;
}

// Narration 1 starts the introduction's page clock; narration 2 follows its end (about 13.4 s
// in), so its cues are counted from there: the choice card at 13 s, the title at 19 s and the
// wish at 24.5 s of the page.
std::vector<NarrationScript> quizNarrations() {
    return {
        {"audio/asesmen_formatif_1.mp3",
         {{300, nullptr, "Selamat datang di kuis interaktif."},
          {2500, nullptr,
           "Kamu sudah mempelajari pengertian, struktur, dan kaidah kebahasaan teks laporan hasil "
           "observasi."},
          {8500, nullptr, "Sekarang saatnya menguji pemahamanmu."}}},
        {"audio/asesmen_formatif_2.mp3",
         {{0, "image/pengantar_quiz/pq_pilih_terbaik.png", nullptr},
          {5800, "image/pengantar_quiz/pq_mari_buktikan.png", "Mari buktikan pemahamanmu!"},
          {11000, "image/pengantar_quiz/pq_semoga_benar.png", "Semoga semua jawabanmu benar."}}},
        {"audio/asesmen_formatif_3.mp3",
         {{300, nullptr, "Kuis telah selesai. Terima kasih sudah mengerjakan dengan sungguh-sungguh."}}},
        {"audio/asesmen_formatif_4.mp3",
         {{300, nullptr, "Perhatikan nilaimu, lalu pelajari lagi bagian yang belum kamu kuasai."}}},
        {"audio/contoh1.mp3",
         {{300, nullptr, "Mari kita simak contoh teks laporan hasil observasi tentang piranti pedaq api."},
          {5000, nullptr, "Tekan tombol mulai untuk memutar videonya."}}},
        {"audio/contoh2.mp3",
         {{300, nullptr, "Kamu sudah menonton contohnya. Sekarang ingat tiga langkahnya:"},
          {4500, nullptr, "amati objeknya, susun laporannya, lalu sajikan dengan bahasa yang objektif."}}},
    };
}

} // namespace velunta::designs
