/*
 * Draws the opening and closing pages of a lesson from code, for a stage of 1280 x 720. Each make
 * function returns a new, already placed object and keeps no hold on it, so the caller adds it to
 * the display. Both pages start from the same background helper, and both buttons from pillButton.
 * Buttons, step cards and the closing title have their origin at their centre, so their x and y
 * name the middle and scaling one grows it evenly; the backgrounds keep theirs at the top left.
 */
#include "modules/contoh_teks_lho/ContohArt.h"

#include <array>
#include <string>

#include "common/widgets/Widgets.h"
#include "platform/display/Shape.h"

namespace velunta::contoh {

namespace {

constexpr uint32_t CREAM = 0xFFF3A6;
constexpr uint32_t AMBER = 0xD9822B;

// A centred text item of the given box, its top left at (x, y) in `parent`.
void addText(Widgets& widgets, Container& parent, const std::string& text, float size, bool bold, uint32_t colour,
             float width, float height, float x, float y, bool wrap = false) {
    DisplayObjectPtr object = widgets.createText(text, size, bold, colour, width, height, wrap)->object();
    object->setX(x);
    object->setY(y);
    parent.addChild(object);
}

// Soft rings and dots over a plain background: the lesson's two pages share the look.
ContainerPtr background(Widgets& widgets, uint32_t colour, uint32_t accent) {
    // Children are added back to front: the plain ground first, then the shape with its rings and
    // dots.
    auto bg = std::make_shared<Container>();
    bg->addChild(widgets.makeRect(1280, 720, colour, 1));
    auto rings = std::make_shared<Shape>();
    rings->beginFill(accent, 0.10f);
    rings->drawCircle(1150, 90, 250);
    rings->endFill();
    rings->beginFill(accent, 0.07f);
    rings->drawCircle(110, 650, 210);
    rings->endFill();
    rings->lineStyle(3, accent, 0.18f);
    // These two circles are drawn outside any fill, so they show as rings around the filled discs,
    // each sharing its disc's centre.
    rings->drawCircle(1150, 90, 300);
    rings->drawCircle(110, 650, 250);
    rings->lineStyle();
    for (int i = 0; i < 9; ++i) {
        rings->beginFill(CREAM, 0.16f);
        // Nine dots run from x = 60 to 1180, and i % 3 steps their height through 700, 686 and 672
        // before it starts again.
        rings->drawCircle(60.0f + 140.0f * static_cast<float>(i), 700 - 14.0f * static_cast<float>(i % 3), 5);
        rings->endFill();
    }
    rings->setMouseEnabled(false);
    bg->addChild(rings);
    // The whole ground is kept out of pointer handling, so that it is never the target of a click.
    bg->setMouseChildren(false);
    bg->setMouseEnabled(false);
    return bg;
}

// A rounded amber button of one click target, its origin at its centre, placed there.
ContainerPtr pillButton(Widgets& widgets, const std::string& label, float width, float height, float centreX,
                        float centreY) {
    PanelStyle face;
    face.width = width;
    face.height = height;
    // Half the height as radius makes the ends full half circles. The label size follows the
    // height as well: 86 gives about 32.7.
    face.cornerRadius = height / 2;
    face.fillColour = AMBER;
    face.lineThickness = 3;
    face.lineColour = CREAM;
    face.shadowAlpha = 0.35f;
    auto button = widgets.createLabelledButton("", face, label, height * 0.38f, height * 0.5f);
    // createLabelledButton puts the panel's top left at the origin: move it onto the centre.
    for (auto& child : button->children()) {
        // For a 380 x 86 button each child moves by -190 and -43. The button itself is placed
        // afterwards, so its position is the centre asked for.
        child->setX(child->x() - width / 2);
        child->setY(child->y() - height / 2);
    }
    button->setX(centreX);
    button->setY(centreY);
    return button;
}

// One row of the table below. The texts are pointers to string literals, which last for the whole
// run, so stepCardName can hand one out without copying.
struct StepCard {
    const char* name;
    const char* number;
    const char* heading;
    const char* body;
    uint32_t colour;
    float centreX;
};

constexpr float CARD_W = 330;
constexpr float CARD_H = 280;
constexpr float CARD_CENTRE_Y = 360;

// The centres lie 365 apart and the cards are 330 wide, which leaves gaps of 35 and equal margins
// of 110 at both sides of the stage. A changed card width needs new centres.
const std::array<StepCard, STEP_CARDS> STEPS { {
    { "amati_mc", "1", "AMATI",
      "Amati objeknya secara langsung. Catat fakta tentang bentuk, bahan, bagian, dan kegunaannya.", 0x2E7D6B,
      275 },
    { "susun_mc", "2", "SUSUN",
      "Susun catatanmu menjadi pernyataan umum, deskripsi bagian, dan simpulan.", 0x3A6EA5, 640 },
    { "sajikan_mc", "3", "SAJIKAN",
      "Sajikan laporanmu dengan bahasa baku, objektif, dan istilah yang tepat.", 0x8E5A9E, 1005 },
} };

} // namespace

// A negative index becomes a huge size_t, so `at` throws std::out_of_range for it just as for one
// past the end.
const char* stepCardName(int index) { return STEPS.at(static_cast<size_t>(index)).name; }

ContainerPtr makeOpeningBackground(Widgets& widgets) {
    auto bg = background(widgets, 0x0F3D3E, 0x5FB8A8);
    PanelStyle board;
    board.width = 900;
    board.height = 270;
    board.cornerRadius = 26;
    board.fillColour = 0x0A2B2C;
    board.fillAlpha = 0.6f;
    board.lineThickness = 2;
    board.lineColour = CREAM;
    board.lineAlpha = 0.45f;
    auto panel = widgets.makePanel(board);
    // 190 centres the 900 wide board: 190 + 450 = 640. The texts are children of the background
    // and not of the board, so moving the board means moving them too.
    panel->setX(190);
    panel->setY(130);
    bg->addChild(panel);
    addText(widgets, *bg, "CONTOH TEKS LHO", 60, true, CREAM, 900, 76, 190, 160);
    addText(widgets, *bg, "Laporan Hasil Observasi: Piranti Pedaq Api", 30, true, 0xFFFFFF, 900, 42, 190, 245);
    addText(widgets, *bg,
            "Simak video pengamatan piranti pedaq api suku Sasak, lalu perhatikan bagaimana hasil pengamatan "
            "disusun menjadi sebuah teks laporan.",
            23, false, 0xE0F2EF, 760, 100, 260, 310, true);
    return bg;
}

ContainerPtr makeStartButton(Widgets& widgets) { return pillButton(widgets, "\u25B6  MULAI VIDEO", 380, 86, 640, 545); }

ContainerPtr makeClosingBackground(Widgets& widgets) {
    auto bg = background(widgets, 0x13324A, 0x6FA8DC);
    bg->addChild([&] {
        auto band = widgets.makeRect(1280, 150, 0x0A1E2E, 0.55f);
        // The band spans y 540 to 690, so its middle is 615, the centre height of the final
        // button.
        band->setY(540);
        band->setMouseEnabled(false);
        return band;
    }());
    return bg;
}

ContainerPtr makeClosingTitle(Widgets& widgets) {
    auto title = std::make_shared<Container>();
    // Half of the 960 width to the left puts the text's middle on the title's origin; the
    // underline does the same with 240 and -120.
    addText(widgets, *title, "LANGKAH MENYUSUN TEKS LHO", 46, true, CREAM, 960, 60, -480, -38);
    auto underline = widgets.makeRect(240, 6, AMBER, 1);
    underline->setX(-120);
    underline->setY(30);
    title->addChild(underline);
    title->setX(640);
    title->setY(110);
    title->setMouseChildren(false);
    title->setMouseEnabled(false);
    return title;
}

ContainerPtr makeStepCard(Widgets& widgets, int index) {
    // As in stepCardName, an index outside the table throws, here before anything is made.
    const StepCard& step = STEPS.at(static_cast<size_t>(index));
    auto card = std::make_shared<Container>();
    PanelStyle face;
    face.width = CARD_W;
    face.height = CARD_H;
    face.cornerRadius = 22;
    face.fillColour = step.colour;
    face.lineThickness = 2;
    face.lineColour = 0xFFFFFF;
    face.lineAlpha = 0.55f;
    face.shadowAlpha = 0.3f;
    auto panel = widgets.makePanel(face);
    panel->setX(-CARD_W / 2);
    panel->setY(-CARD_H / 2);
    card->addChild(panel);
    auto badge = std::make_shared<Shape>();
    badge->beginFill(CREAM, 1);
    // Heights count from the card's middle, so the top edge is -140 and the badge's centre lies at
    // -92. The digit is added after the badge to lie on top of it, in a box centred within a pixel
    // of that point.
    badge->drawCircle(0, -CARD_H / 2 + 48, 30);
    badge->endFill();
    card->addChild(badge);
    addText(widgets, *card, step.number, 30, true, 0x1B2B2A, 60, 40, -30, -CARD_H / 2 + 29);
    addText(widgets, *card, step.heading, 32, true, 0xFFFFFF, CARD_W, 44, -CARD_W / 2, -CARD_H / 2 + 92);
    addText(widgets, *card, step.body, 21, false, 0xF4F8F6, CARD_W - 40, 140, -CARD_W / 2 + 20, -CARD_H / 2 + 146,
            true);
    // The name comes from the same table row that stepCardName reads, so a card can be looked up
    // by that name.
    card->setName(step.name);
    card->setX(step.centreX);
    card->setY(CARD_CENTRE_Y);
    // The card takes no pointer input, neither itself nor through its children.
    card->setMouseChildren(false);
    card->setMouseEnabled(false);
    return card;
}

ContainerPtr makeFinalButton(Widgets& widgets) { return pillButton(widgets, "AYO MULAI OBSERVASI", 440, 80, 640, 615); }

} // namespace velunta::contoh
