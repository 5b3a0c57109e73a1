/*
 * Builds the home screen from a picture table and binds its controls to the submenus, popups,
 * sound switch and modules. showMenu() first clears what may occupy the screen, then brings the
 * existing layer back or has the PictureMenu build a new one, which calls activateMenu() once it
 * is revealed. The other shell parts are looked up through ShellParts at the time of each call, so
 * they must be in place before showMenu() runs.
 */
#include "shell/menus/MainMenu.h"

#include <iterator>

#include "platform/core/Log.h"
#include "shell/host/ModuleHost.h"
#include "shell/host/ModuleTable.h"
#include "shell/menus/MenuSounds.h"
#include "shell/menus/SubMenus.h"
#include "shell/popups/Popups.h"

namespace velunta {

namespace {

// Build (stacking) order, first lowest. Decorations lie above the buttons, so their boxes are
// kept off them. The icons sit below the download indicator's place at the top right, and the
// speech bubble above the grass strip that is drawn after it.
constexpr MenuPicture MENU_PICTURES[] = {
    { "bg_menu_clean.png", "bgMenu", 0, 0, 1280, 720 },
    { "logo_velunta.png", "logoMenu", 30, 20, 200, 0 },
    { "title_menu_utama.png", "titleMenu", 405, 20, 470, 0 },
    { "icon_suara.png", "iconSuara", 1055, 70, 55, 0 },
    { "icon_bantuan.png", "iconBantuan", 1125, 70, 55, 0 },
    { "icon_keluar.png", "iconKeluar", 1195, 70, 55, 0 },
    { "btn_pendahuluan.png", "btnPendahuluan", 130, 230, 320, 0 },
    { "btn_materi_inti.png", "btnMateri", 480, 230, 320, 0 },
    { "btn_penutup.png", "btnPenutup", 830, 230, 320, 0 },
    { "btn_profil.png", "btnProfil", 305, 350, 320, 0 },
    { "btn_rujukan.png", "btnRujukan", 655, 350, 320, 0 },
    { "karakter_siswa.png", "karakterMenu", 20, 380, 250, 0 },
    { "papan_pesan.png", "papanPesan", 1000, 330, 150, 0 },
    { "speech_bubble.png", "speechBubble", 250, 465, 220, 0 },
    { "dekorasi_buku.png", "dekorBuku", 1070, 560, 190, 0 },
    { "dekorasi_tanaman.png", "dekorTanaman", 900, 520, 150, 0 },
    { "dekorasi_rumput.png", "dekorRumput", 0, 640, 1280, 0 },
    { "dekorasi_daun.png", "dekorDaun", 20, 100, 170, 0 },
};
// A picture added to or taken from the table must change the constant too, or the build stops
// here.
static_assert(std::size(MENU_PICTURES) == MainMenu::REQUIRED_MENU_COUNT);

// PictureMenu keeps a reference to this spec, so it has to outlive the menu. The two true values
// are revealTogether and guardedByReady. Hovering scales from the top-left corner: a 320 wide
// button at x 130 grows to 332.8 and ends at 462.8, short of its neighbour at 480.
constexpr PictureMenuSpec MENU { "menuLayer",
                                 MainMenu::FOLDER,
                                 MENU_PICTURES,
                                 PictureFit::StretchElseWidthElseHeight,
                                 true,
                                 true,
                                 MainMenu::HOVER_SCALE,
                                 "MENU",
                                 "MAIN MENU REVEAL" };

} // namespace

MainMenu::MainMenu(ShellContext& context, ShellParts& parts)
    : m_context(context), m_parts(parts), m_menu(context, MENU) {}

void MainMenu::showMenu() {
    trace("SHOW MAIN MENU");
    m_parts.host->unloadCurrentModule();
    m_parts.host->removeModuleBackButton();
    m_context.removeLoadingUI();
    m_parts.subMenus->removeMateriMenu();
    // An existing layer has its music started by showExistingLayer(), so this branch only asks for
    // the click sound. It asks on each visit because the file may not have been in the content
    // store before.
    if (showExistingLayer()) {
        m_parts.sounds->prepareClickSound();
        return;
    }
    // The music below does not wait for the reveal; it starts while pictures may still be loading.
    m_menu.build(controls(), [this] { activateMenu(); });
    m_parts.sounds->prepareClickSound();
    m_parts.sounds->playMenuBGM();
}

bool MainMenu::showExistingLayer() {
    if (!m_menu.showAgain())
        return false;
    m_parts.sounds->playMenuBGM();
    return true;
}

std::vector<MenuControl> MainMenu::controls() {
    // Every handler plays the click first; the menu ignores them until it is ready.
    auto clicked = [this](auto then) {
        // The action is captured by value, since the menu keeps the handler long after this
        // function has returned.
        return [this, then] {
            m_parts.sounds->playClickSound();
            then();
        };
    };
    std::vector<MenuControl> list = {
        { "btnPendahuluan", clicked([this] { m_parts.subMenus->showPendahuluanMenu(); }) },
        { "btnMateri", clicked([this] { m_parts.subMenus->showMateriMenu(); }) },
        { "btnPenutup", clicked([this] { m_parts.subMenus->showPenutupMenu(); }) },
        { "btnRujukan", clicked([this] { m_parts.popups->showRujukanPopup(); }) },
        // The switch plays its own click; help and exit test the menu's readiness themselves.
        { "iconSuara", [this] { m_parts.sounds->onSound(); } },
        { "iconBantuan", [this] { m_parts.popups->onHelp(); } },
        { "iconKeluar", [this] { m_parts.popups->onExit(); } },
    };
    // Capturing the row pointer is fine because rows live in a static table. The button name
    // becomes a std::string, so a MainMenu row must not leave it null.
    for (const ModuleRow* row : modulesOpenedFrom(ModuleOpener::MainMenu))
        list.push_back(
            { row->button, clicked([this, row] { m_parts.host->openModule(row->key, row->returnPage); }) });
    return list;
}

// Runs after reveal() has shown the holders, so the opacity set here comes last, which matters
// when the menu is built with the switch already off. The icon is handed over as a weak pointer,
// so the sounds never keep a discarded one alive.
void MainMenu::activateMenu() {
    if (auto* icon = holder("iconSuara")) {
        m_parts.sounds->setSoundIcon(icon->weak_from_this());
        m_parts.sounds->updateSoundIcon();
    }
}

} // namespace velunta
