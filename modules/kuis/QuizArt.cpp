/*
 * Builds the quiz visuals from shapes and text fields. Small makers style and place one object;
 * larger ones combine them into answer buttons, badges and whole screens. Functions that take a
 * TimelineBuilder do not draw at once: they register named factories, which hold copies of what
 * they need because they can run after the function has returned. The instance names are the
 * contract with the quiz engine, which looks up its fields and buttons by them. No state is kept
 * between calls.
 */
#include "modules/kuis/QuizArt.h"

#include "platform/timeline/ModuleLibrary.h"

namespace velunta::kuis::art {

// The look is set as the field's default format before the words, so text written later keeps it.
// Multiline is decided here from the initial words: a field made empty and without wrapping stays
// single-line whatever is written into it afterwards.
TextFieldPtr text(const std::string& words, const TextLook& look, float x, float y, float w, float h) {
    auto field = std::make_shared<TextField>();
    TextFormat format;
    format.size = look.size;
    format.bold = look.bold;
    format.colour = look.colour;
    format.align = look.align;
    format.leading = look.leading;
    field->setDefaultTextFormat(format);
    field->setWordWrap(look.wrap);
    field->setMultiline(look.wrap || words.find('\n') != std::string::npos);
    field->setSelectable(false);
    field->setMouseWheelEnabled(false);
    field->setBoxWidth(w);
    field->setBoxHeight(h);
    field->setX(x);
    field->setY(y);
    field->setText(words);
    return field;
}

// Starts from text() and then overrides it. That order matters, because text() switches selection
// off and an input field needs it on.
TextFieldPtr inputField(float x, float y, float w, float h, int maxChars) {
    const TextLook look { .size = 20 };
    auto field = text("", look, x, y, w, h);
    field->setType(TextFieldType::INPUT);
    field->setWordWrap(false);
    field->setSelectable(true);
    field->setMultiline(false);
    field->setMaxChars(maxChars);
    field->setBackground(true);
    field->setBackgroundColour(0xFFFFFF);
    field->setBorder(true);
    field->setBorderColour(0x5E8C6A);
    return field;
}

std::shared_ptr<Shape> plate(float x, float y, float w, float h, uint32_t fill, float radius, float fillAlpha,
                             uint32_t line, float lineWidth) {
    auto shape = std::make_shared<Shape>();
    if (lineWidth > 0)
        shape->lineStyle(lineWidth, line, 1);
    shape->beginFill(fill, fillAlpha);
    // The corner argument is the full width of the rounding, hence the doubling: radius 50 on a
    // 100 x 100 plate passes 100 and draws a circle.
    if (radius > 0)
        shape->drawRoundRect(0, 0, w, h, 2 * radius);
    else
        shape->drawRect(0, 0, w, h);
    shape->endFill();
    shape->setX(x);
    shape->setY(y);
    return shape;
}

// Half the height as radius gives fully round ends. The caption's box follows the label size so
// that it can be centred: size 20 gives a line of 29, which in a button 48 high starts at 9.5.
ContainerPtr button(const std::string& label, float x, float y, float w, float h, uint32_t fill, float labelSize) {
    auto made = std::make_shared<Container>();
    made->addChild(plate(0, 0, w, h, fill, h / 2, 1, LEAF_LIGHT, 2));
    const TextLook look { .size = labelSize, .bold = true, .colour = 0xFFFFFF, .align = TextAlign::CENTER };
    const float lineHeight = labelSize * 1.25f + 4;
    auto caption = text(label, look, 0, (h - lineHeight) / 2, w, lineHeight);
    caption->setMouseEnabled(false);
    made->addChild(caption);
    made->setButtonMode(true);
    made->setX(x);
    made->setY(y);
    return made;
}

std::shared_ptr<Shape> backdrop(uint32_t top, uint32_t bottom, float split) {
    auto shape = std::make_shared<Shape>();
    shape->beginFill(top, 1);
    shape->drawRect(0, 0, 1280, split);
    shape->endFill();
    shape->beginFill(bottom, 1);
    shape->drawRect(0, split, 1280, 720 - split);
    shape->endFill();
    // Drawn last, over the bottom 3 units of the upper band: with a split of 100 the line runs
    // from 97 to 100.
    shape->beginFill(DONE_COLOUR, 1);
    shape->drawRect(0, split - 3, 1280, 3);
    shape->endFill();
    return shape;
}

// The position is carried by the two children and the container stays at its parent's origin, so
// scaling the container would also shift the star.
ContainerPtr star(float x, float y) {
    auto c = std::make_shared<Container>();
    c->addChild(plate(x, y, 100, 100, DONE_COLOUR, 50));
    c->addChild(text("\u2605", { .size = 60, .colour = 0xFFFFFF, .align = TextAlign::CENTER }, x, y + 12, 100, 76));
    return c;
}

void setClickable(DisplayObject& target, bool clickable) {
    target.setMouseEnabled(clickable);
    // The children are switched along with the target, so that none inside a disabled container
    // still takes the pointer. The check is what makes the static cast valid.
    if (target.isContainer())
        static_cast<Container&>(target).setMouseChildren(clickable);
    target.setAlpha(clickable ? 1.0f : 0.5f);
}

ClipPtr answerButton(char letter, float x, float y, float w, float h) {
    TimelineBuilder b(2);
    // Returns a factory for one state's background. Sizes and colours are captured by value, since
    // the factory can outlive this call.
    auto face = [w, h](uint32_t fill, uint32_t line, uint32_t disc) {
        return [w, h, fill, line, disc]() -> DisplayObjectPtr {
            auto c = std::make_shared<Container>();
            c->addChild(plate(0, 0, w, h, fill, 14, 1, line, 2));
            c->addChild(plate(10, (h - 40) / 2, 40, 40, disc, 20));
            return c;
        };
    };
    b.place("normal", 1, 1, face(PAPER, 0xC9D8C5, LEAF));
    b.place("sorot", 2, 2, face(0xFFF3C4, DONE_COLOUR, SKY));
    b.place("huruf", 1, 2, [letter, h]() -> DisplayObjectPtr {
        const TextLook look { .size = 20, .bold = true, .colour = 0xFFFFFF, .align = TextAlign::CENTER };
        auto t = text(std::string(1, letter), look, 10, (h - 29) / 2, 40, 29);
        t->setMouseEnabled(false);
        return t;
    });
    // The text starts 12 past the disc, which ends at 50, and its width of w - 74 leaves 12 free
    // on the right. It is filled by showOption().
    b.place("jawaban_txt", 1, 2, [w, h]() -> DisplayObjectPtr {
        const TextLook look { .size = 16, .wrap = true };
        return text("", look, 62, ANSWER_PAD, w - 74, h - 2 * ANSWER_PAD);
    });
    auto clip = std::make_shared<Clip>(b.build());
    // Letters map to one-based numbers, 'A' to jawaban_1 and 'E' to jawaban_5; the engine reads
    // the number back from the name to find the chosen option.
    clip->setName(std::string("jawaban_") + static_cast<char>(letter - 'A' + '1'));
    clip->setButtonMode(true);
    clip->setX(x);
    clip->setY(y);
    return clip;
}

void showOption(Clip& button, const std::string& option) {
    auto* field = dynamic_cast<TextField*>(button.getChildByName("jawaban_txt"));
    if (!field)
        return;
    // The box goes back to its full 58 before measuring. Without this the minimum below would take
    // the previous option's height, and the box could only shrink from question to question. A
    // text needing 30 gets a box of 30 at y 18; one needing 58 or more fills the box at y 4.
    field->setBoxHeight(ANSWER_H - 2 * ANSWER_PAD);
    field->setText(option);
    const float used = std::min(field->boxHeight(), field->textHeight() + 2 * TextLayout::GUTTER);
    field->setBoxHeight(used);
    field->setY((ANSWER_H - used) / 2);
}

namespace {

// One feedback badge, centred on the clip's origin.
DisplayObjectPtr badge(uint32_t colour, const char* mark, const char* word, const char* line) {
    auto c = std::make_shared<Container>();
    // Reaches equally far to each side of the origin, so the badge grows from its centre when the
    // engine scales the clip.
    c->addChild(plate(-190, -100, 380, 200, 0xFFFFFF, 26, 1, colour, 6));
    c->addChild(plate(-165, -52, 104, 104, colour, 52));
    const TextLook markLook { .size = 60, .bold = true, .colour = 0xFFFFFF, .align = TextAlign::CENTER };
    c->addChild(text(mark, markLook, -165, -40, 104, 80));
    const TextLook wordLook { .size = 40, .bold = true, .colour = colour };
    c->addChild(text(word, wordLook, -45, -58, 225, 56));
    const TextLook lineLook { .size = 18, .colour = INK, .wrap = true };
    c->addChild(text(line, lineLook, -45, 4, 225, 56));
    // The badge lies over the answer buttons, so it and its parts let the pointer through.
    c->setMouseChildren(false);
    c->setMouseEnabled(false);
    return c;
}

} // namespace

void addQuizClips(ModuleLibrary& library) {
    // The frame numbers are the kinds that the engine passes to gotoAndStop(): 1 right, 2 wrong, 3
    // finished.
    TimelineBuilder hasil(3);
    hasil.place("benar", 1, 1, [] { return badge(RIGHT_COLOUR, "\u2713", "BENAR!", "Jawabanmu tepat."); });
    hasil.place("salah", 2, 2, [] { return badge(WRONG_COLOUR, "\u2717", "SALAH", "Coba cermati lagi."); });
    hasil.place("selesai", 3, 3, [] { return badge(DONE_COLOUR, "\u2605", "SELESAI!", "Semua soal sudah dijawab."); });
    library.addClip("hasil_mc", hasil.build());

    TimelineBuilder popup(1);
    popup.place("panel", 1, 1, [] { return plate(0, 0, 600, 400, PAPER, 22, 1, LEAF, 4); });
    popup.place("judulTxt", 1, 1, [] {
        const TextLook look { .size = 26, .bold = true, .colour = LEAF, .align = TextAlign::CENTER };
        return text("", look, 30, 22, 540, 40);
    });
    popup.place("pesanTxt", 1, 1, [] {
        const TextLook look { .size = 18, .align = TextAlign::CENTER, .wrap = true };
        return text("", look, 40, 74, 520, 244);
    });
    popup.place("okBtn", 1, 1, [] { return button("OK", 230, 330, 140, 48); });
    library.addClip("popup_kirim", popup.build());
}

// The tops are 342, 416, 490, 564 and 638, with gaps of 8; the last button ends at 704, inside the
// stage height of 720. The height must stay ANSWER_H, because showOption() centres the text by
// that constant and not by the button's real size.
void placeAnswerButtons(TimelineBuilder& b, int first, int last) {
    constexpr float X = 40, TOP = 342, W = 1200, H = ANSWER_H, STEP = 74;
    for (int k = 0; k < 5; ++k) {
        const float y = TOP + STEP * static_cast<float>(k);
        const char letter = static_cast<char>('A' + k);
        b.place("jawaban_" + std::to_string(k + 1), first, last,
                [letter, y] { return answerButton(letter, X, y, W, H); });
    }
}

void placeQuestionTexts(TimelineBuilder& b, int first, int last, const QuestionScreen& screen) {
    const std::string title = screen.title;
    b.place("judul_soal", first, last, [title] {
        const TextLook look { .size = 28, .bold = true, .colour = 0xFFFFFF };
        return text(title, look, 190, 30, 760, 44);
    });
    b.place("papan_skor", first, last, [] {
        auto c = std::make_shared<Container>();
        c->addChild(plate(1030, 18, 210, 62, PAPER, 16, 1, DONE_COLOUR, 3));
        const TextLook look { .size = 16, .bold = true, .colour = SKY };
        c->addChild(text("SKOR", look, 1048, 36, 70, 26));
        return c;
    });
    b.place(screen.scoreField, first, last, [] {
        const TextLook look { .size = 32, .bold = true, .colour = LEAF, .align = TextAlign::RIGHT };
        return text("0", look, 1110, 24, 114, 48);
    });
    b.place("papan_soal", first, last, [] { return plate(40, 96, 1200, 234, PAPER, 18, 1, 0xC9D8C5, 2); });
    b.place(screen.soalField, first, last, [] {
        const TextLook look { .size = 19, .wrap = true, .leading = 2 };
        return text("", look, 64, 108, 1152, 212);
    });
    // Placed visible, over the third and fourth answer buttons; the engine hides it when a set
    // starts and raises it to the top when the set ends.
    b.place(screen.continueButton, first, last, [] { return button("Lanjut", 550, 512, 200, 56, SKY, 22); });
}

void placeRecap(TimelineBuilder& b, int frame, const char* title, std::span<const RecapScore> scores) {
    struct Row {
        std::string label;
        std::string field;
    };
    // The four identity rows must stay first: the loop below styles every row from index 4 on as a
    // score.
    std::vector<Row> rows { { "NIS", "txtRekapNIS" },
                            { "Nama", "txtRekapNama" },
                            { "Kelas", "txtRekapKelas" },
                            { "Sekolah", "txtRekapSekolah" } };
    for (const RecapScore& s : scores)
        rows.push_back({ s.label, s.field });
    const std::string heading = title;
    b.place("judul_rekap", frame, frame, [heading] {
        const TextLook look { .size = 30, .bold = true, .colour = 0xFFFFFF };
        return text(heading, look, 190, 28, 900, 46);
    });
    // Up to two scores keep the wide spacing; more rows move closer together. Seven rows give a
    // card of 48 * 7 + 56 = 392, ending at 496. With ten rows it would end at 640 and run under
    // the send button at 608.
    const float step = rows.size() > 6 ? 48.0f : 60.0f;
    const float cardH = step * static_cast<float>(rows.size()) + 56;
    b.place("kartu_rekap", frame, frame, [cardH] { return plate(240, 104, 800, cardH, PAPER, 22, 1, LEAF, 3); });
    for (size_t i = 0; i < rows.size(); ++i) {
        const float y = 132 + step * static_cast<float>(i);
        const bool score = i >= 4;
        const std::string label = rows[i].label;
        b.place("label_" + rows[i].field, frame, frame, [label, y, score] {
            const TextLook look { .size = 20, .bold = true, .colour = score ? SKY : INK };
            return text(label, look, 290, y, 220, 32);
        });
        // Score values use a larger font, so their box is lifted by 3 to sit level with the label.
        b.place(rows[i].field, frame, frame, [y, score] {
            const TextLook look { .size = score ? 24.0f : 20.0f, .bold = score, .colour = score ? LEAF : INK };
            return text("", look, 520, y - (score ? 3.0f : 0.0f), 480, 36);
        });
    }
    b.place("btnKirimNilai", frame, frame, [] { return button("Kirim", 540, 608, 200, 60, LEAF, 24); });
}

} // namespace velunta::kuis::art
