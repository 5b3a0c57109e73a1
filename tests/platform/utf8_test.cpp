#include <gtest/gtest.h>

#include "platform/text/Utf8.h"

using namespace velunta;

namespace {

constexpr char32_t R = Utf8::REPLACEMENT;

} // namespace

// Each ill-formed piece is one U+FFFD, and decoding resumes right after it.
TEST(Utf8, DecodesWellFormedTextAndReplacesEachIllFormedPiece) {
    struct Case {
        const char* name;
        std::string bytes;
        std::u32string chars;
    };
    const Case cases[] = {
        { "empty", "", U"" },
        { "ascii and a NUL", std::string("a\0b", 3), std::u32string(U"a\0b", 3) },
        { "two, three and four bytes", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", U"\u00E9\u20AC\U0001F600" },
        { "the edges of each length", "\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
          U"\u0080\u07FF\u0800\uFFFF\U00010000\U0010FFFF" },
        { "around the surrogates", "\xED\x9F\xBF\xEE\x80\x80", U"\uD7FF\uE000" },
        // Overlong forms: C0 and C1 never start a character; E0 and F0 need a high enough second byte.
        { "overlong two bytes", "\xC0\x80\xC1\xBF", { R, R, R, R } },
        { "overlong three bytes", "\xE0\x80\x80", { R, R, R } },
        { "overlong four bytes", "\xF0\x8F\xBF\xBF", { R, R, R, R } },
        { "surrogates", "\xED\xA0\x80\xED\xBF\xBF", { R, R, R, R, R, R } },
        { "above U+10FFFF", "\xF4\x90\x80\x80\xF5\x80", { R, R, R, R, R, R } },
        { "bytes that start nothing", "\x80x\xBF\xFE\xFF", { R, U'x', R, R, R } },
        // A character cut short counts once; the byte that cut it starts again.
        { "truncated at the end", "a\xE2\x82", { U'a', R } },
        { "truncated four bytes", "\xF0\x9F\x98", { R } },
        { "truncated before a letter", "\xE2\x82" "A\xC3" "B", { R, U'A', R, U'B' } },
        { "truncated before a new start", "\xE2\xC3\xA9", { R, U'\u00E9' } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Utf8::decode(c.bytes), c.chars);
        EXPECT_EQ(Utf8::length(c.bytes), static_cast<int>(c.chars.size()));
    }
}

TEST(Utf8, EncodesScalarValuesAndReplacesTheRest) {
    EXPECT_EQ(Utf8::encode(U"a\u00E9\u20AC\U0001F600\U0010FFFF"), "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF");
    const std::u32string bad { 0xD800, U'x', 0x110000 };
    EXPECT_EQ(Utf8::encode(bad), "\xEF\xBF\xBDx\xEF\xBF\xBD");
    // What decodes well encodes back to the same bytes.
    const std::string text = "Teks LHO: \xE2\x80\x9C" "laporan\xE2\x80\x9D \xF0\x9F\x8C\xBF";
    EXPECT_EQ(Utf8::encode(Utf8::decode(text)), text);
}

// Sorting by UTF-16 code units: a character above U+FFFF is a surrogate pair, which lies below
// U+E000..U+FFFF although its code point is higher.
TEST(Utf8, CountsUtf16CodeUnits) {
    EXPECT_EQ(Utf8::toUtf16(""), u"");
    EXPECT_EQ(Utf8::toUtf16("a\xC3\xA9\xEF\xBD\x9E"), u"a\u00E9\uFF5E");
    EXPECT_EQ(Utf8::toUtf16("\xF0\x9F\x98\x80"), (std::u16string { 0xD83D, 0xDE00 }));
    EXPECT_EQ(Utf8::toUtf16("\xF4\x8F\xBF\xBF"), (std::u16string { 0xDBFF, 0xDFFF }));
    EXPECT_LT(Utf8::toUtf16("\xF0\x9F\x98\x80"), Utf8::toUtf16("\xEF\xBD\x9E"));
    // An encoded surrogate is ill-formed: it never turns into a lone code unit.
    EXPECT_EQ(Utf8::toUtf16("\xED\xA0\x80"), (std::u16string { 0xFFFD, 0xFFFD, 0xFFFD }));
}

TEST(Utf8, TrimsUnicodeWhiteSpaceAtBothEndsOnly) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        { "", "" },
        { " \t\r\n", "" },
        { " 123 ", "123" },
        { "\xC2\xA0" "Budi Santoso\xE3\x80\x80", "Budi Santoso" },   // no-break and ideographic space
        { "\xE2\x80\x83X IPA 1\xE2\x80\xA8", "X IPA 1" },             // em space, line separator
        { "\xEF\xBB\xBFSMA  Negeri\t1\n", "SMA  Negeri\t1" },          // inner white space stays
        { "\xE2\x80\x8B" "a", "\xE2\x80\x8B" "a" },                    // a zero-width space is not white
        { "\x85" "a", "\x85" "a" },                                   // a stray byte is not U+0085
        { "\xC2\x85" "a\xC2\x85", "a" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utf8::trim(c.in), c.out) << c.in;
}
