/*
 * Supplies default behaviour for render contexts: a texture update replaces the whole texture
 * through SDL, returning false for a null texture or an SDL error.
 */
#include "platform/display/RenderContext.h"

#include <SDL.h>

#include "platform/display/DisplayObject.h"

namespace velunta {

bool RenderContext::updatePremultiplied(SDL_Texture* tex, const void* pixels, int, int, int stride) {
    return tex && SDL_UpdateTexture(tex, nullptr, pixels, stride) == 0;
}

void RenderContext::drawWithFilters(DisplayObject& obj, const Matrix& world, float alpha) {
    obj.render(*this, world, alpha);
}

} // namespace velunta
