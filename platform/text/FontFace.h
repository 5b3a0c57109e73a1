#pragma once
#include <cstddef>
#include <cstdint>
#include <unordered_map>
#include <vector>

typedef struct FT_FaceRec_* FT_Face;

namespace velunta {

class Fonts;

// One font file at one pixel size, with the glyphs drawn from it so far. Made and kept by Fonts.
class FontFace {
public:
    struct Glyph {
        // How far the pen moves on, in whole pixels.
        int advance { 0 };
        // Its coverage picture (rows x width, 0 to 255), whose top-left lies `left` pixels right
        // of the pen and `top` pixels above the baseline.
        int left { 0 }, top { 0 }, width { 0 }, rows { 0 };
        std::vector<uint8_t> coverage;
    };

    ~FontFace();
    FontFace(const FontFace&) = delete;
    FontFace& operator=(const FontFace&) = delete;

    // Pixels above the baseline and below it (negative), as the font's own design gives them.
    int ascent() const { return m_ascent; }
    int descent() const { return m_descent; }
    // Whether the file has a glyph for `cp`.
    bool provides(char32_t cp) const;
    // The glyph for `cp`, the font's missing-glyph box when it has none; null when the font
    // cannot draw it. Valid until the next glyph() of any face of the same Fonts.
    const Glyph* glyph(char32_t cp);

private:
    friend class Fonts;
    FontFace(FT_Face face, Fonts& owner);
    void dropGlyphs();

    FT_Face m_face;
    Fonts& m_owner;
    int m_ascent { 0 };
    int m_descent { 0 };
    std::unordered_map<char32_t, Glyph> m_glyphs;
};

} // namespace velunta
