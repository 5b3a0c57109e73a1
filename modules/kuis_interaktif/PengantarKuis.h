#pragma once
#include "common/lesson/LessonPageSpec.h"

namespace velunta::kuis_interaktif {

inline constexpr float PQ_VOL_NARASI = 1.0f;
inline constexpr float PQ_VOL_BG = 0.2f;

// The introduction page's table on the lesson kit: the background stretched over the stage easing
// in as soon as it has loaded, six pictures fitted into their boxes that enter at their delays after
// narration 1 starts (none before it plays), narration 2 after narration 1, no end of its own: the
// continue button leaves it.
LessonPageSpec pengantarPage();

} // namespace velunta::kuis_interaktif
