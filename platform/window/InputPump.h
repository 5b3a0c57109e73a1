#pragma once
#include <cstdint>
#include <functional>

#include "platform/display/Geometry.h"

union SDL_Event;
struct SDL_Cursor;

namespace velunta {

class DisplayObject;
class Stage;
class Window;

// Turns SDL's events into stage input, once per loop turn: pointer positions mapped from the
// window to the 1280 x 720 stage (width and height scaled apart), wheel notches (positive away from
// the user), keys by SDL key name, text input while an editable field has the focus, the quit
// request and the window's own events. Sets the hand cursor where the stage asks for it.
class InputPump {
public:
    explicit InputPump(Stage& stage);
    ~InputPump();
    InputPump(const InputPump&) = delete;
    InputPump& operator=(const InputPump&) = delete;

    // Pointer mapping by this window's size, and its window events. Null: no window.
    void setWindow(Window* window) { m_window = window; }
    // The output the pointer moves over when there is no window (default: the stage's own size).
    void setOutputSize(int width, int height);

    void setQuitHandler(std::function<void()> fn) { m_on_quit = std::move(fn); }
    // Whether an object holding the keyboard focus takes typed text. SDL text input runs exactly
    // while it does. The default: a text field of the input type.
    void setEditableTest(std::function<bool(DisplayObject*)> fn) { m_is_editable = std::move(fn); }

    // Sends over / out for a tree that changed under a still pointer, drains SDL's queue, sends
    // over / out again for what that input changed (a popup's dimming opened by a click comes
    // between the pointer and the control it was over), then starts or stops text input and sets
    // the cursor.
    void pump();
    // Over / out for a still pointer when the tree changed since the last look; all a run without
    // a window needs of the pump.
    void refreshStillPointer();
    void handle(const SDL_Event& e);
    // Blocks up to `timeoutMs` until an event is waiting; it stays queued for pump().
    bool waitForInput(int timeoutMs);

    // From a press of the primary button to its release the pointer is captured: its moves and
    // its release reach the stage even outside the window, as points off the stage.
    bool pointerCaptured() const { return m_captured; }

    // A window point in the stage's coordinates, for a window of the given size.
    static Point windowToStage(float wx, float wy, int windowWidth, int windowHeight);

    bool textInputActive() const { return m_text_input; }

private:
    Point toStage(float wx, float wy) const;
    void updateTextInput();
    void updateCursor();
    void setCapture(bool on);

    Stage& m_stage;
    Window* m_window { nullptr };
    int m_output_width;
    int m_output_height;
    std::function<void()> m_on_quit;
    std::function<bool(DisplayObject*)> m_is_editable;
    bool m_text_input { false };
    bool m_text_input_known { false };
    bool m_hand { false };
    bool m_captured { false };
    bool m_capture_refused { false };
    uint64_t m_seen_generation { 0 };
    SDL_Cursor* m_hand_cursor { nullptr };
    SDL_Cursor* m_arrow_cursor { nullptr };
};

} // namespace velunta
