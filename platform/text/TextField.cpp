/*
 * Holds editable, formatted text and draws it through a cached texture. Text lives as code points
 * in m_text, with a parallel m_format_of that gives each one an index into m_formats; the two must
 * stay the same length. Changes to text, format or box go through relayout(), while typed input is
 * filtered first and ends in userEdited(), which also reports the change. Visible changes raise
 * m_content_generation, and render() compares it with the texture's to decide whether to rasterise
 * again. Scroll lines count from 1, but layout lines from 0.
 */
#include "platform/text/TextField.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/display/RenderContext.h"
#include "platform/display/Stage.h"
#include "platform/text/Fonts.h"
#include "platform/text/Utf8.h"

namespace velunta {

namespace {

// "\r\n" and "\r" become "\n".
std::u32string normaliseNewlines(const std::u32string& s) {
    // "a\r\nb\rc" becomes "a\nb\nc": the pair counts as one break, so the \n after a \r is
    // skipped.
    std::u32string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == U'\r') {
            out.push_back(U'\n');
            if (i + 1 < s.size() && s[i + 1] == U'\n')
                ++i;
        } else {
            out.push_back(s[i]);
        }
    }
    return out;
}

// Scales each channel by the alpha, rounding down: a channel of 200 at alpha 128 becomes 100.
uint32_t premultiplied(uint32_t rgb, unsigned a) {
    unsigned r = ((rgb >> 16) & 0xFF) * a / 255, g = ((rgb >> 8) & 0xFF) * a / 255, b = (rgb & 0xFF) * a / 255;
    return (a << 24) | (r << 16) | (g << 8) | b;
}

// Source-over of colour `rgb` at coverage `a` onto a premultiplied pixel.
void blend(uint32_t& dst, uint32_t rgb, unsigned a) {
    if (a == 0)
        return;
    if (a == 255) {
        dst = 0xFF000000u | (rgb & 0xFFFFFF);
        return;
    }
    uint32_t src = premultiplied(rgb, a);
    unsigned inv = 255 - a;
    auto ch = [&](int shift) {
        unsigned s = (src >> shift) & 0xFF, d = (dst >> shift) & 0xFF;
        // Adding 127 rounds the division to nearest. White at coverage 128 over opaque black gives
        // alpha 128 + 127 = 255 and colour 128, so an opaque pixel stays opaque.
        return std::min(255u, s + (d * inv + 127) / 255) << shift;
    };
    dst = ch(24) | ch(16) | ch(8) | ch(0);
}

void fillRect(std::vector<uint32_t>& px, int w, int h, int x0, int y0, int x1, int y1, uint32_t rgb) {
    // x1 and y1 are exclusive. Clipping to the picture keeps the writes inside px, and a rectangle
    // wholly outside leaves the loops empty.
    x0 = std::max(0, x0), y0 = std::max(0, y0), x1 = std::min(w, x1), y1 = std::min(h, y1);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            blend(px[static_cast<size_t>(y) * w + x], rgb, 255);
}

} // namespace

// The first relayout() runs here because scrolling, hit tests and drawing index the layout's
// lines, even for a field with no text.
TextField::TextField() {
    m_formats.push_back(m_default_format);
    relayout();
    addEventListener(events::MOUSE_DOWN, [this](Event& e) {
        if (m_type != TextFieldType::INPUT || !m_selectable)
            return;
        // The cast gives null for a field that is not on a stage; the caret still moves then,
        // without taking focus.
        if (auto* stage = dynamic_cast<Stage*>(root()))
            stage->setFocus(this);
        setCaretIndex(charIndexAt(e.localX, e.localY));
    });
    addEventListener(events::MOUSE_WHEEL, [this](Event& e) {
        // A positive delta scrolls towards the first line.
        if (m_mouse_wheel_enabled)
            setScrollV(m_scroll_v - e.delta);
    });
    addEventListener("focusIn", [this](Event&) {
        if (m_type != TextFieldType::INPUT)
            return;
        m_focused = true;
        startBlink();
        invalidate();
    });
    addEventListener("focusOut", [this](Event&) {
        m_focused = false;
        stopBlink();
        invalidate();
    });
    addEventListener(events::KEY_DOWN, [this](Event& e) {
        // The target check ignores keys that reach this listener but were sent to another object.
        if (m_focused && m_type == TextFieldType::INPUT && e.target == this)
            handleKey(e.key);
    });
    addEventListener(events::TEXT_INPUT, [this](Event& e) {
        if (m_focused && m_type == TextFieldType::INPUT && e.target == this)
            insertTyped(normaliseNewlines(Utf8::decode(e.text)));
    });
}

