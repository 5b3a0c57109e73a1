#include "common/ContentPaths.h"

#include "common/AppConstants.h"

namespace velunta {

bool isUsableContentPath(std::string_view path) {
    if (path.empty() || path.front() == '/')
        return false;
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f || c == '\\')
            return false;
    }
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string_view seg = path.substr(start, slash == std::string_view::npos ? slash : slash - start);
        if (seg.empty() || seg == "." || seg == "..")
            return false;
        if (slash == std::string_view::npos)
            return true;
        start = slash + 1;
    }
}

std::string encodeContentPathForUrl(std::string_view path) {
    static constexpr char HEX[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(path.size());
    for (unsigned char c : path) {
        bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                     c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

std::string contentDownloadUrl(std::string_view path, long long wallMs) {
    return CONTENT_URL() + encodeContentPathForUrl(path) + "?t=" + std::to_string(wallMs);
}

std::string manifestRequestUrl(long long wallMs) { return MANIFEST_URL() + "?t=" + std::to_string(wallMs); }

} // namespace velunta
