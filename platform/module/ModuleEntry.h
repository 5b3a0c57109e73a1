#pragma once

namespace velunta {

class Container;
class ModuleScope;

// The one C entry point a module file exports. The host looks it up, checks `abiVersion` (always
// the first field) against its own, and then calls `start` on the main thread with the module's
// root container and its scope. `start` reports a failure by throwing; its message reaches the host.
inline constexpr int MODULE_ABI_VERSION = 1;
inline constexpr const char* MODULE_ENTRY_SYMBOL = "velunta_module_entry";

struct ModuleEntry {
    int abiVersion;
    void (*start)(Container& root, ModuleScope& scope);
};

using ModuleEntryFn = const ModuleEntry* (*)();

} // namespace velunta

// In a module's entry file:   VELUNTA_MODULE_ENTRY(startPengertian)
// with   void startPengertian(velunta::Container& root, velunta::ModuleScope& scope);
#define VELUNTA_MODULE_ENTRY(startFn)                                                                   \
    extern "C" __attribute__((visibility("default"))) const ::velunta::ModuleEntry* velunta_module_entry() { \
        static const ::velunta::ModuleEntry entry { ::velunta::MODULE_ABI_VERSION, &(startFn) };       \
        return &entry;                                                                                 \
    }
