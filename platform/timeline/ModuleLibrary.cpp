/*
 * Maps class names to factories and calls one for each create request, keeping no instance itself.
 * The factory runs under EventLoop::guard, and the result stays null unless the factory returns
 * something.
 */
#include "platform/timeline/ModuleLibrary.h"

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"

namespace velunta {

void ModuleLibrary::addClip(const std::string& className, ClipFactory factory) {
    m_clips[className] = std::move(factory);
}

void ModuleLibrary::addClip(const std::string& className, TimelinePtr timeline) {
    // The lambda shares ownership of the timeline, so its clips have separate playheads over the
    // same data.
    m_clips[className] = [timeline] { return std::make_shared<Clip>(timeline); };
}

void ModuleLibrary::addSound(const std::string& className, SoundFactory factory) {
    m_sounds[className] = std::move(factory);
}

ClipPtr ModuleLibrary::createClip(const std::string& className) const {
    auto it = m_clips.find(className);
    // A name may be registered with an empty function, for which hasClip() still says true;
    // calling it would throw std::bad_function_call.
    if (it == m_clips.end() || !it->second) {
        trace("LIBRARY NO CLIP: ", className);
        return nullptr;
    }
    ClipPtr made;
    EventLoop::guard([&] { made = it->second(); }, "LIBRARY CLIP");
    return made;
}

std::shared_ptr<Sound> ModuleLibrary::createSound(const std::string& className) const {
    auto it = m_sounds.find(className);
    if (it == m_sounds.end() || !it->second) {
        trace("LIBRARY NO SOUND: ", className);
        return nullptr;
    }
    std::shared_ptr<Sound> made;
    EventLoop::guard([&] { made = it->second(); }, "LIBRARY SOUND");
    return made;
}

std::vector<std::string> ModuleLibrary::clipNames() const {
    std::vector<std::string> names;
    // The map is ordered, so the names come out sorted.
    for (auto& [n, _] : m_clips)
        names.push_back(n);
    return names;
}

void ModuleLibrary::clear() {
    m_clips.clear();
    m_sounds.clear();
}

} // namespace velunta
