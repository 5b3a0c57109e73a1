/*
 * Builds a stage-sized surface, a software renderer over it and a Renderer on top, each needing
 * the one before.
 */
#include "platform/render/HeadlessTarget.h"

#include <SDL.h>

#include "platform/display/Stage.h"

namespace velunta {

std::unique_ptr<HeadlessTarget> HeadlessTarget::create(std::string& error) {
    // Owned from the start, so a failed step frees what the earlier ones made.
    std::unique_ptr<HeadlessTarget> t(new HeadlessTarget());
    t->m_surface = SDL_CreateRGBSurfaceWithFormat(0, Stage::WIDTH, Stage::HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!t->m_surface) {
        error = std::string("cannot create the headless surface: ") + SDL_GetError();
        return nullptr;
    }
    t->m_sdl_renderer = SDL_CreateSoftwareRenderer(t->m_surface);
    if (!t->m_sdl_renderer) {
        error = std::string("cannot create the software renderer: ") + SDL_GetError();
        return nullptr;
    }
    t->m_renderer = Renderer::createOverSurface(t->m_sdl_renderer, t->m_surface, nullptr, error);
    if (!t->m_renderer)
        return nullptr;
    return t;
}

HeadlessTarget::~HeadlessTarget() {
    // The Renderer goes first because it destroys its textures through the SDL renderer, which in
    // turn draws into the surface.
    m_renderer.reset();
    if (m_sdl_renderer)
        SDL_DestroyRenderer(m_sdl_renderer);
    if (m_surface)
        SDL_FreeSurface(m_surface);
}

} // namespace velunta
