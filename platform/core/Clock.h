#pragma once
#include <cstdint>

namespace velunta {

// The millisecond clock that drives timers, frames, tweens and the null audio device.
class Clock {
public:
    virtual ~Clock() = default;
    virtual int64_t nowMs() const = 0;
};

// Real monotonic time since the clock was made.
class SteadyClock final : public Clock {
public:
    SteadyClock();
    int64_t nowMs() const override;

private:
    int64_t m_origin_ns { 0 };
};

// Time that moves only when told: tests and the headless driver.
class ManualClock final : public Clock {
public:
    int64_t nowMs() const override { return m_now; }
    void set(int64_t ms) { m_now = ms; }
    void advance(int64_t ms) { m_now += ms; }

private:
    int64_t m_now { 0 };
};

// Wall-clock milliseconds since the Unix epoch (the "?t=" query). Injectable for tests.
int64_t wallClockMs();
void setWallClockOverride(int64_t (*fn)());

} // namespace velunta
