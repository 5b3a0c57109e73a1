#include <string>
#include <vector>

#include "text_test_support.h"

using namespace velunta;
using namespace velunta::texttest;

namespace {

// An input field at (100, 100), 200 x 30, on the stage; counts its change notices.
class TextInputTest : public TextTest {
protected:
    std::shared_ptr<TextField> input(const std::string& text = "") {
        auto tf = field(text, 20, 200, 30);
        tf->setType(TextFieldType::INPUT);
        tf->setX(100);
        tf->setY(100);
        tf->addEventListener(events::CHANGE, [this](Event&) { ++changes; });
        stage->addChild(tf);
        return tf;
    }
    void click(float x, float y) {
        stage->pointerDown(x, y);
        stage->pointerUp(x, y);
    }
    // "k:Name" presses a key, anything else is typed.
    void run(const std::vector<std::string>& steps) {
        for (const std::string& s : steps) {
            if (s.rfind("k:", 0) == 0)
                stage->keyDown(s.substr(2));
            else
                stage->textInput(s);
        }
    }
    int changes = 0;
};

} // namespace

TEST_F(TextInputTest, EditingHonoursLimits) {
    struct Case {
        const char* name;
        int maxChars;
        const char* restrict;
        bool multiline;
        const char* initial;
        std::vector<std::string> steps;
        const char* text;
        int caret;
        int changes;
    };
    const Case cases[] = {
        { "max chars cuts a long paste", 5, "", false, "", { "abcdefg", "x" }, "abcde", 5, 1 },
        { "max chars counts text set by code", 4, "", false, "abc", { "xyz" }, "abcx", 4, 1 },
        { "digits only", 0, "0-9", false, "", { "a1b2c3" }, "123", 3, 1 },
        { "letters and space", 0, "a-zA-Z ", false, "", { "Budi 2x!" }, "Budi x", 6, 1 },
        { "escaped dash", 0, "0-9\\-", false, "", { "12-3a" }, "12-3", 4, 1 },
        { "nothing allowed typed", 0, "0-9", false, "", { "abc" }, "", 0, 0 },
        { "backspace at 0", 0, "", false, "ab", { "k:Home", "k:Backspace" }, "ab", 0, 0 },
        { "backspace on empty", 0, "", false, "", { "k:Backspace" }, "", 0, 0 },
        { "backspace mid text", 0, "", false, "abc", { "k:Left", "k:Backspace" }, "ac", 1, 1 },
        { "delete at end", 0, "", false, "abc", { "k:Delete" }, "abc", 3, 0 },
        { "delete at start", 0, "", false, "abc", { "k:Home", "k:Delete" }, "bc", 0, 1 },
        { "insert at caret", 0, "", false, "ac", { "k:Left", "b", "k:End", "d" }, "abcd", 4, 2 },
        { "left stops at 0", 0, "", false, "ab", { "k:Left", "k:Left", "k:Left", "x" }, "xab", 1, 1 },
        { "right stops at end", 0, "", false, "ab", { "k:Right", "x" }, "abx", 3, 1 },
        { "enter in multiline", 0, "", true, "", { "ab", "k:Return", "c" }, "ab\nc", 4, 3 },
        { "enter in single line", 0, "", false, "", { "ab", "k:Return", "c" }, "abc", 3, 2 },
        { "typed newline in single line", 0, "", false, "", { "a\nb" }, "ab", 2, 1 },
        { "enter counts against max", 2, "", true, "ab", { "k:Return" }, "ab", 2, 0 },
        { "multi-byte characters", 3, "", false, "", { "é✓ü!" }, "é✓ü", 3, 1 },
        { "a character cut short counts once", 0, "", false, "", { "a\xE2\x82" }, "a\xEF\xBF\xBD", 2, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        changes = 0;
        stage->removeChildren();
        auto tf = input(c.initial);
        tf->setMaxChars(c.maxChars);
        tf->setRestrict(c.restrict);
        tf->setMultiline(c.multiline);
        click(295, 110); // right of the text: the caret goes to the end
        ASSERT_EQ(stage->focus(), tf.get());
        run(c.steps);
        EXPECT_EQ(tf->text(), c.text);
        EXPECT_EQ(tf->caretIndex(), c.caret);
        EXPECT_EQ(changes, c.changes);
    }
}

TEST_F(TextInputTest, HomeAndEndWorkOnTheCaretsLine) {
    auto tf = input();
    tf->setMultiline(true);
    tf->setBoxHeight(80);
    click(295, 110);
    run({ "abc", "k:Return", "de", "k:Home", "x" });
    EXPECT_EQ(tf->text(), "abc\nxde");
    run({ "k:Left", "k:Left", "k:Home", "y", "k:End", "z" });
    EXPECT_EQ(tf->text(), "yabcz\nxde");
    EXPECT_EQ(tf->numLines(), 2);
}

TEST_F(TextInputTest, OnlyAFocusedInputFieldTakesKeys) {
    auto tf = input("ab");
    stage->textInput("x"); // not clicked yet
    EXPECT_EQ(tf->text(), "ab");
    tf->setSelectable(false);
    click(105, 110);
    EXPECT_EQ(stage->focus(), nullptr);
    tf->setSelectable(true);

    click(105, 110); // left edge of the first character: caret at 0
    EXPECT_EQ(stage->focus(), tf.get());
    stage->textInput("x");
    EXPECT_EQ(tf->text(), "xab");

    click(600, 600); // elsewhere: focus goes
    EXPECT_EQ(stage->focus(), nullptr);
    stage->textInput("y");
    stage->keyDown("Backspace");
    EXPECT_EQ(tf->text(), "xab");

    // Text set by code sends no change notice; a display field never takes focus.
    changes = 0;
    tf->setText("code");
    tf->setType(TextFieldType::DYNAMIC);
    click(110, 110);
    EXPECT_EQ(stage->focus(), nullptr);
    stage->textInput("z");
    EXPECT_EQ(tf->text(), "code");
    EXPECT_EQ(changes, 0);
}

TEST_F(TextInputTest, TypingKeepsTheCaretLineInView) {
    auto tf = input();
    tf->setMultiline(true); // 30 px box: one 23 px line at a time
    click(295, 110);
    run({ "a", "k:Return", "b", "k:Return", "c" });
    EXPECT_EQ(tf->numLines(), 3);
    EXPECT_EQ(tf->scrollV(), 3);
    run({ "k:Home", "k:Left", "k:Left", "k:Left" });
    EXPECT_EQ(tf->caretIndex(), 1);
    EXPECT_EQ(tf->scrollV(), 1);

    // One line longer than the box slides sideways with the caret.
    tf->setMultiline(false);
    tf->setText("");
    run({ std::string(30, 'a') }); // 330 px in a 200 px box
    Rect last = tf->charBoundaries(29);
    EXPECT_FLOAT_EQ(last.x + last.width, 200 - 2);
    run({ "k:Home" });
    EXPECT_FLOAT_EQ(tf->charBoundaries(0).x, 2);
    click(105 + 11, 110); // the click finds the character under the pointer, slid or not
    EXPECT_EQ(tf->caretIndex(), 1);
    run({ "k:End", "k:Backspace", "k:Backspace" });
    EXPECT_FLOAT_EQ(tf->charBoundaries(27).x + 11, 200 - 2);
}

TEST_F(TextInputTest, CaretBlinksOnTheLoopClock) {
    auto tf = input();
    click(295, 110);
    auto inkNow = [&] { // ink of what the field draws now (its raster is the latest upload)
        size_t before = ctx.draws.size();
        tf->render(ctx, {}, 1);
        return ctx.draws.size() > before ? ctx.uploads.back().inked() : 0;
    };
    EXPECT_GT(inkNow(), 0); // an empty field shows only its caret
    clock.advance(TextField::CARET_BLINK_MS);
    uint64_t gen = DisplayObject::displayGeneration();
    loop.runTurn();
    EXPECT_NE(DisplayObject::displayGeneration(), gen); // the blink asks for a redraw
    EXPECT_EQ(inkNow(), 0);
    clock.advance(TextField::CARET_BLINK_MS);
    loop.runTurn();
    EXPECT_GT(inkNow(), 0);

    // Typing shows the caret at once; losing focus hides it for good.
    clock.advance(TextField::CARET_BLINK_MS);
    loop.runTurn();
    stage->textInput("a");
    int withCaret = inkNow();
    click(600, 600);
    loop.runTurn();
    EXPECT_LT(inkNow(), withCaret);
}

// A multi-line field moves its caret a line up or down at about the same x, a box's height with
// PageUp and PageDown, and to the start or end past the first or last line, scrolling the caret's
// line into view; a click on a scrolled line puts the caret there.
TEST_F(TextInputTest, MultiLineCaretMovesByLinesAndPages) {
    auto tf = input();
    tf->setMultiline(true);
    tf->setWordWrap(true);
    tf->setBoxHeight(4 + 3 * 23); // three lines in view
    std::string text;
    for (int i = 0; i < 10; ++i)
        text += (i ? "\n" : "") + std::string(8, char('0' + i)); // "00000000", "11111111", ...: digits are all as wide
    tf->setText(text);
    const float digit = tf->charBoundaries(0).width;
    click(100 + 2 + 4 * digit + 3, 110); // inside the 5th character of line 1: caret at 4
    ASSERT_EQ(tf->caretIndex(), 4);
    struct Step {
        const char* key;
        int line;  // 0-based line of the caret afterwards
        int column;
        int scrollV;
    };
    const Step steps[] = {
        { "Down", 1, 4, 1 },     { "Down", 2, 4, 1 }, { "Down", 3, 4, 2 }, { "PageDown", 6, 4, 5 },
        { "PageDown", 9, 4, 8 }, { "Down", 9, 8, 8 }, { "Up", 8, 8, 8 },   { "PageUp", 5, 8, 6 },
        { "PageUp", 2, 8, 3 },   { "Up", 1, 8, 2 },   { "Up", 0, 8, 1 },   { "Up", 0, 0, 1 },
    };
    for (const Step& s : steps) {
        stage->keyDown(s.key);
        SCOPED_TRACE(std::string(s.key) + " to line " + std::to_string(s.line));
        EXPECT_EQ(tf->caretIndex(), s.line * 9 + s.column);
        EXPECT_EQ(tf->scrollV(), s.scrollV);
    }
    tf->setScrollV(6);
    click(100 + 2 + 2 * digit + 3, 100 + 2 + 23 + 5); // the second line in view: line 7, column 2
    EXPECT_EQ(tf->caretIndex(), 6 * 9 + 2);
    // A field of one line keeps Up and Down to itself.
    auto single = input("abc");
    click(295, 110);
    stage->keyDown("Up");
    EXPECT_EQ(single->caretIndex(), 3);
}

// A long text typed piece by piece, with line breaks, stays whole and plain: nothing in it is
// markup, and the caret's line stays in view.
TEST_F(TextInputTest, ALongTextStaysWholeAndPlain) {
    auto tf = input();
    tf->setMultiline(true);
    tf->setWordWrap(true);
    tf->setBoxHeight(200);
    click(295, 110);
    std::string want;
    for (int i = 0; i < 200; ++i) {
        std::string piece = "Baris " + std::to_string(i) + " <b>tebal</b> &amp; \"kutip\" ";
        run({ piece, "k:Return" });
        want += piece + "\n";
    }
    EXPECT_EQ(tf->text(), want);
    EXPECT_EQ(tf->length(), static_cast<int>(want.size()));
    EXPECT_GT(tf->numLines(), 200);
    EXPECT_EQ(tf->scrollV(), tf->maxScrollV());
    EXPECT_EQ(tf->lineText(0).rfind("Baris 0 <b>tebal</b>", 0), 0u);
}
