#pragma once
#include <string>
#include <string_view>

namespace velunta {

// Relative content paths (forward slashes, as the manifest and every reader writes them) and what
// they turn into: a file under the content store and a download address.

// Folder of the content store inside the per-user storage folder.
inline constexpr std::string_view CONTENT_STORE_DIR = "content";

// The main menu's background: its presence allows an offline start.
inline constexpr std::string_view OFFLINE_MARKER_PATH = "image/menu/bg_menu_clean.png";

// A path that may become a file in the content store: not empty, relative, forward slashes only,
// no NUL or other control character, and every segment a real name (not empty, ".", or ".."), so
// no trailing slash either. Paths from outside (the manifest) that fail this are skipped.
bool isUsableContentPath(std::string_view path);

// Percent-encodes each segment of a usable path for a URL: every byte outside the unreserved set
// (letters, digits, "-", ".", "_", "~") becomes %XX, the slashes stay. Identity for plain names,
// so "?", "#" or a space cannot turn the request into one for another file.
std::string encodeContentPathForUrl(std::string_view path);

// CONTENT_URL() + encoded path + "?t=" + wall-clock milliseconds.
std::string contentDownloadUrl(std::string_view path, long long wallMs);
// MANIFEST_URL() + "?t=" + wall-clock milliseconds.
std::string manifestRequestUrl(long long wallMs);

} // namespace velunta
