#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Closeable.h"
#include "platform/display/DisplayObject.h"
#include "platform/image/Picture.h"

namespace velunta {

// The drawing and picture services the shell's screens are built from. The run's owner supplies
// one made of the platform's shapes, text fields, bitmaps and image loader; tests supply plain
// display objects with the same bounds, so layout, hit testing and texts can be checked headless.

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

// A text box on the display tree: not selectable, takes no pointer input, its own wheel scrolling
// off. Lines are numbered from 1; the top line is the first visible one.
class ShellText {
public:
    virtual ~ShellText() = default;
    virtual DisplayObjectPtr object() = 0;
    virtual std::string text() const = 0;
    virtual int topLine() const = 0;
    virtual void setTopLine(int line) = 0;
    // The top line when the end of the text is in view; 1 when everything fits.
    virtual int lastTopLine() const = 0;
};

using ShellTextPtr = std::shared_ptr<ShellText>;

class ShellToolkit {
public:
    virtual ~ShellToolkit() = default;

    // A filled rectangle at (0, 0).
    virtual DisplayObjectPtr makeRect(float width, float height, uint32_t colour, float alpha) = 0;
    // A rounded, optionally outlined and shadowed panel at (0, 0).
    virtual DisplayObjectPtr makePanel(const PanelStyle& style) = 0;
    // A left-pointing arrow inside a size × size box at (0, 0).
    virtual DisplayObjectPtr makeArrow(float size, uint32_t colour) = 0;
    virtual ShellTextPtr makeText(const TextSpec& spec) = 0;
    // A decoded picture at its natural size, its top left at (0, 0).
    virtual DisplayObjectPtr makePicture(PicturePtr picture) = 0;

    using PictureLoaded = std::function<void(PicturePtr picture, int width, int height)>;
    using PictureFailed = std::function<void(const std::string& error)>;
    // Decodes a content-store file off the main thread. Exactly one callback runs, in a later
    // turn, unless the returned load is closed (or dropped) first. Throws when it cannot start.
    virtual std::shared_ptr<Closeable> loadPicture(const std::string& relativePath, PictureLoaded loaded,
                                                   PictureFailed failed) = 0;
};

} // namespace velunta
