// The follow-up page: over its background the title, a student observing, the four steps of an
// observation as a flow lit one by one, a panel of what to observe next and two pictures drawn as
// buttons come in turn, and a last encouragement settles at the bottom. The page then holds still.
#include <string>

#include "modules/opening_closing/AnimatedPage.h"

namespace velunta::opening {

namespace {

// One step of the flow. Its colour is shared by the badge, the label and the ring that later
// lights it.
struct FlowStep {
    const char* label;
    Icon icon;
    uint32_t rgb;
};
// The order here is both the order from left to right and the order of lighting. The loops count
// to 4 and stepX centres on 1.5, the middle of 0 to 3, so a fifth step means changing those too.
constexpr FlowStep FLOW[] = {{"Amati", Icon::Eye, colour::TEAL},
                             {"Catat", Icon::Pencil, colour::AMBER},
                             {"Periksa", Icon::Check, colour::GREEN},
                             {"Laporkan", Icon::Report, colour::CORAL}};
constexpr float FLOW_X = 750;
constexpr float FLOW_Y = 232;
constexpr float FLOW_GAP = 215;

// The stage x of step i, the four spread evenly about FLOW_X: 427.5, 642.5, 857.5 and 1072.5.
float stepX(int i) {
    return FLOW_X + (i - 1.5f) * FLOW_GAP;
}

// The flow is drawn around its own origin so that it pops from its middle. FLOW_X is therefore
// taken off each stage x: the first badge lies at 427.5 - 750 = -322.5.
ContainerPtr flow() {
    auto g = artGroup();
    g->addChild(panel({.width = 880, .height = 168, .fillAlpha = 0.94f, .radius = 26}));
    for (int i = 0; i < 4; ++i) {
        const FlowStep& st = FLOW[i];
        auto badge = iconBadge(st.icon, 40, st.rgb);
        badge->setX(stepX(i) - FLOW_X);
        badge->setY(-22);
        g->addChild(badge);
        auto label = text({st.label, 24, st.rgb, 180});
        label->setX(stepX(i) - FLOW_X);
        label->setY(50);
        g->addChild(label);
        // An arrow follows each step but the last, halfway to the next badge: the first lies at
        // -322.5 + 107.5 = -215. The badges leave 215 - 80 = 135 px between their rims, enough for
        // its 70.
        if (i < 3) {
            auto next = arrow(70, 0xB7C4BD);
            next->setX(stepX(i) - FLOW_X + FLOW_GAP / 2);
            next->setY(-22);
            g->addChild(next);
        }
    }
    return g;
}

// The step's badge lit: a ring around it.
ShapePtr ring(uint32_t rgb) {
    // Both circles lie outside the badge's radius of 40 and have no fill, so the icon shows
    // through the ring placed over it.
    auto s = artShape();
    s->lineStyle(6, rgb, 0.9f);
    s->drawCircle(0, 0, 50);
    s->lineStyle(2, rgb, 0.5f);
    s->drawCircle(0, 0, 58);
    return s;
}

ContainerPtr infoPanel() {
    auto g = artGroup();
    g->addChild(panel(
        {.width = 560, .height = 250, .fillAlpha = 1, .line = colour::TEAL, .lineWidth = 3, .radius = 24}));
    auto head = text({"Info Observasi", 28, colour::TEAL, 500});
    head->setY(-92);
    g->addChild(head);
    constexpr const char* POINTS[] = {
        "Pilih objek di sekitarmu: tumbuhan, hewan, atau tempat.",
        "Amati ciri-cirinya dengan teliti, lalu catat faktanya.",
        "Susun hasilnya menjadi teks laporan hasil observasi.",
    };
    for (int i = 0; i < 3; ++i) {
        auto dot = artShape();
        dot->beginFill(colour::TEAL);
        dot->drawCircle(0, 0, 6);
        dot->endFill();
        dot->setX(-240);
        dot->setY(-38 + i * 56.0f);
        g->addChild(dot);
        auto line = text({POINTS[i], 20, colour::INK, 450, false, false});
        // A text is placed by the middle of its box, so half its width of 450 is added to the
        // wanted left edge of -220. Change the 225 along with the width, or the lines drift from
        // their dots.
        line->setX(-220 + 225);
        line->setY(-38 + i * 56.0f);
        g->addChild(line);
    }
    return g;
}

// Pieces are declared in the order they enter, with times in frames. None is given an exit, so all
// of them are still on stage when the page halts.
void declareTindakLanjut(Scene& s) {
    auto latar = s.place("bg_tindak_lanjut_clean_png", 1, 0, BACKDROP, landscape(Sky::Day));
    fadeIn(latar, 1, at(0, 0), 30);

    auto judul = s.place("title_tindak_lanjut_png", 36, 0, PANELS, plaque("Tindak Lanjut", 460, 80, 40));
    slideIn(judul, 36, at(640, 68), 0, -120, 26);

    auto siswa = s.place("student_observer_png", 96, 0, FIGURES,
                         student({.girl = true,
                                  .shirt = colour::WHITE,
                                  .bottom = 0x7D8696,
                                  .holds = StudentLook::Holds::Magnifier}));
    slideIn(siswa, 96, at(150, 690), -260, 0, 34);

    auto alur = s.place("flow_amati_catat_periksa_laporkan_png", 170, 0, PANELS, flow());
    popIn(alur, 170, at(FLOW_X, FLOW_Y), 20, 0.6f);
    for (int i = 0; i < 4; ++i) {
        // The rings come at frames 240, 300, 360 and 420, after the flow has popped in at 170.
        const int t = 240 + i * 60;
        auto sorot = s.place("sorot_langkah_" + std::to_string(i + 1), t, 0, HIGHLIGHTS, ring(FLOW[i].rgb));
        // The ring is a piece of its own on the stage, so it repeats the badge's offset of -22
        // from flow(); move one and the other must follow.
        popIn(sorot, t, at(stepX(i), FLOW_Y - 22), 14, 0.5f);
        // The first ring starts to dim at 290, ten frames before the second comes at 300. It stops
        // at 0.35, so the steps already passed stay faintly marked.
        fadeTo(sorot, t + 50, 0.35f, 16);
    }

    auto info = s.place("panel_info_observasi_png", 500, 0, PANELS, infoPanel());
    slideIn(info, 500, at(590, 468), 0, 140, 30);

    // Both buttons are 340 wide about x 1050, so they start at 880, just clear of the info panel,
    // whose right edge is 590 + 280 = 870.
    auto pelajari = s.place("btn_pelajari_kembali_png", 640, 0, PANELS,
                            drawnButton("Pelajari Kembali", Icon::Book, colour::BLUE, 340, 72));
    popIn(pelajari, 640, at(1050, 420), 18, 0.3f);
    auto coba = s.place("btn_coba_observasi_baru_png", 720, 0, PANELS,
                        drawnButton("Coba Observasi Baru", Icon::Magnifier, colour::GREEN, 340, 72));
    popIn(coba, 720, at(1050, 512), 18, 0.3f);

    auto pesan = s.place("Layer_16", 820, 0, CONTENT,
                         caption({"Teruslah mengamati, teruslah belajar!", 26, colour::WHITE, 640},
                                 {.width = 700,
                                  .height = 56,
                                  .fill = colour::DEEP_GREEN,
                                  .fillAlpha = 0.92f,
                                  .line = colour::GOLD,
                                  .lineWidth = 3,
                                  .radius = 28}));
    slideIn(pesan, 820, at(760, 640), 0, 100, 28);

    // A last round: the buttons nod in turn and the student looks up; then everything rests.
    pulse(pelajari, 900, 1.06f, 26);
    pulse(coba, 940, 1.06f, 26);
    // The key at 960 repeats the resting height, so the rise of 10 px is timed from there and not
    // from the end of the entrance.
    siswa.key(960, {.y = 690}, Ease::SineInOut).key(975, {.y = 680}, Ease::SineInOut).key(990, {.y = 690});
    pulse(alur, 1000, 1.02f, 30);
}

} // namespace

const AnimatedPage& tindakLanjutPage() {
    // The empty braces leave the page's sound settings at their defaults; the objectives page
    // fills the same place with a music file. The page is static, so the returned reference stays
    // valid.
    static constexpr AnimatedPage PAGE{"tindak_lanjut", 1040, PageEnd::Halt, {}, declareTindakLanjut};
    return PAGE;
}

} // namespace velunta::opening
