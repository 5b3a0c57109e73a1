#pragma once
#include <string>
#include <vector>

#include "platform/text/TextFormat.h"

namespace velunta {

class Fonts;

// One laid-out line: characters [begin, end) (an ending newline belongs to no line).
struct TextLine {
    int begin { 0 };
    int end { 0 };
    float x { 0 };       // left edge in the field, after alignment (includes the gutter)
    float y { 0 };       // top, from the top of the text (no gutter, no scrolling)
    float width { 0 };   // without trailing spaces
    float ascent { 0 };
    float descent { 0 };
    float leading { 0 };
    TextAlign align { TextAlign::LEFT };

    float height() const { return ascent + descent + leading; }
};

// Our own line breaking on the fonts' metrics: explicit newlines, word wrap at spaces (a word
// longer than the line is broken between characters), trailing spaces hang past the edge.
class TextLayout {
public:
    static constexpr float GUTTER = 2; // px between the box and the text on every side

    // Lays out `text`, whose character i has formats[formatOf[i]]. `empty` gives the metrics of
    // a line without characters at the end. wrapWidth <= 0 means no wrapping.
    void build(const std::u32string& text, const std::vector<int>& formatOf, const std::vector<TextFormat>& formats,
               const TextFormat& empty, float wrapWidth, Fonts& fonts);
    // Places every line in a box of `boxWidth` by its alignment.
    void align(float boxWidth);

    const std::vector<TextLine>& lines() const { return m_lines; }
    // Left of character i from its line's left edge, and its advance.
    float charX(int i) const { return m_char_x[i]; }
    float advance(int i) const { return m_advance[i]; }
    float textWidth() const { return m_text_width; }
    float textHeight() const { return m_text_height; }
    // The line holding character (or caret position) i.
    int lineOf(int i) const;

private:
    void closeLine(int begin, int end, const std::u32string& text, const std::vector<int>& formatOf,
                   const std::vector<TextFormat>& formats, const TextFormat& lineFormat, Fonts& fonts);

    std::vector<TextLine> m_lines;
    std::vector<float> m_char_x;
    std::vector<float> m_advance;
    float m_text_width { 0 };
    float m_text_height { 0 };
};

// The pixel size a format's text is rasterised at, drawn at `scale`.
int pixelSizeOf(const TextFormat& f, float scale = 1);

} // namespace velunta
