/*
 * Keeps a texture together with the epoch and keeper it was made under, which decide whether get
 * may return it and how reset releases it.
 */
#include "platform/display/CachedTexture.h"

#include <SDL.h>

#include "platform/display/RenderContext.h"

namespace velunta {

CachedTexture::~CachedTexture() { reset(); }

void CachedTexture::reset() {
    // A tracked texture whose renderer is gone was destroyed with it.
    if (m_texture) {
        if (!m_tracked)
            SDL_DestroyTexture(m_texture);
        else if (auto keeper = m_keeper.lock())
            keeper->giveBack(m_texture);
    }
    m_texture = nullptr;
    m_keeper.reset();
    m_tracked = false;
}

SDL_Texture* CachedTexture::get(const RenderContext& ctx) {
    if (!m_texture)
        return nullptr;
    if (m_epoch != ctx.epoch() || (m_tracked && m_keeper.expired())) {
        reset();
        return nullptr;
    }
    return m_texture;
}

void CachedTexture::set(const RenderContext& ctx, SDL_Texture* texture) {
    reset();
    m_texture = texture;
    m_epoch = ctx.epoch();
    m_keeper = ctx.textureKeeper();
    // Recorded now, because an expired m_keeper cannot later tell a context that had no keeper
    // from one whose keeper has died.
    m_tracked = !m_keeper.expired();
}

} // namespace velunta
