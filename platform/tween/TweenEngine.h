#pragma once
#include <memory>
#include <vector>

#include "platform/core/Closeable.h"
#include "platform/core/EventLoop.h"
#include "platform/tween/Tween.h"

namespace velunta {

class ModuleScope;

// Drives every running tween from one per-frame handler, reading the loop's clock. The engine
// keeps a running tween alive until it finishes, stops or is closed.
//
// The run's engine drives from a handler of the loop itself. A module's engine drives from a
// per-frame handler of the module's scope and is adopted by it, so the module's tweens stop with
// everything else the module started: closing the engine closes each of its tweens (no finish
// notice), and a tween started after that is refused, closed and never writes its target.
class TweenEngine final : public Closeable {
public:
    explicit TweenEngine(EventLoop& loop);
    // Made, driven and closed by the scope.
    static std::shared_ptr<TweenEngine> forScope(ModuleScope& scope);
    ~TweenEngine() override;
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // Tweens a property of a display object. `from` is written at once.
    TweenPtr start(const DisplayObjectPtr& target, Tween::Property property, double from, double to,
                   double seconds, Ease ease = Ease::Linear);
    // Tweens any value through a setter, from the given start value.
    TweenPtr start(Tween::Setter setter, double from, double to, double seconds, Ease ease = Ease::Linear);

    int runningCount() const { return static_cast<int>(m_running.size()); }
    EventLoop& loop() { return m_loop; }

    void close() override;
    bool isClosed() const { return m_closed; }

private:
    friend class Tween;
    explicit TweenEngine(ModuleScope& scope);
    TweenPtr begin(TweenPtr t);
    void release(Tween* t);
    void onFrame();

    EventLoop& m_loop;
    ModuleScope* m_scope { nullptr };
    EventLoop::Id m_frame_id { 0 };
    bool m_closed { false };
    std::vector<TweenPtr> m_running;
};

} // namespace velunta
