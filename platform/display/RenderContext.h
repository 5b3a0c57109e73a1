#pragma once
#include <cstdint>
#include <memory>

#include "platform/display/Geometry.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace velunta {

class DisplayObject;

// Takes back a texture whose holder lets go of it (the renderer may keep it to be filled again by a
// later upload of the same size). Lives as long as the textures of its renderer's current epoch.
class TextureKeeper {
public:
    virtual ~TextureKeeper() = default;
    virtual void giveBack(SDL_Texture* texture) = 0;
};

// What a display leaf needs to draw itself into the 1280 x 720 stage target. Textures hold
// premultiplied alpha (Cairo's ARGB32 layout); drawTexture blends them accordingly.
class RenderContext {
public:
    virtual ~RenderContext() = default;

    virtual SDL_Renderer* sdlRenderer() = 0;
    // Bumps whenever the renderer is recreated: textures made under an older epoch are invalid
    // and must be made again.
    virtual uint64_t epoch() const = 0;

    // Makes a texture from premultiplied 32-bit pixels in Cairo's ARGB32 layout (BGRA bytes on
    // little-endian). The caller owns it (SDL_DestroyTexture, or a CachedTexture).
    virtual SDL_Texture* uploadPremultiplied(const void* pixels, int width, int height, int stride) = 0;
    // Replaces the pixels of a texture made by uploadPremultiplied with new ones of the same size.
    // False when this texture cannot take them (upload a new one instead).
    virtual bool updatePremultiplied(SDL_Texture* tex, const void* pixels, int width, int height, int stride);

    // Draws `tex` covering the local rectangle `dest` transformed by `world`, at `alpha`.
    // `smooth` selects linear filtering (bitmap smoothing) over nearest.
    virtual void drawTexture(SDL_Texture* tex, const Rect& dest, const Matrix& world, float alpha,
                             bool smooth = true) = 0;

    // Draws an object that carries filters (a container calls it for such a child). The default
    // ignores the filters.
    virtual void drawWithFilters(DisplayObject& obj, const Matrix& world, float alpha);

    // Draw calls issued in the current frame (the benchmark and tests read it).
    virtual uint64_t drawCalls() const = 0;

    // Alive as long as textures made by this context under the current epoch are: a cache gives
    // its texture back here, and once this has expired it leaves the texture alone (it went with
    // its renderer). Null for a context whose textures the caches destroy themselves.
    virtual std::weak_ptr<TextureKeeper> textureKeeper() const { return {}; }
};

} // namespace velunta
