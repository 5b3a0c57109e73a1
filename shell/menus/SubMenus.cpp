#include "shell/menus/SubMenus.h"

#include "common/ReturnPages.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "shell/menus/MainMenu.h"
#include "shell/menus/MenuSounds.h"
#include "shell/host/ModuleHost.h"
#include "shell/popups/Popups.h"
#include "common/widgets/Widgets.h"

namespace velunta {

using Outcome = ContentPictureLoader::Outcome;

namespace {

constexpr MenuPicture PENDAHULUAN_PICTURES[] = {
    { "bg_pendahuluan.png", "pendahuluanBg", 0, 0, 1280, 720 },
    { "title_pendahuluan.png", "pendahuluanTitle", 340, 40, 600, 0 },
    { "subtitle_pendahuluan.png", "pendahuluanSubtitle", 340, 140, 600, 0 },
    { "btn_motivasi.png", "pendahuluanBtnMotivasi", 195, 260, 430, 0 },
    { "btn_tujuan_pembelajaran.png", "pendahuluanBtnTujuan", 655, 260, 430, 0 },
    { "btn_kuis_diagnostik.png", "pendahuluanBtnKuis", 425, 410, 430, 0 },
    { "btn_kembali.png", "pendahuluanBtnBack", 25, 22, 130, 0 },
};

constexpr MenuPicture MATERI_PICTURES[] = {
    { "bg_materi_clean.png", "materiBg", 0, 0, 1280, 720 },
    { "title_materi_inti.png", "materiTitle", 430, 30, 420, 0 },
    { "subtitle_pilih_bagian.png", "materiSubtitle", 400, 120, 480, 0 },
    { "menu_materi_pembelajaran.png", "materiBtnPembelajaran", 195, 220, 430, 0 },
    { "menu_contoh_teks_lho.png", "materiBtnContoh", 655, 220, 430, 0 },
    { "menu_kuis_interaktif.png", "materiBtnKuis", 195, 380, 430, 0 },
    { "menu_lkpd_digital.png", "materiBtnLKPD", 655, 380, 430, 0 },
    { "dekor_daun_kiri_atas.png", "materiDekorDaunKiri", 0, 0, 170, 0 },
    { "dekor_daun_kanan_atas.png", "materiDekorDaunKanan", 1110, 0, 170, 0 },
    { "dekor_awan_atas.png", "materiDekorAwan", 900, 60, 190, 0 },
    { "dekor_buku_tanaman_kiri.png", "materiDekorBuku", 20, 520, 150, 0 },
    { "dekor_tanaman_kanan.png", "materiDekorTanaman", 1120, 520, 145, 0 },
    { "dekor_rumput_bawah.png", "materiDekorRumput", 0, 640, 1280, 0 },
};

constexpr MenuPicture PENUTUP_PICTURES[] = {
    { "bg_penutup_clean.png", "penutupBg", 0, 0, 1280, 0 },
    { "title_penutup.png", "penutupTitle", 340, 40, 600, 0 },
    { "btn_tindak_lanjut.png", "penutupBtnTindakLanjut", 85, 220, 530, 0 },
    { "btn_kesimpulan_refleksi.png", "penutupBtnKesimpulan", 665, 220, 530, 0 },
    { "btn_penguatan_pesan.png", "penutupBtnPenguatan", 85, 370, 530, 0 },
    { "btn_pantun_penutup.png", "penutupBtnPantun", 665, 370, 530, 0 },
    { "btn_kembali.png", "penutupBtnBack", 25, 22, 130, 0 },
};

ContainerPtr newLayer(ShellContext& context, const char* name) {
    auto layer = std::make_shared<Container>();
    layer->setName(name);
    context.mainContainer().addChild(layer);
    return layer;
}

bool attached(const ContainerPtr& layer) { return layer && layer->parent(); }

void showLayerOnTop(Container& layer) {
    layer.setVisible(true);
    layer.parent()->raiseToTop(&layer);
}

} // namespace

SubMenus::SubMenus(ShellContext& context, ShellParts& parts)
    : m_context(context), m_parts(parts), m_pendahuluan_loader(context), m_materi_loader(context),
      m_penutup_loader(context) {}

SubMenus::~SubMenus() {
    m_pendahuluan_loader.closeAll();
    m_materi_loader.closeAll();
    m_penutup_loader.closeAll();
}

void SubMenus::beginShow(const char* logLine) {
    trace(logLine);
    m_parts.host->unloadCurrentModule();
    m_parts.host->removeModuleBackButton();
    m_parts.popups->closeHelp(false);
    m_parts.mainMenu->hideMenuLayer();
}

void SubMenus::openFromMenu(const std::string& page, const std::string& key) {
    m_parts.sounds->playClickSound();
    m_context.setModuleReturnPage(page);
    m_parts.host->openModule(modulePath(key));
}

// Pendahuluan ------------------------------------------------------------------------------------

void SubMenus::showPendahuluanMenu() {
    beginShow("SHOW PENDAHULUAN MENU");
    if (attached(m_pendahuluan_layer)) {
        showLayerOnTop(*m_pendahuluan_layer);
        m_parts.sounds->playMenuBGM();
        return;
    }
    buildPendahuluanMenu();
}

void SubMenus::buildPendahuluanMenu() {
    m_pendahuluan_layer = newLayer(m_context, "pendahuluanMenuLayer");
    m_pendahuluan_holders.clear();
    for (const auto& p : PENDAHULUAN_PICTURES)
        m_pendahuluan_holders.push_back(loadPendahuluanImage(p.file, p.name, p.x, p.y, p.width, p.height));
    const auto& h = m_pendahuluan_holders;
    auto& buttons = m_pendahuluan_buttons;
    buttons.wireClick(MenuButtons::find(h, "pendahuluanBtnMotivasi"),
                      [this] { openFromMenu(PAGE_PENDAHULUAN, "motivasi"); });
    buttons.wireClick(MenuButtons::find(h, "pendahuluanBtnTujuan"),
                      [this] { openFromMenu(PAGE_PENDAHULUAN, "tujuan_pembelajaran"); });
    buttons.wireClick(MenuButtons::find(h, "pendahuluanBtnKuis"),
                      [this] { openFromMenu(PAGE_PENDAHULUAN, "kuis_diagnostik"); });
    buttons.wireClick(MenuButtons::find(h, "pendahuluanBtnBack"), [this] {
        m_parts.sounds->playClickSound();
        m_pendahuluan_layer->setVisible(false);
        m_parts.mainMenu->showMenu();
    });
    m_parts.sounds->playMenuBGM();
}

ContainerPtr SubMenus::loadPendahuluanImage(const std::string& file, const std::string& name, float x, float y,
                                            float targetWidth, float targetHeight) {
    PictureRequest request { PENDAHULUAN_FOLDER, file, name, x, y, targetWidth, targetHeight,
                             PictureSizing::StretchElseWidth };
    return m_pendahuluan_loader.load(
        *m_pendahuluan_layer, request, [file](Outcome o, const std::string& detail, Container& holder) {
            if (o == Outcome::Loaded) {
                // Shown on its own as soon as its picture is in.
                ContentPictureLoader::showHolder(&holder);
            } else if (o == Outcome::Missing) {
                trace("PENDAHULUAN FILE NOT FOUND: ", file);
            } else {
                trace("PENDAHULUAN ASSET ERROR: ", file + " " + detail);
            }
        });
}

// Penutup ----------------------------------------------------------------------------------------

void SubMenus::showPenutupMenu() {
    beginShow("SHOW PENUTUP MENU");
    if (attached(m_penutup_layer)) {
        showLayerOnTop(*m_penutup_layer);
        return;
    }
    buildPenutupMenu();
}

void SubMenus::buildPenutupMenu() {
    m_penutup_layer = newLayer(m_context, "penutupMenuLayer");
    m_penutup_holders.clear();
    for (const auto& p : PENUTUP_PICTURES)
        m_penutup_holders.push_back(loadPenutupImage(p.file, p.name, p.x, p.y, p.width, p.height));
    startPenutupMenu();
}

ContainerPtr SubMenus::loadPenutupImage(const std::string& file, const std::string& name, float x, float y,
                                        float targetWidth, float targetHeight) {
    PictureRequest request { PENUTUP_FOLDER, file, name, x, y, targetWidth, targetHeight, PictureSizing::WidthOnly };
    return m_penutup_loader.load(*m_penutup_layer, request, [](Outcome o, const std::string&, Container& holder) {
        if (o == Outcome::Loaded)
            ContentPictureLoader::showHolder(&holder);
    });
}

void SubMenus::setupPenutupButton(DisplayObject* holder, std::function<void()> handler) {
    m_penutup_buttons.wireClick(holder, std::move(handler));
    m_penutup_buttons.wireHover(holder, [](DisplayObject* h) { h->setScale(HOVER_SCALE); },
                                [](DisplayObject* h) { h->setScale(1); });
}

void SubMenus::startPenutupMenu() {
    const auto& h = m_penutup_holders;
    auto open = [this](const char* key) { return [this, key] { openFromMenu(PAGE_PENUTUP_MENU, key); }; };
    setupPenutupButton(MenuButtons::find(h, "penutupBtnTindakLanjut"), open("tindak_lanjut"));
    setupPenutupButton(MenuButtons::find(h, "penutupBtnKesimpulan"), open("simpulan_refleksi"));
    setupPenutupButton(MenuButtons::find(h, "penutupBtnPenguatan"), open("penguatan_pesan"));
    setupPenutupButton(MenuButtons::find(h, "penutupBtnPantun"), open("pantun_penutup"));
    m_penutup_buttons.wireClick(MenuButtons::find(h, "penutupBtnBack"), [this] {
        m_parts.sounds->playClickSound();
        m_penutup_layer->setVisible(false);
        m_parts.mainMenu->showMenu();
    });
}

// Materi Inti ------------------------------------------------------------------------------------

void SubMenus::showMateriMenu() {
    beginShow("SHOW MATERI INTI MENU");
    if (attached(m_materi_layer)) {
        showLayerOnTop(*m_materi_layer);
        m_materi_ready = m_materi_back_btn != nullptr;
        m_parts.sounds->playMenuBGM();
        return;
    }
    buildMateriMenu();
}

void SubMenus::restoreMateriMenu() {
    m_parts.mainMenu->hideMenuLayer();
    if (attached(m_materi_layer)) {
        showLayerOnTop(*m_materi_layer);
        m_materi_ready = m_materi_back_btn != nullptr;
        m_parts.sounds->playMenuBGM();
        trace("RETURN TO MATERI MENU");
        return;
    }
    showMateriMenu();
}

void SubMenus::hideMateriMenu() {
    if (attached(m_materi_layer))
        m_materi_layer->setVisible(false);
}

void SubMenus::buildMateriMenu() {
    m_materi_layer = newLayer(m_context, "materiMenuLayer");
    m_materi_holders.clear();
    m_materi_loaded_count = 0;
    m_materi_ready = false;
    for (const auto& p : MATERI_PICTURES)
        m_materi_holders.push_back(loadMateriImage(p.file, p.name, p.x, p.y, p.width, p.height));
    if (m_materi_loaded_count >= REQUIRED_MATERI_COUNT)
        startMateriMenu();
    m_parts.sounds->playMenuBGM();
}

ContainerPtr SubMenus::loadMateriImage(const std::string& file, const std::string& name, float x, float y,
                                       float targetWidth, float targetHeight) {
    PictureRequest request { MATERI_FOLDER, file, name, x, y, targetWidth, targetHeight,
                             PictureSizing::StretchElseWidthElseHeight };
    Container* layer = m_materi_layer.get();
    return m_materi_loader.load(*m_materi_layer, request, [this, file, layer](Outcome o, const std::string& detail, Container&) {
        if (layer != m_materi_layer.get())
            return;
        ContentPictureLoader::traceFailure("MATERI", o, file, detail);
        materiAssetFinished(file);
    });
}

void SubMenus::materiAssetFinished(const std::string& file) {
    ++m_materi_loaded_count;
    trace("MATERI ASSET SETTLED: ", file);
    // While the menu is still being built the reveal waits for the last loader call.
    if (m_materi_loaded_count == REQUIRED_MATERI_COUNT &&
        static_cast<int>(m_materi_holders.size()) == REQUIRED_MATERI_COUNT)
        startMateriMenu();
}

void SubMenus::startMateriMenu() {
    if (m_materi_ready)
        return;
    trace("MATERI MENU REVEAL");
    for (const auto& h : m_materi_holders)
        showMateriObject(h.get());
    const auto& h = m_materi_holders;
    setupMateriButton(MenuButtons::find(h, "materiBtnPembelajaran"), [this] { openMateriPembelajaran(); });
    setupMateriButton(MenuButtons::find(h, "materiBtnContoh"), [this] { openContohTeksLHO(); });
    setupMateriButton(MenuButtons::find(h, "materiBtnKuis"), [this] { openKuisInteraktif(); });
    setupMateriButton(MenuButtons::find(h, "materiBtnLKPD"), [this] { openLKPDDigital(); });
    createMateriBackButton();
    m_materi_ready = true;
}

void SubMenus::showMateriObject(DisplayObject* holder) { ContentPictureLoader::showHolder(holder); }

void SubMenus::setupMateriButton(DisplayObject* holder, std::function<void()> handler) {
    if (!holder)
        return;
    m_materi_buttons.clear(holder);
    m_materi_buttons.wireClick(holder, std::move(handler));
    m_materi_buttons.wireHover(holder, [this](DisplayObject* h) { materiButtonOver(h); },
                               [this](DisplayObject* h) { materiButtonOut(h); });
}

void SubMenus::materiButtonOver(DisplayObject* holder) {
    if (m_materi_ready)
        holder->setScale(HOVER_SCALE);
}

void SubMenus::materiButtonOut(DisplayObject* holder) { holder->setScale(1); }

void SubMenus::openMateriPembelajaran() {
    if (!m_materi_ready)
        return;
    m_parts.sounds->playClickSound();
    m_context.setModuleReturnPage(PAGE_MATERI_MENU);
    showPopupPengertian();
}

void SubMenus::openContohTeksLHO() {
    if (!m_materi_ready)
        return;
    m_parts.sounds->playClickSound();
    m_context.setModuleReturnPage(PAGE_MATERI_MENU);
    hideMateriMenu();
    m_parts.host->openModule(modulePath("contoh_teks_lho"));
}

void SubMenus::openKuisInteraktif() {
    if (!m_materi_ready)
        return;
    m_parts.sounds->playClickSound();
    m_context.setModuleReturnPage(PAGE_MATERI_MENU);
    hideMateriMenu();
    m_parts.host->openModule(modulePath("kuis_interaktif"));
}

void SubMenus::openLKPDDigital() {
    if (!m_materi_ready)
        return;
    m_parts.sounds->playClickSound();
    m_context.setModuleReturnPage(PAGE_MATERI_MENU);
    hideMateriMenu();
    m_parts.host->openModule(modulePath("LKPD"));
}

void SubMenus::createMateriBackButton() {
    removeMateriBackButton();
    PanelStyle style;
    style.width = 135;
    style.height = 52;
    style.cornerRadius = 18;
    style.fillColour = 0x1E3A5F;
    style.fillAlpha = 0.9f;
    style.lineThickness = 1;
    style.lineColour = 0xE8F1FF;
    style.lineAlpha = 0.8f;
    style.shadowAlpha = 0.2f;
    auto button = m_parts.popups->createBackButton("materiBackBtn", style);
    button->setX(25);
    button->setY(22);
    button->addEventListener(events::CLICK, [this](Event&) { onMateriBackClick(); });
    m_materi_layer->addChild(button);
    m_materi_back_btn = button;
}

void SubMenus::onMateriBackClick() { backFromMateriMenu(); }

void SubMenus::backFromMateriMenu() {
    m_parts.sounds->playClickSound();
    m_context.setModuleReturnPage(PAGE_MAIN_MENU);
    removeMateriMenu();
    if (!m_parts.mainMenu->showExistingLayer())
        m_parts.mainMenu->showMenu();
}

void SubMenus::removeMateriBackButton() { m_parts.popups->discardButton(m_materi_back_btn); }

void SubMenus::removeMateriButtonEvents(DisplayObject* holder) {
    if (holder)
        m_materi_buttons.clear(holder);
}

void SubMenus::removeMateriMenu() {
    if (!m_materi_layer)
        return;
    m_materi_ready = false;
    removeMateriBackButton();
    for (const auto& h : m_materi_holders)
        removeMateriButtonEvents(h.get());
    m_materi_loader.closeAll();
    ContainerPtr layer = std::move(m_materi_layer);
    Popups::removeOverlaySafe(layer.get());
    m_materi_holders.clear();
    // A click on this layer may be running: let it go at the end of the turn.
    m_context.loop().deferToEndOfTurn([layer] {});
    m_materi_loaded_count = 0;
    trace("MATERI MENU REMOVED");
}

// Lesson chooser ---------------------------------------------------------------------------------

ContainerPtr SubMenus::showPopupPengertian() {
    if (m_popup_pengertian)
        return m_popup_pengertian;
    constexpr float W = 620, H = 440;
    auto layer = m_parts.popups->createPopupLayer("popupPengertian", CHOOSER_DIM_ALPHA, W, H);
    Container* panel = Popups::panelOf(*layer);
    auto title = m_parts.popups->createText("MATERI TEKS LHO", 30, true, 0xFFD54F, W - 40, 40);
    title->object()->setX(20);
    title->object()->setY(28);
    panel->addChild(title->object());
    auto subtitle =
        m_parts.popups->createText("Pilih materi yang ingin kalian pelajari", 18, false, 0xFFFFFF, W - 40, 28);
    subtitle->object()->setX(20);
    subtitle->object()->setY(78);
    panel->addChild(subtitle->object());
    struct Choice {
        const char* label;
        const char* name;
        const char* key;
    };
    static constexpr Choice CHOICES[] = {
        { "PENGERTIAN TEKS LHO", "btnPengertian", "pengertian" },
        { "STRUKTUR TEKS LHO", "btnStruktur", "struktur" },
        { "KAIDAH KEBAHASAAN TEKS LHO", "btnKaidah", "kaidah" },
    };
    float y = 140;
    for (const auto& c : CHOICES) {
        auto button = createMateriPopupButton(c.label, c.name, (W - 440) / 2, y);
        std::string key = c.key;
        button->addEventListener(events::CLICK, [this, key](Event&) {
            m_parts.sounds->playClickSound();
            closePopupPengertian();
            m_context.setModuleReturnPage(PAGE_MATERI_MENU);
            m_parts.host->openModule(modulePath(key));
        });
        panel->addChild(button);
        y += 84;
    }
    m_popup_pengertian = layer;
    trace("LESSON CHOOSER");
    return layer;
}

ContainerPtr SubMenus::createMateriPopupButton(const std::string& label, const std::string& name, float x, float y) {
    PanelStyle style;
    style.width = 440;
    style.height = 64;
    style.cornerRadius = 20;
    style.fillColour = 0x2E7D32;
    style.lineThickness = 2;
    style.lineColour = 0xA5D6A7;
    auto button = m_parts.popups->createLabelledButton(name, style, label, 20, 28);
    button->setX(x);
    button->setY(y);
    return button;
}

void SubMenus::closePopupPengertian() {
    if (!m_popup_pengertian)
        return;
    ContainerPtr layer = std::move(m_popup_pengertian);
    Popups::removeOverlaySafe(layer.get());
    m_context.loop().deferToEndOfTurn([layer] {});
}

} // namespace velunta
