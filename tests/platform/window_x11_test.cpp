// The window on a real X display, with a window manager or without one: the whole stage is drawn
// over the window as the X server has it, and the pointer maps to the stage by that size. The
// window goes full-screen, so it runs only on the display that VELUNTA_TEST_X_DISPLAY names (an
// Xvfb, e.g. ":87"), never on a desktop by chance; skipped without it.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <tuple>

#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/render/Renderer.h"
#include "platform/window/InputPump.h"
#include "platform/window/Window.h"
#include "platform/window/X11Facts.h"

#ifdef VELUNTA_HAVE_X11
#include <SDL_syswm.h>
#include <X11/Xutil.h>
#endif

using namespace velunta;

namespace {

#ifdef VELUNTA_HAVE_X11

class X11WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* display = std::getenv("VELUNTA_TEST_X_DISPLAY");
        if (!display || !*display)
            GTEST_SKIP() << "no test X display (set VELUNTA_TEST_X_DISPLAY to one, an Xvfb)";
        const char* driver = std::getenv("SDL_VIDEODRIVER");
        m_driver = driver ? driver : "";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("DISPLAY", display, 1);
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
            GTEST_SKIP() << "the X display cannot be reached: " << SDL_GetError();
        std::string error;
        window = velunta::Window::create({}, error); // full-screen asked for at once, as the app does
        if (!window)
            GTEST_SKIP() << "no window on the X display: " << error;
        stage = std::make_shared<Stage>();
        // Markers in two corners of the stage.
        for (auto [x, y, colour] : { std::tuple { 0.f, 0.f, 0xFF0000u }, { 1240.f, 680.f, 0x0000FFu } }) {
            auto s = std::make_shared<Shape>();
            s->beginFill(colour);
            s->drawRect(x, y, 40, 40);
            stage->addChild(s);
        }
        pump = std::make_unique<InputPump>(*stage);
        pump->setWindow(window.get());
    }
    void TearDown() override {
        pump.reset();
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (m_driver.empty())
            unsetenv("SDL_VIDEODRIVER");
        else
            setenv("SDL_VIDEODRIVER", m_driver.c_str(), 1);
    }
    // The loop's work for `ms` of real time: the window's events, then a frame when one is due.
    void run(int ms) {
        for (Uint32 end = SDL_GetTicks() + ms; SDL_GetTicks() < end; SDL_Delay(15)) {
            pump->pump();
            window->renderer().renderFrame(*stage);
        }
    }
    // What the X server shows at a point of the window, 0xRRGGBB.
    uint32_t shownAt(int x, int y) {
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!SDL_GetWindowWMInfo(window->sdlWindow(), &info))
            return 0xFFFFFFFF;
        XImage* image = XGetImage(info.info.x11.display, info.info.x11.window, x, y, 1, 1, AllPlanes, ZPixmap);
        if (!image)
            return 0xFFFFFFFF;
        uint32_t p = static_cast<uint32_t>(XGetPixel(image, 0, 0)) & 0xFFFFFF;
        XDestroyImage(image);
        return p;
    }

    std::unique_ptr<velunta::Window> window;
    std::shared_ptr<Stage> stage;
    std::unique_ptr<InputPump> pump;

private:
    std::string m_driver;
};

TEST_F(X11WindowTest, TheWholeStageFillsTheWindowAsTheServerHasItAndThePointerMapsByThatSize) {
    run(1500); // a window manager applies full-screen, or nothing happens at all
    const bool managed = x11::canApplyFullscreen(window->sdlWindow());
    int w = 0, h = 0, sw = 0, sh = 0;
    ASSERT_TRUE(x11::serverSize(window->sdlWindow(), sw, sh));
    window->size(w, h);
    EXPECT_EQ(w, sw);
    EXPECT_EQ(h, sh);
    if (managed) {
        EXPECT_EQ(window->mode(), velunta::Window::Mode::DesktopFullscreen);
    } else {
        // Nothing applies full-screen: the request counts as refused and the window keeps its size.
        EXPECT_EQ(window->mode(), velunta::Window::Mode::Windowed);
        EXPECT_EQ(sw, Stage::WIDTH);
        EXPECT_EQ(sh, Stage::HEIGHT);
    }
    // Both corners of the stage show in the window's corners: nothing is cut off, nothing is stale.
    EXPECT_EQ(shownAt(4, 4), 0xFF0000u) << (managed ? "with" : "without") << " a window manager, " << sw << "x" << sh;
    EXPECT_EQ(shownAt(sw - 5, sh - 5), 0x0000FFu) << sw << "x" << sh;

    // The pointer at three quarters across and a quarter down lands there on the stage.
    SDL_WarpMouseInWindow(window->sdlWindow(), sw * 3 / 4, sh / 4);
    run(300);
    EXPECT_NEAR(stage->pointerX(), 960, 2);
    EXPECT_NEAR(stage->pointerY(), 180, 2);
}

#endif

} // namespace
