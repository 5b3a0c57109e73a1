// Layout on Liberation Sans at 20 px: 'a' and 'b' advance 11 px, a space 6 px; a line is
// 19 px ascent + 4 px descent = 23 px high.
#include <string>
#include <vector>

#include "text_test_support.h"

using namespace velunta;
using namespace velunta::texttest;

namespace {
std::vector<std::string> linesOf(const TextField& tf) {
    std::vector<std::string> out;
    for (int i = 0; i < tf.numLines(); ++i)
        out.push_back(tf.lineText(i));
    return out;
}
} // namespace

TEST_F(TextTest, LineBreaks) {
    struct Case {
        const char* text;
        bool wrap;
        float textAreaWidth; // box width less the two gutters
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        { "aaa bbb ccc", true, 72, { "aaa bbb ", "ccc" } },  // "aaa bbb" is exactly 72
        { "aaa bbb aaa", true, 71, { "aaa ", "bbb ", "aaa" } },
        { "aaaaaaaa", true, 44, { "aaaa", "aaaa" } },        // a word longer than the line
        { "aaa      bbb", true, 40, { "aaa      ", "bbb" } }, // spaces hang past the edge
        { "aaa bbb ccc", false, 10, { "aaa bbb ccc" } },
        { "aaa\n\nbbb", false, 200, { "aaa", "", "bbb" } },
        { "aaa\r\nbbb\rccc", false, 200, { "aaa", "bbb", "ccc" } },
        { "aaa\n", false, 200, { "aaa", "" } },
        { "", true, 200, { "" } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto tf = field(c.text, 20, c.textAreaWidth + 4);
        tf->setWordWrap(c.wrap);
        EXPECT_EQ(linesOf(*tf), c.lines);
    }
}

TEST_F(TextTest, AlignmentPlacesEachLineInTheBox) {
    struct Case {
        TextAlign align;
        float x0, x1; // lines "aaa" (33) and "aaaaaa" (66) in a 104 box: 100 inside the gutters
    };
    const Case cases[] = {
        { TextAlign::LEFT, 2, 2 },
        { TextAlign::CENTER, 2 + 33, 2 + 17 },
        { TextAlign::RIGHT, 2 + 67, 2 + 34 },
    };
    for (const Case& c : cases) {
        TextFormat f;
        f.size = 20;
        f.align = c.align;
        auto tf = std::make_shared<TextField>();
        tf->setDefaultTextFormat(f);
        tf->setBoxWidth(104);
        tf->setText("aaa\naaaaaa");
        EXPECT_FLOAT_EQ(tf->lineMetrics(0).x, c.x0);
        EXPECT_FLOAT_EQ(tf->lineMetrics(1).x, c.x1);
        EXPECT_FLOAT_EQ(tf->lineMetrics(1).width, 66);
        EXPECT_FLOAT_EQ(tf->charBoundaries(1).x, c.x0 + 11);
    }

    // A line takes its alignment from its first character; trailing spaces do not shift it.
    auto tf = field("aaa \nbbb", 20, 104);
    TextFormat right = tf->defaultTextFormat();
    right.align = TextAlign::RIGHT;
    tf->setTextFormat(right, 0, 4);
    EXPECT_FLOAT_EQ(tf->lineMetrics(0).x, 2 + 67);
    EXPECT_FLOAT_EQ(tf->lineMetrics(1).x, 2);
}

TEST_F(TextTest, RangeFormatsChangeMetricsOfTheirCharacters) {
    auto tf = field("aaa aaa", 20, 400);
    TextFormat big = tf->defaultTextFormat();
    big.size = 40;
    big.bold = true;
    tf->setTextFormat(big, 4);
    EXPECT_FLOAT_EQ(tf->charBoundaries(3).width, 6);
    EXPECT_FLOAT_EQ(tf->charBoundaries(4).width, 22); // bold 40 px 'a'
    EXPECT_GT(tf->lineMetrics(0).ascent, 19);      // the line grows to its tallest run
    EXPECT_TRUE(tf->textFormatAt(5).bold);
    EXPECT_FALSE(tf->textFormatAt(2).bold);
    // New text takes the default format again.
    tf->setText("aaa aaa");
    EXPECT_FALSE(tf->textFormatAt(5).bold);
    EXPECT_FLOAT_EQ(tf->textWidth(), 72);
}

TEST_F(TextTest, LeadingAddsSpaceBelowEveryLineButTheLast) {
    for (float leading : { 0.0f, 5.0f }) {
        for (int n : { 1, 2, 3 }) {
            SCOPED_TRACE(testing::Message() << "leading " << leading << ", lines " << n);
            std::string text = "a";
            for (int i = 1; i < n; ++i)
                text += "\na";
            auto tf = field("", 20);
            TextFormat f = tf->defaultTextFormat();
            f.leading = leading;
            tf->setDefaultTextFormat(f);
            tf->setText(text);
            EXPECT_FLOAT_EQ(tf->textHeight(), n * 23 + (n - 1) * leading);
            EXPECT_FLOAT_EQ(tf->lineMetrics(0).height, 23 + leading);
            if (n > 1) {
                EXPECT_FLOAT_EQ(tf->charBoundaries(2).y, 2 + 23 + leading);
            }
        }
    }
}

TEST_F(TextTest, AutoSizeFitsTheBoxAndKeepsTheNamedSide) {
    struct Case {
        AutoSize mode;
        bool wrap;
        const char* text;
        float x, width, height;
    };
    const Case cases[] = {
        { AutoSize::NONE, false, "aaa", 100, 200, 100 },
        { AutoSize::LEFT, false, "aaa", 100, 37, 27 },
        { AutoSize::CENTER, false, "aaa", 100 + (200 - 37) / 2.0f, 37, 27 },
        { AutoSize::RIGHT, false, "aaa", 300 - 37, 37, 27 },
        { AutoSize::LEFT, false, "aaa\nb", 100, 37, 50 },
        { AutoSize::LEFT, true, "aaa bbb ccc", 100, 200, 27 },
        { AutoSize::CENTER, true, "aaa bbb aaa bbb aaa bbb ccc", 100, 200, 50 },
        { AutoSize::LEFT, false, "", 100, 4, 27 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto tf = field("", 20, 200, 100);
        tf->setX(100);
        tf->setWordWrap(c.wrap);
        tf->setAutoSize(c.mode);
        tf->setText(c.text);
        EXPECT_FLOAT_EQ(tf->x(), c.x);
        EXPECT_FLOAT_EQ(tf->boxWidth(), c.width);
        EXPECT_FLOAT_EQ(tf->boxHeight(), c.height);
        EXPECT_FLOAT_EQ(tf->width(), c.width); // the box is the field's bounds
    }
}

class TextScrollTest : public TextTest {
protected:
    // 20 lines of 23 px in a box that shows 5 of them whole.
    std::shared_ptr<TextField> longField() {
        std::string text;
        for (int i = 1; i <= 20; ++i)
            text += (i > 1 ? "\nL" : "L") + std::to_string(i);
        auto tf = field(text, 20, 200, 4 + 5 * 23 + 10);
        stage->addChild(tf);
        stage->pointerMove(10, 10);
        return tf;
    }
};

TEST_F(TextScrollTest, ScrollLinesStayInRange) {
    auto tf = longField();
    EXPECT_EQ(tf->numLines(), 20);
    EXPECT_EQ(tf->scrollV(), 1);
    EXPECT_EQ(tf->bottomScrollV(), 5);
    EXPECT_EQ(tf->maxScrollV(), 16);
    tf->setScrollV(100);
    EXPECT_EQ(tf->scrollV(), 16);
    EXPECT_EQ(tf->bottomScrollV(), 20);
    EXPECT_FLOAT_EQ(tf->charBoundaries(tf->text().find("L16")).y, 2); // top line sits under the gutter
    tf->setScrollV(0);
    EXPECT_EQ(tf->scrollV(), 1);
    // New text that fits brings the top line back in range.
    tf->setScrollV(16);
    tf->setText("short");
    EXPECT_EQ(tf->scrollV(), 1);
    EXPECT_EQ(tf->maxScrollV(), 1);
    EXPECT_EQ(tf->bottomScrollV(), 1);
}

TEST_F(TextScrollTest, ExtraLeadingCountsInTheLastTopLine) {
    // A 625 x 310 box of 18 px text with 5 px leading: 25 px a line, 12 lines fit.
    std::string text = "x";
    for (int i = 2; i <= 30; ++i)
        text += "\nx";
    auto tf = field("", 18, 625, 310);
    TextFormat f = tf->defaultTextFormat();
    f.leading = 5;
    tf->setDefaultTextFormat(f);
    tf->setText(text);
    EXPECT_FLOAT_EQ(tf->lineMetrics(0).height, 25);
    EXPECT_EQ(tf->bottomScrollV(), 12);
    EXPECT_EQ(tf->maxScrollV(), 19);
}

TEST_F(TextScrollTest, WheelScrollsByLinesWithinRange) {
    auto tf = longField();
    struct Step {
        int delta;
        int expected;
    };
    // Positive = away from the user = toward the top.
    const Step steps[] = { { 1, 1 }, { -1, 2 }, { -3, 5 }, { -20, 16 }, { -1, 16 }, { 2, 14 }, { 0, 14 } };
    for (const Step& s : steps) {
        stage->wheel(s.delta);
        EXPECT_EQ(tf->scrollV(), s.expected) << "after delta " << s.delta;
    }
    tf->setMouseWheelEnabled(false);
    stage->wheel(3);
    EXPECT_EQ(tf->scrollV(), 14);
    // The notice still bubbles for whoever scrolls the field from outside.
    int seen = 0;
    stage->addEventListener(events::MOUSE_WHEEL, [&](Event& e) { seen += e.target == tf.get(); });
    stage->wheel(-1);
    EXPECT_EQ(seen, 1);
}

TEST_F(TextTest, FieldIsAPointerTargetOverItsWholeBoxAndReadsAsText) {
    auto tf = field("aaa", 20, 300, 50);
    tf->setX(100);
    tf->setY(100);
    stage->addChild(tf);
    EXPECT_EQ(stage->hitAt(390, 140), tf.get()); // far from any glyph, inside the box
    EXPECT_EQ(stage->hitAt(401, 140), nullptr);
    tf->setMouseEnabled(false);
    EXPECT_EQ(stage->hitAt(110, 110), nullptr);
    EXPECT_STREQ(tf->className(), "TextField");
    EXPECT_EQ(tf->textContent(), "aaa");
    // Width and height set the box; the text is not stretched.
    tf->setWidth(150);
    EXPECT_FLOAT_EQ(tf->scaleX(), 1);
    EXPECT_FLOAT_EQ(tf->boxWidth(), 150);
}
