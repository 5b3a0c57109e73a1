/*
 * Asks the X server directly about an SDL window: whether it is on X, how large it is, and whether
 * a window manager there applies full-screen. The answers rest on handleOf, which gets the Xlib
 * display and window id from SDL and fails for a null window or another display system.
 * configuredSize reads the server's size notices from SDL's event queue, where they arrive once
 * listenToServer has turned them on. Without VELUNTA_HAVE_X11 the same functions are stubs that
 * answer as they would off X11.
 */
#include "platform/window/X11Facts.h"

#include <SDL.h>

#ifdef VELUNTA_HAVE_X11
#include <SDL_syswm.h>

#include <algorithm>
#include <vector>
#endif

namespace velunta::x11 {

#ifdef VELUNTA_HAVE_X11

namespace {

struct Handle {
    Display* display { nullptr };
    ::Window window { 0 };
};

bool handleOf(SDL_Window* window, Handle& out) {
    if (!window)
        return false;
    SDL_SysWMinfo info;
    // SDL checks this version before it fills in the rest, so it has to be set before the call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return false;
    out.display = info.info.x11.display;
    out.window = info.info.x11.window;
    return out.display && out.window;
}

// A window named in a property may be gone (a window manager that ended): the server's error
// for it is swallowed instead of ending the process.
int g_errors = 0;
int countError(Display*, XErrorEvent*) {
    ++g_errors;
    return 0;
}

// The values of a 32-bit property of `window` of that type; empty when it is not there.
std::vector<unsigned long> property(Display* display, ::Window window, const char* name, Atom type) {
    std::vector<unsigned long> values;
    Atom atom = XInternAtom(display, name, False);
    Atom actualType = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    // The error handler is one for the whole process, so it is swapped just for this request, and
    // the count starts from zero each time.
    g_errors = 0;
    XErrorHandler previous = XSetErrorHandler(countError);
    int rc = XGetWindowProperty(display, window, atom, 0, 4096, False, type, &actualType, &format, &count, &after,
                                &data);
    // Waits until the server has handled everything sent, so that an error reaches countError
    // before the previous handler is back.
    XSync(display, False);
    XSetErrorHandler(previous);
    if (rc == Success && g_errors == 0 && data && actualType == type && format == 32) {
        // Xlib hands out 32-bit property values as an array of longs, even where a long has 64
        // bits.
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return values;
}

} // namespace

bool isX11(SDL_Window* window) {
    Handle h;
    return handleOf(window, h);
}

bool canApplyFullscreen(SDL_Window* window) {
    Handle h;
    if (!handleOf(window, h))
        return true;
    const ::Window root = DefaultRootWindow(h.display);
    // An EWMH window manager names its check window on the root, and the check window names itself.
    auto named = property(h.display, root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (named.empty())
        return false;
    // The root's property can outlive its window manager. The window it names is then gone or does
    // not name itself, and the answer is no.
    auto self = property(h.display, static_cast<::Window>(named[0]), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (self.empty() || self[0] != named[0])
        return false;
    auto supported = property(h.display, root, "_NET_SUPPORTED", XA_ATOM);
    const Atom fullscreen = XInternAtom(h.display, "_NET_WM_STATE_FULLSCREEN", False);
    return std::find(supported.begin(), supported.end(), fullscreen) != supported.end();
}

bool serverSize(SDL_Window* window, int& width, int& height) {
    Handle h;
    if (!handleOf(window, h))
        return false;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(h.display, h.window, &attributes))
        return false;
    width = attributes.width;
    height = attributes.height;
    return true;
}

void listenToServer(SDL_Window* window) {
    if (isX11(window))
        SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool configuredSize(const SDL_Event& event, SDL_Window* window, int& width, int& height) {
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11)
        return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    Handle h;
    // Notices for other windows can come through the same queue, so only one for this very window
    // counts.
    if (x.type != ConfigureNotify || !handleOf(window, h) || x.xconfigure.window != h.window)
        return false;
    width = x.xconfigure.width;
    height = x.xconfigure.height;
    return true;
}

#else

bool isX11(SDL_Window*) { return false; }
bool canApplyFullscreen(SDL_Window*) { return true; }
bool serverSize(SDL_Window*, int&, int&) { return false; }
void listenToServer(SDL_Window*) {}
bool configuredSize(const SDL_Event&, SDL_Window*, int&, int&) { return false; }

#endif

} // namespace velunta::x11
