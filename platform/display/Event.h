#pragma once
#include <functional>
#include <memory>
#include <string>

namespace velunta {

class DisplayObject;

// Event type names. Pointer events bubble from the target up to the root; so do custom events
// (the modules' exit events). addedToStage / removedFromStage are sent to each object alone.
namespace events {
inline constexpr const char* CLICK = "click";
inline constexpr const char* MOUSE_DOWN = "mouseDown";
inline constexpr const char* MOUSE_UP = "mouseUp";
inline constexpr const char* MOUSE_OVER = "mouseOver";
inline constexpr const char* MOUSE_OUT = "mouseOut";
inline constexpr const char* MOUSE_MOVE = "mouseMove";
inline constexpr const char* MOUSE_WHEEL = "mouseWheel";
inline constexpr const char* KEY_DOWN = "keyDown";
inline constexpr const char* KEY_UP = "keyUp";
inline constexpr const char* TEXT_INPUT = "textInput";
inline constexpr const char* CHANGE = "change";
inline constexpr const char* ADDED_TO_STAGE = "addedToStage";
inline constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
} // namespace events

struct Event {
    explicit Event(std::string t, bool bubbles_ = true) : type(std::move(t)), bubbles(bubbles_) {}

    std::string type;
    bool bubbles { true };
    DisplayObject* target { nullptr };
    DisplayObject* currentTarget { nullptr };

    // Pointer events: stage coordinates and, at each listener, coordinates local to currentTarget.
    float stageX { 0 };
    float stageY { 0 };
    float localX { 0 };
    float localY { 0 };
    // Wheel: notches, positive = away from the user (scroll up), negative = toward the user.
    int delta { 0 };
    // Keys: SDL key name ("Return", "Backspace", "Left", "A"...); text input: the UTF-8 text.
    std::string key;
    std::string text;
    // Pointer over/out: the object the pointer came from or went to.
    DisplayObject* relatedObject { nullptr };

    void stopPropagation() { m_stopped = true; }
    bool propagationStopped() const { return m_stopped; }

private:
    bool m_stopped { false };
};

using EventListener = std::function<void(Event&)>;
using ListenerId = uint64_t;

} // namespace velunta
