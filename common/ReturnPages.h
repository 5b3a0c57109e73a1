#pragma once

namespace velunta {

// Return page keys: where the shell goes back to when a module closes. Any other value counts as
// the main menu.
inline constexpr const char* PAGE_MAIN_MENU = "MAIN_MENU";
inline constexpr const char* PAGE_PENDAHULUAN = "PENDAHULUAN_MENU";
inline constexpr const char* PAGE_MATERI_MENU = "MATERI_MENU";
inline constexpr const char* PAGE_PENUTUP_MENU = "PENUTUP_MENU";

} // namespace velunta
