#pragma once
// Shared by the sound tests: a manual-clock loop with a mixer on the clock-paced null device.
#include <chrono>
#include <functional>

#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Platform.h"
#include "platform/sound/Mixer.h"

namespace velunta::testing {

struct SoundRig {
    ManualClock clock;
    EventLoop loop { clock };
    Mixer mixer { loop, MixerOptions { AudioDeviceKind::NullLoopClock } };

    SoundRig() { Platform::get().mixer = &mixer; }
    ~SoundRig() { Platform::get().mixer = nullptr; }

    // Lets real time pass, clock held, until done() or the worker work has all been handled.
    bool waitUntil(const std::function<bool()>& done) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            loop.waitForPost(20);
            loop.runCompletions();
        }
        return true;
    }
    void settle() {
        waitUntil([&] { return loop.pendingAsync() == 0; });
        loop.runCompletions();
    }
    // One 30 fps frame per turn, for the given clock time.
    void runFor(int64_t ms, int64_t step = 33) {
        const int64_t end = clock.nowMs() + ms;
        while (clock.nowMs() < end) {
            clock.advance(std::min(step, end - clock.nowMs()));
            loop.runTurn();
        }
    }
};

} // namespace velunta::testing
