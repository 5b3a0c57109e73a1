/*
 * Checks how SDL input reaches the stage and how a window changes mode and decides when to draw.
 * The input tests feed events to an InputPump, either directly through handle() or through SDL's
 * queue and pump(), while listeners on a small stage tree record what arrives. The window tests
 * create a hidden Window, answer its mode requests from a table of granted modes, and compare the
 * requests, notices and drawn frames with what is expected. Window coordinates are scaled to the
 * 1280 x 720 stage separately for each axis. Both fixtures destroy their pump or window before
 * leaving SDL's video subsystem.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"
#include "platform/window/InputPump.h"
#include "platform/window/Window.h"

using namespace velunta;

namespace {

// One mapping: the window's size, a point in window units and the stage point expected for it.
struct MappingCase {
    int windowW, windowH;
    float wx, wy;
    float sx, sy;
};

// Each axis has its own factor, stage size over window size, with no letterboxing. For the 1024 x
// 768 window, (100, 100) gives 100 * 1280 / 1024 = 125 and 100 * 720 / 768 = 93.75.
TEST(WindowMapping, WindowPointsMapToTheStageForAnyWindowSize) {
    const MappingCase cases[] = {
        { 1280, 720, 640, 360, 640, 360 },   // same size
        { 640, 360, 320, 180, 640, 360 },    // half size
        { 1920, 1080, 1920, 1080, 1280, 720 }, // larger, bottom right corner
        { 1024, 768, 512, 384, 640, 360 },   // 4:3: width and height scaled apart
        { 1024, 768, 100, 100, 125, 93.75f },
        { 1366, 768, 0, 0, 0, 0 },
        { 800, 1280, 400, 1280, 640, 720 },  // portrait
    };
    for (const auto& c : cases) {
        Point p = InputPump::windowToStage(c.wx, c.wy, c.windowW, c.windowH);
        EXPECT_NEAR(p.x, c.sx, 1e-3) << c.windowW << "x" << c.windowH;
        EXPECT_NEAR(p.y, c.sy, 1e-3) << c.windowW << "x" << c.windowH;
    }
}

// Builds a button event in window coordinates. The empty braces zero all other fields, so a test
// depends only on the type, the button and the position.
SDL_Event mouseButton(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT) {
    SDL_Event e {};
    e.type = type;
    e.button.button = button;
    e.button.x = x;
    e.button.y = y;
    return e;
}

// Gives each test a fresh stage with one clickable rectangle and a pump bound to that stage. Tests
// that never call setOutputSize() use window coordinates that equal stage coordinates.
class InputPumpTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
        stage = std::make_shared<Stage>();
        target = std::make_shared<Shape>();
        target->beginFill(0xFF0000);
        target->drawRect(600, 300, 80, 120); // around the stage's centre
        target->setName("target");
        stage->addChild(target);
        // Records stage coordinates rather than window ones, so a click test checks both the hit
        // and the scaling.
        target->addEventListener(events::CLICK, [this](Event& e) {
            clicks.push_back({ e.stageX, e.stageY });
        });
        pump = std::make_unique<InputPump>(*stage);
    }
    void TearDown() override {
        // The pump was built on a reference to the stage and works with SDL, so it goes first,
        // while both still exist.
        pump.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    std::shared_ptr<Stage> stage;
    std::shared_ptr<Shape> target;
    std::unique_ptr<InputPump> pump;
    std::vector<Point> clicks;
};

TEST_F(InputPumpTest, ClickAtTheWindowCentreHitsTheStageCentreForEverySize) {
    const int sizes[][2] = { { 1280, 720 }, { 640, 360 }, { 1920, 1080 }, { 1024, 768 }, { 333, 1000 } };
    // The tolerance of 2 absorbs the integer halving: for a width of 333 the click is at 166,
    // which maps to 166 * 1280 / 333, about 638.1 instead of 640.
    for (auto& s : sizes) {
        clicks.clear();
        pump->setOutputSize(s[0], s[1]);
        pump->handle(mouseButton(SDL_MOUSEBUTTONDOWN, s[0] / 2, s[1] / 2));
        pump->handle(mouseButton(SDL_MOUSEBUTTONUP, s[0] / 2, s[1] / 2));
        ASSERT_EQ(clicks.size(), 1u) << s[0] << "x" << s[1];
        EXPECT_NEAR(clicks[0].x, 640, 2);
        EXPECT_NEAR(clicks[0].y, 360, 2);
    }
    // Only the primary button presses.
    clicks.clear();
    pump->setOutputSize(1280, 720);
    pump->handle(mouseButton(SDL_MOUSEBUTTONDOWN, 640, 360, SDL_BUTTON_RIGHT));
    pump->handle(mouseButton(SDL_MOUSEBUTTONUP, 640, 360, SDL_BUTTON_RIGHT));
    EXPECT_TRUE(clicks.empty());
}

// Events go through SDL's own queue here, so one pump() call has to drain them all, in order.
// SDL_PushEvent copies the event, which is why the same variable can be changed and pushed again.
TEST_F(InputPumpTest, WheelKeysAndQuitReachTheStage) {
    std::vector<int> wheel;
    std::vector<std::string> keys;
    stage->addEventListener(events::MOUSE_WHEEL, [&](Event& e) { wheel.push_back(e.delta); });
    stage->addEventListener(events::KEY_DOWN, [&](Event& e) { keys.push_back("down " + e.key); });
    stage->addEventListener(events::KEY_UP, [&](Event& e) { keys.push_back("up " + e.key); });
    bool quit = false;
    pump->setQuitHandler([&] { quit = true; });

    SDL_Event e {};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 2; // away from the user
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    ASSERT_EQ(SDL_PushEvent(&e), 1);
    // A flipped wheel event reports the opposite sign, so +1 here must arrive as -1, the same as
    // the plain -1 pushed after it.
    e.wheel.y = 1;
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED; // natural scrolling: the same hand movement
    SDL_PushEvent(&e);
    e.wheel.y = -1;
    e.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
    SDL_PushEvent(&e);
    SDL_Event k {};
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_RETURN;
    SDL_PushEvent(&k);
    k.type = SDL_KEYUP;
    k.key.keysym.sym = SDLK_BACKSPACE;
    SDL_PushEvent(&k);
    k.type = SDL_KEYDOWN;
    k.key.keysym.sym = SDLK_a;
    SDL_PushEvent(&k);
    SDL_Event q {};
    q.type = SDL_QUIT;
    SDL_PushEvent(&q);
    pump->pump();

    EXPECT_EQ(wheel, (std::vector<int> { 2, -1, -1 }));
    // A letter key arrives under its upper-case name although no shift was set in the event.
    EXPECT_EQ(keys, (std::vector<std::string> { "down Return", "up Backspace", "down A" }));
    EXPECT_TRUE(quit);
}

TEST_F(InputPumpTest, TextInputRunsWhileAnEditableFieldHasTheFocus) {
    auto field = std::make_shared<Shape>(); // stands in for an editable text field
    auto label = std::make_shared<Shape>();
    stage->addChild(field);
    stage->addChild(label);
    // Replaces the pump's own test for what takes typing, so a plain shape can play the field and
    // the label can be refused.
    pump->setEditableTest([&](DisplayObject* o) { return o == field.get(); });
    std::vector<std::string> typed;
    field->addEventListener(events::TEXT_INPUT, [&](Event& e) { typed.push_back(e.text); });

    pump->pump();
    EXPECT_FALSE(pump->textInputActive());
    EXPECT_FALSE(SDL_IsTextInputActive());

    // Moving the focus is followed by pump() each time before the state is checked, and both the
    // pump's flag and SDL's own state must agree.
    stage->setFocus(field.get());
    pump->pump();
    EXPECT_TRUE(pump->textInputActive());
    EXPECT_TRUE(SDL_IsTextInputActive());
    SDL_Event t {};
    t.type = SDL_TEXTINPUT;
    SDL_strlcpy(t.text.text, "é", sizeof(t.text.text));
    pump->handle(t);
    EXPECT_EQ(typed, (std::vector<std::string> { "é" }));

    stage->setFocus(label.get()); // focus on something that takes no text
    pump->pump();
    EXPECT_FALSE(pump->textInputActive());
    EXPECT_FALSE(SDL_IsTextInputActive());
    pump->handle(t); // a late event after the stop is dropped
    EXPECT_EQ(typed.size(), 1u);

    stage->setFocus(field.get());
    pump->pump();
    // The local pointer keeps the field alive and the editable test would still accept it, so it
    // is leaving the stage that must end text input.
    stage->removeChild(field.get()); // a focused field leaving the stage stops text input
    pump->pump();
    EXPECT_FALSE(pump->textInputActive());
}

// No editable test is installed, so the pump's default rule decides: focus on a TextField left at
// its initial type keeps text input off, and focus on one of type INPUT turns it on.
TEST_F(InputPumpTest, ByDefaultAnInputTextFieldTakesText) {
    InputPump fresh(*stage);
    auto input = std::make_shared<TextField>();
    input->setType(TextFieldType::INPUT);
    auto shown = std::make_shared<TextField>(); // a dynamic field takes no typing
    stage->addChild(input);
    stage->addChild(shown);
    stage->setFocus(shown.get());
    fresh.pump();
    EXPECT_FALSE(fresh.textInputActive());
    stage->setFocus(input.get());
    fresh.pump();
    EXPECT_TRUE(fresh.textInputActive());
}

// Only the first "over" comes from a motion event. Afterwards pump() must look again at what lies
// under the last pointer position: with x at 500 the rectangle spans 1100 to 1180 and misses 640,
// and at 0 it covers it again.
TEST_F(InputPumpTest, TreeChangeUnderAStillPointerSendsOverAndOut) {
    std::vector<std::string> log;
    target->addEventListener(events::MOUSE_OUT, [&](Event&) { log.push_back("out"); });
    target->addEventListener(events::MOUSE_OVER, [&](Event&) { log.push_back("over"); });
    SDL_Event m {};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = 640;
    m.motion.y = 360;
    pump->handle(m);
    target->setX(500); // moved away from under the pointer
    pump->pump();
    target->setX(0);
    pump->pump();
    EXPECT_EQ(log, (std::vector<std::string> { "over", "out", "over" }));
}

// The window is half the stage's size, so coordinates double, and points outside it are not
// clamped: (-40, 400) becomes (-80, 800) and (700, -10) becomes (1400, -20).
TEST_F(InputPumpTest, APressCapturesThePointerSoThatMovesAndTheReleaseOutsideTheWindowArrive) {
    pump->setOutputSize(640, 360);
    std::vector<Point> moves, ups;
    stage->addEventListener(events::MOUSE_MOVE, [&](Event& e) { moves.push_back({ e.stageX, e.stageY }); });
    stage->addEventListener(events::MOUSE_UP, [&](Event& e) { ups.push_back({ e.stageX, e.stageY }); });
    EXPECT_FALSE(pump->pointerCaptured());
    pump->handle(mouseButton(SDL_MOUSEBUTTONDOWN, 320, 180));
    EXPECT_TRUE(pump->pointerCaptured());
    SDL_Event m {};
    m.type = SDL_MOUSEMOTION;
    m.motion.x = -40; // left of the window and below it
    m.motion.y = 400;
    pump->handle(m);
    pump->handle(mouseButton(SDL_MOUSEBUTTONUP, 700, -10));
    EXPECT_FALSE(pump->pointerCaptured());
    ASSERT_EQ(moves.size(), 2u); // the press moves there first
    EXPECT_NEAR(moves[1].x, -80, 1e-3);
    EXPECT_NEAR(moves[1].y, 800, 1e-3);
    ASSERT_EQ(ups.size(), 1u);
    EXPECT_NEAR(ups[0].x, 1400, 1e-3);
    EXPECT_NEAR(ups[0].y, -20, 1e-3);
    // The press hit the target but the release landed off it, so the pair makes no click.
    EXPECT_TRUE(clicks.empty());

    // Another button neither captures nor releases.
    pump->handle(mouseButton(SDL_MOUSEBUTTONDOWN, 320, 180, SDL_BUTTON_RIGHT));
    EXPECT_FALSE(pump->pointerCaptured());
}

TEST(WindowCreation, NoDisplayIsAClearErrorNotACrash) {
    // Video has to be down first, because SDL picks its driver from the environment when the
    // subsystem starts.
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    const char* old = std::getenv("SDL_VIDEODRIVER");
    // Copied because the pointer from getenv may no longer be valid once setenv changes the
    // variable. The old value, or its absence, is restored at the end for the tests that follow.
    std::string saved = old ? old : "";
    setenv("SDL_VIDEODRIVER", "no-such-display", 1);
    std::string error;
    auto w = Window::create({}, error);
    EXPECT_FALSE(w);
    EXPECT_NE(error.find("Cannot start the display"), std::string::npos) << error;
    if (old)
        setenv("SDL_VIDEODRIVER", saved.c_str(), 1);
    else
        unsetenv("SDL_VIDEODRIVER");
}

// Window behaviour needs a window; SDL's dummy video driver provides one.
class WindowTest : public ::testing::Test {
protected:
    // The request handler is installed after creation, with full screen at start turned off, so
    // the recorded list begins empty. When no window can be made the test is skipped, and TearDown
    // still runs with a null pointer.
    void SetUp() override {
        Window::Options o;
        o.hidden = true;
        o.fullscreenAtStart = false;
        std::string error;
        window = Window::create(o, error);
        if (!window)
            GTEST_SKIP() << "no window here: " << error;
        window->setModeRequest([this](Window::Mode m) {
            requests.push_back(m);
            return granted[static_cast<int>(m)];
        });
    }
    void TearDown() override {
        window.reset();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
    void send(Uint8 what) {
        SDL_Event e {};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        window->handleEvent(e);
    }

    std::unique_ptr<Window> window;
    std::vector<Window::Mode> requests;
    // Indexed by the numeric value of Window::Mode: 0 is desktop full screen, 1 plain full screen,
    // 2 windowed. Reordering the enum would break the tests that set entries by number.
    bool granted[3] { true, true, true };
};

// The window is shared by the cases, so each starts in the mode the previous one ended in. The
// second starts from desktop full screen and must still ask for that mode first.
TEST_F(WindowTest, FullScreenFallsBackSilentlyToPlainFullScreenThenTheWindow) {
    using M = Window::Mode;
    struct Case {
        bool desktop, plain;
        M result;
        std::vector<M> asked;
    };
    const Case cases[] = {
        { true, true, M::DesktopFullscreen, { M::DesktopFullscreen } },
        { false, true, M::Fullscreen, { M::DesktopFullscreen, M::Fullscreen } },
        { false, false, M::Windowed, { M::DesktopFullscreen, M::Fullscreen, M::Windowed } },
    };
    for (const auto& c : cases) {
        granted[0] = c.desktop;
        granted[1] = c.plain;
        requests.clear();
        window->enterFullscreen();
        EXPECT_EQ(window->mode(), c.result);
        EXPECT_EQ(requests, c.asked);
    }
}

// An activation is counted on gaining focus after a loss. The steps build on each other, since the
// notice count runs through the whole test while the requests are cleared only before the refusal
// step.
TEST_F(WindowTest, EveryActivationAsksForFullScreenAgainAndNotifies) {
    int notices = 0;
    window->setActivationHandler([&] { ++notices; });

    send(SDL_WINDOWEVENT_FOCUS_GAINED); // focus without having lost it: no activation
    EXPECT_EQ(notices, 0);
    EXPECT_TRUE(requests.empty());

    send(SDL_WINDOWEVENT_FOCUS_LOST);
    send(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(notices, 1);
    EXPECT_EQ(requests.size(), 1u);

    // Restored from minimised, then focused: one activation, not two.
    send(SDL_WINDOWEVENT_MINIMIZED);
    send(SDL_WINDOWEVENT_FOCUS_LOST);
    send(SDL_WINDOWEVENT_RESTORED);
    send(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(notices, 2);

    // Both refused: still a notice, the window stays.
    granted[0] = granted[1] = false;
    requests.clear();
    send(SDL_WINDOWEVENT_FOCUS_LOST);
    send(SDL_WINDOWEVENT_FOCUS_GAINED);
    EXPECT_EQ(notices, 3);
    EXPECT_EQ(window->mode(), Window::Mode::Windowed);
    // With both full-screen modes refused, one activation makes three requests: desktop, plain,
    // then windowed, which is still granted.
    EXPECT_EQ(requests.size(), 3u);

    // A throwing notice is absorbed.
    window->setActivationHandler([] { throw std::runtime_error("boom"); });
    send(SDL_WINDOWEVENT_FOCUS_LOST);
    EXPECT_NO_THROW(send(SDL_WINDOWEVENT_FOCUS_GAINED));
}

TEST_F(WindowTest, WindowDrawsTheStageAndMapsThePointerByItsSize) {
    Stage stage;
    auto s = std::make_shared<Shape>();
    s->beginFill(0xFF0000);
    s->drawRect(600, 300, 80, 120);
    stage.addChild(s);
    // renderFrame() returns true when it drew and false when nothing had changed, so the second
    // call on the same tree must report no drawing.
    EXPECT_TRUE(window->renderer().renderFrame(stage));
    EXPECT_FALSE(window->renderer().renderFrame(stage));
    // The stage's picture (in the window's own pixel layout for a software renderer) reads back
    // opaque, the shape where it was drawn.
    window->renderer().setBackgroundColour(0x102030);
    window->renderer().forceRedraw();
    ASSERT_TRUE(window->renderer().renderFrame(stage));
    std::vector<uint32_t> px;
    std::string error;
    ASSERT_TRUE(window->renderer().readStagePixels(px, error)) << error;
    // Pixels are stored row by row as alpha, red, green, blue from the top byte down. (640, 360)
    // lies in the rectangle, and (10, 10) shows only the background.
    EXPECT_EQ(px[360 * Stage::WIDTH + 640], 0xFFFF0000u);
    EXPECT_EQ(px[10 * Stage::WIDTH + 10], 0xFF102030u);

    SDL_SetWindowSize(window->sdlWindow(), 640, 360);
    int w = 0, h = 0;
    window->size(w, h);
    ASSERT_EQ(w, 640);
    InputPump pump(stage);
    // With a window attached the pump takes the size from it, without setOutputSize(): in the 640
    // x 360 window a click at (320, 180) must reach (640, 360).
    pump.setWindow(window.get());
    int clicks = 0;
    s->addEventListener(events::CLICK, [&](Event& e) {
        ++clicks;
        EXPECT_NEAR(e.stageX, 640, 2);
        EXPECT_NEAR(e.stageY, 360, 2);
    });
    pump.handle(mouseButton(SDL_MOUSEBUTTONDOWN, 320, 180));
    pump.handle(mouseButton(SDL_MOUSEBUTTONUP, 320, 180));
    EXPECT_EQ(clicks, 1);

    // The new size is drawn although the tree did not change, also before any event says so (a
    // window manager resizing a window SDL already took for that size sends none), and for a few
    // frames: a GL driver may take the new size for its buffers only once a frame was shown at it.
    EXPECT_TRUE(window->renderer().renderFrame(stage));
    // What the window shows is the stage over its new size: the shape at half the size, where the
    // window's centre is, the background in its corner.
    if (SDL_Surface* shown = SDL_GetWindowSurface(window->sdlWindow()); shown && !SDL_GetRenderer(window->sdlWindow())) {
        ASSERT_EQ(shown->w, 640);
        auto at = [&](int x, int y) {
            // The pitch is in bytes and may exceed the row's width, so it is divided by 4 to step
            // whole rows. The mask drops the top byte, which carries no colour to compare.
            return static_cast<const uint32_t*>(shown->pixels)[y * (shown->pitch / 4) + x] & 0xFFFFFFu;
        };
        // At half size the rectangle covers 300 to 340 across and 150 to 210 down, so (320, 180)
        // is inside it and both corner points are outside.
        EXPECT_EQ(at(320, 180), 0xFF0000u);
        EXPECT_EQ(at(5, 5), 0x102030u);
        EXPECT_EQ(at(635, 355), 0x102030u);
    }
    EXPECT_TRUE(window->renderer().renderFrame(stage));
    SDL_Event e {};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_SIZE_CHANGED;
    pump.handle(e);
    int draws = 0;
    // Repeated drawing after a resize must stop within ten frames. Leaving the loop on a false
    // result also means that nothing is pending, so the single redraw checked next can come only
    // from the exposure event.
    while (draws < 10 && window->renderer().renderFrame(stage))
        ++draws;
    EXPECT_LT(draws, 10);
    // An exposed window is drawn again, once.
    e.window.event = SDL_WINDOWEVENT_EXPOSED;
    pump.handle(e);
    EXPECT_TRUE(window->renderer().renderFrame(stage));
    EXPECT_FALSE(window->renderer().renderFrame(stage));
}

} // namespace
