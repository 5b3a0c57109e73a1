/*
 * Brings pictures in by easing them from an offset, scaled and transparent start toward their
 * layout state, once a delay on the page's clock has passed. A delayed reveal first sets the start
 * state and hides the picture, then a per-frame step waits, shows it and eases it. Both delayed
 * forms run on one kind of self-removing frame handler, which counts as running while its id is
 * not 0.
 */
#include "common/lesson/TimedReveal.h"

#include "platform/display/DisplayObject.h"
#include "platform/module/ModuleScope.h"

namespace velunta {

namespace {
// Covers the share k of the remaining gap, so the steps shrink: with k 0.1, 0 moves toward 1 as
// 0.1, 0.19, 0.271.
float approach(float value, float target, float k) { return value + (target - value) * k; }
} // namespace

void PageClock::start(int64_t nowMs) {
    if (m_started)
        return;
    m_started = true;
    m_start_ms = nowMs;
}

void prepareReveal(DisplayObject& picture, const RevealTarget& target, const RevealStart& start) {
    picture.setVisible(true);
    picture.setAlpha(0);
    picture.setX(target.x + start.dx);
    picture.setY(target.y + start.dy);
    picture.setScaleX(target.scaleX * start.scale);
    picture.setScaleY(target.scaleY * start.scale);
}

void easeReveal(DisplayObject& picture, const RevealTarget& target, const RevealRates& rates) {
    picture.setAlpha(approach(picture.alpha(), 1, rates.alpha));
    if (rates.position != 0) {
        picture.setX(approach(picture.x(), target.x, rates.position));
        picture.setY(approach(picture.y(), target.y, rates.position));
    }
    if (rates.scale != 0) {
        picture.setScaleX(approach(picture.scaleX(), target.scaleX, rates.scale));
        picture.setScaleY(approach(picture.scaleY(), target.scaleY, rates.scale));
    }
}

void restReveal(DisplayObject& picture, const RevealTarget& target) {
    picture.setVisible(true);
    picture.setAlpha(1);
    picture.setX(target.x);
    picture.setY(target.y);
    picture.setScaleX(target.scaleX);
    picture.setScaleY(target.scaleY);
}

std::shared_ptr<FrameStep> FrameStep::start(ModuleScope& scope, Liveness::Watch watch, Step step) {
    std::shared_ptr<FrameStep> self(new FrameStep(scope));
    // The handler keeps the step alive; removing the handler lets go of both.
    self->m_id = scope.addFrameHandler([self, watch = std::move(watch), step = std::move(step)] {
        if (!self->running())
            return;
        // The watch is tested first, so the step does not run for a page that has been left.
        if (!watch || !step())
            self->close();
    });
    return self->running() ? self : nullptr;
}

void FrameStep::close() {
    if (m_id == 0)
        return;
    const uint64_t id = m_id;
    // Cleared before the removal, which may let go of the last reference to this object; no member
    // is touched after it.
    m_id = 0;
    m_scope.removeFrameHandler(id);
}

std::shared_ptr<FrameStep> revealAfterDelay(ModuleScope& scope, Liveness::Watch watch,
                                            std::weak_ptr<DisplayObject> picture, RevealTarget target,
                                            PageClockPtr clock, int64_t delayMs, const DelayedRevealStyle& style) {
    auto shown = picture.lock();
    if (!shown || !clock)
        return nullptr;
    prepareReveal(*shown, target, style.start);
    // prepareReveal has just made the picture visible, so it is hidden again until its time.
    shown->setVisible(false);
    ModuleScope* s = &scope;
    return FrameStep::start(scope, std::move(watch), [s, picture, target, clock, delayMs, style] {
        auto p = picture.lock();
        if (!p)
            return false;
        if (!clock->reached(s->nowMs(), delayMs))
            return true;
        p->setVisible(true);
        easeReveal(*p, target, style.rates);
        // Easing alone only nears the target. At the default rate of 0.14 the alpha passes 0.99
        // after about 31 steps (0.86^31 is roughly 0.009) while the scale is still slightly short,
        // so restReveal sets the exact values.
        if (style.endsAtRest && p->alpha() >= style.restAlpha) {
            restReveal(*p, target);
            return false;
        }
        return true;
    });
}

// A null clock gives null, while a clock not yet started keeps the handler waiting. If the watch
// ends first, `due` is not called.
std::shared_ptr<FrameStep> callAfterDelay(ModuleScope& scope, Liveness::Watch watch, PageClockPtr clock,
                                          int64_t delayMs, std::function<void()> due) {
    if (!clock)
        return nullptr;
    ModuleScope* s = &scope;
    return FrameStep::start(scope, std::move(watch), [s, clock, delayMs, due = std::move(due)] {
        if (!clock->reached(s->nowMs(), delayMs))
            return true;
        if (due)
            due();
        return false;
    });
}

} // namespace velunta
