/*
 * Turns linear progress into eased progress with polynomials and a cosine, then scales it onto a
 * value range; nothing is kept between calls.
 */
#include "platform/tween/Easing.h"

#include <algorithm>
#include <cmath>

namespace velunta {

double easeProgress(Ease ease, double t) {
    t = std::clamp(t, 0.0, 1.0);
    const double s = BACK_OVERSHOOT;
    switch (ease) {
    case Ease::Linear:
        return t;
    case Ease::StrongIn:
        return t * t * t * t * t;
    case Ease::StrongOut: {
        double u = t - 1;
        return u * u * u * u * u + 1;
    }
    case Ease::StrongInOut: {
        // Each half runs its own curve: t = 0.25 gives u = 0.5 and a progress of 0.5 * 0.5^5 =
        // 0.015625.
        double u = t * 2;
        if (u < 1)
            return 0.5 * u * u * u * u * u;
        u -= 2;
        return 0.5 * (u * u * u * u * u + 2);
    }
    case Ease::BackIn:
        // Dips below zero before it rises: t = 0.5 gives about -0.088.
        return t * t * ((s + 1) * t - s);
    case Ease::BackOut: {
        double u = t - 1;
        return u * u * ((s + 1) * u + s) + 1;
    }
    case Ease::BackInOut: {
        const double s2 = s * 1.525;
        double u = t * 2;
        if (u < 1)
            return 0.5 * (u * u * ((s2 + 1) * u - s2));
        u -= 2;
        return 0.5 * (u * u * ((s2 + 1) * u + s2) + 2);
    }
    case Ease::SineInOut:
        return 0.5 - 0.5 * std::cos(t * 3.14159265358979323846);
    }
    return t;
}

double easeBetween(Ease ease, double from, double to, double t) {
    return from + (to - from) * easeProgress(ease, t);
}

} // namespace velunta
