#pragma once
#include <string_view>

namespace velunta {

// Return page keys: where the shell goes back to when a module closes.
inline constexpr std::string_view PAGE_MAIN_MENU = "MAIN_MENU";
inline constexpr std::string_view PAGE_PENDAHULUAN = "PENDAHULUAN_MENU";
inline constexpr std::string_view PAGE_MATERI_MENU = "MATERI_MENU";
inline constexpr std::string_view PAGE_PENUTUP_MENU = "PENUTUP_MENU";

} // namespace velunta
