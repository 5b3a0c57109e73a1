// Main menu and sub-menus: gating, hover, every module button, Materi Inti reloads, the chooser.
#include <gtest/gtest.h>

#include "shell_rig.h"

namespace velunta::testing {
namespace {

// Bare file names; fillStore() puts the folder in front. The list has 18 entries, and the load
// count of the first test depends on that.
const std::vector<std::string> MENU = { "bg_menu_clean.png", "logo_velunta.png", "title_menu_utama.png",
    "icon_suara.png", "icon_bantuan.png", "icon_keluar.png", "btn_pendahuluan.png", "btn_materi_inti.png",
    "btn_penutup.png", "btn_profil.png", "btn_rujukan.png", "karakter_siswa.png", "papan_pesan.png",
    "speech_bubble.png", "dekorasi_buku.png", "dekorasi_tanaman.png", "dekorasi_rumput.png", "dekorasi_daun.png" };
const std::vector<std::string> PENDAHULUAN = { "bg_pendahuluan.png", "title_pendahuluan.png",
    "subtitle_pendahuluan.png", "btn_motivasi.png", "btn_tujuan_pembelajaran.png", "btn_kuis_diagnostik.png",
    "btn_kembali.png" };
// Thirteen entries. The reload test counts 12 loads with one picture absent and 13 with all
// present, so a change here changes those numbers.
const std::vector<std::string> MATERI = { "bg_materi_clean.png", "title_materi_inti.png", "subtitle_pilih_bagian.png",
    "menu_materi_pembelajaran.png", "menu_contoh_teks_lho.png", "menu_kuis_interaktif.png", "menu_lkpd_digital.png",
    "dekor_daun_kiri_atas.png", "dekor_daun_kanan_atas.png", "dekor_awan_atas.png", "dekor_buku_tanaman_kiri.png",
    "dekor_tanaman_kanan.png", "dekor_rumput_bawah.png" };
const std::vector<std::string> PENUTUP = { "bg_penutup_clean.png", "title_penutup.png", "btn_tindak_lanjut.png",
    "btn_kesimpulan_refleksi.png", "btn_penguatan_pesan.png", "btn_pantun_penutup.png", "btn_kembali.png" };

// Makes the pictures of all four menus available. Tests then hold, fail or erase single ones
// before showing the menu. It takes the shell as a parameter because one test builds a new shell
// per row.
void fillStore(TestShell& s) {
    for (auto& f : MENU)
        s.addContent("image/menu/" + f);
    for (auto& f : PENDAHULUAN)
        s.addContent("image/menu_pendahuluan/" + f);
    for (auto& f : MATERI)
        s.addContent("image/menu_materi/" + f);
    for (auto& f : PENUTUP)
        s.addContent("image/menu_penutup/" + f);
    // Stand-in sizes: a button's box stays off the decorations.
    s.kit.sizes["image/menu/btn_profil.png"] = { 320, 90 };
    s.kit.sizes["image/menu/btn_materi_inti.png"] = { 320, 90 };
    s.kit.sizes["image/menu/bg_menu_clean.png"] = { 1280, 720 };
    s.kit.sizes["image/menu_penutup/bg_penutup_clean.png"] = { 1280, 720 };
}

struct MenuTest : ::testing::Test {
    TestShell shell;
    void SetUp() override { fillStore(shell); }
    MainMenu& menu() { return shell.screens->mainMenu(); }
    SubMenus& subs() { return shell.screens->subMenus(); }
};

TEST_F(MenuTest, TheMainMenuWaitsForAllEighteenAndShowsThemInOneFrame) {
    // Three kinds of trouble at once: a load that hangs, one that fails, and a picture that is not
    // there. The last two must not keep the menu waiting.
    shell.kit.held.insert("image/menu/dekorasi_daun.png");
    shell.kit.failing.insert("image/menu/speech_bubble.png");
    shell.present.erase("image/menu/papan_pesan.png");
    // Entering the module here is what lets the later click open it; without an entry the click
    // would end in the popup for a missing module.
    shell.modulesSource.files["modules/profil.so"] = nullptr;
    shell.screens->showMenu();
    shell.turns(5);
    // 18 - 1: the failed and the absent picture count as settled, and just the held one is
    // outstanding.
    EXPECT_EQ(menu().loadedMenuCount(), 17);
    EXPECT_FALSE(menu().menuReady());
    // What was on show stays drawn until the menu shows.
    ASSERT_FALSE(shell.holds.empty());
    EXPECT_EQ(shell.holds.back(), "menuLayer");
    EXPECT_FALSE(shell.holdReady());
    // The holder exists before the menu is ready but stays hidden, so the click below has nothing
    // to open.
    auto* profil = menu().holder("btnProfil");
    EXPECT_FALSE(profil->visible());
    shell.clickAt(465, 395);
    EXPECT_TRUE(shell.modulesSource.opened.empty());
    shell.kit.release("image/menu/dekorasi_daun.png");
    // A single turn after the last picture settles must be enough to show all children at full
    // opacity, with no gradual reveal.
    shell.turns(1);
    ASSERT_TRUE(menu().menuReady());
    EXPECT_TRUE(shell.holdReady());
    for (auto& c : menu().menuLayer()->children())
        EXPECT_TRUE(c->visible() && c->alpha() == 1) << c->name();
    // The holder of the absent picture is still in the layer, but with nothing in it, so its
    // bounds are empty.
    EXPECT_EQ(menu().holder("papanPesan")->getBounds(nullptr).isEmpty(), true);

    // Hover grows from the top-left corner; leaving restores it.
    Rect before = profil->getBounds(nullptr);
    shell.stage.pointerMove(before.x + 10, before.y + 10);
    EXPECT_FLOAT_EQ(profil->scaleX(), 1.04f);
    Rect grown = profil->getBounds(nullptr);
    EXPECT_FLOAT_EQ(grown.x, before.x);
    EXPECT_FLOAT_EQ(grown.y, before.y);
    // The growth is a factor, not a fixed margin: a width of 320 would become 332.8.
    EXPECT_NEAR(grown.width, before.width * 1.04f, 0.01);
    shell.stage.pointerMove(5, 5);
    EXPECT_FLOAT_EQ(profil->scaleX(), 1.0f);
    EXPECT_FALSE(shell.stage.wantsHandCursor());

    shell.clickNamed("btnProfil");
    ASSERT_EQ(shell.modulesSource.opened.size(), 1u);
    EXPECT_EQ(shell.modulesSource.opened[0], "modules/profil.so");
    EXPECT_EQ(shell.screens->host().moduleReturnPage(), "MAIN_MENU");
}

TEST_F(MenuTest, EveryModuleButtonOpensItsModuleWithItsReturnPageAndMissingFilesReportOverThatMenu) {
    // The first field picks the route to the button, the key and page are what the host must be
    // given, and the layer is the menu that must lie directly under the popup.
    struct Row {
        const char* menu;
        const char* button;
        const char* key;
        const char* page;
        const char* layer;
    };
    const std::vector<Row> rows = {
        { "main", "btnProfil", "profil", "MAIN_MENU", "menuLayer" },
        { "pendahuluan", "pendahuluanBtnMotivasi", "motivasi", "PENDAHULUAN_MENU", "pendahuluanMenuLayer" },
        { "pendahuluan", "pendahuluanBtnTujuan", "tujuan_pembelajaran", "PENDAHULUAN_MENU", "pendahuluanMenuLayer" },
        { "pendahuluan", "pendahuluanBtnKuis", "kuis_diagnostik", "PENDAHULUAN_MENU", "pendahuluanMenuLayer" },
        { "materi", "materiBtnContoh", "contoh_teks_lho", "MATERI_MENU", "materiMenuLayer" },
        { "materi", "materiBtnKuis", "kuis_interaktif", "MATERI_MENU", "materiMenuLayer" },
        { "materi", "materiBtnLKPD", "LKPD", "MATERI_MENU", "materiMenuLayer" },
        { "chooser", "btnPengertian", "pengertian", "MATERI_MENU", "materiMenuLayer" },
        { "chooser", "btnStruktur", "struktur", "MATERI_MENU", "materiMenuLayer" },
        { "chooser", "btnKaidah", "kaidah", "MATERI_MENU", "materiMenuLayer" },
        { "penutup", "penutupBtnTindakLanjut", "tindak_lanjut", "PENUTUP_MENU", "penutupMenuLayer" },
        { "penutup", "penutupBtnKesimpulan", "simpulan_refleksi", "PENUTUP_MENU", "penutupMenuLayer" },
        { "penutup", "penutupBtnPenguatan", "penguatan_pesan", "PENUTUP_MENU", "penutupMenuLayer" },
        { "penutup", "penutupBtnPantun", "pantun_penutup", "PENUTUP_MENU", "penutupMenuLayer" },
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.button);
        // Each row starts from a shell of its own, so a popup or menu left by the row before
        // cannot influence it.
        TestShell s;
        fillStore(s);
        auto& sc = *s.screens;
        sc.showMenu();
        s.turns();
        // "main" needs no further click. "chooser" goes through Materi Inti first, because its
        // buttons are in a popup opened from there.
        std::string m = r.menu;
        if (m == "pendahuluan")
            s.clickNamed("btnPendahuluan");
        if (m == "materi" || m == "chooser")
            s.clickNamed("btnMateri");
        if (m == "penutup")
            s.clickNamed("btnPenutup");
        // The menu just entered needs turns to load its pictures before its buttons can be
        // clicked.
        s.turns();
        if (m == "chooser") {
            s.clickNamed("materiBtnPembelajaran");
            ASSERT_NE(sc.subMenus().popupPengertian(), nullptr);
            auto texts = s.texts(sc.subMenus().popupPengertian());
            // Title and prompt come first, followed by at least three more texts.
            ASSERT_GE(texts.size(), 5u);
            EXPECT_EQ(texts[0], "MATERI TEKS LHO");
            EXPECT_EQ(texts[1], "Pilih materi yang ingin kalian pelajari");
        }
        ASSERT_TRUE(s.clickNamed(r.button));
        // No module was added to this shell, so the source opens nothing. The return page is
        // recorded all the same, and the popup names the path, such as modules/profil.so for
        // btnProfil.
        ASSERT_EQ(s.modulesSource.opened.size(), 0u) << "no module files at all";
        EXPECT_EQ(sc.host().moduleReturnPage(), r.page);
        auto* popup = s.top();
        ASSERT_EQ(popup->name(), "infoPopup");
        EXPECT_EQ(s.texts(popup)[1], std::string("Modul belum tersedia:\nmodules/") + r.key + ".so");
        auto& kids = s.main->children();
        EXPECT_EQ(kids[kids.size() - 2]->name(), r.layer);
        // The chooser must be gone even though the module it was asked for could not open.
        EXPECT_EQ(sc.subMenus().popupPengertian(), nullptr);
    }
}

TEST_F(MenuTest, MateriIntiRevealsOnlyWhenAllSettleAndReloadsOnlyWhenEnteredFromTheMainMenu) {
    shell.present.erase("image/menu_materi/menu_lkpd_digital.png");
    shell.kit.held.insert("image/menu_materi/dekor_awan_atas.png");
    shell.modulesSource.files["modules/kuis_interaktif.so"] = nullptr;
    shell.screens->showMenu();
    shell.turns();
    // Read after the main menu has settled, so the difference below counts the loads of Materi
    // Inti alone.
    int before = shell.kit.loadsStarted;
    shell.clickNamed("btnMateri");
    shell.turns();
    // 13 pictures minus the absent one, which never starts a load. The held one has started and so
    // is counted.
    EXPECT_EQ(shell.kit.loadsStarted - before, 12);
    EXPECT_FALSE(subs().materiReady());
    // The back button is created with the reveal, not before it, so a menu still loading has none.
    EXPECT_EQ(subs().materiBackBtn(), nullptr);
    shell.clickAt(400, 440);
    EXPECT_TRUE(shell.modulesSource.opened.empty());
    shell.kit.release("image/menu_materi/dekor_awan_atas.png");
    shell.turns(1);
    // The absent picture does not block the reveal; its button stays as an empty holder with
    // nothing to click.
    ASSERT_TRUE(subs().materiReady());
    ASSERT_NE(subs().materiBackBtn(), nullptr);
    EXPECT_EQ(shell.named("materiBtnLKPD")->getBounds(nullptr).isEmpty(), true);

    // A module and back: the kept layer, no reload.
    before = shell.kit.loadsStarted;
    shell.clickNamed("materiBtnKuis");
    shell.turns(3);
    // The layer is hidden while the module runs, not destroyed. That is why returning can show it
    // again without a single load.
    EXPECT_FALSE(subs().materiMenuLayer()->visible());
    shell.clickNamed("moduleBackBtn");
    EXPECT_TRUE(subs().materiMenuLayer()->visible());
    EXPECT_EQ(shell.kit.loadsStarted, before);

    // Back to the main menu, a picture arrives, enter again: all thirteen load again.
    shell.clickNamed("materiBackBtn");
    // Leaving for the main menu drops the layer, so the next entry builds a new one and tries the
    // absent picture again.
    EXPECT_EQ(subs().materiMenuLayer(), nullptr);
    EXPECT_EQ(shell.top(), menu().menuLayer());
    shell.addContent("image/menu_materi/menu_lkpd_digital.png");
    before = shell.kit.loadsStarted;
    shell.clickNamed("btnMateri");
    shell.turns();
    // All 13 start again, including the twelve that had loaded before; nothing is carried over
    // from the dropped layer.
    EXPECT_EQ(shell.kit.loadsStarted - before, 13);
    EXPECT_FALSE(shell.named("materiBtnLKPD")->getBounds(nullptr).isEmpty());
}

// A menu whose pictures show as they load keeps the screen before it drawn until its background
// (its first, lowest picture) is in; the others then appear over it.
TEST_F(MenuTest, AMenuShownPictureByPictureHoldsTheScreenOnlyUntilItsBackgroundIsIn) {
    shell.screens->showMenu();
    shell.turns();
    const std::string background = "image/menu_pendahuluan/bg_pendahuluan.png";
    shell.kit.held.insert(background);
    shell.kit.held.insert("image/menu_pendahuluan/btn_motivasi.png");
    shell.clickNamed("btnPendahuluan");
    ASSERT_FALSE(shell.holds.empty());
    EXPECT_EQ(shell.holds.back(), "pendahuluanMenuLayer");
    // Five of the seven pictures are free to load here, and still the earlier screen is held,
    // because the background is not among them.
    shell.turns();
    EXPECT_FALSE(shell.holdReady());
    shell.kit.release(background);
    shell.turns();
    EXPECT_TRUE(shell.holdReady());
    // The hold ends although this button's picture is still out; the button stays hidden until its
    // own load is done.
    EXPECT_FALSE(shell.named("pendahuluanBtnMotivasi")->visible());
}

TEST_F(MenuTest, MusicCarriesThroughPendahuluanStopsAfterAClosingModuleAndRestartsOnTheMainMenu) {
    shell.addMp3("audio/bg_bali_gamelan.mp3", 1);
    shell.modulesSource.files["modules/tindak_lanjut.so"] = nullptr;
    shell.screens->showMenu();
    shell.turns();
    // Kept for comparison: getting this same channel back later proves that the music played on,
    // not that it was started again.
    auto first = shell.screens->sounds().menuBGMChannel();
    ASSERT_NE(first, nullptr);
    shell.clickNamed("btnPendahuluan");
    shell.turns();
    EXPECT_TRUE(shell.named("pendahuluanBtnMotivasi")->visible()) << "each shows when loaded";
    // Puts the scale at a known value first, so that a change after the pointer move could come
    // from hovering alone.
    shell.named("pendahuluanBtnMotivasi")->setScale(1);
    shell.stage.pointerMove(300, 300);
    EXPECT_FLOAT_EQ(shell.named("pendahuluanBtnMotivasi")->scaleX(), 1.0f) << "no hover there";
    shell.clickNamed("pendahuluanBtnBack");
    shell.turns();
    EXPECT_EQ(shell.screens->sounds().menuBGMChannel(), first);

    shell.clickNamed("btnPenutup");
    shell.turns();
    EXPECT_EQ(shell.screens->sounds().menuBGMChannel(), first);
    auto* tindak = shell.named("penutupBtnTindakLanjut");
    Rect r = tindak->getBounds(nullptr);
    shell.stage.pointerMove(r.x + 5, r.y + 5);
    // Hover growth differs by menu: 1.025 here, 1.04 on the main menu and none on Pendahuluan.
    EXPECT_FLOAT_EQ(tindak->scaleX(), 1.025f);
    // Clicks inside the measured box, 5 units from its top-left corner, where the pointer already
    // rests.
    shell.clickAt(r.x + 5, r.y + 5);
    shell.turns(3);
    shell.clickNamed("moduleBackBtn");
    EXPECT_EQ(shell.top()->name(), "penutupMenuLayer");
    // Coming back from the module shows this menu without music; the music waits for the main
    // menu.
    EXPECT_EQ(shell.screens->sounds().menuBGMChannel(), nullptr);
    // Back on the main menu the music starts again from its beginning: a new channel that has
    // played no longer than the time since the click (it may still be waiting for its decode).
    const int64_t restarted = shell.rig.clock.nowMs();
    shell.clickNamed("penutupBtnBack");
    shell.turns();
    auto again = shell.screens->sounds().menuBGMChannel();
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, first);
    EXPECT_LE(again->position(), shell.rig.clock.nowMs() - restarted);
}

