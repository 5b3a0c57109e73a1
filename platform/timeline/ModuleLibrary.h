#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/timeline/Clip.h"

namespace velunta {

class Sound;

// What a module carries by class name: factories for its clips and its sounds. The library is
// owned by the module and holds the module's code, so it must be dropped before the module's
// library file is closed.
class ModuleLibrary {
public:
    using ClipFactory = std::function<ClipPtr()>;
    using SoundFactory = std::function<std::shared_ptr<Sound>()>;

    // Registering a name again replaces the earlier factory.
    void addClip(const std::string& className, ClipFactory factory);
    // A plain clip of the timeline.
    void addClip(const std::string& className, TimelinePtr timeline);
    void addSound(const std::string& className, SoundFactory factory);

    bool hasClip(const std::string& className) const { return m_clips.count(className) != 0; }
    bool hasSound(const std::string& className) const { return m_sounds.count(className) != 0; }

    // A new instance, or null (traced) for an unknown name or a factory that failed.
    ClipPtr createClip(const std::string& className) const;
    std::shared_ptr<Sound> createSound(const std::string& className) const;

    std::vector<std::string> clipNames() const;
    void clear();

private:
    std::map<std::string, ClipFactory> m_clips;
    std::map<std::string, SoundFactory> m_sounds;
};

} // namespace velunta
