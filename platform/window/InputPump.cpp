/*
 * Feeds SDL's events to the stage and brings SDL's text input, pointer capture and cursor in line
 * with it. Each pump() drains the queue through handle() between two looks at what lies under a
 * still pointer. Text input and cursor come last, because the events just handled may have moved
 * the focus or changed the tree. Flags keep the last state wanted, so SDL is asked only when it
 * changes.
 */
#include "platform/window/InputPump.h"

#include <SDL.h>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"
#include "platform/window/Window.h"

namespace velunta {

InputPump::InputPump(Stage& stage) : m_stage(stage), m_output_width(Stage::WIDTH), m_output_height(Stage::HEIGHT) {
    m_is_editable = [](DisplayObject* o) {
        auto* field = dynamic_cast<TextField*>(o);
        return field && field->type() == TextFieldType::INPUT;
    };
}

InputPump::~InputPump() {
    if (m_hand_cursor)
        SDL_FreeCursor(m_hand_cursor);
    if (m_arrow_cursor)
        SDL_FreeCursor(m_arrow_cursor);
}

void InputPump::setOutputSize(int width, int height) {
    m_output_width = width;
    m_output_height = height;
}

// Scales each axis by itself: in a 1920 x 1080 window, (960, 270) becomes (640, 180). Nothing is
// clamped, so a captured pointer at x = -30 gives -20, off the stage. A window without a size
// returns the point unchanged instead of dividing by zero.
Point InputPump::windowToStage(float wx, float wy, int windowWidth, int windowHeight) {
    if (windowWidth <= 0 || windowHeight <= 0)
        return { wx, wy };
    return { wx * Stage::WIDTH / static_cast<float>(windowWidth), wy * Stage::HEIGHT / static_cast<float>(windowHeight) };
}

Point InputPump::toStage(float wx, float wy) const {
    int w = m_output_width, h = m_output_height;
    if (m_window)
        m_window->size(w, h);
    return windowToStage(wx, wy, w, h);
}

void InputPump::refreshStillPointer() {
    uint64_t generation = DisplayObject::displayGeneration();
    if (generation != m_seen_generation) {
        // Stored before the refresh, so that a tree change made by the refresh itself counts as
        // new at the next look.
        m_seen_generation = generation;
        m_stage.refreshPointer();
    }
}

void InputPump::pump() {
    // What lies under a still pointer may have changed with the last turn's work, and with the
    // input of this one.
    refreshStillPointer();
    SDL_Event e;
    while (SDL_PollEvent(&e))
        handle(e);
    refreshStillPointer();
    updateTextInput();
    updateCursor();
}

void InputPump::handle(const SDL_Event& e) {
    switch (e.type) {
    case SDL_MOUSEMOTION: {
        Point p = toStage(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
        m_stage.pointerMove(p.x, p.y);
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT)
            break;
        Point p = toStage(static_cast<float>(e.button.x), static_cast<float>(e.button.y));
        if (e.type == SDL_MOUSEBUTTONDOWN) {
            // Capture changes before the stage hears of the press or release, so code run by
            // either finds pointerCaptured() already up to date.
            setCapture(true);
            m_stage.pointerDown(p.x, p.y);
        } else {
            setCapture(false);
            m_stage.pointerUp(p.x, p.y);
        }
        break;
    }
    case SDL_MOUSEWHEEL: {
        // A flipped wheel reports its values reversed: -1 is turned back into 1. A purely sideways
        // scroll has y = 0 and sends nothing.
        int notches = e.wheel.y;
        if (e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED)
            notches = -notches;
        if (notches != 0)
            m_stage.wheel(notches);
        break;
    }
    case SDL_KEYDOWN:
        m_stage.keyDown(SDL_GetKeyName(e.key.keysym.sym));
        break;
    case SDL_KEYUP:
        m_stage.keyUp(SDL_GetKeyName(e.key.keysym.sym));
        break;
    case SDL_TEXTINPUT:
        // Only while a field takes text; a stray event after a stop is dropped.
        if (m_text_input)
            m_stage.textInput(e.text.text);
        break;
    case SDL_QUIT:
        trace("QUIT REQUESTED");
        if (m_on_quit)
            EventLoop::guard(m_on_quit, "QUIT");
        break;
    case SDL_WINDOWEVENT:
    case SDL_SYSWMEVENT:
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        if (m_window)
            m_window->handleEvent(e);
        break;
    default:
        break;
    }
}

bool InputPump::waitForInput(int timeoutMs) { return SDL_WaitEventTimeout(nullptr, timeoutMs) == 1; }

void InputPump::setCapture(bool on) {
    if (m_captured == on)
        return;
    // Kept even without a window, where the press is still tracked but SDL is not asked.
    m_captured = on;
    if (!m_window)
        return;
    // A refusal is traced once, not again at each press.
    if (SDL_CaptureMouse(on ? SDL_TRUE : SDL_FALSE) != 0 && !m_capture_refused) {
        m_capture_refused = true;
        trace("POINTER CAPTURE UNAVAILABLE: ", SDL_GetError());
    }
}

void InputPump::updateTextInput() {
    DisplayObject* f = m_stage.focus();
    // A focused object that has left the stage's tree no longer takes text.
    bool want = f && f->root() == &m_stage && m_is_editable && m_is_editable(f);
    // The first call goes on whatever the state, since SDL may already have text input running
    // while m_text_input starts as false.
    if (m_text_input_known && want == m_text_input)
        return;
    m_text_input_known = true;
    m_text_input = want;
    if (want)
        SDL_StartTextInput();
    else
        SDL_StopTextInput();
    trace("TEXT INPUT: ", want ? "on" : "off");
}

void InputPump::updateCursor() {
    bool hand = m_stage.wantsHandCursor();
    if (hand == m_hand)
        return;
    m_hand = hand;
    if (!m_window)
        return; // no cursor without a window
    // Both cursors are made at the first change and kept for the destructor. One that SDL cannot
    // make stays null: the cursor is then left as it is, and the next change tries again.
    if (!m_hand_cursor)
        m_hand_cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_HAND);
    if (!m_arrow_cursor)
        m_arrow_cursor = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
    if (SDL_Cursor* c = hand ? m_hand_cursor : m_arrow_cursor)
        SDL_SetCursor(c);
}

} // namespace velunta