TEST_F(MenuTest, TheChooserCannotBeDismissedAndAChoiceClosesItBeforeOpening) {
    // This module has to exist, so that the choice ends in a real open and not in the popup for a
    // missing one.
    shell.modulesSource.files["modules/struktur.so"] = nullptr;
    shell.screens->showMenu();
    shell.turns();
    shell.clickNamed("btnMateri");
    shell.turns();
    shell.clickNamed("materiBtnPembelajaran");
    auto* chooser = subs().popupPengertian();
    ASSERT_NE(chooser, nullptr);
    // Asking for the chooser while it is up returns the one already shown instead of stacking a
    // second.
    EXPECT_EQ(subs().showPopupPengertian().get(), chooser);
    // One click beside the chooser and one on a menu button beneath it: neither may close it or
    // reach the menu.
    shell.clickAt(5, 5);
    shell.clickNamed("materiBtnContoh");
    EXPECT_EQ(subs().popupPengertian(), chooser);
    EXPECT_TRUE(shell.modulesSource.opened.empty());
    shell.clickNamed("btnStruktur");
    // Gone both from the accessor and from the display tree, and no turn has run since the click,
    // so closing does not wait for the module to load.
    EXPECT_EQ(subs().popupPengertian(), nullptr);
    EXPECT_EQ(shell.named("popupPengertian"), nullptr);
    ASSERT_EQ(shell.modulesSource.opened, std::vector<std::string> { "modules/struktur.so" });
    EXPECT_EQ(shell.screens->host().moduleReturnPage(), "MATERI_MENU");
    // The menu is hidden as soon as the choice is made, also without a turn in between.
    EXPECT_FALSE(subs().materiMenuLayer()->visible());
}

} // namespace
} // namespace velunta::testing
