#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velunta {

// Percent-encoding for the addresses the app builds.
class UrlEncoding {
public:
    // Every byte outside [A-Za-z0-9._-] becomes %XX.
    static std::string encodeComponent(std::string_view text);
    // Encodes each "/"-separated segment of a relative path, keeping the separators, so that
    // "?", "#", "%" or spaces in a name stay part of that name.
    static std::string encodePath(std::string_view relativePath);
    // application/x-www-form-urlencoded body: name=value pairs joined by "&".
    static std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields);
};

} // namespace velunta
