#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Closeable.h"

namespace velunta {

// A playing channel of a lesson page's narration or backsound.
class PageChannel {
public:
    virtual ~PageChannel() = default;
    // Playback position in milliseconds (follows the run's clock, the manual one in tests).
    virtual double positionMs() const = 0;
    // The end notice (after the last loop), on the main thread; an empty function detaches it.
    virtual void setOnEnd(std::function<void()> fn) = 0;
    // Stops playback; no end notice follows.
    virtual void stop() = 0;
};

// A loaded sound.
class PageSound {
public:
    virtual ~PageSound() = default;
    // Null when the sound output refuses to start a channel.
    virtual std::shared_ptr<PageChannel> play(double startMs, int loops, double volume) = 0;
};

// Where a lesson page gets its sounds from: an asynchronous load with one notice on the main
// thread; closing the handle cancels it (no notice afterwards).
class PageSounds {
public:
    using Done = std::function<void(std::shared_ptr<PageSound> sound)>;
    using Failed = std::function<void(const std::string& message)>;

    virtual ~PageSounds() = default;
    virtual std::shared_ptr<Closeable> loadSound(const std::string& location, Done done, Failed failed) = 0;
};

} // namespace velunta
