/*
 * Draws characters from one FreeType face and keeps the results as 8-bit coverage pictures keyed
 * by code point. A lookup that misses loads and renders the glyph, asks the owning Fonts to
 * account for its bytes, then stores it. That accounting can empty the caches of all faces, so the
 * order matters.
 */
#include "platform/text/FontFace.h"

#include <cstdlib>
#include <cstring>

#include "platform/text/FreeTypeApi.h"
#include "platform/text/Fonts.h"

namespace velunta {

namespace {

// FreeType's 26.6 fixed point to whole pixels.
int ceilPixels(FT_Pos v) {
    // Rounds up: 64 gives 1 and 65 gives 2. Negative values round towards zero, so -200 (-3.125
    // pixels) gives -3.
    return static_cast<int>((v + 63) >> 6);
}

} // namespace

FontFace::FontFace(FT_Face face, Fonts& owner) : m_face(face), m_owner(owner) {
    const FT_Size_Metrics& m = face->size->metrics;
    // Scalable faces give these in design units, which y_scale turns into 26.6 pixels; bitmap
    // faces have them in 26.6 already.
    if (FT_IS_SCALABLE(face)) {
        m_ascent = ceilPixels(freetype().MulFix(face->ascender, m.y_scale));
        m_descent = ceilPixels(freetype().MulFix(face->descender, m.y_scale));
    } else {
        m_ascent = ceilPixels(m.ascender);
        m_descent = ceilPixels(m.descender);
    }
}

FontFace::~FontFace() {
    dropGlyphs();
    freetype().Done_Face(m_face);
}

bool FontFace::provides(char32_t cp) const {
    return freetype().Get_Char_Index(m_face, cp) != 0;
}

void FontFace::dropGlyphs() {
    m_glyphs.clear();
}

const FontFace::Glyph* FontFace::glyph(char32_t cp) {
    if (auto it = m_glyphs.find(cp); it != m_glyphs.end())
        return &it->second;
    const FreeTypeApi& ft = freetype();
    if (ft.Load_Glyph(m_face, ft.Get_Char_Index(m_face, cp), FT_LOAD_DEFAULT) != 0)
        return nullptr;
    FT_GlyphSlot slot = m_face->glyph;
    Glyph g;
    g.advance = ceilPixels(slot->metrics.horiAdvance);
    if (slot->format != FT_GLYPH_FORMAT_BITMAP && ft.Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
        return nullptr;
    const FT_Bitmap& b = slot->bitmap;
    // A bitmap in another pixel mode is kept with its advance and an empty picture.
    if (b.pixel_mode == FT_PIXEL_MODE_GRAY || b.pixel_mode == FT_PIXEL_MODE_MONO) {
        g.left = slot->bitmap_left;
        g.top = slot->bitmap_top;
        g.width = static_cast<int>(b.width);
        g.rows = static_cast<int>(b.rows);
        g.coverage.resize(static_cast<size_t>(g.width) * g.rows);
        const int pitch = std::abs(b.pitch);
        for (int y = 0; y < g.rows; ++y) {
            const unsigned char* row = b.buffer + static_cast<ptrdiff_t>(b.pitch < 0 ? g.rows - 1 - y : y) * pitch;
            uint8_t* out = g.coverage.data() + static_cast<size_t>(y) * g.width;
            // Mono rows pack eight pixels to a byte, highest bit first: x = 10 tests 0x20 in
            // row[1].
            if (b.pixel_mode == FT_PIXEL_MODE_GRAY)
                std::memcpy(out, row, static_cast<size_t>(g.width));
            else
                for (int x = 0; x < g.width; ++x)
                    out[x] = (row[x >> 3] & (0x80 >> (x & 7))) ? 255 : 0;
        }
    }
    // Must come before the emplace: it may clear m_glyphs, which would leave the returned pointer
    // dangling.
    m_owner.makeRoomForGlyph(g.coverage.size());
    return &m_glyphs.emplace(cp, std::move(g)).first->second;
}

} // namespace velunta
