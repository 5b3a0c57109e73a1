/*
 * Moves one value along its easing curve: step() turns the clock into progress, write() passes the
 * value to the setter or the display object, and stop() and close() detach the tween from its
 * engine. The value follows from elapsed time, not from a count of frames, so a late frame skips
 * ahead instead of stretching the motion.
 */
#include "platform/tween/Tween.h"

#include "platform/core/EventLoop.h"
#include "platform/tween/TweenEngine.h"

namespace velunta {

Tween::~Tween() = default;

bool Tween::write(double v) {
    m_value = v;
    if (m_setter) {
        m_setter(v);
        return true;
    }
    if (!m_has_target)
        return false;
    auto obj = m_target.lock();
    if (!obj)
        return false;
    const float f = static_cast<float>(v);
    switch (m_property) {
    case Property::X: obj->setX(f); break;
    case Property::Y: obj->setY(f); break;
    case Property::ScaleX: obj->setScaleX(f); break;
    case Property::ScaleY: obj->setScaleY(f); break;
    case Property::Alpha: obj->setAlpha(f); break;
    case Property::Rotation: obj->setRotation(f); break;
    }
    return true;
}

bool Tween::step(int64_t nowMs) {
    if (!m_playing)
        return false;
    const double elapsed = static_cast<double>(nowMs - m_start_ms) / 1000.0;
    const bool done = m_duration_s <= 0 || elapsed >= m_duration_s;
    const double t = done ? 1.0 : elapsed / m_duration_s;
    // The last write uses m_to itself, so no rounding from the interpolation remains.
    if (!write(done ? m_to : easeBetween(m_ease, m_from, m_to, t))) {
        m_playing = false; // the object is gone
        return false;
    }
    if (!done)
        return true;
    m_playing = false;
    m_finished = true;
    // Calls a copy, so the callback may replace or clear m_on_finish, for instance through
    // close(), while it runs.
    if (auto fn = m_on_finish) {
        EventLoop::guard(fn, "TWEEN FINISH");
    }
    return false;
}

void Tween::stop() {
    m_playing = false;
    if (m_engine)
        m_engine->release(this);
}

void Tween::close() {
    if (m_closed)
        return;
    m_closed = true;
    auto keep = shared_from_this(); // release() may drop the engine's reference
    stop();
    m_engine = nullptr;
    m_on_finish = nullptr;
    m_setter = nullptr;
    m_target.reset();
    m_has_target = false;
}

} // namespace velunta
