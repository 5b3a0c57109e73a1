#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Closeable.h"
#include "platform/core/Liveness.h"

namespace velunta {

class DisplayObject;
class ModuleScope;

// Bringing a page's pictures in at fixed times on the millisecond clock, counted from the page's
// clock: a start moment that each page names (its counted pictures all loaded, its build, the
// start of its first narration). It comes in two forms, built from the pieces below:
//
//  - a cue list: the page's own per-frame handler fires each cue once, in list order, in the first
//    frame in which its delay has passed, and eases every revealed picture toward its resting state
//    every frame (the lesson kit's timed rows, CueClock::Timed);
//  - a delay per picture: each picture, once loaded, waits on a per-frame handler of its own,
//    eases in when its time has come and removes the handler once it is at rest:
//
//      auto clock = std::make_shared<PageClock>();
//      clock->start(scope.nowMs());
//      // once the picture has loaded, fitted and placed:
//      revealAfterDelay(scope, visit.watch(), holder, { holder->x(), holder->y(), s, s }, clock, 900, {});
//
// A page whose entrance is made of tweens rather than easing steps waits for its time with
// callAfterDelay and starts its tweens there.

// A page's clock: the millisecond clock's value at the page's start moment.
class PageClock {
public:
    // Starts the clock; a later call keeps the first moment.
    void start(int64_t nowMs);
    bool started() const { return m_started; }
    int64_t startMs() const { return m_start_ms; }
    // Whether `delayMs` have passed since the start; never before the clock has started.
    bool reached(int64_t nowMs, int64_t delayMs) const { return m_started && nowMs - m_start_ms >= delayMs; }

private:
    bool m_started { false };
    int64_t m_start_ms { 0 };
};

using PageClockPtr = std::shared_ptr<const PageClock>;

// A picture's resting state, the layout's result: its top-left corner and its scales.
struct RevealTarget {
    float x { 0 };
    float y { 0 };
    float scaleX { 1 };
    float scaleY { 1 };
};

// Where an entrance starts against the resting state: the top-left corner moved by (dx, dy), the
// scales a factor of the resting ones. Nothing recentres the picture, so a pop grows out of its
// top-left corner. A slide, a pop, a rise and a fade are each one of these.
struct RevealStart {
    float dx { 0 };
    float dy { 0 };
    float scale { 1 };
};

// The share of the remaining way that one easing step covers; 0 leaves that part where it is.
struct RevealRates {
    float alpha { 0.1f };
    float position { 0.1f };
    float scale { 0.1f };
};

// Visible at alpha 0 in the entrance's start state.
void prepareReveal(DisplayObject& picture, const RevealTarget& target, const RevealStart& start);
// One easing step toward the resting state at full opacity.
void easeReveal(DisplayObject& picture, const RevealTarget& target, const RevealRates& rates);
// At rest at once: visible at alpha 1, at its target position and scales.
void restReveal(DisplayObject& picture, const RevealTarget& target);

// A per-frame handler on the scope that runs `step` every frame until the step returns false, the
// watch ends (its page has been left) or close() is called; it then removes itself, also from
// inside its own step. Close it before its scope ends.
class FrameStep final : public Closeable, public std::enable_shared_from_this<FrameStep> {
public:
    using Step = std::function<bool()>;
    // Null when the scope has stopped.
    static std::shared_ptr<FrameStep> start(ModuleScope& scope, Liveness::Watch watch, Step step);

    bool running() const { return m_id != 0; }
    void close() override;

private:
    explicit FrameStep(ModuleScope& scope) : m_scope(scope) {}
    ModuleScope& m_scope;
    uint64_t m_id { 0 };
};

// How a picture with its own delay comes in: from its start state, hidden until its time, then
// eased each frame; with `endsAtRest`, once its alpha reaches `restAlpha` it is put at rest and
// its handler ends, otherwise it is eased every frame for as long as its page lives.
struct DelayedRevealStyle {
    RevealStart start { 0, 0, 0.88f };
    RevealRates rates { 0.14f, 0, 0.12f };
    bool endsAtRest { true };
    float restAlpha { 0.99f };
};

// The delay-per-picture form for one picture that has loaded and been placed: puts it hidden, at
// alpha 0, in the style's start state, and from the first frame in which `clock` has run `delayMs`
// shows and eases it on a handler of its own. A picture whose time has already passed begins in
// the next frame. Holds the picture weakly. Null when the scope has stopped.
std::shared_ptr<FrameStep> revealAfterDelay(ModuleScope& scope, Liveness::Watch watch,
                                            std::weak_ptr<DisplayObject> picture, RevealTarget target,
                                            PageClockPtr clock, int64_t delayMs, const DelayedRevealStyle& style);

// Runs `due` once, in the first frame in which `clock` has run `delayMs`, on a handler of its own.
std::shared_ptr<FrameStep> callAfterDelay(ModuleScope& scope, Liveness::Watch watch, PageClockPtr clock,
                                          int64_t delayMs, std::function<void()> due);

} // namespace velunta
