/*
 * Carries one module from an opened library to running code and out again. libraryOpened() finds
 * the entry, makes the context and calls start; a failure on the way goes through fail(), unless
 * the module has already unloaded itself. Taking down has two halves: halt() silences the module
 * and detaches its root, and finish() destroys its objects and closes the library. unload() puts
 * the second half off to the end of the turn once module code may be on the stack. m_released
 * keeps that half from running twice.
 */
#include "platform/module/ModuleHandle.h"

#include <dlfcn.h>

#include <exception>
#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/module/ModuleEntry.h"
#include "platform/module/ModuleLoader.h"
#include "platform/timeline/Clip.h"

namespace velunta {

namespace {

// Closes a clip before going down to its children. Letting go of scripts is left to strip(), which
// runs only when the module is released.
void closeClips(DisplayObject* obj) {
    if (auto* clip = dynamic_cast<Clip*>(obj))
        clip->close();
    if (obj->isContainer())
        for (auto& c : static_cast<Container*>(obj)->children())
            closeClips(c.get());
}

// Lets go of every piece of module code the display objects hold: listeners and clip scripts.
void strip(DisplayObject* obj) {
    obj->removeAllEventListeners();
    if (auto* clip = dynamic_cast<Clip*>(obj))
        clip->releaseScripts();
    if (obj->isContainer())
        for (auto& c : static_cast<Container*>(obj)->children())
            strip(c.get());
}

// The module's objects and callbacks go first: their code lives in the library. Returns the
// failure texts ("" if none).
std::string releaseModule(Container& root, ModuleScope& scope, void* library) {
    std::string errors;
    bool ok = EventLoop::guard(
        [&] {
            // The root itself is stripped too, since whoever passed it to load() may keep it alive
            // after the library is closed.
            strip(&root);
            root.removeChildren();
        },
        "MODULE DESTROY");
    // Must come before dlclose(): destroying the callbacks parked in the scope runs code that
    // lives in the library.
    scope.releaseAll();
    if (!ok)
        errors = "destroying the module's objects failed";
    if (library && dlclose(library) != 0) {
        const char* err = dlerror();
        if (!errors.empty())
            errors += "; ";
        errors += std::string("closing the library failed: ") + (err ? err : "unknown error");
    }
    // What the module held is free now: a long session of opening and closing modules does not grow.
    returnFreedMemory();
    return errors;
}

} // namespace

// The loop is held apart from m_loader because the loader clears that pointer when it is
// destroyed, while the handle may live on.
ModuleHandle::ModuleHandle(ModuleLoader& loader, std::string key, ContainerPtr root,
                           ModuleContextFactory makeContext)
    : m_loader(&loader), m_loop(loader.loop()), m_key(std::move(key)), m_root(std::move(root)),
      m_scope(std::make_unique<ModuleScope>(loader.loop(), loader.stage())),
      m_make_context(std::move(makeContext)) {
    if (!m_root)
        m_root = std::make_shared<Container>();
}

ModuleHandle::~ModuleHandle() {
    if (!m_released) {
        // Dropped without unload(), perhaps from inside the module's own code: stop it now and
        // free it at the end of the turn like any other unload.
        halt();
        m_released = true;
        // The closure takes over all that the release needs, as this object is gone when it runs.
        // A shared_ptr for the scope keeps the closure copyable.
        std::shared_ptr<ModuleScope> scope(std::move(m_scope));
        m_loop.deferToEndOfTurn(
            [root = m_root, scope, context = std::move(m_context), lib = m_library, key = m_key] {
                std::string errors = releaseModule(*root, *scope, lib);
                if (!errors.empty())
                    trace("MODULE UNLOAD ERROR: ", errors);
                trace("MODULE UNLOADED: ", key);
            });
        m_library = nullptr;
    }
    if (m_loader)
        m_loader->forget(this);
}

void ModuleHandle::reportUnloadError(const std::string& text) {
    trace("MODULE UNLOAD ERROR: ", text);
    if (auto fn = m_on_unload_error)
        EventLoop::guard([&] { fn(text); }, "MODULE UNLOAD NOTICE");
}

// Stops the module without destroying its callbacks, so its own code may be the caller. The scope
// goes first, so its timers and frame handlers are off before clips close. The guards are separate
// so that a failure in one step does not skip the next.
void ModuleHandle::halt() {
    std::string errors = m_scope->stopAll();
    EventLoop::guard([&] { closeClips(m_root.get()); }, "MODULE HALT");
    if (Container* parent = m_root->parent())
        EventLoop::guard([&] { parent->removeChild(m_root.get()); }, "MODULE DETACH");
    if (!errors.empty())
        reportUnloadError(errors);
}

void ModuleHandle::finish() {
    if (m_released)
        return;
    // Set before the work: if a destructor run by releaseModule() calls back into finish(), that
    // call returns at once.
    m_released = true;
    void* lib = m_library;
    m_library = nullptr;
    std::string errors = releaseModule(*m_root, *m_scope, lib);
    m_context.reset();
    m_make_context = nullptr;
    if (!errors.empty())
        reportUnloadError(errors);
    trace("MODULE UNLOADED: ", m_key);
}

void ModuleHandle::unload() {
    if (m_state == State::Unloaded)
        return;
    const State was = m_state;
    m_state = State::Unloaded;
    m_on_loaded = nullptr;
    m_on_error = nullptr;
    if (was == State::Loading || was == State::Failed) {
        // Nothing of the module has run (or it is cleaned up already); a library still on its
        // way is closed when it arrives.
        if (!m_released) {
            // The entry has not been called yet, so finish() need not wait for the end of the
            // turn.
            halt();
            finish();
        }
        trace("MODULE CANCELLED: ", m_key);
        return;
    }
    halt();
    if (!m_finish_queued) {
        m_finish_queued = true;
        // Keeps the handle alive until the deferred finish(), even if the host drops its last
        // pointer now.
        auto self = shared_from_this();
        m_loop.deferToEndOfTurn([self] { self->finish(); });
    }
}

// Cleans up before telling the host, so the error handler already finds isReleased() true. The
// handler is moved out first and so runs at most once.
void ModuleHandle::fail(ModuleError::Kind kind, const std::string& text) {
    m_state = State::Failed;
    trace("MODULE LOAD ERROR: ", text);
    halt();
    finish();
    if (auto fn = std::move(m_on_error)) {
        m_on_error = nullptr;
        ModuleError err { kind, text };
        EventLoop::guard([&] { fn(err); }, "MODULE ERROR NOTICE");
    }
}

void ModuleHandle::libraryOpened(void* library, ModuleError::Kind kind, const std::string& error) {
    if (!library) {
        fail(kind, error);
        return;
    }
    m_library = library;
    // Clears any older message, so the text read after a failed dlsym() belongs to that lookup.
    dlerror();
    auto entryFn = reinterpret_cast<ModuleEntryFn>(dlsym(library, MODULE_ENTRY_SYMBOL));
    if (!entryFn) {
        const char* err = dlerror();
        fail(ModuleError::Kind::NoEntry, std::string("missing entry point ") + MODULE_ENTRY_SYMBOL
                                             + (err ? std::string(": ") + err : std::string()));
        return;
    }
    const ModuleEntry* entry = nullptr;
    std::string problem;
    try {
        entry = entryFn();
    } catch (const std::exception& e) {
        problem = e.what();
    } catch (...) {
        problem = "unknown exception";
    }
    if (!problem.empty()) {
        fail(ModuleError::Kind::StartFailed, problem);
        return;
    }
    // The version is tested before start is read, because only abiVersion has a fixed place across
    // versions. An entry with version 1 gives "module ABI version 1, host expects 2".
    if (!entry || entry->abiVersion != MODULE_ABI_VERSION || !entry->start) {
        fail(ModuleError::Kind::VersionMismatch,
             "module ABI version " + (entry ? std::to_string(entry->abiVersion) : std::string("unknown"))
                 + ", host expects " + std::to_string(MODULE_ABI_VERSION));
        return;
    }
    // Set before the entry runs, so an unload() from inside it takes the deferred path and does
    // not close the library under the running code.
    m_state = State::Started;
    trace("MODULE START: ", m_key);
    auto self = shared_from_this(); // the module may unload itself from its entry
    // Only the text leaves the handlers: the exception object may belong to the library and must
    // be gone before fail() closes it.
    try {
        m_context = m_make_context ? m_make_context(*m_root, *m_scope) : nullptr;
        if (!m_context)
            throw std::runtime_error("no module context");
        entry->start(*m_context);
    } catch (const std::exception& e) {
        problem = e.what();
        // An empty problem means success below, so a failure without a message needs a text.
        if (problem.empty())
            problem = "exception while starting";
    } catch (...) {
        problem = "unknown exception while starting";
    }
    if (m_state != State::Started) {
        if (!problem.empty())
            trace("MODULE START ERROR AFTER UNLOAD: ", problem);
        return; // unloaded from inside its entry: no notice
    }
    if (!problem.empty()) {
        fail(ModuleError::Kind::StartFailed, problem);
        return;
    }
    // The weak pointer keeps a pending notice from prolonging the handle's life, and the state
    // test drops the notice if unload() came in between.
    std::weak_ptr<ModuleHandle> weak = self;
    m_loop.post([weak] {
        auto h = weak.lock();
        if (!h || h->m_state != State::Started)
            return;
        h->m_state = State::Loaded;
        trace("MODULE LOADED: ", h->m_key);
        if (auto fn = h->m_on_loaded)
            EventLoop::guard(fn, "MODULE LOADED NOTICE");
    });
}

} // namespace velunta
