/*
 * Turns relative module paths into keys and hands those to the platform's module loader. exists()
 * and load() both go through keyOf(), so a path it turns down is absent to the one and makes the
 * other throw. A load comes back as a run object that holds the loader's handle.
 */
#include "shell/host/PlatformModuleSource.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>

#include "platform/module/ModuleLoader.h"

namespace velunta {

namespace {

constexpr const char* PREFIX = "modules/";
constexpr const char* SUFFIX = ".so";

class PlatformModuleRun final : public ModuleRun {
public:
    explicit PlatformModuleRun(ModuleHandlePtr handle) : m_handle(std::move(handle)) {}
    // Dropping the last reference unloads as well. The handle is kept after an explicit unload(),
    // so this calls it a second time and depends on unloading being idempotent.
    ~PlatformModuleRun() override { unload(); }
    void unload() override {
        if (m_handle)
            m_handle->unload();
    }

private:
    ModuleHandlePtr m_handle;
};

} // namespace

std::string PlatformModuleSource::keyOf(const std::string& relativePath) {
    const std::string prefix = PREFIX, suffix = SUFFIX;
    // The length test comes first so the subtractions below cannot wrap, and it rules out an empty
    // key: "modules/.so" has 8 + 3 = 11 characters and is refused, while "modules/profil.so" has
    // 17 and leaves 17 - 8 - 3 = 6 for "profil".
    if (relativePath.size() <= prefix.size() + suffix.size() || relativePath.rfind(prefix, 0) != 0
        || relativePath.compare(relativePath.size() - suffix.size(), suffix.size(), suffix) != 0)
        return {};
    std::string key = relativePath.substr(prefix.size(), relativePath.size() - prefix.size() - suffix.size());
    return ModuleLoader::isValidKey(key) ? key : std::string();
}

bool PlatformModuleSource::exists(const std::string& relativePath) {
    const std::string key = keyOf(relativePath);
    if (key.empty())
        return false;
    // With an error code, a file query that fails counts as absent instead of throwing.
    std::error_code ec;
    return std::filesystem::is_regular_file(m_loader.pathOf(key), ec);
}

ModuleRunPtr PlatformModuleSource::load(const std::string& relativePath, ContainerPtr root, Notices notices) {
    const std::string key = keyOf(relativePath);
    if (key.empty())
        throw std::invalid_argument("not a module file path: " + relativePath);
    ModuleHandlePtr handle = m_loader.load(key, std::move(root), m_make_context);
    if (notices.loaded)
        handle->setOnLoaded(std::move(notices.loaded));
    if (auto failed = std::move(notices.failed))
        handle->setOnError([failed](const ModuleError& error) { failed(error.text); });
    if (notices.unloadFailed)
        handle->setOnUnloadError(std::move(notices.unloadFailed));
    return std::make_shared<PlatformModuleRun>(std::move(handle));
}

} // namespace velunta
