#pragma once
#include <functional>
#include <string>

#include "platform/display/Container.h"

namespace velunta {

class EventLoop;
class Mixer;
class ModuleSource;
class PictureSource;
class Widgets;

// What the shell's screens share with the `Main` container that composes them.
class ShellContext {
public:
    virtual ~ShellContext() = default;

    // The container every shell screen is a child of (among its children the last added or
    // raised lies on top).
    virtual Container& mainContainer() = 0;
    virtual EventLoop& loop() = 0;
    // The run's mixer; null when the run has no sound.
    virtual Mixer* mixer() = 0;
    // The drawn widgets and the content pictures the screens are built from (the modules' own).
    virtual Widgets& widgets() = 0;
    virtual PictureSource& pictures() = 0;
    virtual ModuleSource& modules() = 0;

    // The content store: whether a relative path is present, and its file on disk.
    virtual bool contentExists(const std::string& relativePath) = 0;
    virtual std::string contentFile(const std::string& relativePath) = 0;

    virtual void bringDownloadIndicatorToFront() = 0;
    // Keeps the screen on show drawn behind the stage while the next one gets ready: until `ready`
    // holds (asked every frame) or a few seconds have passed. A later hold replaces an earlier one.
    virtual void holdScreen(const std::string& what, std::function<bool()> ready) = 0;
    // Safe at any time, also once the loading screen is gone.
    virtual void removeLoadingUI() = 0;
};

} // namespace velunta