TextField::~TextField() {
    // The frame handler captures this, so it must be gone before the field is.
    stopBlink();
    dropTexture();
}

Fonts& TextField::fonts() const { return Fonts::current(); }

// ---- text and formats ----------------------------------------------------------------------

std::string TextField::text() const { return Utf8::encode(m_text); }

// Replaces the text and drops formats set on ranges. The caret stays where it was unless the new
// text is shorter. The typing limits (restrict, maximum length) are not applied, and no CHANGE
// event is sent.
void TextField::setText(const std::string& utf8) {
    m_text = normaliseNewlines(Utf8::decode(utf8));
    m_formats.assign(1, m_default_format);
    m_format_of.assign(m_text.size(), 0);
    m_caret = std::min(m_caret, length());
    relayout();
}

void TextField::setDefaultTextFormat(const TextFormat& f) {
    m_default_format = f;
    // Existing characters keep their own formats, so the default affects the layout only while the
    // field is empty.
    if (m_text.empty())
        relayout();
}

int TextField::formatIndex(const TextFormat& f) {
    for (size_t i = 0; i < m_formats.size(); ++i)
        if (m_formats[i] == f)
            return static_cast<int>(i);
    m_formats.push_back(f);
    return static_cast<int>(m_formats.size()) - 1;
}

// Renumbers formats in order of first use and drops the unused ones: indices {3, 3, 1} become {0,
// 0, 1}, with formats 3 and 1 kept. Indices held from before the call are stale afterwards. The
// list is left with at least one entry.
void TextField::compactFormats() {
    std::vector<TextFormat> used;
    std::vector<int> remap(m_formats.size(), -1);
    for (int& idx : m_format_of) {
        if (remap[idx] < 0) {
            remap[idx] = static_cast<int>(used.size());
            used.push_back(m_formats[idx]);
        }
        idx = remap[idx];
    }
    if (used.empty())
        used.push_back(m_default_format);
    m_formats = std::move(used);
}

void TextField::setTextFormat(const TextFormat& f, int begin, int end) {
    // A negative or too large end means the end of the text, so on 5 characters (2, -1) formats
    // characters 2 to 4.
    if (end < 0 || end > length())
        end = length();
    begin = std::clamp(begin, 0, end);
    if (begin == end)
        return;
    int idx = formatIndex(f);
    std::fill(m_format_of.begin() + begin, m_format_of.begin() + end, idx);
    // Runs after the fill, since compacting would make idx point at the wrong format. It keeps
    // repeated restyling from growing the list without bound.
    if (m_formats.size() > 32)
        compactFormats();
    relayout();
}

const TextFormat& TextField::textFormatAt(int index) const {
    if (index < 0 || index >= length())
        return m_default_format;
    return m_formats[m_format_of[index]];
}

// ---- box and layout ------------------------------------------------------------------------

void TextField::setBoxWidth(float w) {
    w = std::max(0.0f, w);
    if (w != m_box_width) {
        m_box_width = w;
        relayout();
    }
}

void TextField::setBoxHeight(float h) {
    h = std::max(0.0f, h);
    if (h != m_box_height) {
        m_box_height = h;
        relayout();
    }
}

void TextField::setWordWrap(bool v) {
    if (v != m_word_wrap) {
        m_word_wrap = v;
        relayout();
    }
}

void TextField::setAutoSize(AutoSize v) {
    if (v != m_auto_size) {
        m_auto_size = v;
        relayout();
    }
}

// These settings change the look but not the line positions, so raising the generation and asking
// for a redraw is enough.
#define VELUNTA_LOOK_SETTER(fn, type, field)                                                            \
    void TextField::fn(type v) {                                                                        \
        if (field != v) {                                                                               \
            field = v;                                                                                  \
            ++m_content_generation;                                                                     \
            invalidate();                                                                               \
        }                                                                                               \
    }
