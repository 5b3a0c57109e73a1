/*
 * Turns pointer, wheel, key and text input into events for one object of the display tree, or for
 * the stage itself when no object is concerned. Pointer input is hit-tested afresh at each step,
 * because handlers may change the tree. The object under the pointer, the one pressed and the one
 * with focus are remembered between calls by weak pointers, so the stage keeps none of them alive
 * and a destroyed one reads as null.
 */
#include "platform/display/Stage.h"

namespace velunta {

Stage::Stage() = default;
Stage::~Stage() = default;

DisplayObject* Stage::hitAt(float x, float y) {
    // A hit on the stage itself is reported as null; dispatchPointer and wheel turn null back into
    // the stage.
    DisplayObject* t = hitTarget(x, y);
    return t == this ? nullptr : t;
}

DisplayObject* Stage::pointerTarget() const { return m_over.lock().get(); }

static std::weak_ptr<DisplayObject> weakOf(DisplayObject* o) {
    return o ? o->weak_from_this() : std::weak_ptr<DisplayObject>();
}

void Stage::dispatchPointer(const char* type, DisplayObject* target) {
    Event e(type);
    e.stageX = m_px;
    e.stageY = m_py;
    (target ? target : this)->dispatchEvent(e);
}

void Stage::updateOver(DisplayObject* target) {
    auto old = m_over.lock();
    if (old.get() == target)
        return;
    // Stored before any event goes out, so a handler that calls refreshPointer compares against
    // the new target and does not repeat these notices.
    m_over = weakOf(target);
    // An object that has left this stage's tree since it was last under the pointer gets no
    // MOUSE_OUT.
    if (old && old->root() == this) {
        Event e(events::MOUSE_OUT);
        e.stageX = m_px;
        e.stageY = m_py;
        e.relatedObject = target;
        old->dispatchEvent(e);
    }
    if (target) {
        auto keep = target->shared_from_this();
        Event e(events::MOUSE_OVER);
        e.stageX = m_px;
        e.stageY = m_py;
        e.relatedObject = old.get();
        target->dispatchEvent(e);
    }
}

void Stage::pointerMove(float x, float y) {
    m_px = x;
    m_py = y;
    m_pointer_inside = true;
    DisplayObject* t = hitAt(x, y);
    updateOver(t);
    t = hitAt(x, y); // an over handler may have changed the tree
    dispatchPointer(events::MOUSE_MOVE, t);
}

void Stage::pointerDown(float x, float y) {
    pointerMove(x, y);
    DisplayObject* t = hitAt(x, y);
    m_down = weakOf(t);
    // Pressing anything but the focused object, bare stage included, drops the focus. This happens
    // before MOUSE_DOWN is sent, so a focus set by a MOUSE_DOWN handler stays.
    if (t != focus())
        setFocus(nullptr);
    dispatchPointer(events::MOUSE_DOWN, t);
}

void Stage::pointerUp(float x, float y) {
    m_px = x;
    m_py = y;
    DisplayObject* t = hitAt(x, y);
    auto down = m_down.lock();
    m_down.reset();
    // A MOUSE_UP handler may release the last other reference to the target; this one keeps it
    // alive for the root check and CLICK below.
    auto keep = t ? t->shared_from_this() : nullptr;
    dispatchPointer(events::MOUSE_UP, t);
    // A click needs press and release on the same object, still in the tree after MOUSE_UP.
    // Pressing A and releasing over B sends MOUSE_UP to B and no CLICK.
    if (t && down.get() == t && t->root() == this)
        dispatchPointer(events::CLICK, t);
    else if (!t && !down)
        dispatchPointer(events::CLICK, nullptr);
}

void Stage::wheel(int delta) {
    DisplayObject* t = m_pointer_inside ? hitAt(m_px, m_py) : nullptr;
    Event e(events::MOUSE_WHEEL);
    e.stageX = m_px;
    e.stageY = m_py;
    e.delta = delta;
    (t ? t : this)->dispatchEvent(e);
}

void Stage::keyDown(const std::string& keyName) {
    Event e(events::KEY_DOWN);
    e.key = keyName;
    // A focused object outside this tree gets no keys; they go to the stage instead.
    DisplayObject* f = focus();
    (f && f->root() == this ? f : this)->dispatchEvent(e);
}

void Stage::keyUp(const std::string& keyName) {
    Event e(events::KEY_UP);
    e.key = keyName;
    DisplayObject* f = focus();
    (f && f->root() == this ? f : this)->dispatchEvent(e);
}

void Stage::textInput(const std::string& utf8) {
    Event e(events::TEXT_INPUT);
    e.text = utf8;
    DisplayObject* f = focus();
    (f && f->root() == this ? f : this)->dispatchEvent(e);
}

void Stage::refreshPointer() {
    if (!m_pointer_inside)
        return;
    updateOver(hitAt(m_px, m_py));
}

bool Stage::wantsHandCursor() const {
    // Ancestors count too, so a plain picture inside a button still shows the hand.
    for (DisplayObject* o = m_over.lock().get(); o; o = o->parent())
        if (o->buttonMode() && o->useHandCursor())
            return true;
    return false;
}

void Stage::setFocus(DisplayObject* obj) {
    auto old = m_focus.lock();
    if (old.get() == obj)
        return;
    m_focus = weakOf(obj);
    if (old) {
        Event e("focusOut", false);
        old->dispatchEvent(e);
    }
    if (obj) {
        Event e("focusIn", false);
        obj->dispatchEvent(e);
    }
}

} // namespace velunta
