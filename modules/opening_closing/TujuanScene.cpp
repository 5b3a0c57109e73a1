// The learning objectives: five numbered objectives on the observation-report text come in from
// the right one after another, each getting its check mark while a student points them out; the
// earlier ones dim as the next comes, and all light up again before the page fades.
#include <string>

#include "modules/opening_closing/AnimatedPage.h"

namespace velunta::opening {

namespace {

constexpr const char* OBJECTIVES[] = {
    "Menjelaskan pengertian teks laporan hasil observasi.",
    "Mengidentifikasi struktur teks: pernyataan umum, deskripsi bagian, dan simpulan.",
    "Menganalisis kaidah kebahasaan teks laporan hasil observasi.",
    "Menemukan informasi penting dari contoh teks laporan hasil observasi.",
    "Menyusun teks laporan hasil observasi dari pengamatanmu sendiri.",
};
// Runs parallel to OBJECTIVES: entry i colours the card's outline, the number and the small dot of
// objective i. Both lists need an entry for each of the five rounds in declareTujuan.
constexpr uint32_t TONES[] = {colour::TEAL, colour::GREEN, colour::AMBER, colour::CORAL, colour::PLUM};

constexpr int FIRST = 150; // the first objective comes in
constexpr int EACH = 600;  // frames from one objective to the next
// Equals FIRST + 5 * EACH = 150 + 3000, the frame where a sixth objective would come in. It
// doesn't follow by itself when either of those, or the number of objectives, changes.
constexpr int ALL_LIT = 3150;
constexpr float CARD_X = 716;
constexpr float CARD_W = 900;
constexpr float CARD_H = 80;
constexpr float DIMMED = 0.45f;

// The cards' middles lie at 212, 304, 396, 488 and 580; with CARD_H at 80 that leaves 12 px
// between neighbours.
float cardY(int i) {
    return 212 + i * 92.0f;
}

// Holds just the panel and the words. The number and check mark are placed over it as separate
// pieces, so that they can pop in and pulse on their own.
ContainerPtr objectiveCard(int i) {
    auto g = artGroup();
    auto back = panel({.width = CARD_W, .height = CARD_H, .line = TONES[i], .lineWidth = 3, .radius = 20});
    g->addChild(back);
    constexpr float TEXT_LEFT = 82, TEXT_W = CARD_W - 180;
    auto words = text({OBJECTIVES[i], 21, colour::INK, TEXT_W, true, false});
    // Turns a left edge into the middle of the text box: -450 + 82 + 360 = -8. That keeps 82 px
    // free on the left for the number and 98 on the right for the check mark.
    words->setX(-CARD_W / 2 + TEXT_LEFT + TEXT_W / 2);
    g->addChild(words);
    return g;
}

void declareTujuan(Scene& s) {
    const int end = s.frames();
    auto latar = s.place("latar_tujuan", 1, 0, BACKDROP, landscape(Sky::Day));
    fadeIn(latar, 1, at(0, 0), 30);
    auto daun = s.place("daun", 10, 0, SCENERY, leafSpray(110, -1, 1));
    fadeIn(daun, 10, at(1272, -4), 30);
    sway(daun, 10, end, 0, 5, 120);

    auto judul = s.place("judul_tujuan", 20, 0, PANELS, plaque("Tujuan Pembelajaran", 520, 76, 36));
    slideIn(judul, 20, at(640, 62), 0, -110, 26);
    auto pengantar = s.place(
        "pengantar", 60, 0, PANELS,
        caption({"Setelah belajar dengan VELUNTA, kamu diharapkan mampu:", 22, colour::DEEP_GREEN, 660},
                {.width = 680, .height = 44, .fillAlpha = 0.9f, .radius = 22}));
    fadeIn(pengantar, 60, at(CARD_X, 138), 24);

    auto siswa = placeStudent(s, "siswa", 90, FIGURES,
                              {.girl = true, .shirt = colour::WHITE, .bottom = 0x7D8696}, 0.92f);
    walk(siswa, 90, 50, -120, 150, 694);

    // One sparkle serves the whole page, moved to a new spot for each twinkle; the twinkles start
    // at least 400 frames apart.
    auto kilau = s.place("kilau", FIRST, 0, HIGHLIGHTS, sparkle(20, colour::AMBER));

    for (int i = 0; i < 5; ++i) {
        // The rounds start at frames 150, 750, 1350, 1950 and 2550, and the steps of a round are
        // timed from t.
        const int t = FIRST + i * EACH;
        const float y = cardY(i);
        const std::string n = std::to_string(i + 1);
        auto kartu = s.place("tujuan_" + n, t, 0, PANELS, objectiveCard(i));
        slideIn(kartu, t, at(CARD_X, y), 760, 0, 30);
        auto nomor = s.place("nomor_" + n, t + 30, 0, CONTENT, numberBadge(i + 1, 27, TONES[i]));
        popIn(nomor, t + 30, at(CARD_X - CARD_W / 2 + 38, y), 16, 0.2f);
        auto centang = s.place("centang_" + n, t + 90, 0, CONTENT, checkBadge(22));
        popIn(centang, t + 90, at(CARD_X + CARD_W / 2 - 40, y), 18, 0.1f);
        auto titik = s.place("titik_" + n, t + 150, 0, CONTENT, numberBadge(i + 1, 13, TONES[i]));
        // The small dots build a row along the bottom, from x 596 to 836. They aren't among the
        // parts dimmed below, so the row keeps showing how far the page has come.
        popIn(titik, t + 150, at(CARD_X - 120 + i * 60, 668), 14, 0.2f);

        // The student points the new objective out; a sparkle by its check; the card nods.
        armTo(siswa, t + 240, 180);
        armTo(siswa, t + 256, 320);
        twinkle(kilau, t + 300, CARD_X + CARD_W / 2 - 20, y - 26);
        pulse(nomor, t + 420, 1.15f, 24);
        pulse(centang, t + 432, 1.15f, 24);
        armTo(siswa, t + 510, 320);
        armTo(siswa, t + 526, 180);

        // The next objective's entrance dims this one until all light up again.
        if (i < 4) {
            // Pointers, so that the fades are added to the builders themselves and not to copies.
            // The card, number and check fade separately because they are separate pieces; the
            // fifth objective has no successor and stays lit.
            for (SpanBuilder* part : {&kartu, &nomor, &centang}) {
                fadeTo(*part, t + EACH, DIMMED, 20);
                fadeTo(*part, ALL_LIT, 1, 20);
            }
        }
        // The numbers nod in a ripple, 14 frames apart from 3174 to 3230, each followed six frames
        // later by its check mark. The ripple starts after the 20-frame return to full strength.
        pulse(nomor, ALL_LIT + 24 + i * 14, 1.15f, 24);
        pulse(centang, ALL_LIT + 30 + i * 14, 1.15f, 24);
    }
    // The fifth round has the arm down by frame 3076, so the wave at 3170 starts from a hanging
    // arm.
    wave(siswa, ALL_LIT + 20, 4);
    twinkle(kilau, ALL_LIT + 100, 640 + 280, 50, 1.3f);

    fadeOutAtEnd(s, colour::WHITE, 30);
}

} // namespace

const AnimatedPage& tujuanPage() {
    // The start trace spells out the volume as 20%, so it must be changed together with the 0.2.
    static constexpr AnimatedPage PAGE{
        "tujuan_pembelajaran",
        3348,
        PageEnd::SendHome,
        {.file = "audio/bg_materi.mp3",
         .loops = 9999,
         .volume = 0.2,
         .missingTrace = "BG MATERI TIDAK DITEMUKAN: ",
         .errorTrace = "GAGAL LOAD bg_materi.mp3: ",
         .pathTrace = "BG MATERI PATH: ",
         .existsTrace = "BG MATERI EXISTS: ",
         .startTrace = "BG MATERI START - VOLUME 20%"},
        declareTujuan,
    };
    return PAGE;
}

} // namespace velunta::opening
