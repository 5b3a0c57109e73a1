/*
 * Builds request addresses, encoding the path before the query is added, so a "?" in a name cannot
 * start it.
 */
#include "common/ContentPaths.h"

#include "common/AppConstants.h"
#include "platform/net/UrlEncoding.h"

namespace velunta {

std::string manifestRequestUrl(long long wallMs) { return MANIFEST_URL() + "?t=" + std::to_string(wallMs); }

std::string contentDownloadUrl(std::string_view path, long long wallMs) {
    return CONTENT_URL() + UrlEncoding::encodePath(path) + "?t=" + std::to_string(wallMs);
}

} // namespace velunta
