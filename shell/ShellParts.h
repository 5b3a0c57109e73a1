#pragma once

namespace velunta {

class ModuleHost;
class Popups;
class MenuSounds;
class MainMenu;
class SubMenus;

// The shell's screens reach each other through this: each part is made by ShellScreens, which
// fills in every pointer before any part is used.
struct ShellParts {
    ModuleHost* host { nullptr };
    Popups* popups { nullptr };
    MenuSounds* sounds { nullptr };
    MainMenu* mainMenu { nullptr };
    SubMenus* subMenus { nullptr };
};

} // namespace velunta