VELUNTA_LOOK_SETTER(setBackground, bool, m_background)
VELUNTA_LOOK_SETTER(setBackgroundColour, uint32_t, m_background_colour)
VELUNTA_LOOK_SETTER(setBorder, bool, m_border)
VELUNTA_LOOK_SETTER(setBorderColour, uint32_t, m_border_colour)
#undef VELUNTA_LOOK_SETTER

void TextField::relayout() {
    // A wrap width of 0 means no wrapping; the minimum of 1 keeps a very narrow wrapped box from
    // turning into that case.
    float wrapWidth = m_word_wrap ? std::max(1.0f, m_box_width - 2 * TextLayout::GUTTER) : 0;
    m_layout.build(m_text, m_format_of, m_formats, m_default_format, wrapWidth, fonts());
    // The order counts: auto-size may change the box width that align() uses, and both scroll
    // limits depend on the final box and line positions.
    applyAutoSize();
    m_layout.align(m_box_width);
    m_scroll_v = std::clamp(m_scroll_v, 1, maxScrollV());
    clampScrollH();
    ++m_content_generation;
    invalidate();
}

// The limit is how far the widest-reaching line runs past the right gutter. Fields that wrap or
// take no input are set back to 0.
void TextField::clampScrollH() {
    float most = 0;
    if (m_type == TextFieldType::INPUT && !m_word_wrap)
        for (const TextLine& l : m_layout.lines())
            most = std::max(most, l.x + l.width - (m_box_width - TextLayout::GUTTER));
    m_scroll_h = std::clamp(m_scroll_h, 0.0f, std::max(0.0f, most));
}

void TextField::applyAutoSize() {
    if (m_auto_size == AutoSize::NONE)
        return;
    m_box_height = std::ceil(m_layout.textHeight() + 2 * TextLayout::GUTTER);
    // With word wrap the width is an input to the layout, so just the height follows the text.
    if (m_word_wrap)
        return;
    float oldWidth = m_box_width;
    m_box_width = std::ceil(m_layout.textWidth() + 2 * TextLayout::GUTTER);
    // x is in the parent's units, hence the scale. Shrinking from 100 to 60 at scale 2 frees 80:
    // CENTER moves x by 40 to keep the middle in place, RIGHT by 80 to keep the right edge.
    float shift = (oldWidth - m_box_width) * scaleX();
    if (m_auto_size == AutoSize::CENTER)
        setX(x() + shift / 2);
    else if (m_auto_size == AutoSize::RIGHT)
        setX(x() + shift);
}

std::string TextField::lineText(int line) const {
    if (line < 0 || line >= numLines())
        return {};
    const TextLine& l = m_layout.lines()[line];
    return Utf8::encode(std::u32string_view(m_text).substr(l.begin, l.end - l.begin));
}

LineMetrics TextField::lineMetrics(int line) const {
    if (line < 0 || line >= numLines())
        return {};
    const TextLine& l = m_layout.lines()[line];
    return { l.x, l.width, l.height(), l.ascent, l.descent, l.leading };
}

Rect TextField::charBoundaries(int i) const {
    if (i < 0 || i >= length())
        return {};
    const auto& lines = m_layout.lines();
    const TextLine& l = lines[m_layout.lineOf(i)];
    // Both scroll offsets are taken off, so a character scrolled out of view gets a rectangle
    // outside the box.
    float top = lines[m_scroll_v - 1].y;
    return { l.x + m_layout.charX(i) - m_scroll_h, TextLayout::GUTTER + l.y - top, m_layout.advance(i), l.ascent + l.descent };
}

// ---- scrolling -----------------------------------------------------------------------------

int TextField::maxScrollV() const {
    const auto& lines = m_layout.lines();
    float avail = m_box_height - 2 * TextLayout::GUTTER;
    int n = static_cast<int>(lines.size());
    if (n == 0)
        return 1;
    float bottom = lines[n - 1].y + lines[n - 1].ascent + lines[n - 1].descent;
    int top = n - 1;
    while (top > 0 && bottom - lines[top - 1].y <= avail + 0.5f)
        --top;
    return top + 1;
}

int TextField::bottomScrollV() const {
    const auto& lines = m_layout.lines();
    float avail = m_box_height - 2 * TextLayout::GUTTER;
    int t = m_scroll_v - 1;
    int j = t;
    while (j + 1 < static_cast<int>(lines.size()) &&
           lines[j + 1].y + lines[j + 1].ascent + lines[j + 1].descent - lines[t].y <= avail + 0.5f)
        ++j;
    return j + 1;
}

