#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/display/Stage.h"

namespace velunta {

// Shell-wide constants.
inline constexpr std::string_view APP_VERSION = "1.0.18";

// The logical stage: every layout is in these absolute coordinates.
inline constexpr int STAGE_W = Stage::WIDTH;
inline constexpr int STAGE_H = Stage::HEIGHT;
// The stage's own colour, shown where nothing is drawn: every screen covers the stage with its own
// background, so it shows only while a page fades in or out, and then as a dark fade.
inline constexpr uint32_t STAGE_COLOUR = 0x000000;

// Path of the content service on the server, in front of the manifest and the content files.
inline constexpr std::string_view CONTENT_SERVICE_PATH = "/struktur/";

// The server's addresses. The host part (scheme://host[:port]) is the build setting held in
// Platform::serverHost, so these are computed, not literal: SERVER_BASE() is the host followed by
// "/struktur/", MANIFEST_URL() and CONTENT_URL() hang off it. (The HTTP client takes plain http only
// to this computer, the stand-in server; any other server is https with its peer verified.)
std::string SERVER_BASE();
std::string MANIFEST_URL();
std::string CONTENT_URL();

// The school-data server is the same scheme and host: SCHOOL_DATA_BASE() is the host followed by
// "/", and every score and worksheet address is it followed by a path without a leading slash
// ("server_api/nilai_lho/save_diagnostik.php", "server_api/lho/get_lho.php"); the gallery web page
// is SCHOOL_DATA_BASE() + "#karya".
std::string SCHOOL_DATA_BASE();

} // namespace velunta
