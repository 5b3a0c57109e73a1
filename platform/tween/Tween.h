#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/core/Closeable.h"
#include "platform/display/DisplayObject.h"
#include "platform/tween/Easing.h"

namespace velunta {

class TweenEngine;

// One numeric property moving from a start to an end value over a time in seconds, on the event
// loop's clock. Made by TweenEngine::start; it sets the start value at once, then each frame the
// value for the time elapsed, and on the frame the time is up the end value and the finish notice.
// A tween whose display object has gone away stops silently.
class Tween final : public Closeable, public std::enable_shared_from_this<Tween> {
public:
    enum class Property { X, Y, ScaleX, ScaleY, Alpha, Rotation };
    using Setter = std::function<void(double)>;

    ~Tween() override;

    double from() const { return m_from; }
    double to() const { return m_to; }
    double durationSeconds() const { return m_duration_s; }
    Ease ease() const { return m_ease; }
    // The value last written to the property.
    double value() const { return m_value; }
    bool isPlaying() const { return m_playing; }
    bool isFinished() const { return m_finished; }

    // Runs once, on the frame the tween reaches its end value (not after stop or close).
    void setOnFinish(std::function<void()> fn) { m_on_finish = std::move(fn); }

    // Halts where it is; no finish notice.
    void stop();
    // stop() and let go of the target and every callback.
    void close() override;

private:
    friend class TweenEngine;
    Tween() = default;
    // Writes the value for the clock time `nowMs`; returns false once the tween is done.
    bool step(int64_t nowMs);
    bool write(double v);

    TweenEngine* m_engine { nullptr };
    std::weak_ptr<DisplayObject> m_target;
    bool m_has_target { false };
    Property m_property { Property::X };
    Setter m_setter;
    double m_from { 0 };
    double m_to { 0 };
    double m_value { 0 };
    double m_duration_s { 0 };
    Ease m_ease { Ease::Linear };
    int64_t m_start_ms { 0 };
    bool m_playing { false };
    bool m_finished { false };
    bool m_closed { false };
    std::function<void()> m_on_finish;
};

using TweenPtr = std::shared_ptr<Tween>;

} // namespace velunta
