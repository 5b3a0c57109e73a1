/*
 * Converts between UTF-8, UTF-32 and UTF-16 and trims white space, with one strict decoder,
 * next(), beneath every function that reads UTF-8. Those functions loop while the offset is below
 * the size, and next() consumes at least one byte even on bad input, so the loops end. Malformed
 * text is not reported to the caller; it shows up as U+FFFD in the result.
 */
#include "platform/text/Utf8.h"

#include <algorithm>

namespace velunta {

namespace {

bool isScalarValue(char32_t c) { return c <= 0x10FFFF && (c < 0xD800 || c > 0xDFFF); }

void append(std::string& out, char32_t c) {
    // Replaced before the length is chosen, so the substitute goes through the three-byte branch
    // like any other character of its range.
    if (!isScalarValue(c))
        c = Utf8::REPLACEMENT;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // For U+20AC the three parts are 0x2, 0x02 and 0x2C, which gives the bytes E2 82 AC.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

} // namespace

char32_t Utf8::next(std::string_view text, size_t& at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(at++);
    if (lead < 0x80)
        return lead;
    // The continuation bytes after the lead, and the range the first of them must lie in: that
    // range is what rules out overlong forms (E0, F0), surrogates (ED) and values above U+10FFFF (F4).
    int more = 0;
    unsigned char low = 0x80, high = 0xBF;
    char32_t c = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2, c = lead & 0x0F;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3, c = lead & 0x07;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return REPLACEMENT;
    }
    for (int k = 0; k < more; ++k) {
        // The byte that fails is not consumed: E2 82 41 yields one U+FFFD for the first two bytes,
        // and the next call reads 41 as "A".
        if (at >= text.size() || byte(at) < low || byte(at) > high)
            return REPLACEMENT;
        c = (c << 6) | (byte(at++) & 0x3F);
        // The narrowed range holds for the first continuation byte only. F4 8F BF BF is U+10FFFF,
        // and its third byte would be refused if high stayed at 8F.
        low = 0x80, high = 0xBF;
    }
    return c;
}

std::u32string Utf8::decode(std::string_view text) {
    std::u32string out;
    // Each character uses up at least one byte, so the byte count is an upper bound and the string
    // does not grow again.
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();)
        out.push_back(next(text, at));
    return out;
}

std::string Utf8::encode(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text)
        append(out, c);
    return out;
}

std::u16string Utf8::toUtf16(std::string_view text) {
    std::u16string out;
    out.reserve(text.size());
    for (size_t at = 0; at < text.size();) {
        char32_t c = next(text, at);
        if (c >= 0x10000) {
            // U+1F600 becomes 0xF600 here; its upper ten bits, 0x3D, give D83D and its lower ten,
            // 0x200, give DE00.
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

int Utf8::length(std::string_view text) {
    int n = 0;
    for (size_t at = 0; at < text.size(); ++n)
        next(text, at);
    return n;
}

bool Utf8::isWhiteSpace(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000 || c == 0xFEFF;
}

std::string Utf8::trim(std::string_view text) {
    // Starting with begin at the far end and end at 0 means that empty or all-blank text leaves
    // begin >= end, which returns an empty string. Ill-formed bytes decode to U+FFFD, count as
    // text and are kept as they were.
    size_t begin = text.size();
    size_t end = 0;
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        if (!isWhiteSpace(next(text, at))) {
            begin = std::min(begin, start);
            end = at;
        }
    }
    return begin < end ? std::string(text.substr(begin, end - begin)) : std::string();
}

} // namespace velunta
