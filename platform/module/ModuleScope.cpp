/*
 * Registers timers, frame handlers, stage listeners and closeable objects for a module and records
 * them, so that one call can stop them together. Stopping and destroying are separate steps:
 * stopAll() unhooks everything, closes the adopted objects and parks them with the callbacks in
 * the graveyard, and releaseAll() destroys what is parked there. The first may run from inside a
 * callback; the second must wait until none is on the stack. A stopped scope stays stopped and
 * answers new timers, handlers and listeners with 0.
 */
#include "platform/module/ModuleScope.h"

#include <map>

#include "platform/core/Log.h"
#include "platform/display/Stage.h"

namespace velunta {

// What the loop and stage hold are thin wrappers that reach the module's callbacks through this
// state, so stopping can unhook them without destroying module code that may be on the stack.
struct ModuleScope::State {
    bool stopped { false };
    std::map<Id, std::shared_ptr<std::function<void()>>> timers;       // scope id → fn
    // Timers have ids of their own because the wrapper needs its id before the loop has returned
    // one. Frame handlers and listeners use the ids they are given.
    std::map<Id, Id> timer_loop_ids;                                    // scope id → loop id
    std::map<Id, std::shared_ptr<std::function<void()>>> frames;       // loop id → fn
    std::map<ListenerId, std::shared_ptr<EventListener>> listeners;    // stage listener id → fn
    std::vector<std::shared_ptr<Closeable>> adopted;
    // Starts at 1, as 0 means that a request was refused.
    Id next_timer { 1 };
    // What stopAll() took out of service, kept alive until releaseAll().
    std::vector<std::shared_ptr<void>> graveyard;
};

ModuleScope::ModuleScope(EventLoop& loop, Stage* stage)
    : m_loop(loop), m_stage(stage), m_state(std::make_shared<State>()) {}

ModuleScope::~ModuleScope() { close(); }

bool ModuleScope::isStopped() const { return m_state->stopped; }
int ModuleScope::activeTimers() const { return static_cast<int>(m_state->timers.size()); }
int ModuleScope::activeFrameHandlers() const { return static_cast<int>(m_state->frames.size()); }
int ModuleScope::activeStageListeners() const { return static_cast<int>(m_state->listeners.size()); }
int ModuleScope::adoptedCount() const { return static_cast<int>(m_state->adopted.size()); }

// Stores the callback under a scope id and gives the loop a wrapper that looks it up again when
// due. A timer cleared in the meantime is not found and does nothing.
ModuleScope::Id ModuleScope::setTimeout(int64_t delayMs, std::function<void()> fn) {
    if (m_state->stopped || !fn)
        return 0;
    const Id id = m_state->next_timer++;
    m_state->timers[id] = std::make_shared<std::function<void()>>(std::move(fn));
    std::weak_ptr<State> weak = m_state;
    m_state->timer_loop_ids[id] = m_loop.setTimeout(delayMs, [weak, id] {
        auto st = weak.lock();
        if (!st || st->stopped)
            return;
        auto it = st->timers.find(id);
        if (it == st->timers.end())
            return;
        // Taken out of both maps before the call, so the callback can set or clear timers freely
        // and is no longer counted as active. The local pointer keeps the function alive while it
        // runs.
        auto fn = std::move(it->second);
        st->timers.erase(it);
        st->timer_loop_ids.erase(id);
        (*fn)();
    });
    return id;
}

// An unknown id, 0 or the id of a timer that has fired is ignored.
void ModuleScope::clearTimeout(Id id) {
    auto it = m_state->timer_loop_ids.find(id);
    if (it == m_state->timer_loop_ids.end())
        return;
    m_loop.clearTimeout(it->second);
    m_state->timer_loop_ids.erase(it);
    if (auto t = m_state->timers.find(id); t != m_state->timers.end()) {
        m_loop.releaseAtEndOfTurn(t->second); // the timer may be clearing itself
        m_state->timers.erase(t);
    }
}

ModuleScope::Id ModuleScope::addFrameHandler(std::function<void()> fn) {
    if (m_state->stopped || !fn)
        return 0;
    auto shared = std::make_shared<std::function<void()>>(std::move(fn));
    std::weak_ptr<State> weak = m_state;
    // Weak, so the loop's wrapper does not own module code; the map or the graveyard does. Locking
    // it for the call keeps the function alive even if it removes itself.
    std::weak_ptr<std::function<void()>> weak_fn = shared;
    const Id id = m_loop.addFrameHandler([weak, weak_fn] {
        auto st = weak.lock();
        if (!st || st->stopped)
            return;
        if (auto f = weak_fn.lock())
            (*f)();
    });
    m_state->frames[id] = std::move(shared);
    return id;
}

void ModuleScope::removeFrameHandler(Id id) {
    auto it = m_state->frames.find(id);
    if (it == m_state->frames.end())
        return;
    m_loop.removeFrameHandler(id);
    m_loop.releaseAtEndOfTurn(it->second); // the handler may be removing itself
    m_state->frames.erase(it);
}

// Also returns 0 when the scope was made without a stage.
ListenerId ModuleScope::addStageListener(const std::string& type, EventListener fn) {
    if (m_state->stopped || !fn || !m_stage)
        return 0;
    auto shared = std::make_shared<EventListener>(std::move(fn));
    std::weak_ptr<State> weak = m_state;
    std::weak_ptr<EventListener> weak_fn = shared;
    const ListenerId id = m_stage->addEventListener(type, [weak, weak_fn](Event& e) {
        auto st = weak.lock();
        if (!st || st->stopped)
            return;
        if (auto f = weak_fn.lock())
            (*f)(e);
    });
    m_state->listeners[id] = std::move(shared);
    return id;
}

void ModuleScope::removeStageListener(ListenerId id) {
    auto it = m_state->listeners.find(id);
    if (it == m_state->listeners.end())
        return;
    if (m_stage)
        m_stage->removeEventListener(id);
    // The listener may be removing itself, so its function has to outlast the current call.
    m_loop.releaseAtEndOfTurn(it->second);
    m_state->listeners.erase(it);
}

// The object must not be null, since closing calls it without a test. After stopAll() it is closed
// at once but still parked, as the caller may be using it.
void ModuleScope::adoptCloseable(std::shared_ptr<Closeable> obj) {
    if (m_state->stopped) {
        EventLoop::guard([&] { obj->close(); }, "SCOPE ADOPT");
        m_state->graveyard.push_back(std::move(obj));
        return;
    }
    m_state->adopted.push_back(std::move(obj));
}

// Returns the close failures joined by "; ", so two of them read "close failed: a; close failed:
// b". A second call does nothing and returns an empty text.
std::string ModuleScope::stopAll() {
    State& st = *m_state;
    if (st.stopped)
        return {};
    // Set before anything is closed, so a close() that asks for a new timer is refused and one
    // that adopts an object sends it straight to the graveyard.
    st.stopped = true;
    std::string errors;
    auto note = [&](const std::string& what) {
        if (!errors.empty())
            errors += "; ";
        errors += what;
    };
    for (auto& [id, loop_id] : st.timer_loop_ids)
        m_loop.clearTimeout(loop_id);
    for (auto& [id, fn] : st.frames)
        m_loop.removeFrameHandler(id);
    if (m_stage)
        for (auto& [id, fn] : st.listeners)
            m_stage->removeEventListener(id);
    // The graveyard gets its own share of each callback first, so clearing the maps below destroys
    // no module code.
    for (auto& [id, fn] : st.timers)
        st.graveyard.push_back(fn);
    for (auto& [id, fn] : st.frames)
        st.graveyard.push_back(fn);
    for (auto& [id, fn] : st.listeners)
        st.graveyard.push_back(fn);
    st.timers.clear();
    st.timer_loop_ids.clear();
    st.frames.clear();
    st.listeners.clear();
    // Newest first: a channel closes before the sound it plays.
    auto adopted = std::move(st.adopted);
    st.adopted.clear();
    for (auto it = adopted.rbegin(); it != adopted.rend(); ++it) {
        auto& obj = *it;
        // Each close is caught by itself, so one failure does not leave the remaining objects
        // open.
        try {
            obj->close();
        } catch (const std::exception& e) {
            note(std::string("close failed: ") + e.what());
        } catch (...) {
            note("close failed: unknown exception");
        }
        st.graveyard.push_back(obj);
    }
    if (!errors.empty())
        trace("SCOPE STOP ERROR: ", errors);
    return errors;
}

// Frees only what is parked; callbacks still in service are untouched, so stopAll() has to come
// first.
void ModuleScope::releaseAll() {
    // Destroying a callback can destroy what it captured, which may hand more to the graveyard.
    while (!m_state->graveyard.empty()) {
        // The batch is moved out so that anything parked during its destruction lands in a
        // separate vector, which the next round empties.
        auto batch = std::move(m_state->graveyard);
        m_state->graveyard.clear();
        batch.clear();
    }
}

// Stops and destroys in one go, so it must not be called from one of the scope's own callbacks.
// Calling it again is harmless.
std::string ModuleScope::close() {
    std::string errors = stopAll();
    releaseAll();
    return errors;
}

} // namespace velunta
