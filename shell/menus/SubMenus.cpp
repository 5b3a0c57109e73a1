/*
 * Shows three picture menus and a lesson chooser and turns their buttons into opened modules. A
 * show method first runs beginShow to put away the current module, the help popup and the main
 * menu, then asks its PictureMenu to show an existing layer again, and builds the layer with click
 * controls only when that fails. Two menus are hidden by their back picture and can be reused,
 * while going back from Materi Inti discards its layer. The chooser is a popup whose pointer
 * doubles as the flag that it is open.
 */
#include "shell/menus/SubMenus.h"

#include <iterator>

#include "common/widgets/Widgets.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "shell/host/ModuleHost.h"
#include "shell/menus/MainMenu.h"
#include "shell/menus/MenuSounds.h"
#include "shell/popups/Popups.h"

namespace velunta {

namespace {

// The second string of a button row is the name a control refers to. "pendahuluanBtnBack" is
// spelled again in showPendahuluanMenu, and the module buttons are named in the module table, so
// renaming one here means renaming it there too.
constexpr MenuPicture PENDAHULUAN_PICTURES[] = {
    { "bg_pendahuluan.png", "pendahuluanBg", 0, 0, 1280, 720 },
    { "title_pendahuluan.png", "pendahuluanTitle", 340, 40, 600, 0 },
    { "subtitle_pendahuluan.png", "pendahuluanSubtitle", 340, 140, 600, 0 },
    { "btn_motivasi.png", "pendahuluanBtnMotivasi", 195, 260, 430, 0 },
    { "btn_tujuan_pembelajaran.png", "pendahuluanBtnTujuan", 655, 260, 430, 0 },
    { "btn_kuis_diagnostik.png", "pendahuluanBtnKuis", 425, 410, 430, 0 },
    { "btn_kembali.png", "pendahuluanBtnBack", 25, 22, 130, 0 },
};

// No back picture is listed: this menu's back button is drawn by createMateriBackButton once the
// layer is built.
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
// Adding or dropping a Materi picture stops compilation until REQUIRED_MATERI_COUNT is changed to
// match.
static_assert(std::size(MATERI_PICTURES) == SubMenus::REQUIRED_MATERI_COUNT);

// How the three menus differ: sizing, reveal, readiness, hover and what is logged.
constexpr PictureMenuSpec PENDAHULUAN { "pendahuluanMenuLayer",
                                        SubMenus::PENDAHULUAN_FOLDER,
                                        PENDAHULUAN_PICTURES,
                                        PictureFit::StretchElseWidth,
                                        false,
                                        false,
                                        0,
                                        "PENDAHULUAN",
                                        "" };
constexpr PictureMenuSpec MATERI { "materiMenuLayer",
                                   SubMenus::MATERI_FOLDER,
                                   MATERI_PICTURES,
                                   PictureFit::StretchElseWidthElseHeight,
                                   true,
                                   true,
                                   SubMenus::HOVER_SCALE,
                                   "MATERI",
                                   "MATERI MENU REVEAL" };
// The log name is nullptr here where the other two specs pass a string, so code reading that field
// has to accept null.
constexpr PictureMenuSpec PENUTUP { "penutupMenuLayer",
                                    SubMenus::PENUTUP_FOLDER,
                                    PENUTUP_PICTURES,
                                    PictureFit::WidthOnly,
                                    false,
                                    false,
                                    SubMenus::HOVER_SCALE,
                                    nullptr,
                                    "" };

} // namespace

// No part is used during construction, only the reference is stored. The parts therefore need to
// be filled in before the first show, not before this object is made.
SubMenus::SubMenus(ShellContext& context, ShellParts& parts)
    : m_context(context), m_parts(parts), m_pendahuluan(context, PENDAHULUAN), m_materi(context, MATERI),
      m_penutup(context, PENUTUP) {}

// Common start of the three show methods. Passing false closes the help popup without a click
// sound.
void SubMenus::beginShow(const char* logLine) {
    trace(logLine);
    m_parts.host->unloadCurrentModule();
    m_parts.host->removeModuleBackButton();
    m_parts.popups->closeHelp(false);
    m_parts.mainMenu->hideMenuLayer();
}

// The sound comes first because the action may hide the menu or replace it with a module. The
// returned function captures this, so it must not be called after this object is gone.
std::function<void()> SubMenus::clicked(std::function<void()> action) {
    return [this, action = std::move(action)] {
        m_parts.sounds->playClickSound();
        action();
    };
}

// Each control keeps a pointer to its table row rather than a copy, and reads the key and return
// page at the moment of the click. The rows must therefore live as long as the menu that holds the
// controls.
std::vector<MenuControl> SubMenus::moduleControls(ModuleOpener menu, bool hover) {
    std::vector<MenuControl> controls;
    for (const ModuleRow* row : modulesOpenedFrom(menu))
        controls.push_back({ row->button,
                             clicked([this, row] { m_parts.host->openModule(row->key, row->returnPage); }),
                             hover });
    return controls;
}

// The menu is captured by reference, so pass one of this object's own members and not a temporary.
// Its layer is hidden, not discarded, which lets the next show skip the build.
MenuControl SubMenus::backPicture(const char* holder, PictureMenu& menu) {
    return { holder, clicked([this, &menu] {
                 menu.hide();
                 m_parts.mainMenu->showMenu();
             }),
             false };
}

// Pendahuluan ------------------------------------------------------------------------------------

void SubMenus::showPendahuluanMenu() {
    beginShow("SHOW PENDAHULUAN MENU");
    // Controls are made only for a new layer; a layer that is shown again keeps the ones it was
    // built with.
    if (!m_pendahuluan.showAgain()) {
        auto controls = moduleControls(ModuleOpener::PendahuluanMenu, false);
        controls.push_back(backPicture("pendahuluanBtnBack", m_pendahuluan));
        m_pendahuluan.build(std::move(controls));
    }
    m_parts.sounds->playMenuBGM();
}

// Penutup ----------------------------------------------------------------------------------------

void SubMenus::showPenutupMenu() {
    beginShow("SHOW PENUTUP MENU");
    if (m_penutup.showAgain())
        return;
    // The module buttons grow under the pointer; the back picture does not.
    auto controls = moduleControls(ModuleOpener::PenutupMenu, true);
    controls.push_back(backPicture("penutupBtnBack", m_penutup));
    m_penutup.build(std::move(controls));
}

// Materi Inti ------------------------------------------------------------------------------------

void SubMenus::showMateriMenu() {
    beginShow("SHOW MATERI INTI MENU");
    if (!m_materi.showAgain()) {
        auto controls = moduleControls(ModuleOpener::MateriMenu, true);
        // The lesson-material button leaves this layer visible behind the lesson chooser.
        controls.insert(controls.begin(),
                        { "materiBtnPembelajaran", clicked([this] { showPopupPengertian(); }) });
        // The back button is added through a callback because createMateriBackButton puts it on
        // the menu's layer, which has to exist by then.
        m_materi.build(std::move(controls), [this] { createMateriBackButton(); });
    }
    m_parts.sounds->playMenuBGM();
}

// The light way back to this menu: it skips beginShow, so it neither unloads a module nor closes
// help. If the layer can't be shown again, for instance after removeMateriMenu discarded it, the
// full show rebuilds it.
void SubMenus::restoreMateriMenu() {
    m_parts.mainMenu->hideMenuLayer();
    if (m_materi.showAgain()) {
        m_parts.sounds->playMenuBGM();
        trace("RETURN TO MATERI MENU");
        return;
    }
    showMateriMenu();
}

// Needs a built Materi layer, since the layer pointer is used without a check. Any earlier button
// is discarded first, so repeated calls leave one button and not a stack of them.
void SubMenus::createMateriBackButton() {
    removeMateriBackButton();
    constexpr PanelStyle STYLE { .width = 135,
                                 .height = 52,
                                 .cornerRadius = 18,
                                 .fillColour = 0x1E3A5F,
                                 .fillAlpha = 0.9f,
                                 .lineThickness = 1,
                                 .lineColour = 0xE8F1FF,
                                 .lineAlpha = 0.8f,
                                 .shadowAlpha = 0.2f };
    auto button = m_context.widgets().createBackButton("materiBackBtn", STYLE);
    // The same corner, 25 by 22, as the back pictures of the other two menus.
    button->setX(25);
    button->setY(22);
    button->addEventListener(events::CLICK, [this](Event&) { backFromMateriMenu(); });
    m_materi.layer()->addChild(button);
    m_materi_back_btn = button;
}

// Runs inside the click of the very button it removes, which works because discardButton puts off
// the release to the end of the turn. An existing main menu layer is preferred; showMenu is the
// fallback when there is none.
void SubMenus::backFromMateriMenu() {
    m_parts.sounds->playClickSound();
    removeMateriMenu();
    if (!m_parts.mainMenu->showExistingLayer())
        m_parts.mainMenu->showMenu();
}

void SubMenus::removeMateriBackButton() { m_parts.popups->discardButton(m_materi_back_btn); }

// Does nothing without a layer. The button goes before the layer, so its listeners are removed and
// m_materi_back_btn is already null when the layer is discarded.
void SubMenus::removeMateriMenu() {
    if (!m_materi.layer())
        return;
    removeMateriBackButton();
    m_materi.discard();
    trace("MATERI MENU REMOVED");
}

// Lesson chooser ---------------------------------------------------------------------------------

ContainerPtr SubMenus::showPopupPengertian() {
    // A second call while the chooser is open returns the same layer instead of stacking another
    // one.
    if (m_popup_pengertian)
        return m_popup_pengertian;
    constexpr float W = 620, H = 440;
    Widgets& widgets = m_context.widgets();
    auto layer = m_parts.popups->createPopupLayer("popupPengertian", CHOOSER_DIM_ALPHA, W, H);
    Container* panel = Popups::panelOf(*layer);
    auto title = widgets.createText("MATERI TEKS LHO", 30, true, 0xFFD54F, W - 40, 40);
    title->object()->setX(20);
    title->object()->setY(28);
    panel->addChild(title->object());
    auto subtitle =
        widgets.createText("Pilih materi yang ingin kalian pelajari", 18, false, 0xFFFFFF, W - 40, 28);
    subtitle->object()->setX(20);
    subtitle->object()->setY(78);
    panel->addChild(subtitle->object());
    // Buttons are 64 high and 84 apart, leaving gaps of 20: they start at 140, 224 and 308. The
    // third ends at 372 inside the 440 high panel, while a fourth would end at 456, so a fourth
    // lesson needs a taller panel.
    float y = 140;
    for (const ModuleRow* row : modulesOpenedFrom(ModuleOpener::LessonChooser)) {
        auto button = createMateriPopupButton(row->label, row->button, (W - 440) / 2, y);
        // The chooser closes before the module opens. This lambda belongs to a button on that
        // layer and still reads row afterwards, so it depends on closePopupPengertian keeping the
        // layer alive until the turn ends.
        button->addEventListener(events::CLICK, [this, row](Event&) {
            m_parts.sounds->playClickSound();
            closePopupPengertian();
            m_parts.host->openModule(row->key, row->returnPage);
        });
        panel->addChild(button);
        y += 84;
    }
    m_popup_pengertian = layer;
    trace("LESSON CHOOSER");
    return layer;
}

// Only builds and places the button; the caller attaches the click listener and adds it to a
// panel.
ContainerPtr SubMenus::createMateriPopupButton(const std::string& label, const std::string& name, float x, float y) {
    constexpr PanelStyle STYLE { .width = 440,
                                 .height = 64,
                                 .cornerRadius = 20,
                                 .fillColour = 0x2E7D32,
                                 .lineThickness = 2,
                                 .lineColour = 0xA5D6A7 };
    auto button = m_context.widgets().createLabelledButton(name, STYLE, label, 20, 28);
    button->setX(x);
    button->setY(y);
    return button;
}

void SubMenus::closePopupPengertian() {
    if (!m_popup_pengertian)
        return;
    // Moving the pointer out empties the member at once, so the chooser counts as closed and may
    // be opened again, while the local copy keeps the layer alive for the deferred release.
    ContainerPtr layer = std::move(m_popup_pengertian);
    Popups::removeOverlaySafe(layer.get());
    m_context.loop().releaseAtEndOfTurn(layer);
}

} // namespace velunta
