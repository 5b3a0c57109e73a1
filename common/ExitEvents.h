#pragma once

namespace velunta {

// Exit events a module sends (bubbling) from its own objects; the shell hears them on the module's
// container and closes the module.
inline constexpr const char* EXIT_HOME = "VELUNTA_HOME";
inline constexpr const char* EXIT_MATERI = "VELUNTA_MATERI";
inline constexpr const char* EXIT_PAGE_MATERI_MENU = "PAGE_MATERI_MENU";

} // namespace velunta
