#include "platform/window/Window.h"

#include <SDL.h>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"

namespace velunta {

std::unique_ptr<Window> Window::create(const Options& options, std::string& error) {
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("Cannot start the display: ") + SDL_GetError();
        return nullptr;
    }
    std::unique_ptr<Window> w(new Window());
    Uint32 flags = SDL_WINDOW_RESIZABLE | (options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN);
    w->m_window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Stage::WIDTH,
                                   Stage::HEIGHT, flags);
    if (!w->m_window) {
        error = std::string("Cannot open the window: ") + SDL_GetError();
        return nullptr;
    }
    if (!w->makeRenderer(error))
        return nullptr;
    SDL_Window* sdl = w->m_window;
    w->m_request = [sdl](Mode m) {
        Uint32 f = m == Mode::DesktopFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP
                   : m == Mode::Fullscreen      ? SDL_WINDOW_FULLSCREEN
                                                : 0;
        return SDL_SetWindowFullscreen(sdl, f) == 0;
    };
    if (options.fullscreenAtStart)
        w->enterFullscreen();
    return w;
}

bool Window::makeRenderer(std::string& error) {
    m_sdl_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    if (!m_sdl_renderer) {
        trace("ACCELERATED RENDERER REFUSED: ", SDL_GetError());
        m_sdl_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!m_sdl_renderer) {
        error = std::string("Cannot create a renderer for the window: ") + SDL_GetError();
        return false;
    }
    std::string why;
    if (m_renderer ? !m_renderer->attach(m_sdl_renderer, why) : !(m_renderer = Renderer::create(m_sdl_renderer, why))) {
        error = "Cannot prepare drawing: " + why;
        return false;
    }
    return true;
}

Window::~Window() {
    m_renderer.reset();
    if (m_sdl_renderer)
        SDL_DestroyRenderer(m_sdl_renderer);
    if (m_window)
        SDL_DestroyWindow(m_window);
}

void Window::size(int& width, int& height) const {
    width = Stage::WIDTH;
    height = Stage::HEIGHT;
    if (m_window)
        SDL_GetWindowSize(m_window, &width, &height);
}

void Window::enterFullscreen() {
    if (m_request && m_request(Mode::DesktopFullscreen))
        m_mode = Mode::DesktopFullscreen;
    else if (m_request && m_request(Mode::Fullscreen))
        m_mode = Mode::Fullscreen;
    else {
        if (m_request)
            m_request(Mode::Windowed);
        m_mode = Mode::Windowed;
    }
    trace("WINDOW MODE: ", m_mode == Mode::DesktopFullscreen ? "desktop full-screen"
                           : m_mode == Mode::Fullscreen      ? "full-screen"
                                                             : "window");
    if (m_renderer)
        m_renderer->forceRedraw();
}

void Window::activated() {
    m_focus_lost = false;
    m_minimised = false;
    trace("WINDOW ACTIVATED");
    enterFullscreen();
    if (m_on_activation)
        EventLoop::guard(m_on_activation, "ACTIVATION");
}

void Window::recreateRenderer() {
    trace("RENDERER RECREATE");
    if (m_renderer)
        m_renderer->detach();
    if (m_sdl_renderer)
        SDL_DestroyRenderer(m_sdl_renderer);
    m_sdl_renderer = nullptr;
    std::string error;
    if (!makeRenderer(error))
        trace("RENDERER RECREATE FAILED: ", error);
}

void Window::handleEvent(const SDL_Event& e) {
    if (e.type == SDL_RENDER_TARGETS_RESET) {
        if (m_renderer)
            m_renderer->forceRedraw();
        return;
    }
    if (e.type == SDL_RENDER_DEVICE_RESET) {
        recreateRenderer();
        return;
    }
    if (e.type != SDL_WINDOWEVENT)
        return;
    switch (e.window.event) {
    case SDL_WINDOWEVENT_FOCUS_LOST:
        m_focus_lost = true;
        break;
    case SDL_WINDOWEVENT_MINIMIZED:
        m_minimised = true;
        break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
        if (m_focus_lost || m_minimised)
            activated();
        break;
    case SDL_WINDOWEVENT_RESTORED:
        if (m_minimised)
            activated();
        break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_EXPOSED:
        if (m_renderer)
            m_renderer->forceRedraw();
        break;
    default:
        break;
    }
}

} // namespace velunta
