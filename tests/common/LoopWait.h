#pragma once
// For tests whose work in flight needs real time (network notices): the loop's turns with real time
// passing, the manual clock held.
#include <chrono>
#include <functional>

#include "platform/core/EventLoop.h"

namespace velunta::testing {

// Turns with real time passing until done() (false after 10 s).
inline bool waitFor(EventLoop& loop, const std::function<bool()>& done) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > limit)
            return false;
        loop.waitForPost(5);
        loop.runTurn();
    }
    return true;
}

} // namespace velunta::testing
