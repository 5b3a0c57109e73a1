#pragma once

namespace velunta {

// Easing curves: the classic Penner formulas, normalised to progress t in [0, 1] → [0, 1] (back
// curves overshoot past the ends). "Strong" is the fifth-power curve; "back" overshoots by 1.70158;
// "sine" is the gentle half cosine of a swaying or bobbing motion.
enum class Ease {
    Linear,
    StrongIn,
    StrongOut,
    StrongInOut,
    BackIn,
    BackOut,
    BackInOut,
    SineInOut,
};

inline constexpr double BACK_OVERSHOOT = 1.70158;

// Eased progress for t (clamped to [0, 1]).
double easeProgress(Ease ease, double t);

// from + (to − from) × eased progress.
double easeBetween(Ease ease, double from, double to, double t);

} // namespace velunta
