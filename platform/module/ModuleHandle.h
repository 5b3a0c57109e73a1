#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/display/Container.h"
#include "platform/module/ModuleEntry.h"
#include "platform/module/ModuleError.h"
#include "platform/module/ModuleScope.h"

namespace velunta {

class ModuleLoader;

// One module being loaded or running: its root container, its scope and its library.
//
//   loading  → (library opened, entry ran)  → started → (a later turn) loaded
//   loading  → failed (onError)             any → unloaded (unload())
//
// The entry runs on the main thread in a later turn than load(); the loaded notice follows in a
// turn after that, so the module's own code has run before it. Notices are host code and never
// come after unload().
class ModuleHandle : public std::enable_shared_from_this<ModuleHandle> {
public:
    enum class State { Loading, Started, Loaded, Failed, Unloaded };

    ~ModuleHandle();

    const std::string& key() const { return m_key; }
    State state() const { return m_state; }
    // The container the module draws into; the host hears the module's exit events on it.
    const ContainerPtr& root() const { return m_root; }
    ModuleScope& scope() { return *m_scope; }

    void setOnLoaded(std::function<void()> fn) { m_on_loaded = std::move(fn); }
    void setOnError(std::function<void(const ModuleError&)> fn) { m_on_error = std::move(fn); }
    // Failures while unloading, as text; they are traced as well and never thrown.
    void setOnUnloadError(std::function<void(const std::string&)> fn) { m_on_unload_error = std::move(fn); }

    // Cancels a pending load (nothing of the module will run) or unloads a started one. At once:
    // every timer, tick, stage listener, sound, tween and clip of the module stops and the root
    // leaves the display. At the end of the loop turn (so it is safe from inside the module's own
    // code): its objects are destroyed and its library is closed. Idempotent.
    void unload();
    // Whether the library has been closed (or was never opened) and the module's objects destroyed.
    bool isReleased() const { return m_released; }

private:
    friend class ModuleLoader;
    ModuleHandle(ModuleLoader& loader, std::string key, ContainerPtr root, ModuleContextFactory makeContext);
    void libraryOpened(void* library, ModuleError::Kind kind, const std::string& error);
    void fail(ModuleError::Kind kind, const std::string& text);
    void halt();
    void finish();
    void reportUnloadError(const std::string& text);

    ModuleLoader* m_loader { nullptr };
    EventLoop& m_loop;
    std::string m_key;
    ContainerPtr m_root;
    std::unique_ptr<ModuleScope> m_scope;
    ModuleContextFactory m_make_context;
    // Made right before the entry runs; released with the module's objects and scope.
    std::shared_ptr<ModuleContext> m_context;
    State m_state { State::Loading };
    void* m_library { nullptr };
    bool m_released { false };
    bool m_finish_queued { false };
    std::function<void()> m_on_loaded;
    std::function<void(const ModuleError&)> m_on_error;
    std::function<void(const std::string&)> m_on_unload_error;
};

using ModuleHandlePtr = std::shared_ptr<ModuleHandle>;

} // namespace velunta
