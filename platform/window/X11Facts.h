#pragma once

struct SDL_Window;
union SDL_Event;

namespace velunta::x11 {

// What the X server itself says about a window, where SDL's own record can be wrong: asked for
// full-screen with no window manager to apply it, SDL takes the window for screen-sized while it
// stays as it was. Off X11 (or in a build without Xlib) every answer leaves the decision to SDL.

// Whether the window is on an X display.
bool isX11(SDL_Window* window);
// Whether a window manager that applies full-screen runs on the window's display (one that names
// itself on the root window and lists the full-screen state as supported). True off X11.
bool canApplyFullscreen(SDL_Window* window);
// The window's size as the X server has it now; false off X11 or when it cannot be asked.
bool serverSize(SDL_Window* window, int& width, int& height);
// Lets X11's own notices through to the event queue, where configuredSize reads them.
void listenToServer(SDL_Window* window);
// The window's new size when `event` is the X server's notice that it was configured.
bool configuredSize(const SDL_Event& event, SDL_Window* window, int& width, int& height);

} // namespace velunta::x11
