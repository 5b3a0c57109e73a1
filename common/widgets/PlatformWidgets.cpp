#include "common/widgets/PlatformWidgets.h"

#include <stdexcept>

#include "platform/display/Bitmap.h"
#include "platform/display/Filter.h"
#include "platform/display/Shape.h"
#include "platform/image/ImageLoader.h"
#include "platform/text/TextField.h"

namespace velunta {

namespace {

TextFormat formatOf(const TextStyle& style) {
    TextFormat f;
    f.font = style.font;
    f.size = style.size;
    f.bold = style.bold;
    f.color = style.colour;
    f.align = style.centred ? TextAlign::CENTER : TextAlign::LEFT;
    f.leading = style.leading;
    return f;
}

// A text field seen as the shell's text box.
class PlatformText final : public ShellText {
public:
    explicit PlatformText(TextFieldPtr field) : m_field(std::move(field)) {}
    DisplayObjectPtr object() override { return m_field; }
    std::string text() const override { return m_field->text(); }
    int topLine() const override { return m_field->scrollV(); }
    void setTopLine(int line) override { m_field->setScrollV(line); }
    int lastTopLine() const override { return m_field->maxScrollV(); }

private:
    TextFieldPtr m_field;
};

} // namespace

DisplayObjectPtr PlatformShellToolkit::makeRect(float width, float height, uint32_t colour, float alpha) {
    auto shape = std::make_shared<Shape>();
    shape->beginFill(colour, alpha);
    shape->drawRect(0, 0, width, height);
    shape->endFill();
    return shape;
}

DisplayObjectPtr PlatformShellToolkit::makePanel(const PanelStyle& style) {
    auto shape = std::make_shared<Shape>();
    if (style.lineThickness > 0)
        shape->lineStyle(style.lineThickness, style.lineColour, style.lineAlpha);
    shape->beginFill(style.fillColour, style.fillAlpha);
    const float corner = 2 * style.cornerRadius;
    if (corner > 0)
        shape->drawRoundRect(0, 0, style.width, style.height, corner, corner);
    else
        shape->drawRect(0, 0, style.width, style.height);
    shape->endFill();
    if (style.shadowAlpha > 0)
        shape->setFilters({ std::make_shared<DropShadowFilter>(SHADOW_DISTANCE, SHADOW_ANGLE, 0x000000, style.shadowAlpha,
                                                               SHADOW_BLUR, SHADOW_BLUR, 1, 2) });
    return shape;
}

DisplayObjectPtr PlatformShellToolkit::makeArrow(float size, uint32_t colour) {
    // A head and a shaft, pointing left, inside the size x size box.
    const float s = size;
    auto shape = std::make_shared<Shape>();
    shape->beginFill(colour, 1);
    shape->moveTo(0, s * 0.5f);
    shape->lineTo(s * 0.5f, s * 0.1f);
    shape->lineTo(s * 0.5f, s * 0.36f);
    shape->lineTo(s, s * 0.36f);
    shape->lineTo(s, s * 0.64f);
    shape->lineTo(s * 0.5f, s * 0.64f);
    shape->lineTo(s * 0.5f, s * 0.9f);
    shape->lineTo(0, s * 0.5f);
    shape->endFill();
    shape->setMouseEnabled(false);
    return shape;
}

ShellTextPtr PlatformShellToolkit::makeText(const TextSpec& spec) {
    auto field = std::make_shared<TextField>();
    field->setSelectable(false);
    field->setMouseEnabled(false);
    field->setMouseWheelEnabled(false);
    field->setWordWrap(spec.wrap);
    field->setMultiline(spec.wrap || spec.text.find('\n') != std::string::npos);
    field->setBoxWidth(spec.width);
    field->setBoxHeight(spec.height);
    field->setDefaultTextFormat(formatOf(spec.style));
    field->setText(spec.text);
    for (const TextRun& run : spec.runs)
        if (run.end > run.begin && run.begin < field->length())
            field->setTextFormat(formatOf(run.style), run.begin, std::min(run.end, field->length()));
    return std::make_shared<PlatformText>(field);
}

DisplayObjectPtr PlatformShellToolkit::makePicture(PicturePtr picture) {
    auto bitmap = std::make_shared<Bitmap>(std::move(picture), true);
    bitmap->setMouseEnabled(false);
    return bitmap;
}

std::shared_ptr<Closeable> PlatformShellToolkit::loadPicture(const std::string& relativePath, PictureLoaded loaded,
                                                             PictureFailed failed) {
    if (!loaded || !failed)
        throw std::invalid_argument("picture load without its notices: " + relativePath);
    return m_images.load(relativePath, std::move(loaded), std::move(failed));
}

} // namespace velunta
