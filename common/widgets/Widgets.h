#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Container.h"
#include "platform/display/DisplayObject.h"

namespace velunta {

// The drawn things the shell and the modules build their screens from: rectangles, rounded
// panels, arrows, text boxes in the app's fonts, shadows, and the buttons made of them. The run's
// owner supplies one made of the platform's shapes and text fields (PlatformWidgets); tests supply
// plain display objects with the same bounds, so layout, hit testing and texts can be checked
// headless.

struct PanelStyle {
    float width { 0 };
    float height { 0 };
    float cornerRadius { 0 };
    uint32_t fillColour { 0x000000 };
    float fillAlpha { 1 };
    // Outline: thickness 0 draws none.
    float lineThickness { 0 };
    uint32_t lineColour { 0xFFFFFF };
    float lineAlpha { 1 };
    // A soft drop shadow under the panel (alpha 0: none).
    float shadowAlpha { 0 };
};

struct TextStyle {
    std::string font { "_sans" };
    float size { 12 };
    bool bold { false };
    uint32_t colour { 0x000000 };
    bool centred { true };
    float leading { 0 };
};

// A styled range [begin, end) of a text, counted in characters.
struct TextRun {
    int begin { 0 };
    int end { 0 };
    TextStyle style;
};

struct TextSpec {
    std::string text;
    TextStyle style;
    float width { 100 };
    float height { 30 };
    bool wrap { false };
    std::vector<TextRun> runs;
};

// A drop shadow as the filter takes it: offset, colour, blur, strength and passes.
struct ShadowSpec {
    float distance { 7 };
    float angle { 90 };
    uint32_t rgb { 0x000000 };
    float alpha { 0.32f };
    float blurX { 10 };
    float blurY { 10 };
    float strength { 1.1f };
    int quality { 2 };
};

// A text box on the display tree: not selectable, takes no pointer input, its own wheel scrolling
// off. Lines are numbered from 1; the top line is the first visible one.
class TextBox {
public:
    virtual ~TextBox() = default;
    virtual DisplayObjectPtr object() = 0;
    virtual std::string text() const = 0;
    virtual int topLine() const = 0;
    virtual void setTopLine(int line) = 0;
    // The top line when the end of the text is in view; 1 when everything fits.
    virtual int lastTopLine() const = 0;
};

using TextBoxPtr = std::shared_ptr<TextBox>;

class Widgets {
public:
    // The light text and outline colours of the drawn buttons.
    static constexpr uint32_t LABEL_COLOUR = 0xFFFFFF;
    static constexpr uint32_t ARROW_COLOUR = 0xE8F1FF;
    static constexpr uint32_t SMALL_BUTTON_FILL = 0x2E7D32;
    static constexpr uint32_t SMALL_BUTTON_LINE = 0xA5D6A7;
    static constexpr float SMALL_BUTTON_W = 140;
    static constexpr float SMALL_BUTTON_H = 46;

    virtual ~Widgets() = default;

    // A filled rectangle at (0, 0); it takes the pointer (a dimming or a box is a target).
    virtual DisplayObjectPtr makeRect(float width, float height, uint32_t colour, float alpha) = 0;
    // A rounded, optionally outlined and shadowed panel at (0, 0); it takes the pointer.
    virtual DisplayObjectPtr makePanel(const PanelStyle& style) = 0;
    // A left-pointing arrow inside a size × size box at (0, 0); no pointer input.
    virtual DisplayObjectPtr makeArrow(float size, uint32_t colour) = 0;
    virtual TextBoxPtr makeText(const TextSpec& spec) = 0;
    // A clickable button of width x height showing a right-pointing arrow and no text: the
    // continue button that a module places over its pages.
    virtual DisplayObjectPtr makeArrowButton(float width, float height) = 0;
    // Gives the object a drop shadow that stays until the object goes.
    virtual void applyShadow(DisplayObject& object, const ShadowSpec& shadow) = 0;

    // Built from the above.

    // A text item in the sans font, centred in its box, not selectable, taking no pointer input.
    TextBoxPtr createText(const std::string& text, float size, bool bold, uint32_t colour, float width,
                          float height, bool wrap = false);
    // A button of one click target under the hand cursor: a panel in `style` with the label
    // centred on it in bold light text of that size, in a box as wide as the panel and
    // `labelHeight` high.
    ContainerPtr createLabelledButton(const std::string& name, const PanelStyle& style,
                                      const std::string& label, float labelSize, float labelHeight);
    // The drawn "Kembali" button: a panel in `style`, a light arrow pointing left at its left and the
    // bold label to the arrow's right, both centred on the panel's height; one click target under
    // the hand cursor. The caller places it and attaches its handlers.
    ContainerPtr createBackButton(const std::string& name, const PanelStyle& style);
    // A small rounded, outlined, shadowed button with its label centred; one click target.
    ContainerPtr createSmallButton(const std::string& label);
};

} // namespace velunta
