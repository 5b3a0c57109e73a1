#pragma once

namespace velunta {

// Anything a module starts that can outlive the call that started it (a sound, a channel, a
// request, a picture load, a tween, a clip, a video). close() stops it and guarantees that none of
// its callbacks runs afterwards, also for results still in flight on worker threads. close() is
// idempotent and safe from inside the object's own callback.
class Closeable {
public:
    virtual ~Closeable() = default;
    virtual void close() = 0;
};

} // namespace velunta
