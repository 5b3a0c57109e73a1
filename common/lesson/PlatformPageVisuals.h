#pragma once
#include "common/lesson/PageVisuals.h"

namespace velunta {

// The tint overlay and the continue button as Shapes, the card shadow as a DropShadowFilter
// (the renderer caches the blurred silhouette, so scaling and fading cards do not re-blur it).
class PlatformPageVisuals final : public PageVisuals {
public:
    DisplayObjectPtr makeTint(uint32_t rgb, float fillAlpha, float width, float height) override;
    void applyShadow(DisplayObject& obj, const ShadowSpec& shadow) override;
    DisplayObjectPtr makeArrowButton(float width, float height) override;
};

} // namespace velunta
