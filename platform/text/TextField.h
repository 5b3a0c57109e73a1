#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/display/CachedTexture.h"
#include "platform/display/DisplayObject.h"
#include "platform/text/TextFormat.h"
#include "platform/text/TextLayout.h"

struct SDL_Texture;

namespace velunta {

class Fonts;

enum class AutoSize { NONE, LEFT, CENTER, RIGHT };
enum class TextFieldType { DYNAMIC, INPUT };

struct LineMetrics {
    float x { 0 };
    float width { 0 };
    float height { 0 }; // ascent + descent + leading
    float ascent { 0 };
    float descent { 0 };
    float leading { 0 };
};

// A box of text on the display tree. The text is UTF-8 at the edges; indices count characters
// (code points). New text takes the default format; setTextFormat restyles a range. The box is
// the pointer target; text inside it keeps a 2 px gutter. Lines scroll vertically, one line at a
// time (scrollV is the 1-based number of the top visible line). An input field takes focus on a
// click, shows a blinking caret and edits from the stage's key and text-input events, sending
// "change" after every edit by the user; a multi-line one takes line breaks (Return) and moves the
// caret a line up or down (Up, Down) or a box's height (PageUp, PageDown), scrolling to keep it in
// view. Text is always plain: nothing in it is read as markup.
class TextField : public DisplayObject {
public:
    static constexpr int CARET_BLINK_MS = 500;

    TextField();
    ~TextField() override;

    std::string text() const;
    void setText(const std::string& utf8);
    // Number of characters.
    int length() const { return static_cast<int>(m_text.size()); }

    const TextFormat& defaultTextFormat() const { return m_default_format; }
    // Applies to text set or typed from now on (and to an empty field's line).
    void setDefaultTextFormat(const TextFormat& f);
    // Restyles characters [begin, end) (end < 0: to the end), or all of them.
    void setTextFormat(const TextFormat& f, int begin = 0, int end = -1);
    const TextFormat& textFormatAt(int index) const;

    // The box, in the field's own coordinates. Setting width or height sets the box (text is
    // never stretched).
    float boxWidth() const { return m_box_width; }
    void setBoxWidth(float w);
    float boxHeight() const { return m_box_height; }
    void setBoxHeight(float h);
    void setWidth(float w) override { setBoxWidth(scaleX() != 0 ? w / scaleX() : w); }
    void setHeight(float h) override { setBoxHeight(scaleY() != 0 ? h / scaleY() : h); }

    bool wordWrap() const { return m_word_wrap; }
    void setWordWrap(bool v);
    bool multiline() const { return m_multiline; }
    void setMultiline(bool v) { m_multiline = v; }
    // Fits the box to the text: the side named stays put (LEFT: x; CENTER: the middle;
    // RIGHT: the right edge). With word wrap only the height follows the text.
    AutoSize autoSize() const { return m_auto_size; }
    void setAutoSize(AutoSize v);
    // An input field that is not selectable takes no focus from a click.
    bool selectable() const { return m_selectable; }
    void setSelectable(bool v) { m_selectable = v; }

    bool background() const { return m_background; }
    void setBackground(bool v);
    uint32_t backgroundColour() const { return m_background_colour; }
    void setBackgroundColour(uint32_t rgb);
    bool border() const { return m_border; }
    void setBorder(bool v);
    uint32_t borderColour() const { return m_border_colour; }
    void setBorderColour(uint32_t rgb);

    // The scale the text is rasterised at, whatever the field is shown at: a text that moves,
    // grows and turns is then rasterised once. 0 (the default) follows the shown size, so that
    // the text stays crisp at any scale.
    float rasterScale() const { return m_fixed_raster_scale; }
    void setRasterScale(float scale);

    float textWidth() const { return m_layout.textWidth(); }
    float textHeight() const { return m_layout.textHeight(); }
    int numLines() const { return static_cast<int>(m_layout.lines().size()); }
    std::string lineText(int line) const;
    LineMetrics lineMetrics(int line) const;
    // Box of character i in the field's coordinates at the current scroll; empty if out of range.
    Rect charBoundaries(int i) const;

