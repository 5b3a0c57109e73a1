/*
 * Turns scores into text: whole numbers as plain digits, averages with two decimals, and other
 * values in full.
 */
#include "modules/kuis/QuizTypes.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace velunta::kuis {

std::string wholeText(double score) {
    // 70.0 gives "70" while 66.5 falls through to fullText(); below 1e15 the cast cannot overflow.
    if (std::isfinite(score) && score == std::floor(score) && std::fabs(score) < 1e15)
        return std::to_string(static_cast<long long>(score));
    return fullText(score);
}

std::string twoDecimals(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", value);
    return buf;
}

std::string fullText(double value) {
    char buf[64];
    auto [end, error] = std::to_chars(buf, buf + sizeof buf, value);
    return error == std::errc() ? std::string(buf, end) : std::string("NaN");
}

} // namespace velunta::kuis
