#include "modules/contoh_teks_lho/VideoTime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace velunta::contoh {

namespace {

std::string twoDigits(int64_t n) { return (n < 10 ? "0" : "") + std::to_string(n); }

} // namespace

std::string formatWaktuVideo(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0)
        seconds = 0;
    // Far beyond any video, but kept within what the count can hold.
    const auto whole = static_cast<int64_t>(std::min(seconds, 1e15));
    return twoDigits(whole / 60) + ":" + twoDigits(whole % 60);
}

} // namespace velunta::contoh
