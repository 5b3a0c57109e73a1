#pragma once
#include <array>

#include "modules/kuis/QuizTypes.h"

namespace velunta::kuis_interaktif {

// The interactive quiz's three sets of ten: the observation-report text itself, attitudes while
// observing, and observation and presentation skills.
extern const std::array<kuis::QuestionRow, 10> KUIS_SOAL;
extern const std::array<kuis::QuestionRow, 10> KUIS1_SOAL;
extern const std::array<kuis::QuestionRow, 10> KUIS2_SOAL;

} // namespace velunta::kuis_interaktif
