/*
 * Joins the host, read from Platform on every call, to fixed paths; SERVER_BASE() ends in a slash,
 * so suffixes have none.
 */
#include "common/AppConstants.h"

#include "platform/core/Platform.h"

namespace velunta {

std::string SERVER_BASE() { return Platform::get().serverHost + std::string(CONTENT_SERVICE_PATH); }
std::string MANIFEST_URL() { return SERVER_BASE() + "manifest.json"; }
std::string CONTENT_URL() { return SERVER_BASE() + "content/"; }
std::string SCHOOL_DATA_BASE() {
    return Platform::get().serverHost + "/";
}

} // namespace velunta
