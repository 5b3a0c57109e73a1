#pragma once
#include <cstdint>
#include <memory>

struct SDL_Texture;

namespace velunta {

class RenderContext;
class TextureKeeper;

// One texture a display object keeps between frames (a bitmap's picture, a shape's raster). It is
// valid only for the renderer and epoch that made it: get() forgets a stale one, and a released
// texture goes back to its renderer only while that renderer is still alive.
class CachedTexture {
public:
    CachedTexture() = default;
    ~CachedTexture();
    CachedTexture(const CachedTexture&) = delete;
    CachedTexture& operator=(const CachedTexture&) = delete;

    // The texture when it was made under ctx's current epoch, else null.
    SDL_Texture* get(const RenderContext& ctx);
    // Takes ownership of a texture just made by ctx (the old one is released).
    void set(const RenderContext& ctx, SDL_Texture* texture);
    // Releases the texture (the content changed).
    void reset();

private:
    SDL_Texture* m_texture { nullptr };
    uint64_t m_epoch { 0 };
    std::weak_ptr<TextureKeeper> m_keeper;
    bool m_tracked { false };
};

} // namespace velunta
