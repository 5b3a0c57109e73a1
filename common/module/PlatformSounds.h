#pragma once
#include <memory>
#include <vector>

#include "common/module/SoundSource.h"
#include "platform/core/Closeable.h"

namespace velunta {

class Channel;
class Mixer;
class Sound;

// Lesson sounds through the run's mixer: MP3 files decoded on its worker, played on its
// channels (positions follow the run's clock). close() ends every sound and channel it made.
class PlatformPageSounds final : public PageSounds, public Closeable {
public:
    explicit PlatformPageSounds(Mixer& mixer);
    ~PlatformPageSounds() override;

    std::shared_ptr<Closeable> loadSound(const std::string& location, Done done, Failed failed) override;
    void close() override;

    // Each channel a sound of this object starts is kept here for close().
    void track(const std::shared_ptr<Channel>& channel);

private:
    Mixer& m_mixer;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    std::vector<std::weak_ptr<Sound>> m_sounds;
    std::vector<std::weak_ptr<Channel>> m_channels;
};

} // namespace velunta
