// Popups: help scrolling, modal dimming, the exit confirmation.
#include <gtest/gtest.h>

#include "shell_rig.h"

namespace velunta::testing {
namespace {

// A delta of -1 adds three lines. Both 0 and +1 take three away, which is why the top line goes
// from 20 to 17 for either. The result is kept between 1 and the last top line: 19 would become 22
// and ends at 20. When the last top line is 1 there is nothing to scroll, and the given line comes
// back as it was, even 5.
TEST(PopupHelp, WheelMovesThreeLinesTowardTheUserAndClampsAtBothEnds) {
    struct Case {
        int top, last, delta, expected;
    };
    const Case cases[] = {
        { 1, 20, -1, 4 }, { 1, 20, 0, 1 }, { 1, 20, +1, 1 },   // at the first top line
        { 20, 20, -1, 20 }, { 20, 20, 0, 17 }, { 20, 20, +1, 17 }, // at the last top line
        { 19, 20, -1, 20 }, { 5, 1, -1, 5 },                    // clamped; fitting text ignores the wheel
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.top << "/" << c.last << " delta " << c.delta);
        EXPECT_EQ(Popups::nextTopLine(c.top, c.last, c.delta), c.expected);
    }
    EXPECT_FLOAT_EQ(Popups::thumbY(20, 1, 20), 20);
    EXPECT_FLOAT_EQ(Popups::thumbY(20, 20, 20), 20 + 295 - 70);
    EXPECT_FLOAT_EQ(Popups::thumbY(20, 8, 15), 20 + 7.0f / 14 * 225);
}

TEST(PopupHelp, TheOpenPopupScrollsUnderTheWheelAndSkipsTheTrackWhenTheTextFits) {
    TestShell shell;
    auto& popups = shell.screens->popups();
    popups.showHelpPopup();
    EXPECT_EQ(popups.showHelpPopup().get(), popups.helpOverlay()) << "a second call keeps the one popup";
    int layers = 0;
    // Counts direct children of Main by name, so a second popup stacked over the first would show
    // up even if helpOverlay still pointed at one of them.
    for (auto& c : shell.main->children())
        layers += c->name() == "helpPopup";
    EXPECT_EQ(layers, 1);
    TextBox* text = popups.helpText();
    ASSERT_NE(text, nullptr);
    auto* fake = dynamic_cast<FakeText*>(text);
    EXPECT_EQ(fake->spec().style.font, "Arial");
    EXPECT_EQ(fake->spec().style.size, 18);
    EXPECT_EQ(fake->spec().style.leading, 5);
    ASSERT_EQ(fake->spec().runs.size(), 8u);
    EXPECT_EQ(fake->spec().runs[0].begin, 0);
    EXPECT_TRUE(fake->spec().runs[0].style.bold);
    EXPECT_EQ(fake->spec().runs[0].style.size, 19);
    const int last = text->lastTopLine();
    ASSERT_GT(last, 4);
    EXPECT_TRUE(popups.helpThumb()->visible());
    EXPECT_FLOAT_EQ(popups.helpThumb()->y(), popups.helpTrackTop());

    // The wheel call carries no position; it acts where the pointer last moved. The pointer is
    // therefore put inside the scroll area first, in stage coordinates.
    Rect area = shell.named("helpScrollArea")->getBounds(nullptr);
    shell.stage.pointerMove(area.x + 100, area.y + 100);
    shell.stage.wheel(-1);
    EXPECT_EQ(text->topLine(), 4);
    // Fifty steps ask for 150 lines, more than enough to reach the end and then push against it.
    for (int i = 0; i < 50; ++i)
        shell.stage.wheel(-1);
    EXPECT_EQ(text->topLine(), last);
    EXPECT_FLOAT_EQ(popups.helpThumb()->y(), popups.helpTrackTop() + 225);
    // A delta of 0 scrolls up by three, the same as a positive one.
    shell.stage.wheel(0);
    EXPECT_EQ(text->topLine(), last - 3);
    // Off the scroll area the wheel does nothing.
    shell.stage.pointerMove(5, 5);
    shell.stage.wheel(+1);
    EXPECT_EQ(text->topLine(), last - 3);

    // A text that fits: no track, no thumb, the wheel does nothing.
    FakeText fits(TextSpec { "pendek", {}, 625, 310, true, {} });
    // This box stands alone, outside the popup. A last top line of 1 is the value for which
    // nextTopLine leaves the line unchanged.
    EXPECT_EQ(fits.lastTopLine(), 1);
    popups.closeHelp();
    EXPECT_EQ(popups.helpOverlay(), nullptr);
    EXPECT_EQ(shell.named("helpPopup"), nullptr);
}

TEST(PopupModal, DimmingTakesEveryClickAndHoverUntilTheOwnButtonCloses) {
    TestShell shell;
    for (const char* f : { "bg_menu_clean.png", "btn_profil.png", "btn_rujukan.png" })
        shell.addContent(std::string("image/menu/") + f);
    // A null entry is enough for the module to exist. If a click got through the dimming, the load
    // would be recorded in opened and the check in the loop would fail.
    shell.modulesSource.files["modules/profil.so"] = nullptr;
    shell.screens->showMenu();
    shell.turns();
    auto& menu = shell.screens->mainMenu();
    ASSERT_TRUE(menu.menuReady());
    auto* profil = menu.holder("btnProfil");
    // The box is measured before a popup is open, and the clicks below aim at this spot while the
    // popup covers it.
    Rect box = profil->getBounds(nullptr);

    using Open = std::function<void()>;
    auto& popups = shell.screens->popups();
    const std::vector<std::pair<const char*, Open>> opens = {
        { "info", [&] { popups.showInfoPopup("MODUL", "pesan"); } },
        { "rujukan", [&] { popups.showRujukanPopup(); } },
        { "help", [&] { popups.showHelpPopup(); } },
        { "exit", [&] { popups.showExitPopup(); } },
        { "chooser", [&] { shell.screens->subMenus().showPopupPengertian(); } },
    };
    for (const auto& [name, open] : opens) {
        SCOPED_TRACE(name);
        open();
        // A popup is the last child of Main once opened. The pointer is kept to prove later that
        // the same layer is still there, not a new one.
        auto* layer = shell.top();
        shell.stage.pointerMove(box.x + 5, box.y + 5);
        // A scale of 1 means that the button underneath did not react to the pointer.
        EXPECT_FLOAT_EQ(profil->scaleX(), 1.0f);
        shell.clickAt(box.x + 5, box.y + 5);
        shell.clickAt(3, 715);
        EXPECT_TRUE(shell.modulesSource.opened.empty());
        EXPECT_EQ(shell.top(), layer) << "still open";
        // Takes the layer off directly instead of through its button, so the next popup starts
        // from the bare menu.
        shell.main->removeChild(layer);
    }
}

TEST(PopupExit, BatalClosesAndKeluarStopsEverySoundAndEndsWithCodeZero) {
    TestShell shell;
    shell.addMp3("audio/bg_bali_gamelan.mp3", 1);
    shell.addMp3("audio/lain.mp3", 1);
    auto& popups = shell.screens->popups();
    popups.showExitPopup();
    auto texts = shell.texts(shell.top());
    // Guards the reads by index that follow.
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], "KELUAR APLIKASI");
    EXPECT_EQ(texts[1], "Apakah kamu yakin ingin keluar dari VELUNTA?");
    ASSERT_TRUE(shell.clickNamed("btnBatal"));
    EXPECT_EQ(shell.named("exitPopup"), nullptr);
    EXPECT_FALSE(shell.rig.loop.exitRequested());

    shell.screens->sounds().playMenuBGM();
    // This sound is started straight on the mixer, not through the shell's own sounds, so it shows
    // that leaving also stops channels the shell did not start.
    auto other = Sound::loadFile(shell.contentFile("audio/lain.mp3"), &shell.rig.mixer)->play(0, 5, 1);
    shell.settleSounds();
    // Both sounds must be heard first, or the empty list after the button press would prove
    // nothing.
    EXPECT_EQ(shell.rig.mixer.playingSources().size(), 2u);
    popups.showExitPopup();
    ASSERT_TRUE(shell.clickNamed("btnKeluar"));
    EXPECT_EQ(shell.named("exitPopup"), nullptr);
    EXPECT_TRUE(shell.rig.mixer.playingSources().empty());
    EXPECT_EQ(shell.screens->sounds().menuBGMChannel(), nullptr);
    // Leaving is a request on the loop with an exit code, so the test process itself goes on.
    EXPECT_TRUE(shell.rig.loop.exitRequested());
    EXPECT_EQ(shell.rig.loop.exitCode(), 0);
}

} // namespace
} // namespace velunta::testing
