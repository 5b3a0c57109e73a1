#pragma once
#include <memory>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/tween/Tween.h"

namespace velunta {

// Drives every running tween from one per-frame handler on the loop, reading the loop's clock.
// The engine keeps a running tween alive until it finishes, stops or is closed.
class TweenEngine {
public:
    explicit TweenEngine(EventLoop& loop);
    ~TweenEngine();
    TweenEngine(const TweenEngine&) = delete;
    TweenEngine& operator=(const TweenEngine&) = delete;

    // Tweens a property of a display object. `from` is written at once.
    TweenPtr start(const DisplayObjectPtr& target, Tween::Property property, double from, double to,
                   double seconds, Ease ease = Ease::Linear);
    // Tweens any value through a setter, from the given start value.
    TweenPtr start(Tween::Setter setter, double from, double to, double seconds, Ease ease = Ease::Linear);

    int runningCount() const { return static_cast<int>(m_running.size()); }
    EventLoop& loop() { return m_loop; }

private:
    friend class Tween;
    TweenPtr begin(TweenPtr t);
    void release(Tween* t);
    void onFrame();

    EventLoop& m_loop;
    EventLoop::Id m_frame_id { 0 };
    std::vector<TweenPtr> m_running;
};

} // namespace velunta
