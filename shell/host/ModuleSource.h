#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/display/Container.h"

namespace velunta {

// One module file loading or running in the module slot.
class ModuleRun {
public:
    virtual ~ModuleRun() = default;
    // Cancels a pending load (nothing of the module runs) or unloads a started module: everything
    // it started stops at once and no callback into it runs again; its objects and library are
    // released only after the current dispatch has unwound, so this is safe from the module's own
    // code. Failures are reported through the load's unloadFailed callback. Idempotent.
    virtual void unload() = 0;
};

using ModuleRunPtr = std::shared_ptr<ModuleRun>;

// Where module files come from: the install folder's module directory, by relative path
// ("modules/<key>.so").
class ModuleSource {
public:
    struct Notices {
        // The module's entry has run and the load is complete (a later turn than its entry).
        std::function<void()> loaded;
        // The load failed, with its text.
        std::function<void(const std::string& text)> failed;
        // Something went wrong while unloading, with its text.
        std::function<void(const std::string& text)> unloadFailed;
    };

    virtual ~ModuleSource() = default;
    virtual bool exists(const std::string& relativePath) = 0;
    // Starts loading into `root`. No notice arrives inside this call, and none after unload().
    // Throws when the load cannot start.
    virtual ModuleRunPtr load(const std::string& relativePath, ContainerPtr root, Notices notices) = 0;
};

} // namespace velunta
