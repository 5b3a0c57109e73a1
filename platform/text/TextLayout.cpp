/*
 * Turns styled text into lines: build measures every character, splits the text at newlines and,
 * given a positive wrap width, at spaces, then stacks the lines from y = 0. closeLine reads the x
 * positions and advances that build has just stored, so those must be filled in first. align then
 * sets only each line's x, so it has to follow build, and a new box width needs no new measuring
 * unless the wrap width changes too.
 */
#include "platform/text/TextLayout.h"

#include <algorithm>
#include <cmath>

#include "platform/text/Fonts.h"

namespace velunta {

int pixelSizeOf(const TextFormat& f, float scale) {
    // Size 12 at scale 1.5 gives 18; the floor of 1 keeps tiny sizes from rounding to zero.
    return std::max(1, static_cast<int>(std::lround(f.size * scale)));
}

namespace {

// Ascent, descent and advance of the fonts at a format's size; estimates when no font is there.
struct FontMetrics {
    float ascent { 0 };
    float descent { 0 };
};

FontMetrics fontMetrics(const TextFormat& f, Fonts& fonts) {
    if (FontFace* face = fonts.face(Fonts::PRIMARY, pixelSizeOf(f), f.bold, f.italic))
        return { static_cast<float>(face->ascent()), static_cast<float>(-face->descent()) };
    // Without a face, size 12 gets ascent 11 and descent 3, so lines still have height.
    return { std::round(f.size * 0.9f), std::round(f.size * 0.22f) };
}

float glyphAdvance(char32_t cp, const TextFormat& f, Fonts& fonts) {
    // A tab is measured as one space; there are no tab stops.
    if (cp == U'\t')
        cp = U' ';
    int size = pixelSizeOf(f);
    if (FontFace* face = fonts.faceFor(cp, size, f.bold, f.italic))
        if (const FontFace::Glyph* g = face->glyph(cp))
            return static_cast<float>(g->advance);
    return std::round(f.size * 0.5f);
}

} // namespace

void TextLayout::build(const std::u32string& text, const std::vector<int>& formatOf,
                       const std::vector<TextFormat>& formats, const TextFormat& empty, float wrapWidth,
                       Fonts& fonts) {
    const int n = static_cast<int>(text.size());
    m_lines.clear();
    m_char_x.assign(n, 0);
    m_advance.assign(n, 0);
    for (int i = 0; i < n; ++i)
        if (text[i] != U'\n')
            m_advance[i] = glyphAdvance(text[i], formats[formatOf[i]], fonts);

    const bool wrap = wrapWidth > 0;
    int i = 0;
    while (true) {
        // One paragraph: [i, paraEnd), paraEnd at a newline or the end.
        int paraEnd = i;
        while (paraEnd < n && text[paraEnd] != U'\n')
            ++paraEnd;
        int lineStart = i;
        // Runs at least once, so an empty paragraph still gets its line.
        do {
            float width = 0;
            int breakAt = -1; // first character after the last space of the line so far
            int j = lineStart;
            for (; j < paraEnd; ++j) {
                // Spaces never overflow a line, and j > lineStart keeps at least one character on
                // it, so the loop always advances. The 0.01 absorbs float error when text fits
                // exactly.
                if (wrap && text[j] != U' ' && j > lineStart && width + m_advance[j] > wrapWidth + 0.01f)
                    break;
                m_char_x[j] = width;
                width += m_advance[j];
                if (text[j] == U' ')
                    breakAt = j + 1;
            }
            int lineEnd = j;
            // With advances of 6 and a wrap width of 30, "ab cde" overflows at 'e' and goes back
            // to index 3, giving "ab " and "cde". A word with no space before it is cut where it
            // overflows. Characters moved down get their x rewritten by the next pass.
            if (j < paraEnd && breakAt > lineStart)
                lineEnd = breakAt;
            const TextFormat& lf = lineStart < n ? formats[formatOf[lineStart]] : empty;
            closeLine(lineStart, lineEnd, text, formatOf, formats, lf, fonts);
            lineStart = lineEnd;
        } while (lineStart < paraEnd);
        if (paraEnd >= n)
            break;
        i = paraEnd + 1; // past the newline; a newline at the very end opens an empty line
        if (i == n) {
            closeLine(n, n, text, formatOf, formats, formats[formatOf[n - 1]], fonts);
            break;
        }
    }

    m_text_width = 0;
    m_text_height = 0;
    float y = 0;
    for (size_t k = 0; k < m_lines.size(); ++k) {
        TextLine& l = m_lines[k];
        l.y = y;
        y += l.height();
        m_text_width = std::max(m_text_width, l.width);
        m_text_height = y - (k + 1 == m_lines.size() ? l.leading : 0);
    }
}

void TextLayout::closeLine(int begin, int end, const std::u32string& text, const std::vector<int>& formatOf,
                           const std::vector<TextFormat>& formats, const TextFormat& lineFormat, Fonts& fonts) {
    TextLine l;
    l.begin = begin;
    l.end = end;
    l.leading = lineFormat.leading;
    l.align = lineFormat.align;
    FontMetrics base = fontMetrics(lineFormat, fonts);
    l.ascent = base.ascent;
    l.descent = base.descent;
    const TextFormat* last = &lineFormat;
    for (int k = begin; k < end; ++k) {
        const TextFormat& f = formats[formatOf[k]];
        // Comparing addresses skips the font lookup while the format stays the same.
        if (&f != last) {
            FontMetrics m = fontMetrics(f, fonts);
            l.ascent = std::max(l.ascent, m.ascent);
            l.descent = std::max(l.descent, m.descent);
            last = &f;
        }
    }
    // Trailing blanks stay in the line's range but not in its width, so they don't shift centred
    // or right-aligned text.
    int visibleEnd = end;
    while (visibleEnd > begin && (text[visibleEnd - 1] == U' ' || text[visibleEnd - 1] == U'\t'))
        --visibleEnd;
    l.width = visibleEnd > begin ? m_char_x[visibleEnd - 1] + m_advance[visibleEnd - 1] : 0;
    m_lines.push_back(l);
}

void TextLayout::align(float boxWidth) {
    float avail = boxWidth - 2 * GUTTER;
    for (TextLine& l : m_lines) {
        // A line wider than the box gets no room and starts at the left gutter whatever its
        // alignment.
        float room = std::max(0.0f, avail - l.width);
        switch (l.align) {
        case TextAlign::LEFT: l.x = GUTTER; break;
        case TextAlign::CENTER: l.x = GUTTER + std::floor(room / 2); break;
        case TextAlign::RIGHT: l.x = GUTTER + room; break;
        }
    }
}

int TextLayout::lineOf(int i) const {
    for (size_t k = 0; k < m_lines.size(); ++k)
        if (i < m_lines[k].end || (k + 1 < m_lines.size() && i < m_lines[k + 1].begin))
            return static_cast<int>(k);
    return m_lines.empty() ? 0 : static_cast<int>(m_lines.size()) - 1;
}

} // namespace velunta
