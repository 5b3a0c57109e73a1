// The definition lesson ("Pengertian Teks LHO"), pages 1 to 11, and its narrations. The observed
// object throughout is the piranti pedaq api of the Sasak people: a tray of betel (sirih),
// legundi, areca nut (pinang), lime (kapur) and other natural materials.
#include "Design.h"

namespace velunta::designs {

namespace {

using enum Art;

// Backgrounds are kept apart from the pages because none of the page tables below has a Scene row.
// There are four of them for eleven pages, so the number in a file name is not a promise of one
// background per page. They also sit directly in image/ and not in a materi folder, which matters
// when a path is built or searched by page.
const PictureDesign BACKGROUNDS[] = {
    {"image/bg_materi1.png", Scene, "garden", "", ""},
    {"image/bg_materi2.png", Scene, "meadow", "", ""},
    {"image/bg_materi3.png", Scene, "classroom", "", ""},
    {"image/bg_materi10.png", Scene, "soft", "", ""},
};

// A Step takes its number as text in the third field, so "1" to "4" must be renumbered by hand
// when a step is inserted or moved. The arrows go between the steps, hence three for four steps; a
// fifth step would need a fourth arrow row with its own file. Long texts are split into adjacent
// literals, which the compiler joins with nothing in between, so the space at the end of a piece
// such as "secara " is what keeps the words apart.
const PictureDesign PAGE_1[] = {
    {"image/materi1/m1_title.png", Title, "", "Pengertian Teks LHO", ""},
    {"image/materi1/m1_definisi.png", Card, "accent", "Apa itu teks LHO?",
     "Teks laporan hasil observasi (LHO) adalah teks yang melaporkan hasil pengamatan suatu objek secara "
     "objektif dan sistematis."},
    {"image/materi1/m1_diamati.png", Card, "", "Berdasarkan Pengamatan",
     "Isinya diperoleh dari hal yang benar-benar diamati."},
    {"image/materi1/m1_sistematis.png", Card, "", "Sistematis",
     "Disusun runtut dari umum ke bagian-bagiannya."},
    {"image/materi1/m1_objektif.png", Card, "", "Objektif", "Menyajikan fakta, bukan pendapat pribadi."},
    {"image/materi1/m1_label_proses.png", Subtitle, "", "Langkah menyusun teks LHO", ""},
    {"image/materi1/m1_step1.png", Step, "1", "Mengamati", ""},
    {"image/materi1/m1_step2.png", Step, "2", "Mencatat", ""},
    {"image/materi1/m1_step3.png", Step, "3", "Menyusun", ""},
    {"image/materi1/m1_step4.png", Step, "4", "Melaporkan", ""},
    {"image/materi1/m1_arrow1.png", Arrow, "right", "", ""},
    {"image/materi1/m1_arrow2.png", Arrow, "right", "", ""},
    {"image/materi1/m1_arrow3.png", Arrow, "right", "", ""},
};

// The five topic cards have a heading and a body, while the closing m2_ajakan card has its whole
// text in the body field and relies on the "warm" variant to stand out. Two of the examples
// prepare later pages: the sirih plant is the subject of the paragraph on page 9, and the piranti
// pedaq api is what pages 4 to 7 look at. In materi2.mp3 the topics are cued in the order of these
// rows.
const PictureDesign PAGE_2[] = {
    {"image/materi2/m2_title.png", Title, "", "Objek Teks LHO", ""},
    {"image/materi2/m2_intro.png", Subtitle, "", "Teks LHO dapat melaporkan banyak hal di sekitar kita:", ""},
    {"image/materi2/m2_alam.png", Card, "", "Alam",
     "Tumbuhan, hewan, dan gejala alam, misalnya tanaman sirih."},
    {"image/materi2/m2_budaya.png", Card, "", "Budaya",
     "Tradisi dan benda budaya, misalnya piranti pedaq api."},
    {"image/materi2/m2_sosial.png", Card, "", "Sosial", "Kehidupan masyarakat, misalnya kegiatan di pasar."},
    {"image/materi2/m2_sains.png", Card, "", "Sains", "Hasil percobaan dan penemuan ilmiah."},
    {"image/materi2/m2_lingkungan.png", Card, "", "Lingkungan",
     "Keadaan sekitar, misalnya kebersihan sungai."},
    {"image/materi2/m2_ajakan.png", Card, "warm", "",
     "Yuk, pilih satu objek di sekitarmu dan amati dengan teliti!"},
};

// Here the steps also fill the fifth field with an explanation, which the steps of page 1 leave
// out. Three steps need two arrows. The Student variants combine the figure with a second word,
// "boy lup" and "girl catat", and both words belong in the one string. The narration cues the
// title, the definition and the steps but neither the students nor the arrows, so those rows can
// change without touching materi3.mp3.
const PictureDesign PAGE_3[] = {
    {"image/materi3/m3_title.png", Title, "", "Tujuan Teks LHO", ""},
    {"image/materi3/m3_definisi.png", Card, "accent", "Untuk apa teks LHO ditulis?",
     "Teks LHO ditulis untuk memberi informasi yang benar tentang objek yang diamati."},
    {"image/materi3/m3_siswa_amati.png", Student, "boy lup", "", ""},
    {"image/materi3/m3_mengamati.png", Step, "1", "Mengamati", "Melihat objek secara langsung dan teliti."},
    {"image/materi3/m3_memahami.png", Step, "2", "Memahami", "Mengerti ciri, bagian, dan fungsi objek."},
    {"image/materi3/m3_siswa_catat.png", Student, "girl catat", "", ""},
    {"image/materi3/m3_menginformasikan.png", Step, "3", "Menginformasikan",
     "Menyampaikan hasilnya kepada pembaca."},
    {"image/materi3/m3_arrow1.png", Arrow, "right", "", ""},
    {"image/materi3/m3_arrow2.png", Arrow, "right", "", ""},
};

// The names of the four materials are separate Label pictures and are not part of the Piranti
// drawing, so their wording can change without redrawing it. The same four are listed on
// m4_hasil_pengamatan and spoken in its cue, and all three places should agree. m4_checklist is a
// Card despite its file name; the Checklist kind is used on page 10. The backslashes in the
// opinion text put real quotation marks inside the literal, showing that the sentence is someone's
// remark.
const PictureDesign PAGE_4[] = {
    {"image/materi4/m4_title.png", Title, "", "Fakta atau Opini?", ""},
    {"image/materi4/m4_subtitle.png", Subtitle, "", "Mengamati piranti pedaq api", ""},
    {"image/materi4/m4_piranti_pedaq.png", Piranti, "", "", ""},
    {"image/materi4/m4_siswa_amati.png", Student, "boy lup", "", ""},
    {"image/materi4/m4_label_sirih.png", Label, "", "Sirih", ""},
    {"image/materi4/m4_label_legundi.png", Label, "", "Legundi", ""},
    {"image/materi4/m4_label_pinang.png", Label, "", "Pinang", ""},
    {"image/materi4/m4_label_kapur.png", Label, "", "Kapur", ""},
    {"image/materi4/m4_hasil_pengamatan.png", Card, "", "Hasil Pengamatan",
     "Piranti pedaq api berisi daun sirih, daun legundi, buah pinang, dan kapur sirih."},
    {"image/materi4/m4_checklist.png", Card, "", "Fakta", "Dapat dilihat dan dibuktikan oleh siapa saja."},
    {"image/materi4/m4_opini.png", Card, "warm", "Opini", "\"Menurutku, piranti ini paling indah.\""},
    {"image/materi4/m4_siswa_opini.png", Student, "girl opini", "", ""},
    {"image/materi4/m4_keterangan.png", Card, "note", "", "Opini tidak dimasukkan ke dalam teks LHO."},
    {"image/materi4/m4_footer.png", Subtitle, "", "Teks LHO hanya memuat fakta hasil pengamatan.", ""},
};

// The header card announces "Lima hal", so the number of Step rows is tied to its wording: a sixth
// step would need a new header here and on page 6, whose m6_instruksi_temukan also says "lima hal"
// and whose cards repeat the same five names. The Piranti and the four labels look like those of
// page 4 but are written to files of their own under materi5. The materi5.mp3 cue on
// m5_label_sirih speaks all four material names at once, which is why the other three labels have
// no cue.
const PictureDesign PAGE_5[] = {
    {"image/materi5/m5_title.png", Title, "", "Apa yang Dicatat?", ""},
    {"image/materi5/m5_intro.png", Subtitle, "", "Catat hal-hal penting dari objek yang kamu amati.", ""},
    {"image/materi5/m5_piranti_pedaq.png", Piranti, "", "", ""},
    {"image/materi5/m5_siswa_amati.png", Student, "girl catat", "", ""},
    {"image/materi5/m5_label_sirih.png", Label, "", "Sirih", ""},
    {"image/materi5/m5_label_legundi.png", Label, "", "Legundi", ""},
    {"image/materi5/m5_label_pinang.png", Label, "", "Pinang", ""},
    {"image/materi5/m5_label_kapur.png", Label, "", "Kapur", ""},
    {"image/materi5/m5_info_header.png", Card, "accent", "", "Lima hal yang dicatat:"},
    {"image/materi5/m5_identitas.png", Step, "1", "Identitas", "Nama dan jenis objek."},
    {"image/materi5/m5_ciri.png", Step, "2", "Ciri-ciri", "Bentuk, warna, dan ukuran."},
    {"image/materi5/m5_bagian.png", Step, "3", "Bagian", "Bagian-bagian objek."},
    {"image/materi5/m5_fungsi.png", Step, "4", "Fungsi", "Kegunaan objek."},
    {"image/materi5/m5_konteks.png", Step, "5", "Konteks", "Tempat dan waktu objek digunakan."},
    {"image/materi5/m5_footer.png", Subtitle, "", "Catatan yang lengkap memudahkan menulis laporan.", ""},
};

// For an Item the third field selects the drawing and the fourth is the caption, and the two are
// independent: "janur" is captioned "Janur dan Kain Putih" here and "Janur dan Kain" on page 7.
// The five cards at the end have a heading and no body, since page 5 has already explained them.
// One cue on m6_daun_sirih names six of the seven materials, leaving out "Bahan Alam Lain", and
// one on m6_instruksi_temukan reads the five headings, so those cards and the other items have no
// cues.
const PictureDesign PAGE_6[] = {
    {"image/materi6/m6_title.png", Title, "", "Menemukan Fakta", ""},
    {"image/materi6/m6_instruksi_piranti.png", Subtitle, "", "Amati bahan piranti pedaq api.", ""},
    {"image/materi6/m6_intro_fakta.png", Subtitle, "", "Setiap bahan adalah fakta yang bisa dicatat.", ""},
    {"image/materi6/m6_siswa_lup.png", Student, "boy lup", "", ""},
    {"image/materi6/m6_siswa_catat.png", Student, "girl catat", "", ""},
    {"image/materi6/m6_daun_sirih.png", Item, "sirih", "Daun Sirih", ""},
    {"image/materi6/m6_legundi.png", Item, "legundi", "Legundi", ""},
    {"image/materi6/m6_pinang.png", Item, "pinang", "Pinang", ""},
    {"image/materi6/m6_kapur.png", Item, "kapur", "Kapur", ""},
    {"image/materi6/m6_air.png", Item, "air", "Air", ""},
    {"image/materi6/m6_janur_kain_putih.png", Item, "janur", "Janur dan Kain Putih", ""},
    {"image/materi6/m6_bahan_alam_lainnya.png", Item, "bahan", "Bahan Alam Lain", ""},
    {"image/materi6/m6_instruksi_temukan.png", Subtitle, "", "Temukan dan catat lima hal berikut:", ""},
    {"image/materi6/m6_identitas.png", Card, "", "Identitas", ""},
    {"image/materi6/m6_ciri.png", Card, "", "Ciri-ciri", ""},
    {"image/materi6/m6_bagian.png", Card, "", "Bagian", ""},
    {"image/materi6/m6_fungsi.png", Card, "", "Fungsi", ""},
    {"image/materi6/m6_konteks.png", Card, "", "Konteks", ""},
    {"image/materi6/m6_footer.png", Subtitle, "", "Fakta yang dicatat menjadi bahan teks LHO.", ""},
};

// Items and popups come in pairs: each of the six materials has an Item and a Popup with the same
// variant, caption and order, for example m7_sabut.png and m7_popup_sabut.png, both "sabut". A new
// material therefore needs both rows, and a cue in materi7.mp3 if it is to be narrated like the
// others. The popups have no cues, as their text belongs to a click; the last narration cue, at
// 19500, invites the learner to do this and names no picture.
const PictureDesign PAGE_7[] = {
    {"image/materi7/m7_title.png", Title, "", "Memahami Istilah", ""},
    {"image/materi7/m7_step_temukan.png", Step, "1", "Temukan", "Tandai istilah yang belum kamu pahami."},
    {"image/materi7/m7_step_konteks.png", Step, "2", "Konteks", "Baca kalimat di sekitarnya."},
    {"image/materi7/m7_step_cari_makna.png", Step, "3", "Cari Makna", "Gunakan kamus atau tanyakan."},
    {"image/materi7/m7_step_pahami.png", Step, "4", "Pahami", "Jelaskan dengan kata-katamu sendiri."},
    {"image/materi7/m7_contoh_piranti.png", Card, "accent", "Contoh: Piranti Pedaq Api",
     "Klik setiap bahan untuk mengetahui maknanya."},
    {"image/materi7/m7_sirih.png", Item, "sirih", "Sirih", ""},
    {"image/materi7/m7_pinang.png", Item, "pinang", "Pinang", ""},
    {"image/materi7/m7_sabut.png", Item, "sabut", "Sabut", ""},
    {"image/materi7/m7_kapur.png", Item, "kapur", "Kapur", ""},
    {"image/materi7/m7_janur_kain.png", Item, "janur", "Janur dan Kain", ""},
    {"image/materi7/m7_air.png", Item, "air", "Air", ""},
    {"image/materi7/m7_popup_sirih.png", Popup, "sirih", "Sirih",
     "Tumbuhan merambat berdaun hijau berbentuk hati. Daunnya dikunyah bersama pinang dan kapur."},
    {"image/materi7/m7_popup_pinang.png", Popup, "pinang", "Pinang",
     "Buah dari pohon pinang. Bijinya keras dan dikunyah bersama daun sirih."},
    {"image/materi7/m7_popup_sabut.png", Popup, "sabut", "Sabut",
     "Serat kulit buah kelapa. Dalam tradisi ini sabut dibakar untuk membuat api."},
    {"image/materi7/m7_popup_kapur.png", Popup, "kapur", "Kapur",
     "Kapur sirih berupa pasta putih dari kulit kerang yang dibakar dan dihaluskan."},
    {"image/materi7/m7_popup_janur_kain.png", Popup, "janur", "Janur dan Kain",
     "Janur adalah daun kelapa muda. Kain putih menjadi alas piranti."},
    {"image/materi7/m7_popup_air.png", Popup, "air", "Air",
     "Air bersih di dalam wadah, dipakai untuk membasuh dalam upacara."},
};

// The arrows are called panah here and not arrow as on pages 1 and 3, so a search by file name
// will miss them; the Art value is the dependable key. The heading of the third step is "Bedakan
// Informasi", shorter than its file name, while its cue speaks of "informasi utama". The
// definition gives the sirih plant as its example of a main topic, and the paragraph on page 9
// then uses that plant.
const PictureDesign PAGE_8[] = {
    {"image/materi8/m8_siswa.png", Student, "girl baca", "", ""},
    {"image/materi8/m8_title.png", Title, "", "Pokok Bahasan Teks LHO", ""},
    {"image/materi8/m8_definisi.png", Card, "accent", "Apa itu pokok bahasan?",
     "Pokok bahasan adalah hal utama yang dibicarakan dalam teks, misalnya tanaman sirih dan kegunaannya."},
    {"image/materi8/m8_cara_menemukannya.png", Subtitle, "", "Cara menemukannya:", ""},
    {"image/materi8/m8_baca_simak.png", Step, "1", "Baca dan Simak", "Baca teks dengan saksama."},
    {"image/materi8/m8_temukan_pokok_bahasan.png", Step, "2", "Temukan Pokok Bahasan",
     "Cari kata yang paling sering dibahas."},
    {"image/materi8/m8_bedakan_informasi_utama.png", Step, "3", "Bedakan Informasi",
     "Pisahkan informasi utama dari penjelasnya."},
    {"image/materi8/m8_panah_1.png", Arrow, "right", "", ""},
    {"image/materi8/m8_panah_2.png", Arrow, "right", "", ""},
};

// The answer cards depend on the paragraph. Its first sentence is the main idea, which
// m9_gagasan_utama repeats without "di pekarangan", and the next three, on leaves, flowers and
// place of growth, are what m9_informasi_penjelas lists. If the paragraph is rewritten, both cards
// must follow, as must the m9_paragraf cue, which quotes the first sentence in full. The Paper row
// is a single literal in four pieces, each ending in a space where the next word continues.
const PictureDesign PAGE_9[] = {
    {"image/materi9/m9_dekor_kiri.png", Leaves, "bottom", "", ""},
    {"image/materi9/m9_dekor_kanan.png", Flowers, "", "", ""},
    {"image/materi9/m9_title.png", Title, "", "Gagasan Utama", ""},
    {"image/materi9/m9_subtitle.png", Subtitle, "", "Bacalah paragraf berikut dengan teliti.", ""},
    {"image/materi9/m9_paragraf.png", Paper, "", "Tanaman Sirih",
     "Sirih adalah tumbuhan merambat yang mudah ditemukan di pekarangan. Daunnya berbentuk hati dan "
     "berwarna hijau. Bunganya kecil dan tersusun memanjang. Tanaman ini tumbuh subur di tempat yang "
     "lembap dan cukup air."},
    {"image/materi9/m9_daun.png", Item, "daun", "Daun", ""},
    {"image/materi9/m9_bunga.png", Item, "bunga", "Bunga", ""},
    {"image/materi9/m9_air.png", Item, "air", "Air", ""},
    {"image/materi9/m9_pertanyaan.png", Card, "note", "Coba pikirkan",
     "Kalimat mana yang menyatakan gagasan utama paragraf ini?"},
    {"image/materi9/m9_gagasan_utama.png", Card, "accent", "Gagasan Utama",
     "Sirih adalah tumbuhan merambat yang mudah ditemukan."},
    {"image/materi9/m9_informasi_penjelas.png", Card, "", "Informasi Penjelas",
     "Daun, bunga, dan tempat tumbuh sirih."},
};

const PictureDesign PAGE_10[] = {
    {"image/materi10/m10_dekor_kiri.png", Leaves, "bottom", "", ""},
    {"image/materi10/m10_dekor_kanan.png", Flowers, "", "", ""},
    {"image/materi10/m10_title.png", Title, "", "Ciri Teks LHO", ""},
    {"image/materi10/m10_kriteria.png", Card, "accent", "Kriteria Teks LHO",
     "\u2022 Berdasarkan fakta\n\u2022 Objektif\n\u2022 Sistematis\n\u2022 Bahasa baku\n\u2022 Bersifat "
     "umum"},
    {"image/materi10/m10_subtitle.png", Subtitle, "", "Bandingkan dua kalimat tentang sirih", ""},
    {"image/materi10/m10_tabel.png", Table, "", "",
     "Kalimat|Penilaian\nDaun sirih berwarna hijau.|Sesuai: fakta yang dapat diamati.\nSirih tumbuh "
     "merambat.|Sesuai: "
     "fakta yang dapat diamati.\nSirih paling enak dikunyah.|Tidak sesuai: pendapat pribadi."},
    {"image/materi10/m10_check_text.png", Checklist, "", "Tanda centang: sesuai dengan teks LHO", ""},
    {"image/materi10/m10_x_text.png", Card, "warm", "", "Tanda silang: tidak sesuai dengan teks LHO"},
};

// The meaning of a variant depends on the kind: "right" is a direction for an Arrow or Leaves but
// the correct answer for Feedback. Option A is the fact, and m11_feedback_tepat names it by its
// letter, so swapping the options means changing the feedback and the narration too. Both options
// are spoken in the single cue on m11_pilihan_a, and m11_pilihan_b therefore has none. The Scale
// row has no text of its own, so its cue supplies the sentence to be spoken.
const PictureDesign PAGE_11[] = {
    {"image/materi11/m11_dekor_kiri.png", Leaves, "bottom", "", ""},
    {"image/materi11/m11_dekor_kanan.png", Flowers, "", "", ""},
    {"image/materi11/m11_title.png", Title, "", "Uji Pemahaman", ""},
    {"image/materi11/m11_pertanyaan.png", Card, "accent", "",
     "Kalimat mana yang pantas masuk ke dalam teks LHO?"},
    {"image/materi11/m11_timbangan.png", Scale, "", "", ""},
    {"image/materi11/m11_info_a.png", Card, "", "Fakta", "Dapat dibuktikan dengan pengamatan."},
    {"image/materi11/m11_info_b.png", Card, "warm", "Opini", "Pendapat pribadi yang sulit dibuktikan."},
    {"image/materi11/m11_pilihan_a.png", Choice, "A", "", "Daun sirih berbentuk hati dan berwarna hijau."},
    {"image/materi11/m11_pilihan_b.png", Choice, "B", "", "Daun sirih adalah daun paling indah."},
    {"image/materi11/m11_rumus.png", Subtitle, "", "Fakta + objektif + sistematis = teks LHO", ""},
    {"image/materi11/m11_feedback_tepat.png", Feedback, "right", "Tepat sekali!",
     "Kalimat A adalah fakta yang dapat diamati."},
};

// The backgrounds and the eleven pages are gathered here so that callers see one table. The list
// must name a new page, since nothing else picks it up, and the definition must remain below the
// tables because it reads them during start-up. PAGE_1 and ALL also exist in the rules lesson; the
// unnamed namespace keeps the names local to each source file, so they do not collide when linked.
const std::vector<PictureDesign> ALL = joinTables(
    {BACKGROUNDS, PAGE_1, PAGE_2, PAGE_3, PAGE_4, PAGE_5, PAGE_6, PAGE_7, PAGE_8, PAGE_9, PAGE_10, PAGE_11});

} // namespace

// Gives a view of ALL and copies no rows, so it can be called repeatedly at no real cost. The span
// is read-only and remains valid until static data is destroyed at exit; it must not be taken
// while other static objects are still being initialised.
std::span<const PictureDesign> pengertian() {
    return ALL;
}

// The narrations of pages 1 to 11: each reads its cards at their cues.
std::vector<NarrationScript> pengertianNarrations() {
    // Page N is paired with audio/materiN.mp3 and pictures from image/materiN. Within a script the
    // cue times rise, and they start afresh for the next one; in materi1 the four steps are cued
    // from 18700 to 21600, about 1000 apart. A cue with nullptr for its words points to a picture
    // whose table row has text, while a picture without text, such as m11_timbangan, is given
    // words here. Moving one cue leaves the later ones where they are, so keep the order when
    // editing. The vector is built anew on each call and belongs to the caller.
    return {
        {"audio/materi1.mp3",
         {{400, "image/materi1/m1_title.png", nullptr},
          {2200, "image/materi1/m1_definisi.png",
           "Teks laporan hasil observasi adalah teks yang melaporkan hasil pengamatan secara objektif dan "
           "sistematis."},
          {7200, "image/materi1/m1_diamati.png", nullptr},
          {10400, "image/materi1/m1_sistematis.png", nullptr},
          {13500, "image/materi1/m1_objektif.png", nullptr},
          {18200, "image/materi1/m1_label_proses.png", "Langkahnya:"},
          {18700, "image/materi1/m1_step1.png", nullptr},
          {19600, "image/materi1/m1_step2.png", nullptr},
          {20600, "image/materi1/m1_step3.png", nullptr},
          {21600, "image/materi1/m1_step4.png", nullptr}}},
        {"audio/materi2.mp3",
         {{300, "image/materi2/m2_title.png", nullptr},
          {2400, "image/materi2/m2_intro.png", nullptr},
          {6500, "image/materi2/m2_alam.png", nullptr},
          {10000, "image/materi2/m2_budaya.png", nullptr},
          {13500, "image/materi2/m2_sosial.png", nullptr},
          {17000, "image/materi2/m2_sains.png", nullptr},
          {20500, "image/materi2/m2_lingkungan.png", nullptr},
          {24000, "image/materi2/m2_ajakan.png", "Yuk, amati objek di sekitarmu!"}}},
        {"audio/materi3.mp3",
         {{300, "image/materi3/m3_title.png", nullptr},
          {2200, "image/materi3/m3_definisi.png", nullptr},
          {7100, "image/materi3/m3_mengamati.png", "Pertama, mengamati objek dengan teliti."},
          {10000, "image/materi3/m3_memahami.png", "Kedua, memahami ciri, bagian, dan fungsinya."},
          {14800, "image/materi3/m3_menginformasikan.png", "Ketiga, menginformasikan."}}},
        {"audio/materi4.mp3",
         {{200, "image/materi4/m4_title.png", nullptr},
          {900, "image/materi4/m4_subtitle.png", "Kita amati piranti pedaq api."},
          {4200, "image/materi4/m4_hasil_pengamatan.png", "Isinya sirih, legundi, pinang, dan kapur."},
          {6300, "image/materi4/m4_checklist.png", "Itu fakta."},
          {8200, "image/materi4/m4_opini.png", "Piranti ini paling indah? Itu opini."},
          {10800, "image/materi4/m4_footer.png", "Teks LHO hanya memuat fakta."}}},
        {"audio/materi5.mp3",
         {{300, "image/materi5/m5_title.png", nullptr},
          {1200, "image/materi5/m5_intro.png", nullptr},
          {4000, "image/materi5/m5_label_sirih.png", "Sirih, legundi, pinang, kapur."},
          {6500, "image/materi5/m5_info_header.png", nullptr},
          {7500, "image/materi5/m5_identitas.png", "Identitas."},
          {9000, "image/materi5/m5_ciri.png", "Ciri-ciri."},
          {10500, "image/materi5/m5_bagian.png", "Bagian."},
          {12000, "image/materi5/m5_fungsi.png", "Fungsi."},
          {13500, "image/materi5/m5_konteks.png", "Konteks."},
          {14800, "image/materi5/m5_footer.png", "Catat dengan lengkap."}}},
        {"audio/materi6.mp3",
         {{200, "image/materi6/m6_title.png", nullptr},
          {800, "image/materi6/m6_instruksi_piranti.png", nullptr},
          {2800, "image/materi6/m6_daun_sirih.png", "Sirih, legundi, pinang, kapur, air, dan janur."},
          {6400, "image/materi6/m6_instruksi_temukan.png",
           "Catat identitas, ciri, bagian, fungsi, dan konteksnya."},
          {10800, "image/materi6/m6_footer.png", "Itulah bahan teks LHO."}}},
        {"audio/materi7.mp3",
         {{300, "image/materi7/m7_title.png", nullptr},
          {2000, "image/materi7/m7_step_temukan.png", nullptr},
          {4000, "image/materi7/m7_step_konteks.png", nullptr},
          {6000, "image/materi7/m7_step_cari_makna.png", nullptr},
          {8000, "image/materi7/m7_step_pahami.png", nullptr},
          {10000, "image/materi7/m7_contoh_piranti.png", "Contohnya piranti pedaq api."},
          {13000, "image/materi7/m7_sirih.png", nullptr},
          {14000, "image/materi7/m7_pinang.png", nullptr},
          {15000, "image/materi7/m7_sabut.png", nullptr},
          {16000, "image/materi7/m7_kapur.png", nullptr},
          {17000, "image/materi7/m7_janur_kain.png", nullptr},
          {18000, "image/materi7/m7_air.png", nullptr},
          {19500, nullptr, "Klik setiap bahan untuk mengetahui maknanya."}}},
        {"audio/materi8.mp3",
         {{1000, "image/materi8/m8_title.png", nullptr},
          {3000, "image/materi8/m8_definisi.png", nullptr},
          {8000, "image/materi8/m8_cara_menemukannya.png", nullptr},
          {10000, "image/materi8/m8_baca_simak.png", "Pertama, baca dan simak teks dengan saksama."},
          {13000, "image/materi8/m8_temukan_pokok_bahasan.png", "Kedua, temukan pokok bahasannya."},
          {17000, "image/materi8/m8_bedakan_informasi_utama.png", "Ketiga, bedakan informasi utama."}}},
        {"audio/materi9.mp3",
         {{500, "image/materi9/m9_title.png", nullptr},
          {1500, "image/materi9/m9_subtitle.png", nullptr},
          {3000, "image/materi9/m9_paragraf.png",
           "Sirih adalah tumbuhan merambat yang mudah ditemukan di pekarangan."},
          {6000, "image/materi9/m9_daun.png", "Daun, bunga, dan air."},
          {8500, "image/materi9/m9_pertanyaan.png", "Kalimat mana yang menyatakan gagasan utama?"},
          {11000, "image/materi9/m9_gagasan_utama.png", "Gagasan utama: sirih adalah tumbuhan merambat."},
          {13000, "image/materi9/m9_informasi_penjelas.png", nullptr}}},
        {"audio/materi10.mp3",
         {{500, "image/materi10/m10_title.png", nullptr},
          {2000, "image/materi10/m10_kriteria.png", nullptr},
          {5000, "image/materi10/m10_subtitle.png", nullptr},
          {6500, "image/materi10/m10_tabel.png",
           "Daun sirih berwarna hijau: fakta. Sirih paling enak: pendapat."},
          {11000, "image/materi10/m10_check_text.png", "Centang berarti sesuai."},
          {14000, "image/materi10/m10_x_text.png", "Silang berarti tidak sesuai."}}},
        {"audio/materi11.mp3",
         {{500, "image/materi11/m11_title.png", nullptr},
          {1800, "image/materi11/m11_pertanyaan.png", nullptr},
          {4500, "image/materi11/m11_timbangan.png", "Timbanglah fakta dan opini."},
          {6500, "image/materi11/m11_info_a.png", nullptr},
          {13500, "image/materi11/m11_info_b.png", nullptr},
          {20000, "image/materi11/m11_pilihan_a.png",
           "Pilihan A: daun sirih berbentuk hati dan berwarna hijau. "
           "Pilihan B: daun sirih adalah daun paling indah."},
          {27000, "image/materi11/m11_rumus.png", nullptr}}},
    };
}

} // namespace velunta::designs
