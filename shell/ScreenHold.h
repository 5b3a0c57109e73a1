#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/EventLoop.h"

namespace velunta {

class Container;
class DisplayObject;

// Keeps the screen on show drawn while the next one gets ready. The shell takes a screen down
// before the next has anything to show (the loading screen before the main menu's pictures have
// loaded, a menu before the module that replaces it has drawn): from `hold` the picture last drawn
// stays behind the stage, with what the tree draws (a back button, the download indicator) over
// it, until `ready` says the next screen shows (asked every frame) or MAX_MS have passed. A later
// hold takes the place of an earlier one.
class ScreenHold {
public:
    static constexpr int64_t MAX_MS = 3000;

    // `main` is the shell's container; the hold is kept on the stage it is on.
    ScreenHold(EventLoop& loop, Container& main);
    ~ScreenHold();
    ScreenHold(const ScreenHold&) = delete;
    ScreenHold& operator=(const ScreenHold&) = delete;

    void hold(const std::string& what, std::function<bool()> ready);
    void release();
    bool held() const { return m_frame_handler != 0; }

    // Whether `object` draws anything now: shown, not fully transparent, with content of its own
    // (a picture, a shape, a text that is not empty) or a child that draws.
    static bool drawsAnything(const DisplayObject& object);

private:
    void setStageHeld(bool held);

    EventLoop& m_loop;
    Container& m_main;
    std::string m_what;
    std::function<bool()> m_ready;
    EventLoop::Id m_frame_handler { 0 };
    EventLoop::Id m_timeout { 0 };
};

} // namespace velunta
