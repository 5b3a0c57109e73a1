#include "shell/menus/MainMenu.h"

#include "common/ReturnPages.h"
#include "platform/core/Log.h"
#include "shell/menus/MenuSounds.h"
#include "shell/host/ModuleHost.h"
#include "shell/popups/Popups.h"
#include "shell/menus/SubMenus.h"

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

} // namespace

MainMenu::MainMenu(ShellContext& context, ShellParts& parts)
    : m_context(context), m_parts(parts), m_loader(context) {}

MainMenu::~MainMenu() { m_loader.closeAll(); }

DisplayObject* MainMenu::holder(const std::string& name) const { return MenuButtons::find(m_holders, name); }

void MainMenu::showMenu() {
    trace("SHOW MAIN MENU");
    m_parts.host->unloadCurrentModule();
    m_parts.host->removeModuleBackButton();
    m_context.removeLoadingUI();
    m_parts.subMenus->removeMateriMenu();
    m_context.setModuleReturnPage(PAGE_MAIN_MENU);
    if (showExistingLayer()) {
        m_parts.sounds->prepareClickSound();
        return;
    }
    buildMenu();
}

bool MainMenu::showExistingLayer() {
    if (!m_menu_layer || !m_menu_layer->parent())
        return false;
    m_menu_layer->setVisible(true);
    m_menu_layer->parent()->raiseToTop(m_menu_layer.get());
    m_menu_ready = true;
    m_parts.sounds->playMenuBGM();
    return true;
}

void MainMenu::hideMenuLayer() {
    if (m_menu_layer && m_menu_layer->parent())
        m_menu_layer->setVisible(false);
}

void MainMenu::buildMenu() {
    if (m_menu_layer)
        Popups::removeOverlaySafe(m_menu_layer.get());
    m_loader.closeAll();
    m_holders.clear();
    m_buttons.forgetAll();
    m_menu_layer = std::make_shared<Container>();
    m_menu_layer->setName("menuLayer");
    m_context.mainContainer().addChild(m_menu_layer);
    m_loaded_menu_count = 0;
    m_menu_ready = false;
    m_menu_animating = false;
    for (const auto& p : MENU_PICTURES)
        loadMenuImage(p.file, p.name, p.x, p.y, p.width, p.height);
    if (m_loaded_menu_count >= REQUIRED_MENU_COUNT)
        startMenuAnimation();
    m_parts.sounds->prepareClickSound();
    m_parts.sounds->playMenuBGM();
}

ContainerPtr MainMenu::loadMenuImage(const std::string& file, const std::string& name, float x, float y,
                                     float targetWidth, float targetHeight) {
    PictureRequest request { FOLDER, file, name, x, y, targetWidth, targetHeight,
                             PictureSizing::StretchElseWidthElseHeight };
    Container* layer = m_menu_layer.get();
    auto h = m_loader.load(*m_menu_layer, request,
                           [this, file, layer](ContentPictureLoader::Outcome outcome, const std::string& detail, Container&) {
                               if (layer != m_menu_layer.get())
                                   return;
                               ContentPictureLoader::traceFailure("MENU", outcome, file, detail);
                               menuAssetFinished(file);
                           });
    m_holders.push_back(h);
    return h;
}

void MainMenu::menuAssetFinished(const std::string& file) {
    ++m_loaded_menu_count;
    trace("MENU ASSET SETTLED: ", file);
    // While the menu is still being built the reveal waits for the last loader call.
    if (m_loaded_menu_count == REQUIRED_MENU_COUNT && static_cast<int>(m_holders.size()) == REQUIRED_MENU_COUNT)
        startMenuAnimation();
}

void MainMenu::startMenuAnimation() {
    if (m_menu_ready || m_menu_animating)
        return;
    m_menu_animating = true;
    trace("MAIN MENU REVEAL");
    for (const auto& h : m_holders)
        showMenuObject(h.get());
    activateMenu();
}

void MainMenu::showMenuObject(DisplayObject* holder) { ContentPictureLoader::showHolder(holder); }

void MainMenu::activateMenu() {
    setupButton(holder("btnPendahuluan"), [this] { onPendahuluan(); });
    setupButton(holder("btnMateri"), [this] { onMateri(); });
    setupButton(holder("btnPenutup"), [this] { onPenutup(); });
    setupButton(holder("btnProfil"), [this] { onProfil(); });
    setupButton(holder("btnRujukan"), [this] { onRujukan(); });
    setupButton(holder("iconSuara"), [this] { m_parts.sounds->onSound(); });
    setupButton(holder("iconBantuan"), [this] { m_parts.popups->onHelp(); });
    setupButton(holder("iconKeluar"), [this] { m_parts.popups->onExit(); });
    m_menu_ready = true;
    m_menu_animating = false;
    if (auto* icon = holder("iconSuara")) {
        m_parts.sounds->setSoundIcon(icon->weak_from_this());
        m_parts.sounds->updateSoundIcon();
    }
}

void MainMenu::setupButton(DisplayObject* holder, std::function<void()> handler) {
    if (!holder)
        return;
    if (holder->isContainer())
        static_cast<Container*>(holder)->setMouseChildren(false);
    m_buttons.clear(holder);
    m_buttons.wireClick(holder, std::move(handler));
    m_buttons.wireHover(holder, [this](DisplayObject* h) { buttonOver(h); }, [this](DisplayObject* h) { buttonOut(h); });
}

void MainMenu::buttonOver(DisplayObject* holder) {
    if (m_menu_ready)
        holder->setScale(HOVER_SCALE);
}

void MainMenu::buttonOut(DisplayObject* holder) { holder->setScale(1); }

void MainMenu::onPendahuluan() {
    if (!m_menu_ready)
        return;
    m_parts.sounds->playClickSound();
    m_parts.subMenus->showPendahuluanMenu();
}

void MainMenu::onMateri() {
    if (!m_menu_ready)
        return;
    m_parts.sounds->playClickSound();
    m_context.setModuleReturnPage(PAGE_MATERI_MENU);
    m_parts.subMenus->showMateriMenu();
}

void MainMenu::onPenutup() {
    if (!m_menu_ready)
        return;
    m_parts.sounds->playClickSound();
    m_parts.subMenus->showPenutupMenu();
}

void MainMenu::onProfil() {
    if (!m_menu_ready)
        return;
    m_parts.sounds->playClickSound();
    m_context.setModuleReturnPage(PAGE_MAIN_MENU);
    m_parts.host->openModule(modulePath("profil"));
}

void MainMenu::onRujukan() {
    if (!m_menu_ready)
        return;
    m_parts.sounds->playClickSound();
    m_parts.popups->showRujukanPopup();
}

} // namespace velunta
