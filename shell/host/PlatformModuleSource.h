#pragma once
#include <string>

#include "platform/module/ModuleEntry.h"
#include "shell/host/ModuleSource.h"

namespace velunta {

class ModuleLoader;

// Module files from the install folder's module directory through the platform's module loader,
// each given a context made by `makeContext`. Only paths of the form "modules/<key>.so" with a
// plain key are accepted: nothing else, and nothing from the content store, is ever opened.
class PlatformModuleSource final : public ModuleSource {
public:
    PlatformModuleSource(ModuleLoader& loader, ModuleContextFactory makeContext)
        : m_loader(loader), m_make_context(std::move(makeContext)) {}

    // The key of "modules/<key>.so", or "" when the path is not of that form.
    static std::string keyOf(const std::string& relativePath);

    bool exists(const std::string& relativePath) override;
    // Throws std::invalid_argument for a path that names no module file.
    ModuleRunPtr load(const std::string& relativePath, ContainerPtr root, Notices notices) override;

private:
    ModuleLoader& m_loader;
    ModuleContextFactory m_make_context;
};

} // namespace velunta
