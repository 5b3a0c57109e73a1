#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velunta {

// Where a module is opened from.
enum class ModuleOpener {
    FirstScreen,     // start-up, after the boot download
    MainMenu,        // one of its picture buttons
    PendahuluanMenu, // one of its picture buttons
    MateriMenu,      // one of its picture buttons
    LessonChooser,   // one of the chooser's drawn buttons
    PenutupMenu,     // one of its picture buttons
    None,            // no menu opens it
};

// One module as the shell knows it: its key (the base name of its file in the install folder's
// module directory), the menu and button that open it, the page it returns to, and whether the
// shell's "Kembali" button lies over it. A new module entry is one row here (and, for a picture
// button, that picture's row in its menu's table).
struct ModuleRow {
    const char* key;
    ModuleOpener openedFrom;
    const char* button; // the picture holder or drawn button that opens it; null: none
    const char* label;  // the drawn button's label (lesson chooser); null: a picture button
    const char* returnPage;
    bool backButton;
};

// Every module, in the order their menus show them.
std::span<const ModuleRow> moduleTable();
// The row of a key, or null.
const ModuleRow* moduleRow(std::string_view key);
// The rows opened from one place, in table order.
std::vector<const ModuleRow*> modulesOpenedFrom(ModuleOpener opener);

// The module file of a key relative to the install folder, as the shell's messages show it:
// "modules/<key>.so".
std::string modulePath(std::string_view key);

} // namespace velunta
