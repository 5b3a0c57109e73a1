#pragma once
#include <string>

namespace velunta::shellnames {

// Return pages: where the shell goes back to when a module closes.
inline constexpr const char* MAIN_MENU = "MAIN_MENU";
inline constexpr const char* PENDAHULUAN_MENU = "PENDAHULUAN_MENU";
inline constexpr const char* MATERI_MENU = "MATERI_MENU";
inline constexpr const char* PENUTUP_MENU = "PENUTUP_MENU";

// Exit events a module sends from its own objects; they bubble to the module's container.
inline constexpr const char* EXIT_HOME = "VELUNTA_HOME";
inline constexpr const char* EXIT_MATERI = "VELUNTA_MATERI";
inline constexpr const char* EXIT_PAGE_MATERI_MENU = "PAGE_MATERI_MENU";

// A module file's path relative to the install folder, as messages show it.
inline std::string modulePath(const std::string& key) { return "modules/" + key + ".so"; }

} // namespace velunta::shellnames
