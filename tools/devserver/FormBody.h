#pragma once
// Reading what a client posts: form-encoded bodies, media types and UTF-8 texts.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace velunta {

using FormFields = std::vector<std::pair<std::string, std::string>>;

class FormBody {
  public:
    // An application/x-www-form-urlencoded body as browsers read it: pairs split at "&" (empty
    // pieces skipped), name and value at the first "=", "+" for a space, %XX decoded and a "%"
    // that starts no escape kept as it is. Any bytes give a result; nothing is refused here.
    static FormFields decode(std::string_view body);

    // The media type of a Content-Type header, lower-case, without parameters or blanks.
    static std::string mediaType(std::string_view contentType);

    // Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
    // surrogates, nothing above U+10FFFF.
    static bool isUtf8(std::string_view text);

    // True when nothing is left of the text once the ASCII white space at both ends is removed.
    static bool isBlank(std::string_view text);
};

} // namespace velunta