    int scrollV() const { return m_scroll_v; }
    void setScrollV(int line); // kept within 1 .. maxScrollV
    int maxScrollV() const;
    int bottomScrollV() const;
    // The field's own wheel scrolling (one line per notch; on by default).
    bool mouseWheelEnabled() const { return m_mouse_wheel_enabled; }
    void setMouseWheelEnabled(bool v) { m_mouse_wheel_enabled = v; }

    TextFieldType type() const { return m_type; }
    void setType(TextFieldType t);
    // Most characters the user may type (0: no limit). Text set by code is not cut.
    int maxChars() const { return m_max_chars; }
    void setMaxChars(int n) { m_max_chars = std::max(0, n); }
    // Characters the user may type, as single characters and ranges ("0-9", "a-zA-Z ");
    // a backslash takes the next character literally. Empty: anything.
    const std::string& restrict() const { return m_restrict; }
    void setRestrict(const std::string& chars);
    int caretIndex() const { return m_caret; }
    void setCaretIndex(int i);

    Rect contentBounds() const override { return { 0, 0, m_box_width, m_box_height }; }
    void render(RenderContext& ctx, const Matrix& world, float alpha) override;
    const char* className() const override { return "TextField"; }
    std::string textContent() const override { return text(); }

private:
    void relayout();
    void applyAutoSize();
    void ensureCaretVisible();
    float caretX() const;
    void clampScrollH();
    int charIndexAt(float lx, float ly) const;
    // The caret position on a line nearest to x (in the field's coordinates, unscrolled).
    int indexOnLine(int line, float x) const;
    void moveCaretByLines(int delta);
    bool allows(char32_t c) const;
    void insertTyped(const std::u32string& s);
    void eraseRange(int begin, int end);
    void userEdited();
    void handleKey(const std::string& key);
    void startBlink();
    void stopBlink();
    bool caretShown() const;
    void raster(int w, int h, float scale, bool caret, std::vector<uint32_t>& px) const;
    void dropTexture();
    int formatIndex(const TextFormat& f);
    void compactFormats();
    Fonts& fonts() const;

    std::u32string m_text;
    std::vector<int> m_format_of;
    std::vector<TextFormat> m_formats;
    TextFormat m_default_format;
    TextLayout m_layout;

    float m_box_width { 100 };
    float m_box_height { 100 };
    bool m_word_wrap { false };
    bool m_multiline { false };
    AutoSize m_auto_size { AutoSize::NONE };
    bool m_selectable { true };
    bool m_background { false };
    uint32_t m_background_colour { 0xFFFFFF };
    bool m_border { false };
    uint32_t m_border_colour { 0x000000 };
    int m_scroll_v { 1 };
    float m_scroll_h { 0 }; // px; a one-line input field slides to keep the caret in the box
    bool m_mouse_wheel_enabled { true };

    TextFieldType m_type { TextFieldType::DYNAMIC };
    int m_max_chars { 0 };
    std::string m_restrict;
    std::vector<std::pair<char32_t, char32_t>> m_allowed;
    int m_caret { 0 };
    bool m_focused { false };
    int64_t m_blink_origin { 0 };
    EventLoop::Id m_blink_handler { 0 };
    EventLoop* m_blink_loop { nullptr };
    bool m_blink_phase { true };

    // Cached raster: made again when the content generation, the scale or the caret changes.
    CachedTexture m_texture;
    uint64_t m_content_generation { 1 };
    uint64_t m_texture_generation { 0 };
    float m_texture_scale { 0 };
    float m_fixed_raster_scale { 0 };
    bool m_texture_caret { false };
    int m_texture_w { 0 };
    int m_texture_h { 0 };
};

using TextFieldPtr = std::shared_ptr<TextField>;

} // namespace velunta
