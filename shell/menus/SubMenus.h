#pragma once
#include <string>
#include <vector>

#include "platform/display/Container.h"
#include "shell/ShellContext.h"
#include "shell/ShellParts.h"
#include "shell/host/ModuleTable.h"
#include "shell/menus/PictureMenu.h"

namespace velunta {

// The Pendahuluan, Materi Inti and Penutup menus and the lesson chooser.
class SubMenus {
public:
    static constexpr const char* PENDAHULUAN_FOLDER = "image/menu_pendahuluan/";
    static constexpr const char* MATERI_FOLDER = "image/menu_materi/";
    static constexpr const char* PENUTUP_FOLDER = "image/menu_penutup/";
    static constexpr int REQUIRED_MATERI_COUNT = 13;
    static constexpr float HOVER_SCALE = 1.025f;
    static constexpr float CHOOSER_DIM_ALPHA = 0.65f;

    SubMenus(ShellContext& context, ShellParts& parts);
    SubMenus(const SubMenus&) = delete;
    SubMenus& operator=(const SubMenus&) = delete;

    void showPendahuluanMenu();
    void showMateriMenu();
    void showPenutupMenu();
    void restoreMateriMenu();
    void hideMateriMenu() { m_materi.hide(); }
    void removeMateriMenu();

    void createMateriBackButton();
    void backFromMateriMenu();
    void removeMateriBackButton();

    ContainerPtr showPopupPengertian();
    ContainerPtr createMateriPopupButton(const std::string& label, const std::string& name, float x, float y);
    void closePopupPengertian();

    Container* pendahuluanMenuLayer() const { return m_pendahuluan.layer(); }
    Container* materiMenuLayer() const { return m_materi.layer(); }
    Container* penutupMenuLayer() const { return m_penutup.layer(); }
    Container* popupPengertian() const { return m_popup_pengertian.get(); }
    Container* materiBackBtn() const { return m_materi_back_btn.get(); }
    bool materiReady() const { return m_materi.ready(); }

private:
    void beginShow(const char* logLine);
    // The click, then the action.
    std::function<void()> clicked(std::function<void()> action);
    // The menu's module buttons from the module table, each opening its module with its return page.
    std::vector<MenuControl> moduleControls(ModuleOpener menu, bool hover);
    // A back picture: the click, this menu's layer hidden, the main menu.
    MenuControl backPicture(const char* holder, PictureMenu& menu);

    ShellContext& m_context;
    ShellParts& m_parts;
    PictureMenu m_pendahuluan;
    PictureMenu m_materi;
    PictureMenu m_penutup;
    ContainerPtr m_materi_back_btn;
    ContainerPtr m_popup_pengertian;
};

} // namespace velunta
