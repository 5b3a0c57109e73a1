#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/core/Memory.h"
#include "platform/display/RenderContext.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace velunta {

// The textures a renderer's caches have given back, kept a little while to be filled again by an
// upload of the same format and size instead of making a new one. The pages of a lesson come and go
// with pictures of the same sizes (full-stage backgrounds and tints above all), and a new texture's
// memory is fresh pages that the system must first supply: milliseconds for one full-stage texture
// in the frame that first draws a page. At most MAX_BYTES are kept, none longer than MAX_AGE
// frames, and none once a module has closed (returnFreedMemory); what the pool keeps it destroys
// with itself (while its SDL renderer is alive).
class TexturePool final : public TextureKeeper, private FreedMemoryKeeper {
public:
    static constexpr size_t MAX_BYTES { 24u * 1024 * 1024 };
    static constexpr uint64_t MAX_AGE { 150 };

    explicit TexturePool(SDL_Renderer* renderer) : m_renderer(renderer) { }
    ~TexturePool() override;
    TexturePool(const TexturePool&) = delete;
    TexturePool& operator=(const TexturePool&) = delete;

    void giveBack(SDL_Texture* texture) override;
    // A kept static texture of that pixel format and size, taken out of the pool, or a new one;
    // null when none can be made.
    SDL_Texture* take(uint32_t format, int width, int height);
    // One frame later: what has waited MAX_AGE frames is destroyed.
    void age();
    // Destroys every kept texture.
    void clear();

    size_t keptBytes() const { return m_bytes; }
    size_t keptCount() const { return m_kept.size(); }

private:
    void letGo() override { clear(); }
    struct Kept {
        SDL_Texture* texture { nullptr };
        uint32_t format { 0 };
        int width { 0 };
        int height { 0 };
        size_t bytes { 0 };
        uint64_t since { 0 };
    };
    void destroyOldest();

    SDL_Renderer* m_renderer { nullptr };
    std::vector<Kept> m_kept; // oldest first
    size_t m_bytes { 0 };
    uint64_t m_frame { 0 };
};

} // namespace velunta
