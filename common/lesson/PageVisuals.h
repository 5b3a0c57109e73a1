#pragma once
#include <cstdint>

#include "platform/display/DisplayObject.h"

namespace velunta {

struct ShadowSpec;

// The drawn things a lesson page needs besides its pictures.
class PageVisuals {
public:
    virtual ~PageVisuals() = default;
    // A filled rectangle (0, 0, width x height) in colour 0xRRGGBB at `fillAlpha`; its own alpha 1.
    virtual DisplayObjectPtr makeTint(uint32_t rgb, float fillAlpha, float width, float height) = 0;
    // Gives the object a drop shadow that stays until the object goes.
    virtual void applyShadow(DisplayObject& obj, const ShadowSpec& shadow) = 0;
    // A clickable button of width x height showing a right-pointing arrow and no text: the
    // continue button that a module places over its pages.
    virtual DisplayObjectPtr makeArrowButton(float width, float height) = 0;
};

} // namespace velunta
