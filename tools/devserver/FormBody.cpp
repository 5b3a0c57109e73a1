/*
 * Splits URL-encoded form bodies into decoded name and value pairs, and offers separate checks on
 * media type, UTF-8 and blank text. The functions share no state and can be called in any order.
 * Decoding yields raw bytes without checking their encoding, so a caller that needs text has to
 * ask isUtf8.
 */
#include "FormBody.h"

#include "RequestLog.h"

#include <cstdint>

namespace velunta {

namespace {

// A single pass, so decoded output is not decoded again: "%2541" becomes "%41". A '%' without two
// hex digits after it stays as it is.
std::string decodeComponent(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && RequestLog::hexDigit(text[i + 1]) >= 0 &&
                   RequestLog::hexDigit(text[i + 2]) >= 0) {
            out += char(RequestLog::hexDigit(text[i + 1]) * 16 + RequestLog::hexDigit(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

bool isAsciiSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

// Splits before decoding, so an encoded "%26" or "%3D" stays data. "a=1&&b&c=x=y" gives (a, 1),
// (b, empty) and (c, x=y).
FormFields FormBody::decode(std::string_view body) {
    FormFields fields;
    size_t start = 0;
    while (start <= body.size()) {
        size_t amp = body.find('&', start);
        std::string_view piece =
            body.substr(start, amp == std::string_view::npos ? std::string_view::npos : amp - start);
        if (!piece.empty()) {
            size_t eq = piece.find('=');
            if (eq == std::string_view::npos)
                fields.emplace_back(decodeComponent(piece), "");
            else
                fields.emplace_back(decodeComponent(piece.substr(0, eq)),
                                    decodeComponent(piece.substr(eq + 1)));
        }
        if (amp == std::string_view::npos)
            break;
        start = amp + 1;
    }
    return fields;
}

// Drops the parameters and lowers ASCII letters: "Text/HTML; charset=utf-8" gives "text/html".
std::string FormBody::mediaType(std::string_view contentType) {
    std::string type;
    for (char c : contentType.substr(0, contentType.find(';'))) {
        if (isAsciiSpace(c))
            continue;
        type += (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
    }
    return type;
}

bool FormBody::isUtf8(std::string_view text) {
    size_t i = 0;
    while (i < text.size()) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int length = 0;
        uint32_t code = 0, minimum = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2, code = c & 0x1F, minimum = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3, code = c & 0x0F, minimum = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4, code = c & 0x07, minimum = 0x10000;
        } else {
            return false;
        }
        // Refuses a sequence cut off by the end before its missing bytes are read.
        if (i + size_t(length) > text.size())
            return false;
        for (int k = 1; k < length; ++k) {
            unsigned char next = static_cast<unsigned char>(text[i + size_t(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            code = (code << 6) | (next & 0x3F);
        }
        // The minimum catches overlong forms: E0 80 80 decodes to 0, below 0x800. Surrogates are
        // refused too.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += size_t(length);
    }
    return true;
}

// Empty text counts as blank.
bool FormBody::isBlank(std::string_view text) {
    for (char c : text)
        if (!isAsciiSpace(c))
            return false;
    return true;
}

} // namespace velunta
