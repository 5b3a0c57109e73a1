// The module slot over real module libraries: the platform's loader, toolkit, image loader, mixer
// and HTTP client, with the shell's fixture modules.
#include <gtest/gtest.h>

#include "platform/sound/Channel.h"
#include "platform_shell_rig.h"
#include "shell/host/PlatformModuleSource.h"

namespace velunta::testing {
namespace {

// The counters sit behind a pointer the fixture library hands out, not inside the fixture, so a
// test that opens several modules in turn assigns a fresh ShellProbe through it between rounds.
// References taken here see the live counts; copy the struct to keep a snapshot.
ShellProbe& probe() { return *velunta_shell_probe(); }

struct HostPlatformTest : ::testing::Test {
    PlatformShell shell;
    // Sounds are added before any screen is shown or module opened. The 1.5 given to the narration
    // is the length that the sound switch test later measures as about 1500 ms from start to end.
    void SetUp() override {
        shell.addMainMenu();
        shell.addMp3("audio/bg_bali_gamelan.mp3", 1);
        shell.addMp3("audio/klik_button.mp3", 0.2);
        shell.addMp3(FIXTURE_LOOP_SOUND, 1);
        shell.addMp3(FIXTURE_NARRATION, 1.5);
    }
    ModuleHost& host() { return shell.host(); }
    // Opening finishes over later frames, so this drives the shell until the module reports itself
    // loaded. It suits modules that do load; tests of a failed entry or of an exit during entry
    // wait on the popup or the entry count instead.
    bool openAndLoad(const std::string& key, const std::string& returnTo = "MAIN_MENU") {
        host().openModule(key, returnTo);
        return shell.waitFor([&] { return host().moduleIsLoaded(); });
    }
};

TEST(PlatformModuleSourceTest, OnlyPlainKeysUnderTheModuleFolderNameAModule) {
    EXPECT_EQ(PlatformModuleSource::keyOf("modules/kuis_diagnostik.so"), "kuis_diagnostik");
    EXPECT_EQ(PlatformModuleSource::keyOf("modules/LKPD.so"), "LKPD");
    // A refused path yields an empty key. The list covers an empty name, a nested folder, a climb
    // out of the folder, a wrong or absent folder, an absolute path, a wrong extension, a trailing
    // segment and a space inside the name.
    for (const char* bad : { "modules/.so", "modules/a/b.so", "modules/../intro.so", "content/intro.so",
                             "/abs/modules/intro.so", "modules/intro.swf", "modules/intro.so/x", "intro.so",
                             "modules/in tro.so" })
        EXPECT_EQ(PlatformModuleSource::keyOf(bad), "") << bad;
}

TEST_F(HostPlatformTest, IntroHasNoBackButtonItsHomeShowsTheMainMenuAndTheNextModuleGetsTheButton) {
    // Set before the open, so the module finds it from its first frame. It asks for its exit on
    // frame 5.
    probe().homeAtFrame = 5;
    host().openModule("intro", "MAIN_MENU");
    ASSERT_TRUE(shell.waitFor([&] { return host().moduleIsLoaded(); }));
    EXPECT_EQ(host().moduleBackBtn(), nullptr);
    EXPECT_EQ(shell.top(), host().currentLoader());
    EXPECT_EQ(probe().objectsAlive, 1);
    // Ten frames run past an exit on the fifth. A host that kept ticking the closed module would
    // push the count from 5 towards 10.
    shell.frames(10);
    EXPECT_EQ(probe().frameCalls, 5) << "no tick after its exit event";
    EXPECT_FALSE(host().introStarted());
    EXPECT_EQ(host().currentLoader(), nullptr);
    EXPECT_EQ(probe().objectsAlive, 0) << "released at the end of the turn";
    // The menu's pictures load over several frames, so its layer is looked at once the menu says
    // it is ready.
    ASSERT_TRUE(shell.waitFor([&] { return shell.screens->mainMenu().menuReady(); }));
    EXPECT_EQ(shell.top(), shell.screens->mainMenu().menuLayer());

    // Taken before the second open, so the comparison at the end sees just the raises that this
    // open causes.
    const int raises = shell.indicatorRaises;
    ASSERT_TRUE(shell.clickNamed("btnProfil"));
    ASSERT_TRUE(shell.waitFor([&] { return host().moduleIsLoaded(); }));
    auto* back = host().moduleBackBtn();
    ASSERT_NE(back, nullptr);
    // The expected box runs from about 25 to 160 across and 22 to 74 down, with a small tolerance
    // on each side. The pointer checks below are offsets from the measured box, so they follow it
    // if it shifts within that tolerance.
    Rect box = back->getBounds(nullptr);
    EXPECT_NEAR(box.x, 25, 1.5);
    EXPECT_NEAR(box.y, 22, 1.5);
    EXPECT_NEAR(box.width, 135, 3);
    EXPECT_NEAR(box.height, 52, 3);
    EXPECT_EQ(shell.texts(back), std::vector<std::string> { "Kembali" });
    shell.stage->pointerMove(box.x + 80, box.y + box.height / 2);
    EXPECT_TRUE(shell.stage->wantsHandCursor());
    // The button is the one target: its arrow and label take no pointer input.
    EXPECT_EQ(shell.stage->hitAt(box.x + 20, box.y + box.height / 2), back);
    EXPECT_EQ(shell.stage->hitAt(box.x + 80, box.y + box.height / 2), back);
    // Module, then the button above it, then the indicator raised above both.
    auto& kids = shell.main->children();
    EXPECT_EQ(kids[kids.size() - 2].get(), host().currentLoader());
    EXPECT_EQ(kids.back().get(), back);
    // The button is the last child of main, so the indicator's place cannot be read from this
    // list. The raise count shows that it was lifted again.
    EXPECT_GT(shell.indicatorRaises, raises);
}

TEST_F(HostPlatformTest, ModulesThatCannotOpenShowTheModulPopupAboveTheReturnPage) {
    // The cases fail at different stages: no such file, a key that climbs out of the folder, a
    // file the loader rejects, and a module that cannot build its first page. The popup must look
    // the same for all of them.
    struct Case {
        const char* path;
        std::string message; // exact, or the first line when prefixOnly
        bool prefixOnly;
    };
    const std::vector<Case> cases = {
        { "modules/pengertian.so", "Modul belum tersedia:\nmodules/pengertian.so", false },
        { "modules/../modules/intro.so", "Modul belum tersedia:\nmodules/../modules/intro.so", false },
        { "modules/contoh_teks_lho.so", "Modul gagal dibuka.\nmodules/contoh_teks_lho.so: not a shared library", true },
        { "modules/LKPD.so", "Modul gagal dibuka.\nhalaman pertama tidak dapat dibuat", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        *velunta_shell_probe() = ShellProbe {};
        // The key as a menu would give it: the path's middle.
        const std::string path = c.path;
        // Drops the 8 characters of "modules/" and the 3 of ".so". For "modules/LKPD.so", 15
        // characters long, that keeps 15 - 11 = 4 from position 8, which is "LKPD".
        host().openModule(path.substr(8, path.size() - 11), "MATERI_MENU");
        ASSERT_TRUE(shell.waitFor([&] { return shell.named("infoPopup") != nullptr; }));
        // Further frames give a late page or loader the chance to appear before the slot is
        // checked for being empty.
        shell.frames(3);
        EXPECT_EQ(host().currentLoader(), nullptr);
        EXPECT_FALSE(host().introStarted());
        auto* popup = shell.top();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->name(), "infoPopup");
        auto texts = shell.texts(popup);
        ASSERT_EQ(texts.size(), 3u);
        EXPECT_EQ(texts[0], "MODUL");
        // rfind with position 0 can match at the start alone, so a result of 0 means the text
        // begins with the message. Whatever the platform's loader adds after it is not compared.
        if (c.prefixOnly)
            EXPECT_EQ(texts[1].rfind(c.message, 0), 0u) << texts[1];
        else
            EXPECT_EQ(texts[1], c.message);
        EXPECT_EQ(texts[2], "Tutup");
        // The popup is the last child, so the one before it must be the page named as the return
        // page.
        auto& kids = shell.main->children();
        EXPECT_EQ(kids[kids.size() - 2]->name(), "materiMenuLayer");
        // Nothing the failed entry started runs on.
        const int frames = probe().frameCalls;
        shell.frames(5);
        EXPECT_EQ(probe().frameCalls, frames);
        // The popup has to go before the next case, since that case waits for an "infoPopup" by
        // name and would be satisfied at once by this one.
        ASSERT_TRUE(shell.clickNamed("btnTutup"));
        EXPECT_EQ(shell.named("infoPopup"), nullptr);
    }
    // After four failed entries in a row the slot must still take a working module and give it a
    // back button.
    ASSERT_TRUE(openAndLoad("profil"));
    EXPECT_NE(host().moduleBackBtn(), nullptr);
}

TEST_F(HostPlatformTest, EveryWayOutOfABusyModuleStopsAllItStartedAndNothingCallsBack) {
    ASSERT_TRUE(shell.showMainMenu());
    // Three routes to the same unload: the host's own button, the event sent by the module's page,
    // and another menu taking the screen. ASSERT_TRUE inside a lambda returns from that lambda,
    // not from the test.
    const std::vector<std::pair<const char*, std::function<void()>>> exits = {
        { "back button", [&] { ASSERT_TRUE(shell.clickNamed("moduleBackBtn")); } },
        { "exit event", [&] { shell.named("busyScreen")->dispatchEvent("VELUNTA_HOME"); } },
        { "menu shown", [&] { shell.screens->subMenus().showPenutupMenu(); } },
    };
    for (const auto& [how, leave] : exits) {
        SCOPED_TRACE(how);
        *velunta_shell_probe() = ShellProbe {};
        shell.server.setHold(true); // the request stays in flight until after the unload
        ASSERT_TRUE(openAndLoad("kuis_diagnostik", "PENDAHULUAN_MENU"));
        ASSERT_TRUE(shell.waitFor([] { return probe().soundCalls > 0; })) << "the looped sound decodes";
        // One second lets the module's timer and frame handler run, so the zero growth checked
        // after the exit means something.
        shell.runMs(1000);
        shell.clickAt(640, 700);
        EXPECT_GT(probe().timerCalls, 0);
        EXPECT_GT(probe().frameCalls, 0);
        EXPECT_EQ(probe().stageCalls, 1);
        EXPECT_EQ(shell.playing(FIXTURE_LOOP_SOUND), 1);
        // Still 0 because the server is holding the reply; the request is pending when the module
        // leaves.
        EXPECT_EQ(probe().httpCalls, 0);

        leave();
        EXPECT_EQ(host().currentLoader(), nullptr);
        EXPECT_EQ(host().moduleBackBtn(), nullptr);
        EXPECT_EQ(shell.playing(FIXTURE_LOOP_SOUND), 0) << "module sound stops at once";
        // A copy, not a reference: probe() keeps counting, and the later checks compare against
        // the values at the moment of exit.
        const ShellProbe before = probe();
        // The reply is let go after the unload, so it arrives for a module that is no longer
        // there. Ten more seconds and a second click then give timers, frames and the stage
        // handler their chance to fire.
        shell.server.setHold(false);
        ASSERT_TRUE(shell.settle());
        shell.runMs(10000);
        shell.clickAt(640, 700);
        EXPECT_EQ(probe().timerCalls, before.timerCalls);
        EXPECT_EQ(probe().frameCalls, before.frameCalls);
        EXPECT_EQ(probe().stageCalls, before.stageCalls);
        EXPECT_EQ(probe().soundCalls, before.soundCalls);
        EXPECT_EQ(probe().httpCalls, 0);
        EXPECT_EQ(probe().objectsAlive, 0);
        EXPECT_EQ(shell.playing(FIXTURE_LOOP_SOUND), 0);
    }
}

TEST_F(HostPlatformTest, TwoHundredOpenCloseCyclesLeaveNothingRunning) {
    ASSERT_TRUE(shell.showMainMenu());
    for (int i = 0; i < 200; ++i) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(openAndLoad("kuis_diagnostik", i % 2 ? "PENDAHULUAN_MENU" : "MAIN_MENU"));
        // Runs 0, 1 or 2 frames, so modules are closed at different ages. With i % 2 choosing the
        // return page, six cycles cover each pairing of page and exit: i = 5 returns to
        // PENDAHULUAN_MENU and leaves through showMenu after 2 frames.
        shell.frames(i % 3);
        switch (i % 3) {
        case 0: ASSERT_TRUE(shell.clickNamed("moduleBackBtn")); break;
        case 1: shell.named("busyScreen")->dispatchEvent("VELUNTA_HOME"); break;
        default: shell.screens->showMenu(); break;
        }
        // ASSERT stops at the first cycle that leaves a module in the slot, and the trace above
        // names that cycle.
        ASSERT_EQ(host().currentLoader(), nullptr);
    }
    const ShellProbe before = probe();
    ASSERT_TRUE(shell.settle());
    shell.runMs(3000);
    // The probe is not reset inside the loop, so 200 means one entry per open, none skipped or run
    // twice.
    EXPECT_EQ(probe().entries, 200);
    EXPECT_EQ(probe().timerCalls, before.timerCalls);
    EXPECT_EQ(probe().frameCalls, before.frameCalls);
    EXPECT_EQ(probe().soundCalls, before.soundCalls);
    EXPECT_EQ(probe().httpCalls, before.httpCalls);
    EXPECT_EQ(probe().objectsAlive, 0);
    EXPECT_EQ(shell.playing(FIXTURE_LOOP_SOUND), 0);
}

TEST_F(HostPlatformTest, AnExitFromTheEntryClosesItBeforeItsCompletionAndASecondOpenReplacesAPendingOne) {
    host().openModule("struktur", "MAIN_MENU");
    // Waits on the entry count because this module leaves during its own entry and never counts as
    // loaded.
    ASSERT_TRUE(shell.waitFor([] { return probe().entries == 1; }));
    EXPECT_EQ(host().currentLoader(), nullptr);
    EXPECT_EQ(host().moduleReturnPage(), "MATERI_MENU");
    const int raises = shell.indicatorRaises;
    shell.frames(5);
    EXPECT_FALSE(host().moduleIsLoaded());
    EXPECT_EQ(host().moduleBackBtn(), nullptr);
    EXPECT_EQ(shell.indicatorRaises, raises) << "its completion is never handled";
    EXPECT_EQ(probe().frameCalls, 0);
    ASSERT_NE(shell.top(), nullptr);
    EXPECT_EQ(shell.top()->name(), "materiMenuLayer");

    *velunta_shell_probe() = ShellProbe {};
    host().openModule("kuis_diagnostik", "PENDAHULUAN_MENU");
    // No frame runs between the two opens, so the first is still pending when the second takes its
    // place.
    host().openModule("profil", "MAIN_MENU");
    ASSERT_TRUE(shell.waitFor([&] { return host().moduleIsLoaded(); }));
    ASSERT_TRUE(shell.settle());
    shell.frames(10);
    EXPECT_EQ(probe().entries, 1) << "only the second module ran";
    EXPECT_EQ(probe().narrationStarts, 1);
    EXPECT_EQ(probe().timerCalls + probe().stageCalls + probe().httpCalls, 0);
    EXPECT_EQ(shell.playing(FIXTURE_LOOP_SOUND), 0);
    EXPECT_NE(shell.named("narrationPage"), nullptr);
    EXPECT_EQ(shell.named("busyScreen"), nullptr);
    EXPECT_NE(host().moduleBackBtn(), nullptr);
}

TEST_F(HostPlatformTest, TheSoundSwitchSilencesModulesWhoseNarrationStillEndsOnTime) {
    ASSERT_TRUE(shell.showMainMenu());
    ASSERT_TRUE(shell.settle());
    // Both sounds must be known to work first. Otherwise the silence checked later could just mean
    // a sound that had not loaded.
    ASSERT_TRUE(shell.screens->sounds().clickSoundReady());
    ASSERT_NE(shell.screens->sounds().menuBGMChannel(), nullptr);
    auto* icon = shell.named("iconSuara");
    ASSERT_NE(icon, nullptr);

    ASSERT_TRUE(shell.clickNamed("iconSuara"));
    EXPECT_EQ(shell.audio.masterVolume(), 0);
    EXPECT_FLOAT_EQ(icon->alpha(), 0.45f);
    // Switching off drops the music channel altogether rather than leaving it running at volume 0.
    EXPECT_EQ(shell.screens->sounds().menuBGMChannel(), nullptr);
    EXPECT_EQ(shell.playing("audio/bg_bali_gamelan.mp3"), 0);

    ASSERT_TRUE(shell.clickNamed("btnProfil"));
    ASSERT_TRUE(shell.waitFor([&] { return host().moduleIsLoaded(); }));
    ASSERT_TRUE(shell.settle()); // the narration decoded, the clock held
    ASSERT_EQ(probe().narrationStarts, 1);
    // The narration lasts 1500 ms: at 1400 it must still be running, and at 1400 + 400 = 1800 its
    // end must have been reported.
    shell.runMs(1400);
    EXPECT_EQ(probe().narrationEnds, 0);
    shell.runMs(400);
    ASSERT_EQ(probe().narrationEnds, 1) << "the end notice comes at master volume 0 too";
    EXPECT_NEAR(double(probe().narrationEndMs - probe().narrationStartMs), 1500, 100);

    ASSERT_TRUE(shell.clickNamed("moduleBackBtn"));
    EXPECT_EQ(shell.top(), shell.screens->mainMenu().menuLayer());
    EXPECT_EQ(shell.screens->sounds().menuBGMChannel(), nullptr) << "no music while switched off";
    EXPECT_EQ(shell.playing("audio/klik_button.mp3"), 0) << "no click while switched off";
    shell.runMs(500);

    ASSERT_TRUE(shell.clickNamed("iconSuara"));
    EXPECT_EQ(shell.audio.masterVolume(), 1);
    EXPECT_FLOAT_EQ(icon->alpha(), 1.0f);
    auto music = shell.screens->sounds().menuBGMChannel();
    ASSERT_NE(music, nullptr);
    // Position 0 means the music starts afresh instead of resuming where it was cut. The click
    // that turns sound on is itself heard, so the volume is back before the click sound is
    // checked.
    EXPECT_EQ(music->position(), 0);
    EXPECT_EQ(shell.playing("audio/klik_button.mp3"), 1);
}

} // namespace
} // namespace velunta::testing
