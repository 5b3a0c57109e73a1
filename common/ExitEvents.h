#pragma once

namespace velunta {

// Exit events a module sends (bubbling, through ModuleContext::exit); the shell hears them on the
// module's container and closes the module.
inline constexpr const char* EXIT_HOME = "VELUNTA_HOME";
inline constexpr const char* EXIT_MATERI = "VELUNTA_MATERI";
inline constexpr const char* EXIT_PAGE_MATERI_MENU = "PAGE_MATERI_MENU";

enum class ExitEvent {
    Home,           // "VELUNTA_HOME": the module's return page
    Materi,         // "VELUNTA_MATERI": the Materi Inti menu
    PageMateriMenu, // "PAGE_MATERI_MENU": the Materi Inti menu, at a lesson's end
};

// The event type a module sends for an exit event.
constexpr const char* exitEventType(ExitEvent event) {
    switch (event) {
    case ExitEvent::Materi:
        return EXIT_MATERI;
    case ExitEvent::PageMateriMenu:
        return EXIT_PAGE_MATERI_MENU;
    case ExitEvent::Home:
        break;
    }
    return EXIT_HOME;
}

} // namespace velunta
