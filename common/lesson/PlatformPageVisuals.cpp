/*
 * Draws the tint and the arrow button as shapes from their own (0, 0), leaving their placement to
 * the caller, and turns a shadow's settings into a drop shadow filter on an existing object.
 */
#include "common/lesson/PlatformPageVisuals.h"

#include "common/lesson/LessonPageSpec.h"
#include "platform/display/Filter.h"
#include "platform/display/Shape.h"

namespace velunta {

DisplayObjectPtr PlatformPageVisuals::makeTint(uint32_t rgb, float fillAlpha, float width, float height) {
    auto tint = std::make_shared<Shape>();
    tint->beginFill(rgb, fillAlpha);
    tint->drawRect(0, 0, width, height);
    tint->endFill();
    // Keeps the overlay from taking pointer input meant for what lies beneath it.
    tint->setMouseEnabled(false);
    return tint;
}

void PlatformPageVisuals::applyShadow(DisplayObject& obj, const ShadowSpec& s) {
    obj.setFilters({ std::make_shared<DropShadowFilter>(s.distance, s.angle, s.rgb, s.alpha, s.blurX, s.blurY,
                                                        s.strength, s.quality) });
}

DisplayObjectPtr PlatformPageVisuals::makeArrowButton(float w, float h) {
    auto button = std::make_shared<Shape>();
    // A dark rounded plate with a light outline and a right-pointing arrow.
    button->lineStyle(2, 0xE8F5EC, 0.9f);
    button->beginFill(0x16352B, 0.92f);
    button->drawRoundRect(0, 0, w, h, h * 0.5f);
    button->endFill();
    // Ends the outline, so the arrow is filled only.
    button->lineStyle();
    // For 100 x 50 the centre is (50, 25) and s is 14: the shaft runs from x 30.4 to 50 and the
    // head's tip reaches 66.8.
    float cx = w / 2, cy = h / 2, s = h * 0.28f;
    button->beginFill(0xFFFFFF, 1);
    button->drawRect(cx - s * 1.4f, cy - s * 0.3f, s * 1.4f, s * 0.6f);
    button->moveTo(cx, cy - s);
    button->lineTo(cx + s * 1.2f, cy);
    button->lineTo(cx, cy + s);
    button->lineTo(cx, cy - s);
    button->endFill();
    button->setButtonMode(true);
    button->setUseHandCursor(true);
    return button;
}

} // namespace velunta