void TextField::setScrollV(int line) {
    line = std::clamp(line, 1, maxScrollV());
    if (line != m_scroll_v) {
        m_scroll_v = line;
        ++m_content_generation;
        invalidate();
    }
}

// ---- input ---------------------------------------------------------------------------------

void TextField::setType(TextFieldType t) {
    if (t == m_type)
        return;
    m_type = t;
    // A field that stops being an input gives up focus. The flag and the blinking are cleared here
    // as well, which covers a field without a stage.
    if (t != TextFieldType::INPUT && m_focused) {
        if (auto* stage = dynamic_cast<Stage*>(root()); stage && stage->focus() == this)
            stage->setFocus(nullptr);
        m_focused = false;
        stopBlink();
    }
    ++m_content_generation;
    invalidate();
}

void TextField::setRestrict(const std::string& chars) {
    m_restrict = chars;
    m_allowed.clear();
    std::u32string s = Utf8::decode(chars);
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t c = s[i];
        // A backslash makes the next character literal; a backslash at the very end stands for
        // itself.
        if (c == U'\\' && i + 1 < s.size())
            c = s[++i];
        // "a-z": a range; a "-" first, last or escaped stands for itself.
        if (i + 2 < s.size() && s[i + 1] == U'-') {
            size_t j = i + 2;
            char32_t hi = s[j];
            if (hi == U'\\' && j + 1 < s.size())
                hi = s[++j];
            // A backward range such as "z-a" is not taken as a range: z, - and a are then allowed
            // as single characters. A valid range moves i to its last character, so "a-c\-" allows
            // a to c and the hyphen.
            if (hi >= c) {
                m_allowed.emplace_back(c, hi);
                i = j;
                continue;
            }
        }
        m_allowed.emplace_back(c, c);
    }
}

bool TextField::allows(char32_t c) const {
    if (m_restrict.empty())
        return true;
    for (auto& [lo, hi] : m_allowed)
        if (c >= lo && c <= hi)
            return true;
    return false;
}

void TextField::setCaretIndex(int i) {
    i = std::clamp(i, 0, length());
    m_caret = i;
    // Restarting the blink period keeps the caret visible right after it moves.
    m_blink_origin = Platform::get().loop ? Platform::get().loop->nowMs() : 0;
    m_blink_phase = true;
    ensureCaretVisible();
    // The texture records whether a caret is shown but not where, so a move needs a new generation
    // to be drawn.
    if (m_focused) {
        ++m_content_generation;
        invalidate();
    }
}

void TextField::insertTyped(const std::u32string& typed) {
    std::u32string s;
    for (char32_t c : typed) {
        // A newline passes only in multiline fields and skips the restrict test below; other
        // control characters, tab included, are dropped.
        if (c == U'\n' ? !m_multiline : (c < 0x20 || c == 0x7F))
            continue;
        if (c != U'\n' && !allows(c))
            continue;
        s.push_back(c);
    }
    // With a limit of 10 and 8 characters present, typing 5 keeps the first 2. A limit of 0 means
    // none, and text already over the limit accepts nothing.
    if (m_max_chars > 0)
        s.resize(std::min<size_t>(s.size(), static_cast<size_t>(std::max(0, m_max_chars - length()))));
    if (s.empty())
        return;
    int idx = formatIndex(m_default_format);
    m_text.insert(m_caret, s);
    // Must match the insertion into m_text, or later characters would take their neighbours'
    // formats.
    m_format_of.insert(m_format_of.begin() + m_caret, s.size(), idx);
    m_caret += static_cast<int>(s.size());
    userEdited();
}

// The range must lie within the text. The caret and layout are left to the caller, which adjusts
// the caret and then calls userEdited().
void TextField::eraseRange(int begin, int end) {
    m_text.erase(begin, end - begin);
    m_format_of.erase(m_format_of.begin() + begin, m_format_of.begin() + end);
}

void TextField::userEdited() {
    // The layout comes first because placing the caret reads the new lines, and CHANGE goes last
    // so that listeners see the finished state.
    relayout();
    setCaretIndex(m_caret);
    Event e(events::CHANGE);
    dispatchEvent(e);
}

