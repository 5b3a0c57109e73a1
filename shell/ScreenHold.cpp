/*
 * Keeps the last picture on the stage until a check, run in a frame handler, says the next screen
 * shows, or until a timeout fires. Both ways end in release, which undoes what hold has set up and
 * may also be called when nothing is held.
 */
#include "shell/ScreenHold.h"

#include "platform/core/Log.h"
#include "platform/display/Container.h"
#include "platform/display/Stage.h"
#include "platform/text/TextField.h"

namespace velunta {

ScreenHold::ScreenHold(EventLoop& loop, Container& main) : m_loop(loop), m_main(main) {}

ScreenHold::~ScreenHold() { release(); }

void ScreenHold::hold(const std::string& what, std::function<bool()> ready) {
    if (m_timeout)
        m_loop.clearTimeout(m_timeout);
    m_what = what;
    m_ready = std::move(ready);
    // A handler already in place serves the new hold as well, since it reads m_what and m_ready
    // afresh each frame.
    if (!m_frame_handler) {
        m_frame_handler = m_loop.addFrameHandler([this] {
            bool shows = false;
            EventLoop::guard([&] { shows = !m_ready || m_ready(); }, "SCREEN HOLD");
            if (shows) {
                trace("SCREEN READY: ", m_what);
                release();
            }
        });
    }
    m_timeout = m_loop.setTimeout(MAX_MS, [this] {
        // This timer has fired, so its id is forgotten before release would try to clear it.
        m_timeout = 0;
        trace("SCREEN HOLD TIMED OUT: ", m_what);
        release();
    });
    trace("SCREEN HELD UNTIL READY: ", m_what);
    setStageHeld(true);
}

void ScreenHold::release() {
    if (m_frame_handler)
        m_loop.removeFrameHandler(m_frame_handler);
    if (m_timeout)
        m_loop.clearTimeout(m_timeout);
    m_frame_handler = m_timeout = 0;
    m_ready = nullptr;
    setStageHeld(false);
}

void ScreenHold::setStageHeld(bool held) {
    if (auto* stage = dynamic_cast<Stage*>(m_main.root()))
        stage->setLastPictureHeld(held);
}

bool ScreenHold::drawsAnything(const DisplayObject& object) {
    if (!object.visible() || object.alpha() <= 0)
        return false;
    if (const auto* container = dynamic_cast<const Container*>(&object)) {
        for (const auto& child : container->children())
            if (child && drawsAnything(*child))
                return true;
        return false;
    }
    // A text field is judged by its text alone, whatever its bounds.
    if (const auto* text = dynamic_cast<const TextField*>(&object))
        return !text->text().empty();
    return !object.contentBounds().isEmpty();
}

} // namespace velunta
