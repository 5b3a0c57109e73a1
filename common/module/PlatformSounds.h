#pragma once
#include <memory>
#include <string>

#include "common/module/SoundSource.h"

namespace velunta {

class Files;
class Mixer;

// Content-store sounds through the run's mixer: MP3 files decoded on its worker, played on its
// channels (positions follow the run's clock). The load handle is the sound itself: closing it
// cancels the load and stops its channels.
class PlatformSounds final : public SoundSource {
public:
    PlatformSounds(Files& files, Mixer& mixer) : m_files(files), m_mixer(mixer) {}

    std::shared_ptr<Closeable> loadSound(const std::string& relativePath, Done done, Failed failed) override;
    std::shared_ptr<ContentSound> fromSamples(std::span<const int16_t> mono, int sampleRate) override;
    std::shared_ptr<ContentSound> fromSamples(std::span<const int16_t> mono, int sampleRate,
                                              const std::string& name) override;
    std::shared_ptr<OpenSound> openSound(const std::string& relativePath, Failed failed) override;

private:
    std::string storeFile(const std::string& relativePath) const;

    Files& m_files;
    Mixer& m_mixer;
};

} // namespace velunta
