/*
 * Reads the monotonic clock for elapsed time and the system clock for wall time, so a changed
 * system date moves wallClockMs() but not SteadyClock.
 */
#include "platform/core/Clock.h"

#include <atomic>
#include <chrono>

namespace velunta {

namespace {
int64_t steadyNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
std::atomic<int64_t (*)()> g_wall_override { nullptr };
} // namespace

SteadyClock::SteadyClock() : m_origin_ns(steadyNs()) {}

// Integer division drops the fraction: 1,999,999 ns after construction still reads as 1 ms.
int64_t SteadyClock::nowMs() const { return (steadyNs() - m_origin_ns) / 1000000; }

int64_t wallClockMs() {
    if (auto fn = g_wall_override.load())
        return fn();
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

void setWallClockOverride(int64_t (*fn)()) { g_wall_override = fn; }

} // namespace velunta
