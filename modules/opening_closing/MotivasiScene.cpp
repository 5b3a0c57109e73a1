// The motivation page: the opening landscape fades in, a student walks in and stays beside five
// short motivations that come and go one after another, each with its icon and an underline, and
// a closing call to start learning.
#include <string>

#include "modules/opening_closing/AnimatedPage.h"

namespace velunta::opening {

namespace {

// One motivation; its colour is used for the panel's outline, the icon badge and the underline
// alike.
struct Motivation {
    const char* words;
    Icon icon;
    uint32_t rgb;
};

// The loop and the closing frame below both count five entries by hand, so a longer or shorter
// list needs both changed, and the page's length with them.
constexpr Motivation MOTIVATIONS[] = {
    {"Setiap hal di sekitarmu menyimpan cerita yang menunggu untuk diamati.", Icon::Eye, colour::TEAL},
    {"Mengamati dengan teliti adalah langkah awal menjadi pembelajar yang hebat.", Icon::Magnifier,
     colour::GREEN},
    {"Catat apa yang kamu lihat, dengar, dan rasakan dengan jujur.", Icon::Pencil, colour::AMBER},
    {"Dari pengamatan sederhana lahir laporan yang bermanfaat bagi banyak orang.", Icon::Report,
     colour::CORAL},
    {"Jangan takut salah: setiap latihan membuatmu semakin terampil.", Icon::Heart, colour::PLUM},
};

constexpr int FIRST = 120;    // the first motivation comes in
constexpr int EACH = 255;     // frames from one motivation to the next
// With the 25 frames of fading this makes exactly EACH: the first motivation is gone at 120 + 230
// + 25 = 375, the frame on which the second comes in.
constexpr int SHOWN = 230;    // frames a motivation stays before it fades
constexpr float TEXT_X = 730; // the middle of the motivation panel
constexpr float TEXT_Y = 340;

void declareMotivasi(Scene& s) {
    const int end = s.frames();
    auto latar = s.place("latar_pembuka", 1, 0, BACKDROP, landscape(Sky::Day));
    fadeIn(latar, 1, at(0, 0), 40);

    auto daunKanan = s.place("daun_kanan", 20, 0, SCENERY, leafSpray(120, -1, 1));
    fadeIn(daunKanan, 20, at(1272, -4), 30);
    sway(daunKanan, 20, end, 0, 6, 110);
    auto daunKiri = s.place("daun_kiri", 30, 0, SCENERY, leafSpray(100, 1, -1));
    fadeIn(daunKiri, 30, at(-4, 724), 30);
    sway(daunKiri, 30, end, 0, 5, 96);

    auto judul = s.place("judul_motivasi", 30, 0, PANELS, plaque("Motivasi Belajar", 480, 78, 38));
    slideIn(judul, 30, at(640, 70), 0, -120, 26);

    auto siswa =
        placeStudent(s, "siswa", 60, FIGURES, {.girl = false, .shirt = colour::WHITE, .bottom = 0x5D6B82});
    // The student arrives at frame 120, just as the first motivation appears.
    walk(siswa, 60, 60, -120, 170, 690);

    for (int i = 0; i < 5; ++i) {
        const Motivation& m = MOTIVATIONS[i];
        // Start frames are 120, 375, 630, 885 and 1140; everything in this round is timed from t.
        // The number added to the names keeps them distinct between rounds.
        const int t = FIRST + i * EACH;
        const std::string n = std::to_string(i + 1);
        auto teks =
            s.place("teks_motivasi_" + n, t, t + SHOWN + 25, PANELS,
                    caption({m.words, 32, colour::INK, 700, true, true, 6},
                            {.width = 820, .height = 190, .line = m.rgb, .lineWidth = 4, .radius = 28}));
        slideIn(teks, t, at(TEXT_X, TEXT_Y), 80, 0, 26);
        fadeTo(teks, t + SHOWN, 0, 25);
        auto ikon =
            s.place("ikon_motivasi_" + n, t + 50, t + SHOWN + 25, CONTENT, iconBadge(m.icon, 44, m.rgb));
        // The offsets are half the panel's 820 by 190, which puts the badge on its upper left
        // corner, at (320, 245).
        popIn(ikon, t + 50, at(TEXT_X - 410, TEXT_Y - 95), 16, 0.2f);
        fadeTo(ikon, t + SHOWN, 0, 25);
        auto garis =
            s.place("garis_motivasi_" + n, t + 110, t + SHOWN + 25, CONTENT, bar(520, 8, m.rgb, 0.85f));
        // Starts half the bar's 520 to the left of the middle and grows in width only, so it draws
        // itself from x 470 to 990 within 30 frames.
        garis
            .key(t + 110, {.x = TEXT_X - 260, .y = TEXT_Y + 74, .scaleX = 0, .scaleY = 1, .alpha = 1},
                 Ease::StrongOut)
            .key(t + 140, {.scaleX = 1});
        fadeTo(garis, t + SHOWN, 0, 25);
        // Lifts the arm in 14 frames, holds it for 36 and lowers it in 14. The repeated angles are
        // the holds: without the second 330 the arm would start sinking as soon as it was up. For
        // the first motivation this runs from frame 270 to 334.
        armTo(siswa, t + 150, 180);
        armTo(siswa, t + 164, 330);
        armTo(siswa, t + 200, 330);
        armTo(siswa, t + 214, 180);
    }

    // Comes to 120 + 1275 + 20 = 1415, which is 20 frames after the fifth motivation has gone at
    // 1395.
    const int closing = FIRST + 5 * EACH + 20;
    auto ajakan = s.place("ajakan", closing, 0, PANELS,
                          plaque("Ayo, mulai belajar teks laporan hasil observasi!", 920, 96, 30));
    popIn(ajakan, closing, at(TEXT_X, TEXT_Y), 20, 0.3f);
    wave(siswa, closing + 24, 4);
    auto kilau = s.place("kilau", closing + 40, 0, HIGHLIGHTS, sparkle(22, colour::AMBER));
    // One sparkle is used twice, at frame 1455 to the upper right of the call and at 1490 to its
    // lower left, so the first twinkle has to be over within 35 frames.
    twinkle(kilau, closing + 40, TEXT_X + 430, TEXT_Y - 50, 1.2f);
    twinkle(kilau, closing + 75, TEXT_X - 420, TEXT_Y + 46);

    fadeOutAtEnd(s, colour::WHITE, 30);
}

} // namespace

// The length is written out, not derived: 1551 leaves 136 frames from the closing call to the end,
// so changes to FIRST, EACH or the number of motivations must be carried over here. `stopsAtEnd`
// stays false, so the last frame sends Home without stopping the music itself.
const AnimatedPage& motivasiPage() {
    static constexpr AnimatedPage PAGE{
        "motivasi",
        1551,
        PageEnd::SendHome,
        {.file = "audio/bg_motivasi.mp3",
         .loops = 999,
         .volume = 0.2,
         .missingTrace = "Audio belum ada: ",
         .errorTrace = "Gagal load audio: "},
        declareMotivasi,
    };
    return PAGE;
}

} // namespace velunta::opening
