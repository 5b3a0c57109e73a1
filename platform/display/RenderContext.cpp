#include "platform/display/RenderContext.h"

#include "platform/display/DisplayObject.h"

namespace velunta {

void RenderContext::drawWithFilters(DisplayObject& obj, const Matrix& world, float alpha) {
    obj.render(*this, world, alpha);
}

} // namespace velunta
