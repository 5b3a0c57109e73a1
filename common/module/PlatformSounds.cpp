/*
 * Adapts the platform's Sound and Channel to the interfaces modules play through. A load resolves
 * its path in the content store, starts a Sound on the mixer and attaches the notices; playing
 * then wraps the resulting Channel. The wrappers share ownership of what they wrap, so a playable
 * sound keeps its Sound alive after the load handle is dropped.
 */
#include "common/module/PlatformSounds.h"

#include "platform/fs/Files.h"
#include "platform/sound/Channel.h"
#include "platform/sound/Sound.h"

namespace velunta {

namespace {

class PlatformChannel final : public SoundChannel {
public:
    explicit PlatformChannel(std::shared_ptr<Channel> channel) : m_channel(std::move(channel)) {}
    double positionMs() const override { return static_cast<double>(m_channel->position()); }
    void setOnEnd(std::function<void()> fn) override { m_channel->onEnd(std::move(fn)); }
    void stop() override {
        // Detached first, so that stopping cannot send the end notice.
        m_channel->onEnd({});
        m_channel->stop();
    }

private:
    std::shared_ptr<Channel> m_channel;
};

class PlatformSound final : public ContentSound {
public:
    explicit PlatformSound(std::shared_ptr<Sound> sound) : m_sound(std::move(sound)) {}
    std::shared_ptr<SoundChannel> play(double startMs, int loops, double volume) override {
        // The fraction of a millisecond is cut off: 1500.9 starts at 1500. A refused channel is
        // passed on as null instead of being wrapped.
        auto channel = m_sound->play(static_cast<int64_t>(startMs), loops, volume);
        return channel ? std::make_shared<PlatformChannel>(std::move(channel)) : nullptr;
    }

private:
    std::shared_ptr<Sound> m_sound;
};

// A file sound handed out before it has loaded: it plays while it decodes.
class PlatformOpenSound final : public SoundSource::OpenSound {
public:
    explicit PlatformOpenSound(std::shared_ptr<Sound> sound) : m_sound(std::move(sound)), m_playing(m_sound) {}
    std::shared_ptr<SoundChannel> play(double startMs, int loops, double volume) override {
        return m_playing.play(startMs, loops, volume);
    }
    void close() override { m_sound->close(); }

private:
    std::shared_ptr<Sound> m_sound;
    // Must stay declared after m_sound: members are initialised in declaration order, and this one
    // copies m_sound.
    PlatformSound m_playing;
};

} // namespace

std::shared_ptr<ContentSound> PlatformSounds::fromSamples(std::span<const int16_t> mono, int sampleRate) {
    return fromSamples(mono, sampleRate, "pcm");
}

std::shared_ptr<ContentSound> PlatformSounds::fromSamples(std::span<const int16_t> mono, int sampleRate,
                                                          const std::string& name) {
    // No samples give null, the same answer as a run without sound output, so callers need one
    // check for both.
    if (mono.empty())
        return nullptr;
    return std::make_shared<PlatformSound>(Sound::fromPcm(mono, 1, sampleRate, &m_mixer, name));
}

std::string PlatformSounds::storeFile(const std::string& relativePath) const {
    // A refused path, a link or anything but a regular file has no native path here: the sound
    // then fails like a missing file.
    return m_files.contentExists(relativePath) ? m_files.contentNativePath(relativePath) : "";
}

std::shared_ptr<SoundSource::OpenSound> PlatformSounds::openSound(const std::string& relativePath, Failed failed) {
    auto sound = Sound::loadFile(storeFile(relativePath), &m_mixer);
    sound->onError(std::move(failed));
    return std::make_shared<PlatformOpenSound>(std::move(sound));
}

std::shared_ptr<Closeable> PlatformSounds::loadSound(const std::string& relativePath, Done done,
                                                     Failed failed) {
    auto sound = Sound::loadFile(storeFile(relativePath), &m_mixer);
    // The sound holds its own completion notice; a strong pointer in there would make it own
    // itself and never be freed. When the notice runs, the lock yields the owner that the playable
    // sound then shares.
    std::weak_ptr<Sound> weak = sound;
    sound->onComplete([weak, done = std::move(done)] {
        if (auto s = weak.lock())
            done(std::make_shared<PlatformSound>(s));
    });
    sound->onError(std::move(failed));
    return sound;
}

} // namespace velunta
