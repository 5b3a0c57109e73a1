#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/core/Closeable.h"
#include "platform/core/EventLoop.h"
#include "platform/display/Event.h"

namespace velunta {

class Stage;

// Everything a module starts goes through its scope: timers, per-frame handlers (the module's
// tick), stage-wide listeners and every Closeable it makes (sounds, channels, tweens, clips,
// picture loads, requests). Closing the scope stops them all; none of their callbacks runs again.
//
// Closing happens in two steps so that it can be reached from the module's own code: stopAll()
// halts everything at once but keeps the module's callbacks and objects alive, releaseAll() lets
// go of them (after the dispatch that called into the module has unwound). close() does both.
// After the scope has stopped, whatever a module still asks of it is refused (ids of 0, nulls
// passed through closed).
class ModuleScope {
public:
    using Id = EventLoop::Id;

    ModuleScope(EventLoop& loop, Stage* stage);
    ~ModuleScope();
    ModuleScope(const ModuleScope&) = delete;
    ModuleScope& operator=(const ModuleScope&) = delete;

    EventLoop& loop() { return m_loop; }
    // The loop's millisecond clock and random numbers in [0, 1).
    int64_t nowMs() const { return m_loop.nowMs(); }
    double random() { return m_loop.random(); }

    Id setTimeout(int64_t delayMs, std::function<void()> fn);
    void clearTimeout(Id id);
    // The module's tick: fn runs once per event-loop turn (30 per second).
    Id addFrameHandler(std::function<void()> fn);
    void removeFrameHandler(Id id);
    // A listener on the stage itself (every pointer and key event bubbles up to it).
    ListenerId addStageListener(const std::string& type, EventListener fn);
    void removeStageListener(ListenerId id);

    // Takes a share in obj and closes it with the scope. Returns obj. Adopting into a stopped
    // scope closes obj at once.
    template <class T>
    std::shared_ptr<T> adopt(std::shared_ptr<T> obj) {
        static_assert(std::is_base_of_v<Closeable, T>, "only Closeable objects can be adopted");
        if (obj)
            adoptCloseable(obj);
        return obj;
    }

    bool isStopped() const;
    int activeTimers() const;
    int activeFrameHandlers() const;
    int activeStageListeners() const;
    int adoptedCount() const;

    // Halts everything; returns the texts of any failures ("" if none).
    std::string stopAll();
    // Drops every callback and adopted object. Only after stopAll().
    void releaseAll();
    // stopAll() then releaseAll(); returns stopAll's failure texts.
    std::string close();

private:
    struct State;
    void adoptCloseable(std::shared_ptr<Closeable> obj);

    EventLoop& m_loop;
    Stage* m_stage { nullptr };
    std::shared_ptr<State> m_state;
};

} // namespace velunta