void TextField::handleKey(const std::string& key) {
    const auto& lines = m_layout.lines();
    if (key == "Backspace") {
        if (m_caret > 0) {
            eraseRange(m_caret - 1, m_caret);
            --m_caret;
            userEdited();
        }
    } else if (key == "Delete") {
        if (m_caret < length()) {
            eraseRange(m_caret, m_caret + 1);
            userEdited();
        }
    } else if (key == "Left") {
        // Stepping past either end is harmless, as setCaretIndex() clamps.
        setCaretIndex(m_caret - 1);
    } else if (key == "Right") {
        setCaretIndex(m_caret + 1);
    } else if (key == "Home") {
        // Home and End work on the laid-out line, so in wrapped text they stop at the wrap and not
        // at the paragraph's ends.
        setCaretIndex(lines[m_layout.lineOf(m_caret)].begin);
    } else if (key == "End") {
        setCaretIndex(lines[m_layout.lineOf(m_caret)].end);
    } else if (key == "Return" || key == "Keypad Enter") {
        // insertTyped() drops the newline in a single-line field, so Return does nothing there.
        insertTyped(U"\n");
    } else if (m_multiline && (key == "Up" || key == "Down")) {
        moveCaretByLines(key == "Up" ? -1 : 1);
    } else if (m_multiline && (key == "PageUp" || key == "PageDown")) {
        const int page = std::max(1, bottomScrollV() - m_scroll_v + 1);
        moveCaretByLines(key == "PageUp" ? -page : page);
    }
}

void TextField::moveCaretByLines(int delta) {
    const auto& lines = m_layout.lines();
    const int from = m_layout.lineOf(m_caret);
    const int to = std::clamp(from + delta, 0, static_cast<int>(lines.size()) - 1);
    // Past the first or last line: to its start or end, as editors do.
    if (to == from) {
        setCaretIndex(delta < 0 ? lines[from].begin : lines[from].end);
        return;
    }
    // The target x is measured anew for each move, so after passing through a short line the caret
    // keeps that line's column.
    setCaretIndex(indexOnLine(to, caretX()));
}

int TextField::indexOnLine(int line, float x) const {
    const TextLine& l = m_layout.lines()[line];
    // The middle of a character decides: for one starting at 10 and 8 wide, x below 14 gives its
    // own index and x from 14 on moves to the next. Past them all the line's end is returned.
    for (int i = l.begin; i < l.end; ++i)
        if (x < l.x + m_layout.charX(i) + m_layout.advance(i) / 2)
            return i;
    return l.end;
}

void TextField::ensureCaretVisible() {
    int line = m_layout.lineOf(m_caret) + 1;
    if (line < m_scroll_v)
        setScrollV(line);
    // Scrolls one line at a time, as lines may differ in height. The second test ends the loop at
    // the scroll limit even if the caret's line still does not fit.
    while (line > bottomScrollV() && m_scroll_v < maxScrollV())
        setScrollV(m_scroll_v + 1);
    float old = m_scroll_h;
    if (m_type == TextFieldType::INPUT && !m_word_wrap) {
        float cx = caretX();
        float right = m_box_width - TextLayout::GUTTER;
        if (cx - m_scroll_h > right)
            m_scroll_h = cx - right;
        // Tested after the right edge, so the left side wins when the box is too narrow to satisfy
        // both.
        if (cx - m_scroll_h < TextLayout::GUTTER)
            m_scroll_h = cx - TextLayout::GUTTER;
    }
    clampScrollH();
    if (m_scroll_h != old) {
        ++m_content_generation;
        invalidate();
    }
}

float TextField::caretX() const {
    const TextLine& l = m_layout.lines()[m_layout.lineOf(m_caret)];
    float cx = l.x;
    // Uses the right edge of the character before the caret, because at the end of a line there
    // may be none after it.
    if (m_caret > l.begin)
        cx += m_layout.charX(m_caret - 1) + m_layout.advance(m_caret - 1);
    return cx;
}

int TextField::charIndexAt(float lx, float ly) const {
    const auto& lines = m_layout.lines();
    // Turns the field's y into the layout's by adding the top line's offset. Points above the text
    // pick the first line and points below it the last.
    float y = ly - TextLayout::GUTTER + lines[m_scroll_v - 1].y;
    size_t k = 0;
    while (k + 1 < lines.size() && y >= lines[k + 1].y)
        ++k;
    return indexOnLine(static_cast<int>(k), lx + m_scroll_h);
}

