#pragma once
#include <memory>
#include <string>

#include "shell/ShellContext.h"
#include "shell/ShellParts.h"
#include "shell/host/ModuleHost.h"
#include "shell/menus/MainMenu.h"
#include "shell/menus/MenuSounds.h"
#include "shell/menus/SubMenus.h"
#include "shell/popups/Popups.h"

namespace velunta {

// The shell's screens after start-up, wired to each other: `Main` holds one and opens the first
// screen on it (the intro through the module host, or the main menu).
class ShellScreens {
public:
    explicit ShellScreens(ShellContext& context);
    ShellScreens(const ShellScreens&) = delete;
    ShellScreens& operator=(const ShellScreens&) = delete;

    void showMenu() { m_main_menu.showMenu(); }

    ModuleHost& host() { return m_host; }
    Popups& popups() { return m_popups; }
    MenuSounds& sounds() { return m_sounds; }
    MainMenu& mainMenu() { return m_main_menu; }
    SubMenus& subMenus() { return m_sub_menus; }

private:
    ShellParts m_parts;
    MenuSounds m_sounds;
    Popups m_popups;
    SubMenus m_sub_menus;
    MainMenu m_main_menu;
    // Last: it is destroyed first, unloading a module before the menus go.
    ModuleHost m_host;
};

} // namespace velunta
