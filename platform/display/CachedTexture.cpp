#include "platform/display/CachedTexture.h"

#include <SDL.h>

#include "platform/display/RenderContext.h"

namespace velunta {

CachedTexture::~CachedTexture() { reset(); }

void CachedTexture::reset() {
    // A tracked texture whose renderer is gone was destroyed with it.
    if (m_texture && (!m_tracked || !m_life.expired()))
        SDL_DestroyTexture(m_texture);
    m_texture = nullptr;
    m_life.reset();
    m_tracked = false;
}

SDL_Texture* CachedTexture::get(const RenderContext& ctx) {
    if (!m_texture)
        return nullptr;
    if (m_epoch != ctx.epoch() || (m_tracked && m_life.expired())) {
        reset();
        return nullptr;
    }
    return m_texture;
}

void CachedTexture::set(const RenderContext& ctx, SDL_Texture* texture) {
    reset();
    m_texture = texture;
    m_epoch = ctx.epoch();
    m_life = ctx.textureLife();
    m_tracked = !m_life.expired();
}

} // namespace velunta
