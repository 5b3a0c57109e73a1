#pragma once
#include <memory>

#include "platform/display/Container.h"

namespace velunta {

// The root of the display tree: 1280 x 720 logical pixels, origin top left. Turns pointer and key
// input (already in stage coordinates) into display events. Stage-wide listeners are listeners on
// the stage itself: every pointer and key event bubbles up to it.
class Stage final : public Container {
public:
    static constexpr int WIDTH = 1280;
    static constexpr int HEIGHT = 720;

    Stage();
    ~Stage() override;

    const char* className() const override { return "Stage"; }
    Rect contentBounds() const override { return { 0, 0, WIDTH, HEIGHT }; }
    bool hitTestLocal(float, float) const override { return true; }

    void pointerMove(float x, float y);
    void pointerDown(float x, float y);
    void pointerUp(float x, float y);
    // Notches: positive = away from the user, negative = toward the user.
    void wheel(int delta);
    void keyDown(const std::string& keyName);
    void keyUp(const std::string& keyName);
    void textInput(const std::string& utf8);

    float pointerX() const { return m_px; }
    float pointerY() const { return m_py; }
    // The object under the pointer now (after the last refresh), or null.
    DisplayObject* pointerTarget() const;
    // Re-evaluates what lies under a still pointer (the tree moved under it): over / out notices.
    void refreshPointer();
    // Whether the object under the pointer asks for the hand cursor.
    bool wantsHandCursor() const;

    // Keyboard focus (an editable text field), or null.
    DisplayObject* focus() const { return m_focus.lock().get(); }
    void setFocus(DisplayObject* obj);

    // The object a pointer at (x, y) would hit, or null for the stage itself.
    DisplayObject* hitAt(float x, float y);

    // While held, the picture last shown stays behind the stage in place of its background colour:
    // a screen taken down before the next one has anything to show leaves no empty frame. What the
    // tree draws still shows over it.
    void setLastPictureHeld(bool held) { m_last_picture_held = held; }
    bool lastPictureHeld() const { return m_last_picture_held; }

private:
    void updateOver(DisplayObject* target);
    void dispatchPointer(const char* type, DisplayObject* target);

    float m_px { -1 };
    float m_py { -1 };
    bool m_pointer_inside { false };
    std::weak_ptr<DisplayObject> m_over;
    std::weak_ptr<DisplayObject> m_down;
    std::weak_ptr<DisplayObject> m_focus;
    bool m_last_picture_held { false };
};

} // namespace velunta
