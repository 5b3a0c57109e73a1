/*
 * Builds the module's backdrops, cards, buttons and texts in code, from panels, rectangles,
 * circles and text fields. Panels get their look through panelStyle(), and at() places an object
 * and hands it back, so that making, placing and adding fit in one expression. No state is kept
 * between calls: the makers return new objects, which the caller adds to its own display list.
 * Backdrop and introduction are laid out for 1280 by 720.
 */
#include "modules/LKPD/LkpdArt.h"

#include "common/widgets/Widgets.h"
#include "platform/display/Shape.h"

namespace velunta::lkpd::art {

namespace {

constexpr float STAGE_W = 1280, STAGE_H = 720;
constexpr float BAND_H = 92;

// With the defaults a panel has no outline and no shadow; lineColour matters once a thickness is
// given.
PanelStyle panelStyle(float w, float h, float radius, uint32_t fill, float lineThickness = 0,
                      uint32_t lineColour = FRAME, float shadow = 0) {
    PanelStyle s;
    s.width = w;
    s.height = h;
    s.cornerRadius = radius;
    s.fillColour = fill;
    s.lineThickness = lineThickness;
    s.lineColour = lineColour;
    s.shadowAlpha = shadow;
    return s;
}

} // namespace

// Returns the same object as a plain DisplayObjectPtr, so a caller that needs the text field later
// keeps its own pointer, as makeCard() does.
DisplayObjectPtr at(DisplayObjectPtr object, float x, float y) {
    object->setX(x);
    object->setY(y);
    return object;
}

TextFieldPtr text(const std::string& words, float size, bool bold, uint32_t colour, float width, float height,
                  TextAlign align, bool wrap) {
    auto field = std::make_shared<TextField>();
    field->setSelectable(false);
    // A label must not take the press meant for what lies under it.
    field->setMouseEnabled(false);
    field->setMouseWheelEnabled(false);
    field->setWordWrap(wrap);
    field->setMultiline(true);
    field->setBoxWidth(width);
    field->setBoxHeight(height);
    TextFormat f;
    f.size = size;
    f.bold = bold;
    f.colour = colour;
    f.align = align;
    field->setDefaultTextFormat(f);
    field->setText(words);
    return field;
}

InputBox input(Widgets& widgets, const std::string& name, float width, float height, bool multiline, int maxChars) {
    // The inset counts on both sides: a box of 300 by 40 holds a field of 284 by 26 at (8, 7).
    constexpr float INSET_X = 8, INSET_Y = 7;
    InputBox in;
    in.box = std::make_shared<Container>();
    in.box->addChild(widgets.makePanel(panelStyle(width, height, 8, WHITE, 1.5f, FRAME)));
    in.field = std::make_shared<TextField>();
    // The name goes on the field, not on the box around it.
    in.field->setName(name);
    in.field->setType(TextFieldType::INPUT);
    // One flag decides line breaks, wrapping and the extra leading below, so a one-line input has
    // none of them.
    in.field->setMultiline(multiline);
    in.field->setWordWrap(multiline);
    in.field->setBoxWidth(width - 2 * INSET_X);
    in.field->setBoxHeight(height - 2 * INSET_Y);
    in.field->setMaxChars(maxChars);
    TextFormat f;
    f.size = 17;
    f.colour = INK;
    f.leading = multiline ? 3 : 0;
    in.field->setDefaultTextFormat(f);
    in.field->setX(INSET_X);
    in.field->setY(INSET_Y);
    in.box->addChild(in.field);
    return in;
}

ContainerPtr button(Widgets& widgets, const std::string& name, const std::string& label, float width, float height,
                    uint32_t fill, float labelSize) {
    // The ends stay a little short of half circles: a button 50 high gets a radius of 21, not 25.
    // The height must be above 8 for the radius to be positive.
    PanelStyle style = panelStyle(width, height, height / 2 - 4, fill, 2, 0xFFFFFF, 0.22f);
    style.lineAlpha = 0.55f;
    return widgets.createLabelledButton(name, style, label, labelSize, labelSize + 10);
}

DisplayObjectPtr card(Widgets& widgets, float width, float height) {
    return widgets.makePanel(panelStyle(width, height, 18, WHITE, 0, FRAME, 0.18f));
}

ContainerPtr pageBackdrop(Widgets& widgets, const std::string& title, const std::string& subtitle) {
    auto backdrop = std::make_shared<Container>();
    backdrop->setName("latar");
    backdrop->addChild(widgets.makeRect(STAGE_W, STAGE_H, SOFT, 1));
    backdrop->addChild(widgets.makeRect(STAGE_W, BAND_H, DEEP, 1));
    // Starts where the band ends, covering y 92 to 96.
    backdrop->addChild(at(widgets.makeRect(STAGE_W, 4, AMBER, 1), 0, BAND_H));
    // The title sits between the shell's back button (to x 160) and the page's own button.
    backdrop->addChild(at(text(title, 30, true, WHITE, 760, 40, TextAlign::CENTER), 260, 12));
    // Both texts span x 260 to 1020, centred on 640, and the subtitle ends at 54 + 24 = 78, inside
    // the band of 92.
    backdrop->addChild(at(text(subtitle, 16, false, 0xCFE8E4, 760, 24, TextAlign::CENTER), 260, 54));
    return backdrop;
}

DisplayObjectPtr frame(Widgets& widgets, float width, float height) {
    return widgets.makePanel(panelStyle(width, height, 6, 0xF3F6F8, 1.5f, FRAME));
}

// Laid out at a fixed 450 by 140; the gallery scales the finished clip, so the places and sizes
// here are the card's own units.
CardClip makeCard(Widgets& widgets, const std::string& judul, const std::string& sekolah, const std::string& kelompok) {
    CardClip c;
    c.clip = std::make_shared<Container>();
    c.clip->setName("mcCard");
    c.clip->addChild(card(widgets, 450, 140));
    // Leaves out the card's corner radius of 18 at both ends, running from y 18 to 122, so that it
    // stays on the straight part of the left edge.
    c.clip->addChild(at(widgets.makeRect(6, 140 - 36, AMBER, 1), 0, 18));
    c.clip->addChild(at(frame(widgets, CARD_COVER_W, CARD_COVER_H), CARD_COVER_X, CARD_COVER_Y));
    // Empty here and laid over the frame, which therefore shows until a picture is put in, or for
    // good if none loads.
    c.cover = std::make_shared<Container>();
    c.cover->setName("imgCover");
    c.cover->setX(CARD_COVER_X);
    c.cover->setY(CARD_COVER_Y);
    c.clip->addChild(c.cover);
    // The title alone wraps. Its box ends at 16 + 52 = 68, above the school at 74, and the column
    // ends at 148 + 290 = 438, inside the card's 450.
    c.judul = text(judul, 19, true, INK, 290, 52, TextAlign::LEFT, true);
    c.judul->setName("txtJudul");
    c.sekolah = text(sekolah, 15, false, MUTED, 290, 24);
    c.sekolah->setName("txtSekolah");
    c.kelompok = text(kelompok, 15, false, LABEL, 290, 24);
    c.kelompok->setName("txtKelompok");
    c.clip->addChild(at(c.judul, 148, 16));
    c.clip->addChild(at(c.sekolah, 148, 74));
    c.clip->addChild(at(c.kelompok, 148, 100));
    // The clip answers the mouse as a whole, so a click on the title or the cover counts as a
    // click on the card.
    c.clip->setMouseChildren(false);
    c.clip->setButtonMode(true);
    return c;
}

DisplayObjectPtr makeDot(Widgets& widgets) {
    // A radius of half the side makes the panel a circle. GalleryPage::makeDots() counts on the
    // width of 12 when it centres the row.
    auto dot = widgets.makePanel(panelStyle(12, 12, 6, DEEP));
    dot->setName("mcDot");
    dot->setMouseEnabled(false);
    return dot;
}

ContainerPtr introArt(Widgets& widgets) {
    auto art = std::make_shared<Container>();
    art->setName("lkpdIntro");
    art->addChild(widgets.makeRect(STAGE_W, STAGE_H, DEEP, 1));
    // Soft rings in the corners.
    auto rings = std::make_shared<Shape>();
    rings->beginFill(0xFFFFFF, 0.05f);
    // Runs past the stage's corner on purpose of the layout: 1190 + 170 = 1360 on the right, 90 -
    // 170 = -80 at the top.
    rings->drawCircle(1190, 90, 170);
    rings->drawCircle(1190, 90, 120);
    rings->endFill();
    rings->beginFill(AMBER, 0.12f);
    rings->drawCircle(70, 690, 150);
    rings->endFill();
    rings->setMouseEnabled(false);
    art->addChild(rings);
    art->addChild(at(card(widgets, 940, 520), 170, 120));
    // As on the gallery's cards, the bar leaves out the corner radius of 18 at both ends: x 188 to
    // 1092 on a card from 170 to 1110.
    art->addChild(at(widgets.makeRect(940 - 36, 6, AMBER, 1), 170 + 18, 120));
    art->addChild(at(text("LKPD DIGITAL", 44, true, DEEP, 900, 56, TextAlign::CENTER), 190, 150));
    art->addChild(at(text("Lembar Kerja Peserta Didik \xE2\x80\x94 Teks Laporan Hasil Observasi", 21, false, MUTED,
                              900, 30, TextAlign::CENTER),
                         190, 210));
    struct Step {
        const char* number;
        const char* words;
    };
    const Step steps[] = {
        { "1", "Tulis teks laporan hasil observasi bersama kelompokmu: nama, sekolah, kelompok, anggota, judul, "
               "dan isi teks." },
        { "2", "Pilih gambar sampul karya dari komputer (JPG atau PNG, paling besar 5 MB)." },
        { "3", "Kirim karya, lalu lihat karya teman-temanmu di Galeri Karya." },
    };
    // The three steps start at y 275, 357 and 439. The last text box ends at 439 + 8 + 56 = 503,
    // above the continue button that Lkpd places at 548; a fourth step would run into it.
    float y = 275;
    for (const Step& s : steps) {
        art->addChild(at(widgets.makePanel(panelStyle(44, 44, 22, AMBER)), 240, y));
        // The number's box is 32 high in a badge of 44, so an offset of 6 leaves the same space
        // above and below.
        art->addChild(at(text(s.number, 24, true, WHITE, 44, 32, TextAlign::CENTER), 240, y + 6));
        art->addChild(at(text(s.words, 20, false, INK, 740, 56, TextAlign::LEFT, true), 304, y + 8));
        y += 82;
    }
    return art;
}

} // namespace velunta::lkpd::art
