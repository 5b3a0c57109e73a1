#pragma once
#include "common/widgets/Widgets.h"

namespace velunta {

// The widgets on the platform: vector shapes (with a drop shadow for shadowed panels), text fields
// in the app's fonts, and card shadows as a DropShadowFilter (the renderer caches the blurred
// silhouette, so scaling and fading objects do not re-blur it). Texts and arrows take no pointer
// input; rectangles and panels do, so a dimming or a box is a target; the containers the screens
// put them in decide what a click means.
class PlatformWidgets final : public Widgets {
public:
    static constexpr float SHADOW_DISTANCE = 4;
    static constexpr float SHADOW_ANGLE = 90;
    static constexpr float SHADOW_BLUR = 10;

    DisplayObjectPtr makeRect(float width, float height, uint32_t colour, float alpha) override;
    DisplayObjectPtr makePanel(const PanelStyle& style) override;
    DisplayObjectPtr makeArrow(float size, uint32_t colour) override;
    TextBoxPtr makeText(const TextSpec& spec) override;
    DisplayObjectPtr makeArrowButton(float width, float height) override;
    void applyShadow(DisplayObject& object, const ShadowSpec& shadow) override;
};

} // namespace velunta
