#pragma once
#include <cstdint>
#include <functional>

namespace velunta {

// The frame tick (30 per second) and the millisecond clock a lesson page runs on.
class PageTicker {
public:
    using Id = uint64_t;

    virtual ~PageTicker() = default;
    virtual Id addFrameHandler(std::function<void()> fn) = 0;
    virtual void removeFrameHandler(Id id) = 0;
    virtual int64_t nowMs() const = 0;
};

} // namespace velunta
