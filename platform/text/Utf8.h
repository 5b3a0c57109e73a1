#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace velunta {

// UTF-8 as the app reads and writes it. Well-formed UTF-8 is what Unicode's table of byte
// sequences allows: no overlong forms, no surrogates (U+D800..U+DFFF), nothing above U+10FFFF.
// Every ill-formed piece becomes one U+FFFD: a byte that cannot start a sequence, or the longest
// start of a sequence that breaks off (a truncated character counts once, the byte that broke it
// is read again as a start).
class Utf8 {
public:
    static constexpr char32_t REPLACEMENT = U'\uFFFD';

    // The character starting at byte `at` of `text` (at < text.size()); moves `at` past it.
    static char32_t next(std::string_view text, size_t& at);

    static std::u32string decode(std::string_view text);
    // Characters outside Unicode's scalar values are written as U+FFFD.
    static std::string encode(std::u32string_view text);
    // UTF-16 code units, characters above U+FFFF as surrogate pairs.
    static std::u16string toUtf16(std::string_view text);
    // Characters, counted as decode() counts them.
    static int length(std::string_view text);

    // Unicode's white space (blank, tab, line breaks, no-break and ideographic spaces and the
    // like), and the zero-width no-break space U+FEFF, which pasted text often carries.
    static bool isWhiteSpace(char32_t c);
    // The text without the white space at its start and at its end; inside it stays as it is.
    static std::string trim(std::string_view text);
};

} // namespace velunta
