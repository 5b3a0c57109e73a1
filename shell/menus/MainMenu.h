#pragma once
#include <string>
#include <vector>

#include "shell/ShellContext.h"
#include "shell/ShellParts.h"
#include "shell/menus/PictureMenu.h"

namespace velunta {

// The home screen: eighteen content pictures revealed together once all have settled, eight of
// them controls.
class MainMenu {
public:
    static constexpr const char* FOLDER = "image/menu/";
    static constexpr int REQUIRED_MENU_COUNT = 18;
    static constexpr float HOVER_SCALE = 1.04f;

    MainMenu(ShellContext& context, ShellParts& parts);
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    void showMenu();
    // Shows the layer again when it exists and is attached: visible, on top, ready, menu music.
    // Returns false when there is no such layer (the caller then builds it with showMenu).
    bool showExistingLayer();
    // Hides the layer when it exists and is attached.
    void hideMenuLayer() { m_menu.hide(); }

    Container* menuLayer() const { return m_menu.layer(); }
    bool menuReady() const { return m_menu.ready(); }
    int loadedMenuCount() const { return m_menu.loadedCount(); }
    // A picture holder by its name (bgMenu, btnProfil, iconSuara, ...), or null.
    DisplayObject* holder(const std::string& name) const { return m_menu.holder(name); }

private:
    std::vector<MenuControl> controls();
    // The sound icon's opacity follows the switch once the menu is ready.
    void activateMenu();

    ShellContext& m_context;
    ShellParts& m_parts;
    PictureMenu m_menu;
};

} // namespace velunta
