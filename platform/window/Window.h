#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/render/Renderer.h"

struct SDL_Window;
struct SDL_Surface;
union SDL_Event;

namespace velunta {

// The application's window with its renderer: accelerated where the system has one, SDL's software
// renderer otherwise (drawing into a stage picture that is then stretched over the window's own
// surface). The stage is stretched over the whole window, whatever its size.
//
// Desktop full-screen (keyboard still available) is asked for at start and again on every
// activation, that is when the window regains the focus after having lost it or is restored from
// minimised; when refused, plain full-screen, and when that is refused too the plain window. The
// refusals are silent. On an X display without a window manager that applies full-screen both
// requests count as refused: nothing would apply them, and the window keeps its size.
//
// The window's size is what the display system says it is now (on X11 the server's own record,
// which SDL's can miss: a window manager resizing a window SDL already took for full-screen), kept
// up to date from the window's events. Pointer mapping uses it, and every change of it draws the
// stage again.
class Window {
public:
    enum class Mode { DesktopFullscreen, Fullscreen, Windowed };

    struct Options {
        std::string title { "VELUNTA" };
        bool hidden { false };
        // Ask for full-screen right after creation.
        bool fullscreenAtStart { true };
    };

    // Null with `error` set (a sentence the app prints before it exits) when the window or a
    // renderer cannot be made.
    static std::unique_ptr<Window> create(const Options& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    Renderer& renderer() { return *m_renderer; }
    SDL_Window* sdlWindow() const { return m_window; }
    // The window's size in the coordinates of its pointer events, as the display system has it.
    void size(int& width, int& height) const;

    Mode mode() const { return m_mode; }
    // Desktop full-screen, else plain full-screen, else the window.
    void enterFullscreen();
    // Replaces the request made to the system (tests refuse with it): returns whether the mode
    // was granted.
    using ModeRequest = std::function<bool(Mode)>;
    void setModeRequest(ModeRequest request) { m_request = std::move(request); }
    ModeRequest modeRequest() const { return m_request; }

    // Runs after every activation, once full-screen has been asked for again.
    void setActivationHandler(std::function<void()> fn) { m_on_activation = std::move(fn); }

    // Window and render events from the input pump: activation, size changes, lost targets.
    void handleEvent(const SDL_Event& e);

private:
    Window() = default;
    bool makeRenderer(std::string& error);
    void recreateRenderer();
    void activated();
    // Reads the window's size again (from the X server where there is one); a new size is drawn.
    void refreshSize();
    void sizeIs(int width, int height);

    SDL_Window* m_window { nullptr };
    SDL_Renderer* m_sdl_renderer { nullptr };
    // The stage picture a software renderer draws into (none with an accelerated renderer).
    SDL_Surface* m_stage_surface { nullptr };
    std::unique_ptr<Renderer> m_renderer;
    Mode m_mode { Mode::Windowed };
    ModeRequest m_request;
    std::function<void()> m_on_activation;
    bool m_focus_lost { false };
    bool m_minimised { false };
    bool m_on_x11 { false };
    // The size last read or notified; drawn again whenever it changes.
    int m_width { 0 };
    int m_height { 0 };
};

} // namespace velunta
