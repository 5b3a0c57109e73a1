#include "common/module/PlatformSounds.h"

#include "platform/sound/Channel.h"
#include "platform/sound/Sound.h"

namespace velunta {

namespace {

struct ClosedHandle final : Closeable {
    void close() override {}
};

class PlatformChannel final : public PageChannel {
public:
    explicit PlatformChannel(std::shared_ptr<Channel> channel) : m_channel(std::move(channel)) {}
    double positionMs() const override { return static_cast<double>(m_channel->position()); }
    void setOnEnd(std::function<void()> fn) override { m_channel->onEnd(std::move(fn)); }
    void stop() override {
        m_channel->onEnd({});
        m_channel->stop();
    }

private:
    std::shared_ptr<Channel> m_channel;
};

class PlatformSound final : public PageSound {
public:
    PlatformSound(std::shared_ptr<Sound> sound, PlatformPageSounds& owner, std::weak_ptr<bool> ownerAlive)
        : m_sound(std::move(sound)), m_owner(owner), m_owner_alive(std::move(ownerAlive)) {}
    std::shared_ptr<PageChannel> play(double startMs, int loops, double volume) override {
        if (m_owner_alive.expired())
            return nullptr;
        auto channel = m_sound->play(static_cast<int64_t>(startMs), loops, volume);
        if (!channel)
            return nullptr;
        m_owner.track(channel);
        return std::make_shared<PlatformChannel>(std::move(channel));
    }

private:
    std::shared_ptr<Sound> m_sound;
    PlatformPageSounds& m_owner;
    std::weak_ptr<bool> m_owner_alive;
};

} // namespace

PlatformPageSounds::PlatformPageSounds(Mixer& mixer) : m_mixer(mixer) {}

PlatformPageSounds::~PlatformPageSounds() { close(); }

std::shared_ptr<Closeable> PlatformPageSounds::loadSound(const std::string& location, Done done, Failed failed) {
    if (!m_alive)
        return std::make_shared<ClosedHandle>();
    auto sound = Sound::loadFile(location, &m_mixer);
    std::weak_ptr<Sound> weak = sound;
    std::weak_ptr<bool> alive = m_alive;
    sound->onComplete([this, weak, alive, done = std::move(done)] {
        auto s = weak.lock();
        if (s && !alive.expired())
            done(std::make_shared<PlatformSound>(s, *this, alive));
    });
    sound->onError([alive, failed = std::move(failed)](const std::string& message) {
        if (!alive.expired())
            failed(message);
    });
    std::erase_if(m_sounds, [](const std::weak_ptr<Sound>& w) { return w.expired(); });
    m_sounds.push_back(sound);
    // The load is the sound itself: closing it cancels its notices.
    return sound;
}

void PlatformPageSounds::track(const std::shared_ptr<Channel>& channel) {
    std::erase_if(m_channels, [](const std::weak_ptr<Channel>& w) { return w.expired(); });
    m_channels.push_back(channel);
}

void PlatformPageSounds::close() {
    if (!m_alive)
        return;
    m_alive.reset();
    for (auto& w : m_channels)
        if (auto c = w.lock())
            c->close();
    for (auto& w : m_sounds)
        if (auto s = w.lock())
            s->close();
    m_channels.clear();
    m_sounds.clear();
}

} // namespace velunta
