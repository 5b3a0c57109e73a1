#pragma once
#include <functional>
#include <memory>

namespace velunta {

class Container;
class ModuleContext;
class ModuleScope;

// The one C entry point a module file exports. The host looks it up, checks `abiVersion` (always
// the first field) against its own, and then calls `start` on the main thread with the module's
// context (common/module/ModuleContext.h): its root container, its scope and everything else it
// may use. `start` reports a failure by throwing; its message reaches the host.
inline constexpr int MODULE_ABI_VERSION = 2;
inline constexpr const char* MODULE_ENTRY_SYMBOL = "velunta_module_entry";

struct ModuleEntry {
    int abiVersion;
    void (*start)(ModuleContext& context);
};

using ModuleEntryFn = const ModuleEntry* (*)();

// Makes a module's context on its root and scope, right before its entry runs. The context lives
// until the module's objects and scope are released.
using ModuleContextFactory =
    std::function<std::shared_ptr<ModuleContext>(Container& root, ModuleScope& scope)>;

} // namespace velunta

// In a module's entry file:   VELUNTA_MODULE_ENTRY(startPengertian)
// with   void startPengertian(velunta::ModuleContext& context);
#define VELUNTA_MODULE_ENTRY(startFn)                                                                   \
    extern "C" __attribute__((visibility("default"))) const ::velunta::ModuleEntry* velunta_module_entry() { \
        static const ::velunta::ModuleEntry entry { ::velunta::MODULE_ABI_VERSION, &(startFn) };       \
        return &entry;                                                                                 \
    }
