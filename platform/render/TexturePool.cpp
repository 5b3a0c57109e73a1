/*
 * Keeps returned SDL textures in a list ordered by when they came back, and hands one out again
 * when format, width and height match exactly. giveBack() and take() move ownership in and out and
 * adjust the byte total; the size limit and age() both evict from the front.
 */
#include "platform/render/TexturePool.h"

#include <SDL.h>

#include <algorithm>

namespace velunta {

TexturePool::~TexturePool() { clear(); }

void TexturePool::clear() {
    for (auto& k : m_kept)
        SDL_DestroyTexture(k.texture);
    m_kept.clear();
    m_bytes = 0;
}

void TexturePool::giveBack(SDL_Texture* texture) {
    Uint32 format = 0;
    int access = 0, w = 0, h = 0;
    if (SDL_QueryTexture(texture, &format, &access, &w, &h) != 0 || access != SDL_TEXTUREACCESS_STATIC) {
        SDL_DestroyTexture(texture);
        return;
    }
    const size_t bytes = static_cast<size_t>(w) * static_cast<size_t>(h) * SDL_BYTESPERPIXEL(format);
    if (bytes > MAX_BYTES) {
        SDL_DestroyTexture(texture);
        return;
    }
    m_kept.push_back({ texture, format, w, h, bytes, m_frame });
    m_bytes += bytes;
    // With 4-byte pixels, three 1920x1080 textures come to 24,883,200 bytes and fit in the
    // 25,165,824; a fourth pushes the oldest out.
    while (m_bytes > MAX_BYTES)
        destroyOldest();
}

SDL_Texture* TexturePool::take(uint32_t format, int width, int height) {
    // The most recently kept first: its memory is the likeliest to be at hand.
    for (auto it = m_kept.rbegin(); it != m_kept.rend(); ++it) {
        if (it->format != format || it->width != width || it->height != height)
            continue;
        SDL_Texture* t = it->texture;
        m_bytes -= it->bytes;
        // A reverse iterator's base() is one element further on, hence std::next before erasing.
        m_kept.erase(std::next(it).base());
        return t;
    }
    return SDL_CreateTexture(m_renderer, format, SDL_TEXTUREACCESS_STATIC, width, height);
}

void TexturePool::age() {
    ++m_frame;
    while (!m_kept.empty() && m_frame - m_kept.front().since >= MAX_AGE)
        destroyOldest();
}

void TexturePool::destroyOldest() {
    SDL_DestroyTexture(m_kept.front().texture);
    m_bytes -= m_kept.front().bytes;
    m_kept.erase(m_kept.begin());
}

} // namespace velunta
