#pragma once
#include <string>
#include <string_view>

namespace velunta {

// Shell-wide constants.
inline constexpr std::string_view APP_VERSION = "1.0.18";

// The logical stage: every layout is in these absolute coordinates.
inline constexpr int STAGE_W = 1280;
inline constexpr int STAGE_H = 720;
inline constexpr int STAGE_FPS = 30;

// Pictures the main menu and the Materi Inti menu count before they show.
inline constexpr int REQUIRED_MENU_COUNT = 18;
inline constexpr int REQUIRED_MATERI_COUNT = 13;

// Path of the content service on the server, in front of the manifest and the content files.
inline constexpr std::string_view CONTENT_SERVICE_PATH = "/struktur/";

// The server's addresses. The host part (scheme://host[:port]) is the build setting held in
// Platform::serverHost, so these are computed, not literal: SERVER_BASE() is the host followed by
// "/struktur/", MANIFEST_URL() and CONTENT_URL() hang off it.
std::string SERVER_BASE();
std::string MANIFEST_URL();
std::string CONTENT_URL();

// Whether a server host may be talked to: https anywhere, plain http only on a loopback host
// (the stand-in server). Anything else is refused as if the server could not be reached.
bool isAllowedServerHost(std::string_view host);

} // namespace velunta
