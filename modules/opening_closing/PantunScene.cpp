// The closing verse: under a warm evening sky a verse panel opens and a four-line pantun about
// observing is typed on line by line, two students observe from the sides, two more give the
// closing greeting, and the thank-you and see-you-again panels come last. The page then holds still.
#include <algorithm>
#include <string>
#include <vector>

#include "modules/opening_closing/AnimatedPage.h"

namespace velunta::opening {

namespace {

constexpr const char* VERSE[] = {
    "Pergi ke taman memetik bunga,",
    "bunga melati di tepi kali.",
    "Amati alam dengan saksama,",
    "laporkan hasil sepenuh hati.",
};
constexpr float PANEL_X = 640;
constexpr float PANEL_Y = 272;
constexpr float LINE_WIDTH = 520;
constexpr int TYPE_FROM = 150; // the first line starts
constexpr int FRAMES_PER_CHAR = 2;
constexpr int LINE_PAUSE = 24;

float lineY(int i) {
    return PANEL_Y - 66 + i * 46.0f;
}

// A square-ended block of paper, its left edge at the origin.
ShapePtr paperBlock(float width, float height) {
    auto s = artShape();
    s->beginFill(colour::CREAM);
    s->drawRect(0, -height / 2, width, height);
    s->endFill();
    return s;
}

// Types line i on from its left edge at `left`: a cover in the paper's colour slides off it a
// character at a time, a caret at its edge. Returns the frame after the last character.
int typeLine(Scene& s, int i, const TypedLine& line, float left, int from) {
    const std::string n = std::to_string(i + 1);
    auto baris = s.place("baris_" + n, from, 0, CONTENT, line.object);
    baris.key(from, at(left, lineY(i)));
    auto tutup =
        s.place("tutup_baris_" + n, from, 0, HIGHLIGHTS, paperBlock(LINE_WIDTH + 20, line.height + 6));
    auto kursor = s.place("kursor_" + n, from, 0, HIGHLIGHTS, bar(3, line.height - 8, colour::DEEP_GREEN));
    tutup.key(from, {.x = left - 2, .y = lineY(i), .alpha = 1});
    int f = from;
    // Each character stays uncovered alone for its frames before the next one comes.
    for (size_t c = 0; c < line.charEnds.size(); ++c, f += FRAMES_PER_CHAR) {
        const float x = left + line.charEnds[c];
        tutup.key(f, {.x = x}).key(f + FRAMES_PER_CHAR - 1, {.x = x});
        kursor.key(f, {.x = x + 1, .y = lineY(i), .alpha = 1}).key(f + FRAMES_PER_CHAR - 1, {.x = x + 1});
    }
    tutup.key(f, {.alpha = 0});
    kursor.key(f + 10, {.alpha = 1}).key(f + 11, {.alpha = 0});
    return f;
}

// A white-edged pill of a farewell.
ContainerPtr farewell(const char* words, uint32_t fill) {
    return caption({words, 32, colour::WHITE, 300}, {.width = 320,
                                                     .height = 64,
                                                     .fill = fill,
                                                     .fillAlpha = 1,
                                                     .line = colour::WHITE,
                                                     .lineWidth = 3,
                                                     .radius = 32});
}

void declarePantun(Scene& s) {
    const int end = s.frames();
    auto latar = s.place("bg_pantun_penutup_clean_png", 1, 0, BACKDROP, landscape(Sky::Dusk));
    fadeIn(latar, 1, at(0, 0), 30);

    auto judul = s.place("title_pantun_penutup_png", 30, 0, PANELS, plaque("Pantun Penutup", 480, 80, 40));
    slideIn(judul, 30, at(640, 66), 0, -120, 26);

    auto kertas = s.place("panel_pantun_png", 90, 0, PANELS,
                          panel({.width = 600,
                                 .height = 240,
                                 .fill = colour::CREAM,
                                 .fillAlpha = 1,
                                 .line = colour::GOLD,
                                 .lineWidth = 4,
                                 .radius = 26}));
    popIn(kertas, 90, at(PANEL_X, PANEL_Y), 20, 0.4f);

    auto daun = s.place("daun_dekorasi_png", 120, 0, SCENERY, leafSpray(110, -1, 1));
    fadeIn(daun, 120, at(1272, -4), 30);
    sway(daun, 120, end - 40, 0, 6, 110);

    // The verse stands in the middle of the paper, its lines flush left.
    std::vector<TypedLine> lines;
    float widest = 0;
    for (const char* words : VERSE) {
        lines.push_back(typedLine({words, 28, colour::INK, LINE_WIDTH, true, false}));
        widest = std::max(widest, lines.back().charEnds.empty() ? 0 : lines.back().charEnds.back());
    }
    int f = TYPE_FROM;
    for (int i = 0; i < 4; ++i)
        f = typeLine(s, i, lines[i], PANEL_X - widest / 2, f) + LINE_PAUSE;

    auto kiri = s.place("student_observer_left_png", 180, 0, FIGURES,
                        student({.girl = true,
                                 .shirt = colour::WHITE,
                                 .bottom = 0x7D8696,
                                 .holds = StudentLook::Holds::Magnifier}));
    slideIn(kiri, 180, at(140, 690, 0.9f), -260, 0, 34);
    auto kanan = s.place(
        "student_observer_right_png", 300, 0, FIGURES,
        student(
            {.girl = false, .shirt = colour::WHITE, .bottom = 0x5D6B82, .holds = StudentLook::Holds::Book}));
    // Facing the middle.
    slideIn(kanan, 300, {.x = 1140, .y = 690, .scaleX = -0.9f, .scaleY = 0.9f, .alpha = 1}, 260, 0, 34);

    auto putra =
        s.place("student_salam_putra_png", 600, 0, FIGURES,
                student({.girl = false, .shirt = colour::WHITE, .bottom = 0x5D6B82, .greeting = true}));
    popIn(putra, 600, at(430, 700, 0.85f), 20, 0.5f);
    auto putri =
        s.place("student_salam_putri_png", 640, 0, FIGURES,
                student({.girl = true, .shirt = colour::WHITE, .bottom = 0x7D8696, .greeting = true}));
    popIn(putri, 640, at(850, 700, 0.85f), 20, 0.5f);
    // The greeting: a small bow each.
    for (auto* st : {&putra, &putri}) {
        st->key(700, {.rotation = 0}, Ease::SineInOut)
            .key(716, {.rotation = -6}, Ease::SineInOut)
            .key(736, {.rotation = 0});
    }

    auto terimaKasih =
        s.place("panel_terima_kasih_png", 720, 0, PANELS, farewell("Terima kasih!", colour::CORAL));
    popIn(terimaKasih, 720, at(640, 500), 18, 0.3f);
    auto sampaiJumpa =
        s.place("panel_sampai_jumpa_png", 800, 0, PANELS, farewell("Sampai jumpa!", colour::TEAL));
    popIn(sampaiJumpa, 800, at(640, 590), 18, 0.3f);
    pulse(terimaKasih, 850, 1.05f, 24);
}

} // namespace

const AnimatedPage& pantunPage() {
    static constexpr AnimatedPage PAGE{"pantun_penutup", 900, PageEnd::Halt, {}, declarePantun};
    return PAGE;
}

} // namespace velunta::opening
