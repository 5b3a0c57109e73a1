#pragma once
#include <string>
#include <string_view>

namespace velunta {

// Relative content paths (forward slashes, as the manifest and every reader writes them) and the
// download addresses they turn into. Which paths are usable at all is ContentPath's (platform/fs).

// The main menu's background: its presence allows an offline start.
inline constexpr std::string_view OFFLINE_MARKER_PATH = "image/menu/bg_menu_clean.png";

// MANIFEST_URL() + "?t=" + wall-clock milliseconds.
std::string manifestRequestUrl(long long wallMs);
// CONTENT_URL() + the path with each segment percent-encoded + "?t=" + wall-clock milliseconds.
// Plain layout names are unchanged; "?", "#", "%" or a space stay part of the name they are in.
std::string contentDownloadUrl(std::string_view path, long long wallMs);

} // namespace velunta
