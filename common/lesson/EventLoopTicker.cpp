/*
 * Forwards the page tick and clock to the event loop it refers to, so handler ids are the loop's.
 */
#include "common/lesson/EventLoopTicker.h"

#include "platform/core/EventLoop.h"

namespace velunta {

PageTicker::Id EventLoopTicker::addFrameHandler(std::function<void()> fn) {
    return m_loop.addFrameHandler(std::move(fn));
}

void EventLoopTicker::removeFrameHandler(Id id) { m_loop.removeFrameHandler(id); }

int64_t EventLoopTicker::nowMs() const { return m_loop.nowMs(); }

} // namespace velunta
