/*
 * Builds the plain shapes, panels, arrows, text boxes and shadows that screens are made of,
 * drawing them in code from sizes and styles. Shapes are drawn from their own top-left corner, so
 * the caller only has to place them. Text is wrapped in an adapter that shares ownership of the
 * field, so the box and the display can hold it independently.
 */
#include "common/widgets/PlatformWidgets.h"

#include "platform/display/Filter.h"
#include "platform/display/Shape.h"
#include "platform/text/TextField.h"

namespace velunta {

namespace {

TextFormat formatOf(const TextStyle& style) {
    TextFormat f;
    f.font = style.font;
    f.size = style.size;
    f.bold = style.bold;
    f.colour = style.colour;
    f.align = style.centred ? TextAlign::CENTER : TextAlign::LEFT;
    f.leading = style.leading;
    return f;
}

// A text field seen as a text box.
class PlatformText final : public TextBox {
public:
    // The box and the object it hands out are the same field, so scrolling through the box moves
    // what is on the display.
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

DisplayObjectPtr PlatformWidgets::makeRect(float width, float height, uint32_t colour, float alpha) {
    auto shape = std::make_shared<Shape>();
    shape->beginFill(colour, alpha);
    shape->drawRect(0, 0, width, height);
    shape->endFill();
    return shape;
}

DisplayObjectPtr PlatformWidgets::makePanel(const PanelStyle& style) {
    auto shape = std::make_shared<Shape>();
    // A thickness of 0 sets no line style at all, which leaves the panel with its fill alone.
    if (style.lineThickness > 0)
        shape->lineStyle(style.lineThickness, style.lineColour, style.lineAlpha);
    shape->beginFill(style.fillColour, style.fillAlpha);
    // drawRoundRect takes the full width and height of the corner's ellipse, twice the radius: a
    // cornerRadius of 8 passes 16. A radius of 0 or less draws square corners.
    const float corner = 2 * style.cornerRadius;
    if (corner > 0)
        shape->drawRoundRect(0, 0, style.width, style.height, corner, corner);
    else
        shape->drawRect(0, 0, style.width, style.height);
    shape->endFill();
    // The filter is added only for a visible shadow, which spares plain panels the cost of one.
    if (style.shadowAlpha > 0)
        shape->setFilters({ std::make_shared<DropShadowFilter>(SHADOW_DISTANCE, SHADOW_ANGLE, 0x000000, style.shadowAlpha,
                                                               SHADOW_BLUR, SHADOW_BLUR, 1, 2) });
    return shape;
}

DisplayObjectPtr PlatformWidgets::makeArrow(float size, uint32_t colour) {
    // A head and a shaft, pointing left, inside the size x size box.
    const float s = size;
    auto shape = std::make_shared<Shape>();
    shape->beginFill(colour, 1);
    // For a size of 100 the tip is at (0, 50), the head spans y 10 to 90 at x 50, and the shaft
    // runs from there to x 100 between y 36 and 64. The points go round the outline once and end
    // at the tip to close the fill.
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

TextBoxPtr PlatformWidgets::makeText(const TextSpec& spec) {
    auto field = std::make_shared<TextField>();
    field->setSelectable(false);
    field->setMouseEnabled(false);
    field->setMouseWheelEnabled(false);
    field->setWordWrap(spec.wrap);
    // A line break in the text needs a multiline field even when wrapping is off.
    field->setMultiline(spec.wrap || spec.text.find('\n') != std::string::npos);
    field->setBoxWidth(spec.width);
    field->setBoxHeight(spec.height);
    // The order matters: the default format is in place before the text is set, and the runs come
    // last because they format characters that must already exist and override the default.
    field->setDefaultTextFormat(formatOf(spec.style));
    field->setText(spec.text);
    for (const TextRun& run : spec.runs)
        if (run.end > run.begin && run.begin < field->length())
            field->setTextFormat(formatOf(run.style), run.begin, std::min(run.end, field->length()));
    return std::make_shared<PlatformText>(field);
}

DisplayObjectPtr PlatformWidgets::makeArrowButton(float w, float h) {
    auto button = std::make_shared<Shape>();
    // A dark rounded plate with a light outline and a right-pointing arrow.
    button->lineStyle(2, 0xE8F5EC, 0.9f);
    button->beginFill(0x16352B, 0.92f);
    button->drawRoundRect(0, 0, w, h, h * 0.5f);
    button->endFill();
    // Ends the outline, so the arrow that follows is filled without a border.
    button->lineStyle();
    // The arrow scales with the height and is centred on the plate. For 100 x 50, s is 14: the
    // shaft runs from x 30.4 to 50, and the head from there to its tip at 66.8, between y 11 and
    // 39. A plate much narrower than it is high would not contain it.
    float cx = w / 2, cy = h / 2, s = h * 0.28f;
    button->beginFill(0xFFFFFF, 1);
    button->drawRect(cx - s * 1.4f, cy - s * 0.3f, s * 1.4f, s * 0.6f);
    button->moveTo(cx, cy - s);
    button->lineTo(cx + s * 1.2f, cy);
    button->lineTo(cx, cy + s);
    button->lineTo(cx, cy - s);
    button->endFill();
    // Unlike makeArrow's shape, this one keeps its pointer input, since it is itself the thing to
    // click.
    button->setButtonMode(true);
    button->setUseHandCursor(true);
    return button;
}

void PlatformWidgets::applyShadow(DisplayObject& object, const ShadowSpec& s) {
    object.setFilters({ std::make_shared<DropShadowFilter>(s.distance, s.angle, s.rgb, s.alpha, s.blurX,
                                                           s.blurY, s.strength, s.quality) });
}

} // namespace velunta
