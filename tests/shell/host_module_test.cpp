// The module slot: opening, failures, back button, exit events and return pages.
#include <gtest/gtest.h>

#include "shell_rig.h"

namespace velunta::testing {
namespace {

const std::vector<std::string> MAIN_MENU_FILES = {
    "bg_menu_clean.png", "logo_velunta.png", "title_menu_utama.png", "icon_suara.png", "icon_bantuan.png",
    "icon_keluar.png", "btn_pendahuluan.png", "btn_materi_inti.png", "btn_penutup.png", "btn_profil.png",
    "btn_rujukan.png", "karakter_siswa.png", "papan_pesan.png", "speech_bubble.png", "dekorasi_buku.png",
    "dekorasi_tanaman.png", "dekorasi_rumput.png", "dekorasi_daun.png",
};

// GoogleTest builds a new fixture for each test, so every test starts with its own shell and no
// modules registered. The menu images are stored before the test body runs, ready for any return
// to the main menu.
struct HostTest : ::testing::Test {
    TestShell shell;
    void SetUp() override {
        for (auto& f : MAIN_MENU_FILES)
            shell.addContent("image/menu/" + f);
    }
    ModuleHost& host() { return shell.screens->host(); }
    // Showing the menu does not make it ready at once, so the shell is stepped before readiness is
    // checked.
    void showMainMenu() {
        shell.screens->showMenu();
        shell.turns();
        ASSERT_TRUE(shell.screens->mainMenu().menuReady());
    }
};

TEST_F(HostTest, IntroHasNoBackButtonAndItsHomeEventShowsTheMainMenuThenLaterModulesGetTheButton) {
    int frames = 0;
    // A function registered under a module's path serves as its entry: it receives the module's
    // root container and the run that carries its frame handlers. The event is sent from a child
    // page, so it has to travel up to where the host listens. The handler keeps a bare pointer
    // because the page belongs to root.
    shell.modulesSource.files["modules/intro.so"] = [&](Container& root, FakeModules::Run& run) {
        auto page = std::make_shared<Container>();
        root.addChild(page);
        Container* p = page.get();
        run.addFrameHandler([&frames, p] {
            if (++frames == 5)
                p->dispatchEvent("VELUNTA_HOME");
        });
    };
    // A null entry stands for a module that exists and opens normally but does nothing of its own.
    // Leaving the path out would mean that the module is missing.
    shell.modulesSource.files["modules/profil.so"] = nullptr;
    host().openModule("intro", "MAIN_MENU");
    shell.turns(3);
    EXPECT_TRUE(host().moduleIsLoaded());
    EXPECT_EQ(host().moduleBackBtn(), nullptr);
    // Without a back button, the intro itself is the topmost child.
    EXPECT_EQ(shell.top(), host().currentLoader());
    shell.turns(10);
    EXPECT_EQ(frames, 5) << "no tick after the exit event";
    // The exit has to clear the intro state as well as the loader. The profil module opened
    // further down then gets the back button that the intro went without.
    EXPECT_FALSE(host().introStarted());
    EXPECT_EQ(host().currentLoader(), nullptr);
    ASSERT_NE(shell.screens->mainMenu().menuLayer(), nullptr);
    shell.turns();
    ASSERT_TRUE(shell.screens->mainMenu().menuReady());

    ASSERT_TRUE(shell.clickNamed("btnProfil"));
    EXPECT_EQ(host().moduleReturnPage(), "MAIN_MENU");
    shell.turns(3);
    ASSERT_NE(host().moduleBackBtn(), nullptr);
    EXPECT_EQ(host().moduleBackBtn()->x(), 25);
    EXPECT_EQ(host().moduleBackBtn()->y(), 22);
    // Module, then its back button above it, then the indicator raised above both.
    auto& kids = shell.main->children();
    EXPECT_EQ(kids[kids.size() - 2].get(), host().currentLoader());
    EXPECT_EQ(kids.back().get(), host().moduleBackBtn());
    // The raise is visible only in this count. In the child list the back button stays last.
    EXPECT_GE(shell.indicatorRaises, 1);
    // The replaced menu is hidden and not destroyed, so its layer still exists here.
    EXPECT_FALSE(shell.screens->mainMenu().menuLayer()->visible());
}

// The menu a module replaces stays drawn until the module draws something of its own; a module
// closed before that ends the hold too.
TEST_F(HostTest, TheScreenIsHeldUntilTheOpenedModuleDraws) {
    showMainMenu();
    Container* page = nullptr;
    // This entry runs only in later turns, after the click has already started the hold. It hands
    // its page out so that the test can choose when something is drawn.
    shell.modulesSource.files["modules/profil.so"] = [&](Container& root, FakeModules::Run&) {
        auto p = std::make_shared<Container>();
        root.addChild(p);
        page = p.get();
    };
    ASSERT_TRUE(shell.clickNamed("btnProfil"));
    ASSERT_FALSE(shell.holds.empty());
    EXPECT_EQ(shell.holds.back(), "MODULE profil");
    EXPECT_FALSE(shell.holdReady());
    shell.turns(3);
    ASSERT_TRUE(host().moduleIsLoaded());
    EXPECT_FALSE(shell.holdReady()) << "loaded, but its page draws nothing yet";
    ASSERT_NE(page, nullptr);
    // An empty container does not count as drawing. The first box with content does, and it ends
    // the hold without another turn.
    page->addChild(std::make_shared<Box>(1280, 720, "Bitmap"));
    EXPECT_TRUE(shell.holdReady());

    host().openModule("profil", "MAIN_MENU");
    EXPECT_FALSE(shell.holdReady());
    // Going back straight after opening, with no turn in between, closes the module before it has
    // drawn anything. The hold must still end, as this module will never draw.
    host().onModuleBack();
    EXPECT_TRUE(shell.holdReady());
}

TEST_F(HostTest, ModulesThatCannotOpenShowTheModulPopupAboveTheReturnPage) {
    struct Case {
        const char* name;
        std::function<void(FakeModules&)> arrange;
        std::string message;
    };
    // The cases fail at three successive stages: the path is not registered, the file is there but
    // cannot be loaded, and the loaded module throws when started. The first message names the
    // path, while the other two carry the error text on their second line.
    const std::vector<Case> cases = {
        { "missing", [](FakeModules&) {}, "Modul belum tersedia:\nmodules/LKPD.so" },
        { "load fails", [](FakeModules& m) {
              m.files["modules/LKPD.so"] = nullptr;
              m.failures["modules/LKPD.so"] = "not a module file";
          },
          "Modul gagal dibuka.\nnot a module file" },
        { "start throws", [](FakeModules& m) {
              m.files["modules/LKPD.so"] = nullptr;
              m.startThrows.insert("modules/LKPD.so");
          },
          "Modul gagal dijalankan.\ncannot start" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own shell instead of the fixture's, so that a popup or menu left by
        // one case cannot satisfy the checks of the next.
        TestShell s;
        for (auto& f : MAIN_MENU_FILES)
            s.addContent("image/menu/" + f);
        c.arrange(s.modulesSource);
        s.screens->host().openModule("LKPD", "MATERI_MENU");
        s.turns(3);
        // A failed open must leave the slot empty and no intro state behind. Otherwise the module
        // opened at the end of this case could be denied its back button.
        EXPECT_EQ(s.screens->host().currentLoader(), nullptr);
        EXPECT_FALSE(s.screens->host().introStarted());
        auto* popup = s.top();
        ASSERT_NE(popup, nullptr);
        EXPECT_EQ(popup->name(), "infoPopup");
        auto texts = s.texts(popup);
        ASSERT_GE(texts.size(), 3u);
        EXPECT_EQ(texts[0], "MODUL");
        EXPECT_EQ(texts[1], c.message);
        // The Materi Inti menu lies just below the popup.
        auto& kids = s.main->children();
        // The return page was MATERI_MENU, so the host shows that menu first and puts the popup on
        // top of it. Closing the popup then leaves the user on a working page.
        EXPECT_EQ(kids[kids.size() - 2]->name(), "materiMenuLayer");
        ASSERT_TRUE(s.clickNamed("btnTutup"));
        EXPECT_EQ(s.named("infoPopup"), nullptr);
        // A later module gets the back button.
        s.modulesSource.files["modules/profil.so"] = nullptr;
        s.modulesSource.failures.clear();
        s.modulesSource.startThrows.clear();
        s.screens->host().openModule("profil", "MAIN_MENU");
        s.turns(3);
        EXPECT_NE(s.screens->host().moduleBackBtn(), nullptr);
    }
}

TEST_F(HostTest, EveryWayOutStopsAllTheModuleStartedAndNothingRunsAfterwards) {
    int ticks = 0;
    shell.addMp3("audio/musik.mp3", 2);
    // The module starts two things that could outlive it: a frame handler, counted in ticks, and a
    // sound, whose channel it records in the run.
    shell.modulesSource.files["modules/kuis_diagnostik.so"] = [&](Container&, FakeModules::Run& run) {
        run.addFrameHandler([&ticks] { ++ticks; });
        auto sound = Sound::loadFile(shell.contentFile("audio/musik.mp3"), &shell.rig.mixer);
        run.channels.push_back(sound->play(0, 9999, 0.2));
    };
    // The third way uses neither the button nor an event. Showing a menu directly must close the
    // open module by itself.
    const std::vector<std::pair<const char*, std::function<void()>>> exits = {
        { "back button", [&] { shell.clickNamed("moduleBackBtn"); } },
        { "exit event", [&] { host().currentLoader()->dispatchEvent("VELUNTA_HOME"); } },
        { "menu shown", [&] { shell.screens->subMenus().showPenutupMenu(); } },
    };
    for (const auto& [how, leave] : exits) {
        SCOPED_TRACE(how);
        host().openModule("kuis_diagnostik", "PENDAHULUAN_MENU");
        shell.turns(3);
        shell.settleSounds();
        ASSERT_TRUE(host().moduleIsLoaded());
        EXPECT_FALSE(shell.rig.mixer.playingSources().empty());
        leave();
        EXPECT_EQ(host().currentLoader(), nullptr);
        EXPECT_EQ(host().moduleBackBtn(), nullptr);
        // Depending on the exit, either nothing plays or the menu music alone does. The exact
        // comparison fails if musik.mp3 is still playing next to it.
        EXPECT_TRUE(shell.rig.mixer.playingSources().empty() ||
                    shell.rig.mixer.playingSources() == std::vector<std::string> { shell.contentFile("audio/bg_bali_gamelan.mp3") });
        // The counter keeps growing over all three exits, so it is compared with its value at this
        // exit and not with zero.
        int before = ticks;
        shell.rig.runFor(10000);
        EXPECT_EQ(ticks, before);
    }
}

TEST_F(HostTest, ExitDuringTheEntryClosesItBeforeItsCompletionAndASecondOpenReplacesAPendingOne) {
    shell.modulesSource.files["modules/motivasi.so"] = [](Container& root, FakeModules::Run&) {
        auto page = std::make_shared<Container>();
        root.addChild(page);
        // The event is sent while the entry is still running, before the host has finished opening
        // the module. The completion that follows must not mark the closed module as loaded or add
        // a back button for it.
        page->dispatchEvent("VELUNTA_HOME");
    };
    host().openModule("motivasi", "PENDAHULUAN_MENU");
    shell.turns(4);
    EXPECT_EQ(host().currentLoader(), nullptr);
    EXPECT_FALSE(host().moduleIsLoaded());
    EXPECT_EQ(host().moduleBackBtn(), nullptr);
    EXPECT_EQ(shell.top()->name(), "pendahuluanMenuLayer");

    bool firstEntered = false;
    shell.modulesSource.files["modules/tujuan_pembelajaran.so"] = [&](Container&, FakeModules::Run&) {
        firstEntered = true;
    };
    shell.modulesSource.files["modules/kuis_diagnostik.so"] = nullptr;
    host().openModule("tujuan_pembelajaran", "PENDAHULUAN_MENU");
    // The first run is kept before the second open replaces last, so that its unloading can be
    // checked afterwards. No turn passes between the two opens, so the first module is still
    // pending and its entry must never run.
    auto first = shell.modulesSource.last;
    host().openModule("kuis_diagnostik", "PENDAHULUAN_MENU");
    shell.turns(4);
    EXPECT_FALSE(firstEntered);
    EXPECT_TRUE(first->unloaded);
    EXPECT_TRUE(host().moduleIsLoaded());
    EXPECT_EQ(shell.modulesSource.last->root.get(), host().currentLoader());
}

TEST_F(HostTest, ReturnPagesRouteBackAndExitEventsToTheirMenuWithTheRightMusic) {
    shell.addMp3("audio/bg_bali_gamelan.mp3", 1);
    shell.modulesSource.files["modules/m.so"] = nullptr;
    struct Route {
        const char* page;
        const char* leave; // "back" or an exit event type
        const char* shownLayer;
        bool music;
    };
    // VELUNTA_HOME follows the page the module was opened from, just like the back button, so from
    // MATERI_MENU it leads to the Materi Inti menu and not to the main one. VELUNTA_MATERI and
    // PAGE_MATERI_MENU lead to the Materi Inti menu whatever the return page is. An unknown return
    // page falls back to the main menu. The Penutup menu is the only one shown without menu music.
    const std::vector<Route> routes = {
        { "MAIN_MENU", "back", "menuLayer", true },
        { "MAIN_MENU", "VELUNTA_HOME", "menuLayer", true },
        { "PENDAHULUAN_MENU", "back", "pendahuluanMenuLayer", true },
        { "PENDAHULUAN_MENU", "VELUNTA_HOME", "pendahuluanMenuLayer", true },
        { "MATERI_MENU", "back", "materiMenuLayer", true },
        { "MATERI_MENU", "VELUNTA_HOME", "materiMenuLayer", true },
        { "PENUTUP_MENU", "back", "penutupMenuLayer", false },
        { "PENUTUP_MENU", "VELUNTA_HOME", "penutupMenuLayer", false },
        { "PENUTUP_MENU", "VELUNTA_MATERI", "materiMenuLayer", true },
        { "MAIN_MENU", "PAGE_MATERI_MENU", "materiMenuLayer", true },
        { "SOMETHING_ELSE", "back", "menuLayer", true },
    };
    showMainMenu();
    for (const auto& r : routes) {
        SCOPED_TRACE(std::string(r.page) + " / " + r.leave);
        host().openModule("m", r.page);
        shell.turns(3);
        ASSERT_TRUE(host().moduleIsLoaded());
        // Menu music has to stop while a module is open, including when the previous route ended
        // on a menu that plays it.
        EXPECT_EQ(shell.screens->sounds().menuBGMChannel(), nullptr);
        if (std::string(r.leave) == "back")
            ASSERT_TRUE(shell.clickNamed("moduleBackBtn"));
        else
            shell.modulesSource.last->root->dispatchEvent(r.leave);
        EXPECT_EQ(host().currentLoader(), nullptr);
        ASSERT_NE(shell.top(), nullptr);
        EXPECT_EQ(shell.top()->name(), r.shownLayer);
        EXPECT_TRUE(shell.top()->visible());
        EXPECT_EQ(shell.screens->sounds().menuBGMChannel() != nullptr, r.music);
        // Arriving at the main menu resets the return page, even after the unknown one, and drops
        // the Materi Inti layer that earlier routes left behind.
        if (std::string(r.shownLayer) == "menuLayer") {
            EXPECT_EQ(host().moduleReturnPage(), "MAIN_MENU");
            EXPECT_EQ(shell.screens->subMenus().materiMenuLayer(), nullptr);
        }
        shell.turns(2);
    }
}

TEST_F(HostTest, TheBackButtonDimsUnderThePointerAndGoesBackWithOneClick) {
    shell.addMp3("audio/klik_button.mp3", 0.2);
    shell.modulesSource.files["modules/profil.so"] = nullptr;
    showMainMenu();
    // The click sound has to finish loading before the click, or the count of playing sources
    // below would miss it.
    shell.settleSounds();
    ASSERT_TRUE(shell.screens->sounds().clickSoundReady());
    host().openModule("profil", "MAIN_MENU");
    shell.turns(3);
    auto* back = host().moduleBackBtn();
    ASSERT_NE(back, nullptr);
    // The button's corner is at 25, 22, so 60, 45 lies 35 to the right and 23 down, inside it. The
    // point 600, 400 is well outside.
    shell.stage.pointerMove(60, 45);
    EXPECT_FLOAT_EQ(back->alpha(), 0.88f);
    shell.stage.pointerMove(600, 400);
    EXPECT_FLOAT_EQ(back->alpha(), 1.0f);
    shell.clickAt(60, 45);
    auto sources = shell.rig.mixer.playingSources();
    // Exactly one click sound may play. A count of 2 would mean that a single click was handled
    // twice.
    EXPECT_EQ(std::count(sources.begin(), sources.end(), shell.contentFile("audio/klik_button.mp3")), 1);
    EXPECT_EQ(shell.top(), shell.screens->mainMenu().menuLayer());
}

} // namespace
} // namespace velunta::testing
