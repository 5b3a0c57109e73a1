#pragma once
#include "common/lesson/PageTicker.h"

namespace velunta {

class EventLoop;

// The page tick and clock straight from the run's event loop.
class EventLoopTicker final : public PageTicker {
public:
    explicit EventLoopTicker(EventLoop& loop) : m_loop(loop) {}

    Id addFrameHandler(std::function<void()> fn) override;
    void removeFrameHandler(Id id) override;
    int64_t nowMs() const override;

private:
    EventLoop& m_loop;
};

} // namespace velunta