void TextField::startBlink() {
    EventLoop* loop = Platform::get().loop;
    // A non-zero handler means that blinking is already running, so a repeated focusIn does not
    // add a second one.
    if (!loop || m_blink_handler)
        return;
    m_blink_loop = loop;
    m_blink_origin = loop->nowMs();
    m_blink_phase = true;
    m_blink_handler = loop->addFrameHandler([this] {
        // Even periods show the caret and odd ones hide it. A redraw is requested just when the
        // phase flips, not on each frame.
        bool phase = ((m_blink_loop->nowMs() - m_blink_origin) / CARET_BLINK_MS) % 2 == 0;
        if (phase != m_blink_phase) {
            m_blink_phase = phase;
            invalidate();
        }
    });
}

void TextField::stopBlink() {
    // Removed from the loop it was added to, which is remembered because the platform's current
    // loop may have changed since. Calling this again does nothing.
    if (m_blink_loop && m_blink_handler)
        m_blink_loop->removeFrameHandler(m_blink_handler);
    m_blink_handler = 0;
    m_blink_loop = nullptr;
}

bool TextField::caretShown() const { return m_focused && m_type == TextFieldType::INPUT && m_blink_phase; }

// ---- drawing -------------------------------------------------------------------------------

void TextField::raster(int w, int h, float s, bool caret, std::vector<uint32_t>& px) const {
    // Starts fully transparent; the picture is premultiplied, with alpha in the top byte.
    px.assign(static_cast<size_t>(w) * h, 0);
    if (m_background)
        fillRect(px, w, h, 0, 0, w, h, m_background_colour);
    if (m_border) {
        // The border grows with the scale but stays at least one pixel: a scale of 0.3 gives 1 and
        // 2.6 gives 3.
        int t = std::max(1, static_cast<int>(std::lround(s)));
        fillRect(px, w, h, 0, 0, w, t, m_border_colour);
        fillRect(px, w, h, 0, h - t, w, h, m_border_colour);
        fillRect(px, w, h, 0, 0, t, h, m_border_colour);
        fillRect(px, w, h, w - t, 0, w, h, m_border_colour);
    }
    Fonts& f = fonts();
    const auto& lines = m_layout.lines();
    const float top = lines[m_scroll_v - 1].y;
    for (size_t k = m_scroll_v - 1; k < lines.size(); ++k) {
        const TextLine& l = lines[k];
        float lineTop = TextLayout::GUTTER + l.y - top;
        // Lines that start below the box are skipped; one that starts inside it is drawn and cut
        // off at the edge.
        if (lineTop >= m_box_height)
            break;
        float baseline = (lineTop + l.ascent) * s;
        for (int i = l.begin; i < l.end; ++i) {
            char32_t cp = m_text[i];
            const TextFormat& fmt = m_formats[m_format_of[i]];
            // Each pen position is computed from the layout and rounded on its own, so rounding
            // errors do not add up along the line.
            float penX = (l.x + m_layout.charX(i) - m_scroll_h) * s;
            // Handled before blanks are skipped, so spaces between underlined words get their line
            // too. Size 32 at scale 1 gives a thickness of 2, drawn about 3 pixels below the
            // baseline.
            if (fmt.underline) {
                int thick = std::max(1, static_cast<int>(std::lround(fmt.size * s / 16)));
                int uy = static_cast<int>(std::lround(baseline + std::max(1.0f, fmt.size * s * 0.1f)));
                fillRect(px, w, h, static_cast<int>(std::lround(penX)),
                         uy, static_cast<int>(std::lround(penX + m_layout.advance(i) * s)), uy + thick, fmt.colour);
            }
            if (cp == U' ' || cp == U'\t')
                continue;
            FontFace* face = f.faceFor(cp, pixelSizeOf(fmt, s), fmt.bold, fmt.italic);
            // The pointer lasts until the next glyph() call, so the picture is blended in full
            // before the loop moves on.
            const FontFace::Glyph* g = face ? face->glyph(cp) : nullptr;
            if (!g)
                continue;
            // A glyph reaching above the font's ascent (a capital's accent at small sizes) starts
            // at the ascent line, as glyphs have always been placed here.
            const int ox = static_cast<int>(std::lround(penX)) + g->left;
            const int oy = static_cast<int>(std::lround(baseline)) - std::min(face->ascent(), g->top);
            for (int gy = 0; gy < g->rows; ++gy) {
                const int y = oy + gy;
                // Glyphs may reach beyond the picture on any side, so rows and columns are tested
                // before writing.
                if (y < 0 || y >= h)
                    continue;
                const uint8_t* row = g->coverage.data() + static_cast<size_t>(gy) * g->width;
                uint32_t* out = px.data() + static_cast<size_t>(y) * w;
                for (int gx = 0; gx < g->width; ++gx) {
                    const int x = ox + gx;
                    if (x >= 0 && x < w)
                        blend(out[x], fmt.colour, row[gx]);
                }
            }
        }
    }
    if (caret) {
        const TextLine& l = lines[m_layout.lineOf(m_caret)];
        float cx = caretX() - m_scroll_h;
        float cy = TextLayout::GUTTER + l.y - top;
        // The caret takes the colour of the character before it, or the default format's in an
        // empty field.
        uint32_t colour = textFormatAt(m_caret > 0 ? m_caret - 1 : 0).colour;
        int x0 = static_cast<int>(std::lround(cx * s));
        // Keeps at least one caret column inside the picture when the text ends at the right edge.
        x0 = std::min(x0, w - 1);
        fillRect(px, w, h, x0, static_cast<int>(std::lround(cy * s)), x0 + std::max(1, static_cast<int>(s)),
                 static_cast<int>(std::lround((cy + l.ascent + l.descent) * s)), colour);
    }
}

