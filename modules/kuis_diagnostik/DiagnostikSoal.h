#pragma once
#include <array>

#include "modules/kuis/QuizTypes.h"

namespace velunta::kuis_diagnostik {

// The diagnostic quiz's ten questions on careful observation.
extern const std::array<kuis::QuestionRow, 10> BI_SOAL;

} // namespace velunta::kuis_diagnostik
