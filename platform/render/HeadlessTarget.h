#pragma once
#include <memory>
#include <string>

#include "platform/render/Renderer.h"

struct SDL_Surface;

namespace velunta {

// The headless back-end: SDL's software renderer drawing into a 1280 x 720 surface, no window.
// The driver and the tests draw through it exactly as the window does.
class HeadlessTarget {
public:
    // Null with `error` set when the surface or the renderer cannot be made.
    static std::unique_ptr<HeadlessTarget> create(std::string& error);
    ~HeadlessTarget();
    HeadlessTarget(const HeadlessTarget&) = delete;
    HeadlessTarget& operator=(const HeadlessTarget&) = delete;

    Renderer& renderer() { return *m_renderer; }
    // The output surface (the stage as presented).
    SDL_Surface* surface() const { return m_surface; }

private:
    HeadlessTarget() = default;

    SDL_Surface* m_surface { nullptr };
    SDL_Renderer* m_sdl_renderer { nullptr };
    std::unique_ptr<Renderer> m_renderer;
};

} // namespace velunta
