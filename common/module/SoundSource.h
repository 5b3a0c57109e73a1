#pragma once
#include <functional>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/core/Closeable.h"

namespace velunta {

// A playing channel of a narration, a backsound or an effect. Closing it stops it.
class SoundChannel : public Closeable {
public:
    // Playback position in milliseconds (follows the run's clock, the manual one in tests).
    virtual double positionMs() const = 0;
    // The end notice (after the last loop), on the main thread; an empty function detaches it.
    virtual void setOnEnd(std::function<void()> fn) = 0;
    // Stops playback; no end notice follows.
    virtual void stop() = 0;
    void close() override { stop(); }
};

// A loaded sound.
class ContentSound {
public:
    virtual ~ContentSound() = default;
    // Plays from startMs, loops times in all (0 and 1 both play once), at volume (0-1). Null when
    // the sound output refuses to start a channel.
    virtual std::shared_ptr<SoundChannel> play(double startMs, int loops, double volume) = 0;
};

// Where sounds come from: content-store MP3 files by relative path ("audio/materi1.mp3"). An
// asynchronous load with one notice on the main thread, never inside loadSound; closing the
// handle cancels it (no notice afterwards) and stops whatever the sound plays.
class SoundSource {
public:
    using Done = std::function<void(std::shared_ptr<ContentSound> sound)>;
    using Failed = std::function<void(const std::string& message)>;

    virtual ~SoundSource() = default;
    virtual std::shared_ptr<Closeable> loadSound(const std::string& relativePath, Done done,
                                                 Failed failed) = 0;
    // A sound of mono 16-bit samples that the module carries (copied), ready at once; null where
    // the run has no sound output.
    virtual std::shared_ptr<ContentSound> fromSamples(std::span<const int16_t>, int) { return nullptr; }
    // The same, its channels known by `name` ("carried:pengantar") among the sounds playing.
    virtual std::shared_ptr<ContentSound> fromSamples(std::span<const int16_t> mono, int sampleRate,
                                                      const std::string& /*name*/) {
        return fromSamples(mono, sampleRate);
    }
    // A content-store sound that plays at once: returned before anything is decoded, its channels
    // start as soon as the first audio is decoded, and a failure (a missing or unreadable file),
    // which may come after play began, stops them and sends `failed` once, in a later turn. Null
    // where the run has no sound output. The sound is also the load's handle: closing it cancels
    // the load and stops its channels.
    class OpenSound : public ContentSound, public Closeable {};
    virtual std::shared_ptr<OpenSound> openSound(const std::string& /*relativePath*/, Failed /*failed*/) {
        return nullptr;
    }
};

} // namespace velunta