void TextField::dropTexture() { m_texture.reset(); }

void TextField::setRasterScale(float scale) {
    // Zero, negative and non-finite values all mean no fixed scale, so render() goes back to
    // following the world matrix.
    scale = std::isfinite(scale) && scale > 0 ? scale : 0;
    if (scale == m_fixed_raster_scale)
        return;
    m_fixed_raster_scale = scale;
    invalidate();
}

void TextField::render(RenderContext& ctx, const Matrix& world, float alpha) {
    bool caret = caretShown();
    if ((m_text.empty() && !m_background && !m_border && !caret) || m_box_width <= 0 || m_box_height <= 0)
        return;
    // Raster at the scale the field is shown at, so the text stays crisp when scaled.
    float s = m_fixed_raster_scale > 0 ? m_fixed_raster_scale
                                       : std::max(std::hypot(world.a, world.b), std::hypot(world.c, world.d));
    // Steps of 1/32 let small scale changes reuse the texture: 1.01 becomes 32/32, which is 1. The
    // clamp bounds it to between 1/32 and 8.
    s = std::clamp(std::round(s * 32) / 32, 1.0f / 32, 8.0f);
    int w = std::max(1, static_cast<int>(std::ceil(m_box_width * s)));
    int h = std::max(1, static_cast<int>(std::ceil(m_box_height * s)));
    // A box of 1000 x 600 at scale 8 would need 38.4 million pixels, above the limit of about 16.8
    // million, so it is rasterised at scale 1 and stretched when drawn. The 64-bit product avoids
    // overflow.
    if (static_cast<int64_t>(w) * h > 4096LL * 4096LL) {
        s = 1;
        w = std::max(1, static_cast<int>(std::ceil(m_box_width)));
        h = std::max(1, static_cast<int>(std::ceil(m_box_height)));
    }
    SDL_Texture* tex = m_texture.get(ctx); // null when made by an earlier renderer
    // The generation covers text, formats, scrolling and caret moves; the scale, caret visibility
    // and size can change without it and are compared separately.
    if (!tex || m_texture_generation != m_content_generation || m_texture_scale != s ||
        m_texture_caret != caret || m_texture_w != w || m_texture_h != h) {
        dropTexture();
        std::vector<uint32_t> px;
        raster(w, h, s, caret, px);
        tex = ctx.uploadPremultiplied(px.data(), w, h, w * 4);
        m_texture.set(ctx, tex);
        m_texture_generation = m_content_generation;
        m_texture_scale = s;
        m_texture_caret = caret;
        m_texture_w = w;
        m_texture_h = h;
    }
    // The target rectangle is in the field's own units, so world applies the scale whatever
    // resolution was rasterised.
    if (tex)
        ctx.drawTexture(tex, { 0, 0, m_box_width, m_box_height }, world, alpha, true);
}

} // namespace velunta
