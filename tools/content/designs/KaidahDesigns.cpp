// The rules lesson ("Kaidah Kebahasaan Teks LHO"): page 1, word classes in a sample sentence;
// page 2, explicit and implicit meaning; page 3, critical questions on facts.
#include "Design.h"

namespace velunta::designs {

namespace {

using enum Art;

// The sample sentence, on two lines. The lesson's hotspots cover the placed words (fx >= 0):
// "piranti", "wadah", "bulat", "terbuat" on the first line, "dan", "digunakan" on the second.
const SentenceWord SENTENCE[] = {
    {"Piranti", 0, 0.055, 0.11},
    {"pedaq", 0},
    {"api", 0},
    {"berupa", 0},
    {"sebuah", 0},
    {"wadah", 0, 0.455, 0.11},
    {"anyaman", 0},
    {"bulat", 0, 0.695, 0.09},
    {"yang", 0},
    {"terbuat", 0, 0.845, 0.12},
    {"dari", 1},
    {"helai", 1},
    {"daun", 1},
    {"lontar", 1},
    {"kering", 1},
    {"dan", 1, 0.395, 0.075},
    {"digunakan", 1, 0.465, 0.15},
    {"untuk", 1},
    {"menyimpan", 1},
    {"sirih.", 1},
};

// Card rows put their heading in the fourth field and their body text in the fifth, so the
// m13_petunjuk card has a body without a heading. The m13_kalimat row carries no words because
// they are in SENTENCE. The word class cards quote the six placed words as examples: "piranti" and
// "wadah" under Nomina, "terbuat" and "digunakan" under Verba, "bulat" under Adjektiva, "dan"
// under Konjungsi. Changing one of these words in SENTENCE means changing its card and the kaidah1
// narration too.
const PictureDesign PAGE_1[] = {
    {"image/materi13/m13_title.png", Title, "", "Kaidah Kebahasaan", ""},
    {"image/materi13/m13_contoh_analisis.png", Label, "", "Ayo menganalisis kalimat", ""},
    {"image/materi13/m13_petunjuk.png", Card, "note", "", "Klik kata yang bergaris untuk melihat jenisnya."},
    {"image/materi13/m13_kalimat.png", Sentence, "", "", ""},
    {"image/materi13/m13_kartu_nomina.png", Card, "", "Nomina",
     "Kata benda: nama orang, benda, atau tempat. Contoh: piranti, wadah."},
    {"image/materi13/m13_kartu_verba.png", Card, "", "Verba",
     "Kata kerja: tindakan atau proses. Contoh: terbuat, digunakan."},
    {"image/materi13/m13_kartu_adjektiva.png", Card, "", "Adjektiva",
     "Kata sifat: menerangkan keadaan benda. Contoh: bulat."},
    {"image/materi13/m13_kartu_istilah.png", Card, "", "Istilah Teknis",
     "Kata khusus bidang tertentu. Contoh: pedaq api, lontar."},
    {"image/materi13/m13_kartu_definisi.png", Card, "", "Kalimat Definisi",
     "Menjelaskan arti objek. Contoh: Piranti pedaq api berupa wadah anyaman."},
    {"image/materi13/m13_kartu_deskripsi.png", Card, "", "Kalimat Deskripsi",
     "Menggambarkan ciri objek. Contoh: wadah anyaman bulat."},
    {"image/materi13/m13_kartu_konjungsi.png", Card, "", "Konjungsi",
     "Kata hubung antarkata atau antarkalimat. Contoh: dan."},
};

// Iceberg uses both text fields as labels of equal rank, "Tersurat" and "Tersirat", unlike a Card,
// where they are heading and body. The two answer cards interpret the sentence on m15_contoh, so
// they must be reworded when that sentence changes. The "accent" variant marks the implicit side
// in both pairs of cards.
const PictureDesign PAGE_2[] = {
    {"image/materi15/m15_background.png", Scene, "lombok", "", ""},
    // Pages 2 and 3 put it in the top-left corner, under the app's back button.
    {"image/materi15/m15_title.png", Title, "inset", "Makna Tersurat dan Tersirat", ""},
    {"image/materi15/m15_iceberg.png", Iceberg, "", "Tersurat", "Tersirat"},
    {"image/materi15/m15_kartu_tersurat.png", Card, "", "Makna Tersurat",
     "Makna yang tertulis langsung dan jelas di dalam teks."},
    {"image/materi15/m15_kartu_tersirat.png", Card, "accent", "Makna Tersirat",
     "Makna tersembunyi yang harus disimpulkan sendiri oleh pembaca."},
    {"image/materi15/m15_contoh.png", Card, "note", "Contoh",
     "Daun sirih selalu disediakan dalam setiap upacara pedaq api."},
    {"image/materi15/m15_contoh_tersurat.png", Card, "", "Tersurat", "Daun sirih ada dalam setiap upacara."},
    {"image/materi15/m15_contoh_tersirat.png", Card, "accent", "Tersirat",
     "Sirih dianggap penting dalam adat Sasak."},
};

// The formula on m16_formula names three tests, and the cards for observation, proof and source
// ask about them in the same order; the fourth card adds plausibility. A Subtitle has its wording
// in the fourth field, so the formula goes there and not in the fifth.
const PictureDesign PAGE_3[] = {
    {"image/materi16/m16_peringatan.png", Card, "warm", "Hati-hati!",
     "Teks LHO memuat fakta, bukan dugaan. Periksa setiap informasi sebelum kamu menuliskannya."},
    {"image/materi16/m16_formula.png", Subtitle, "",
     "Fakta = dapat diamati + dapat dibuktikan + jelas sumbernya", ""},
    {"image/materi16/m16_pertanyaan_fakta.png", Card, "", "Apakah ini fakta?", "Bisakah diamati langsung?"},
    {"image/materi16/m16_pertanyaan_bukti.png", Card, "", "Apa buktinya?",
     "Adakah data atau foto pendukung?"},
    {"image/materi16/m16_pertanyaan_sumber.png", Card, "", "Dari mana sumbernya?",
     "Apakah sumbernya tepercaya?"},
    {"image/materi16/m16_pertanyaan_logis.png", Card, "", "Apakah masuk akal?",
     "Sesuaikah dengan pengetahuan umum?"},
};

// Must stay below the three tables: objects in one source file are initialised from top to bottom,
// and this vector is filled from them at start-up. A new page table has to be added to the list,
// or its rows never reach kaidah().
const std::vector<PictureDesign> ALL = joinTables({PAGE_1, PAGE_2, PAGE_3});

} // namespace

// Hands out a view of ALL without copying, so the span stays valid as long as the program's static
// data. Call it only once static initialisation is over, since ALL is filled at that stage.
std::span<const PictureDesign> kaidah() {
    return ALL;
}

// The second value of a row is the line: the first ten words have 0 and the last ten have 1. Word
// order in the array is reading order, so a word inserted in the middle belongs at its place in
// the sentence, with the line number of its neighbours.
std::span<const SentenceWord> sentence() {
    return SENTENCE;
}

// Builds a new vector on each call, owned by the caller, while kaidah() and sentence() return
// views of static tables.
std::vector<NarrationScript> kaidahNarrations() {
    // The numbers in the names do not follow the page numbers: kaidah1 cues materi13, kaidah3 cues
    // materi15 and kaidah4 cues materi16. Cue paths must match the table rows letter for letter.
    // Cue text is separate from card text, so a reworded card needs its cue checked as well.
    return {
        {"audio/kaidah1.mp3",
         {{250, "image/materi13/m13_title.png", nullptr},
          {1900, "image/materi13/m13_kalimat.png",
           "Piranti pedaq api berupa sebuah wadah anyaman bulat yang terbuat dari helai daun lontar kering "
           "dan "
           "digunakan untuk menyimpan sirih."}}},
        {"audio/kaidah3.mp3",
         {{300, "image/materi15/m15_title.png", nullptr},
          {3000, "image/materi15/m15_kartu_tersurat.png", "Makna tersurat tertulis langsung."},
          {4800, "image/materi15/m15_kartu_tersirat.png", "Makna tersirat harus disimpulkan."},
          {6800, "image/materi15/m15_contoh.png", "Contohnya tentang daun sirih."},
          {8500, "image/materi15/m15_contoh_tersurat.png", "Tersurat: sirih selalu ada."},
          {10300, "image/materi15/m15_contoh_tersirat.png", "Tersirat: sirih penting dalam adat."}}},
        {"audio/kaidah4.mp3",
         {{2000, "image/materi16/m16_peringatan.png", "Hati-hati, teks LHO memuat fakta, bukan dugaan."},
          {4000, "image/materi16/m16_formula.png", "Fakta dapat diamati, dibuktikan, dan jelas sumbernya."},
          {6000, "image/materi16/m16_pertanyaan_fakta.png", "Apakah ini fakta?"},
          {7400, "image/materi16/m16_pertanyaan_bukti.png", "Apa buktinya?"},
          {8800, "image/materi16/m16_pertanyaan_sumber.png", "Dari mana sumbernya?"},
          {10200, "image/materi16/m16_pertanyaan_logis.png", "Apakah masuk akal?"}}},
    };
}

} // namespace velunta::designs
