#include "platform/window/Window.h"

#include <SDL.h>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/window/X11Facts.h"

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
    SDL_Window* sdl = w->m_window;
    w->m_on_x11 = x11::isX11(sdl);
    x11::listenToServer(sdl);
    w->refreshSize();
    w->m_request = [sdl](Mode m) {
        // Without a window manager to apply it, SDL would take the window for screen-sized while it
        // keeps its size, and draw and map the pointer for a size it does not have.
        if (m != Mode::Windowed && !x11::canApplyFullscreen(sdl)) {
            trace("FULL-SCREEN REFUSED: ", "no window manager on this display applies it");
            return false;
        }
        Uint32 f = m == Mode::DesktopFullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP
                   : m == Mode::Fullscreen      ? SDL_WINDOW_FULLSCREEN
                                                : 0;
        return SDL_SetWindowFullscreen(sdl, f) == 0;
    };
    // Full-screen before the renderer is made: the software renderer's picture of the window is
    // then made once, at the size it keeps, not first at the window's and again at the screen's.
    if (options.fullscreenAtStart)
        w->enterFullscreen();
    if (!w->makeRenderer(error))
        return nullptr;
    return w;
}

bool Window::makeRenderer(std::string& error) {
    m_sdl_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
    SDL_RendererInfo info {};
    if (m_sdl_renderer && SDL_GetRendererInfo(m_sdl_renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE)) {
        // Software after all (SDL_RENDER_DRIVER asked for it): as below, our stretch is the faster.
        SDL_DestroyRenderer(m_sdl_renderer);
        m_sdl_renderer = nullptr;
        SDL_SetError("the software renderer was asked for");
    }
    if (!m_sdl_renderer) {
        trace("ACCELERATED RENDERER REFUSED: ", SDL_GetError());
        // SDL's software renderer over a stage picture of our own, which the renderer stretches over
        // the window's picture itself: in the window's pixel layout where that is plain 32-bit RGB
        // (the stage is opaque), so that the stretch writes straight into the window.
        const Uint32 format = SDL_GetWindowPixelFormat(m_window) == SDL_PIXELFORMAT_RGB888
                                  ? static_cast<Uint32>(SDL_PIXELFORMAT_RGB888)
                                  : static_cast<Uint32>(SDL_PIXELFORMAT_ARGB8888);
        m_stage_surface = SDL_CreateRGBSurfaceWithFormat(0, Stage::WIDTH, Stage::HEIGHT, 32, format);
        if (m_stage_surface)
            m_sdl_renderer = SDL_CreateSoftwareRenderer(m_stage_surface);
    }
    if (!m_sdl_renderer) {
        error = std::string("Cannot create a renderer for the window: ") + SDL_GetError();
        return false;
    }
    std::string why;
    SDL_Window* over = m_stage_surface ? m_window : nullptr;
    if (m_renderer ? !m_renderer->attach(m_sdl_renderer, why, m_stage_surface, over)
                   : !(m_renderer = Renderer::createOverSurface(m_sdl_renderer, m_stage_surface, over, why))) {
        error = "Cannot prepare drawing: " + why;
        return false;
    }
    return true;
}

Window::~Window() {
    m_renderer.reset();
    if (m_sdl_renderer)
        SDL_DestroyRenderer(m_sdl_renderer);
    if (m_stage_surface)
        SDL_FreeSurface(m_stage_surface);
    if (m_window)
        SDL_DestroyWindow(m_window);
}

void Window::size(int& width, int& height) const {
    width = Stage::WIDTH;
    height = Stage::HEIGHT;
    if (m_on_x11 && m_width > 0 && m_height > 0) {
        // The server's record, kept from its notices: SDL's may lag or be wrong.
        width = m_width;
        height = m_height;
    } else if (m_window) {
        SDL_GetWindowSize(m_window, &width, &height);
    }
}

void Window::refreshSize() {
    if (!m_window)
        return;
    int w = 0, h = 0;
    if (!x11::serverSize(m_window, w, h))
        SDL_GetWindowSize(m_window, &w, &h);
    sizeIs(w, h);
}

void Window::sizeIs(int width, int height) {
    if (width <= 0 || height <= 0 || (width == m_width && height == m_height))
        return;
    const bool resized = m_width > 0;
    m_width = width;
    m_height = height;
    trace("WINDOW SIZE: ", std::to_string(width) + " x " + std::to_string(height));
    if (resized && m_renderer)
        m_renderer->redrawAfterResize();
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
    refreshSize();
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
    if (m_stage_surface)
        SDL_FreeSurface(m_stage_surface);
    m_stage_surface = nullptr;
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
    if (int w = 0, h = 0; x11::configuredSize(e, m_window, w, h)) {
        // The server's word on the size, also where SDL took it for known already.
        sizeIs(w, h);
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
        [[fallthrough]];
    case SDL_WINDOWEVENT_SIZE_CHANGED:
    case SDL_WINDOWEVENT_RESIZED:
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SHOWN:
    case SDL_WINDOWEVENT_MAXIMIZED:
        refreshSize();
        if (m_renderer)
            m_renderer->forceRedraw();
        break;
    default:
        break;
    }
}

} // namespace velunta
