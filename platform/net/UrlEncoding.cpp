/*
 * Builds percent-encoded text byte by byte; paths and form bodies both pass their pieces through
 * encodeComponent and add the separators themselves.
 */
#include "platform/net/UrlEncoding.h"

namespace velunta {

std::string UrlEncoding::encodeComponent(std::string_view text) {
    static const char* HEX = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-';
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // High four bits first: a space, 0x20, becomes "%20". The unsigned loop variable keeps
            // both indexes within 0 to 15.
            out += HEX[c >> 4];
            out += HEX[c & 15];
        }
    }
    return out;
}

std::string UrlEncoding::encodePath(std::string_view path) {
    std::string out;
    size_t start = 0;
    for (;;) {
        size_t end = path.find('/', start);
        // Empty segments survive, so "a//b" keeps both slashes.
        out += encodeComponent(path.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        if (end == std::string_view::npos)
            break;
        out += '/';
        start = end + 1;
    }
    return out;
}

std::string UrlEncoding::formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    std::string out;
    for (const auto& [name, value] : fields) {
        // Even a field with an empty name and value writes "=", so only the first field finds this
        // empty.
        if (!out.empty())
            out += '&';
        out += encodeComponent(name);
        out += '=';
        out += encodeComponent(value);
    }
    return out;
}

} // namespace velunta
