// The shell's screens drawn with the platform's shapes, text fields and bitmaps.
#include <gtest/gtest.h>

#include "platform/display/Bitmap.h"
#include "platform/display/Filter.h"
#include "platform/text/TextField.h"
#include "platform_shell_rig.h"

namespace velunta::testing {
namespace {

struct ToolkitPlatformTest : ::testing::Test {
    PlatformShell shell;
    Widgets& kit() { return shell.widgets(); }
    // The cast is unchecked and relies on the platform's widgets backing each TextBox with a
    // TextField.
    static TextField& field(TextBox& t) { return static_cast<TextField&>(*t.object()); }
};

TEST_F(ToolkitPlatformTest, TextsKeepTheirLinesStylesAndScrollAndTakeNoPointerInput) {
    TextSpec message;
    message.text = "Modul belum tersedia:\nmodules/pengertian.so";
    // The checks below show how the fields are read: the fifth value, true, centres the text, and
    // the last one is the leading in pixels.
    message.style = { "_sans", 21, false, 0xFFFFFF, true, 0 };
    message.width = 530;
    message.height = 95;
    message.wrap = true;
    auto text = kit().makeText(message);
    TextField& f = field(*text);
    EXPECT_EQ(text->text(), message.text);
    // Stops the test here if the count is wrong, since the next check needs a second line.
    // lineText() counts from 0, while the top lines further down count from 1.
    ASSERT_EQ(f.numLines(), 2);
    EXPECT_EQ(f.lineText(1), "modules/pengertian.so");
    EXPECT_EQ(f.defaultTextFormat().align, TextAlign::CENTER);
    EXPECT_FALSE(f.mouseEnabled());
    EXPECT_FALSE(f.selectable());
    EXPECT_FALSE(f.mouseWheelEnabled());
    EXPECT_EQ(text->lastTopLine(), 1) << "fits its box";

    TextSpec help;
    // The last line gets no line break, so there are exactly 40 lines and no empty one after them.
    for (int i = 1; i <= 40; ++i)
        help.text += "[BARIS] " + std::to_string(i) + (i < 40 ? "\n" : "");
    help.style = { "Arial", 18, false, 0xFFFFFF, false, 5 };
    help.width = 625;
    help.height = 310;
    help.wrap = true;
    // The end of a run is exclusive: 0 to 7 covers the seven characters of "[BARIS]", so index 6
    // is still styled and the space at index 7 is back to the ordinary style.
    help.runs.push_back({ 0, 7, { "Arial", 19, true, 0xFFD54F, false, 5 } });
    auto scroller = kit().makeText(help);
    TextField& h = field(*scroller);
    EXPECT_TRUE(h.textFormatAt(0).bold);
    EXPECT_EQ(h.textFormatAt(6).colour, 0xFFD54Fu);
    EXPECT_FALSE(h.textFormatAt(7).bold);
    EXPECT_FLOAT_EQ(h.textFormatAt(10).leading, 5);
    const int last = scroller->lastTopLine();
    EXPECT_EQ(last, h.maxScrollV());
    // Lines take at least about 18 + 5 = 23 pixels, so roughly 13 fit into 310 and the last top
    // line lies near 28. The wide bounds allow for differing font metrics.
    EXPECT_GT(last, 20);
    EXPECT_LT(last, 40);
    // A line past the end is held at the last top line, and one before the start at 1.
    scroller->setTopLine(last + 5);
    EXPECT_EQ(scroller->topLine(), last);
    scroller->setTopLine(-2);
    EXPECT_EQ(scroller->topLine(), 1);
}

TEST_F(ToolkitPlatformTest, PanelsCarryTheirShadowAndRectanglesTakeThePointerButArrowsDoNot) {
    PanelStyle style;
    style.width = 135;
    style.height = 52;
    style.cornerRadius = 18;
    style.lineThickness = 2;
    style.shadowAlpha = 0.35f;
    auto panel = kit().makePanel(style);
    Rect b = panel->getBounds(nullptr);
    // The 2 pixel outline may reach beyond the panel's edge, which the tolerance of 2.5 allows
    // for.
    EXPECT_NEAR(b.width, 135, 2.5);
    EXPECT_NEAR(b.height, 52, 2.5);
    ASSERT_EQ(panel->filters().size(), 1u);
    auto* shadow = dynamic_cast<DropShadowFilter*>(panel->filters()[0].get());
    ASSERT_NE(shadow, nullptr);
    EXPECT_FLOAT_EQ(shadow->alpha, 0.35f);
    // A shadow without opacity adds no filter at all, not an invisible one.
    style.shadowAlpha = 0;
    EXPECT_TRUE(kit().makePanel(style)->filters().empty());

    auto dim = kit().makeRect(1280, 720, 0x000000, 0.58f);
    EXPECT_TRUE(dim->mouseEnabled());
    EXPECT_TRUE(dim->hitTestLocal(640, 360));
    auto arrow = kit().makeArrow(22, 0xE8F1FF);
    EXPECT_FALSE(arrow->mouseEnabled());
    Rect a = arrow->getBounds(nullptr);
    // The arrow has to stay within its 22 pixel width, give or take half a pixel.
    EXPECT_GE(a.x, -0.5f);
    EXPECT_LE(a.x + a.width, 22.5f);
}

TEST_F(ToolkitPlatformTest, PictureLoadsSettleOnceAndAClosedLoadNeverAnswers) {
    shell.addPicture("image/menu/ok.png", 64, 32);
    std::filesystem::create_directories(shell.storage / "content/image/menu");
    // Begins like a PNG but breaks off into junk, so the file is found and the failure comes from
    // reading the picture.
    writeFile(shell.storage / "content/image/menu/bad.png", { 0x89, 'P', 'N', 'G', 1, 2, 3 });
    int loaded = 0, failed = 0;
    int width = 0, height = 0;
    PictureSource& pictures = shell.pictures();
    auto ok = pictures.loadPicture(
        "image/menu/ok.png",
        [&](DisplayObjectPtr view) {
            ++loaded;
            Rect box = view->getBounds(nullptr);
            width = int(box.width);
            height = int(box.height);
            EXPECT_FALSE(view->mouseEnabled());
        },
        [&](const std::string&) { ++failed; });
    auto bad = pictures.loadPicture(
        "image/menu/bad.png", [&](DisplayObjectPtr) { ++loaded; }, [&](const std::string&) { ++failed; });
    auto closed = pictures.loadPicture(
        "image/menu/ok.png", [&](DisplayObjectPtr) { ++loaded; }, [&](const std::string&) { ++failed; });
    // Closed before anything is settled. It asks for the same good picture as the first load, so
    // an answer to it would raise loaded to 2.
    closed->close();
    // The callbacks write to locals of this test, so the loads are settled before the counts are
    // read.
    ASSERT_TRUE(shell.settle());
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 32);
}

TEST_F(ToolkitPlatformTest, TheMainMenuRevealsWithoutACorruptPictureAndItsPictureButtonsKeepTheOrdinaryCursor) {
    shell.addMainMenu();
    // Written after addMainMenu(), so that these bytes are the ones the menu finds.
    writeFile(shell.storage / "content/image/menu/dekorasi_daun.png", { 'n', 'o', 't', ' ', 'p', 'n', 'g' });
    ASSERT_TRUE(shell.showMainMenu());
    auto* leaf = static_cast<Container*>(shell.named("dekorDaun"));
    ASSERT_NE(leaf, nullptr);
    // The decoration's container is still in place, only without a picture in it.
    EXPECT_EQ(leaf->numChildren(), 0);
    auto* profil = static_cast<Container*>(shell.named("btnProfil"));
    ASSERT_NE(profil, nullptr);
    ASSERT_EQ(profil->numChildren(), 1);
    EXPECT_STREQ(profil->childAt(0)->className(), "Bitmap");
    // Measured before the pointer moves, because hovering enlarges the button to 1.04.
    Rect r = profil->getBounds(nullptr);
    EXPECT_NEAR(r.width, 320, 0.5);
    shell.stage->pointerMove(r.x + 10, r.y + 10);
    // The target is the button itself and not the bitmap inside it.
    EXPECT_EQ(shell.stage->pointerTarget(), profil);
    EXPECT_FLOAT_EQ(profil->scaleX(), 1.04f);
    EXPECT_FALSE(shell.stage->wantsHandCursor());
    // Moves the pointer off the button, which takes it back to its normal size.
    shell.stage->pointerMove(640, 710);
    EXPECT_FLOAT_EQ(profil->scaleX(), 1.0f);
}

TEST_F(ToolkitPlatformTest, HelpScrollsThreeLinesANotchWithItsThumbOverRealText) {
    shell.addMainMenu();
    ASSERT_TRUE(shell.showMainMenu());
    Popups& popups = shell.screens->popups();
    popups.showHelpPopup();
    TextBox* text = popups.helpText();
    ASSERT_NE(text, nullptr);
    const int last = text->lastTopLine();
    ASSERT_GT(last, 4) << "the help text is longer than its box";
    EXPECT_TRUE(popups.helpTrack()->visible());
    Rect area = shell.named("helpScrollArea")->getBounds(nullptr);
    const float top = popups.helpTrackTop();
    // Sets the start line anew each time, so the cases do not depend on one another.
    auto wheelAt = [&](int startLine, int delta) {
        text->setTopLine(startLine);
        shell.stage->pointerMove(area.x + 40, area.y + 40);
        shell.stage->wheel(delta);
        return text->topLine();
    };
    struct Case {
        int start, delta, expected;
    };
    // A negative delta moves three lines down; a positive one moves three up, and so does zero. At
    // either end the result is held: 1 stays 1 and last stays last.
    const std::vector<Case> cases = {
        { 1, -1, 4 }, { 1, 0, 1 }, { 1, 1, 1 }, { last, -1, last }, { last, 1, last - 3 }, { last, 0, last - 3 },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " / " + std::to_string(c.delta));
        EXPECT_EQ(wheelAt(c.start, c.delta), c.expected);
        EXPECT_NEAR(popups.helpThumb()->y(),
                    top + float(c.expected - 1) / float(last - 1) * (Popups::HELP_TRACK_H - Popups::HELP_THUMB_H), 0.01);
    }
    // Outside the scroll area the wheel does nothing.
    text->setTopLine(1);
    shell.stage->pointerMove(area.x - 20, area.y - 20);
    shell.stage->wheel(-1);
    EXPECT_EQ(text->topLine(), 1);
}

} // namespace
} // namespace velunta::testing
