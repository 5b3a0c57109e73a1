#pragma once
#include "common/lesson/LessonPageSpec.h"
#include "common/lesson/LessonSequence.h"

namespace velunta::struktur {

inline constexpr int PAGE_COUNT = 3;
inline constexpr const char* NEXT_BUTTON = "btn_lanjut_struktur";  // pages 1 and 2
inline constexpr const char* BACK_BUTTON = "btn_kembali_struktur"; // page 2
// One above the other at the bottom right, beside page 2's column of cards and clear of the
// shell's back button and download indicator.
inline constexpr CardBox NEXT_BOX { 1168, 668, 92, 40 };
inline constexpr CardBox BACK_BOX { 1168, 620, 92, 40 };

inline constexpr const char* BACKSOUND = "audio/bg_materi.mp3";
inline constexpr int BG_LOOPS = 9999;

inline constexpr float M12_VOLUME_NARASI = 1.0f;
inline constexpr float M12_VOLUME_BG = 0.2f;
inline constexpr int M12_DELAY_AKHIR = 10000;
inline constexpr float M17F2_VOL_NARASI = 1.0f;
inline constexpr float M17F2_VOL_BG = 0.2f;
inline constexpr int M17F2_DELAY_AKHIR = 10000;
inline constexpr int M17F2_PIN_MS = 35605;
inline constexpr float M17F3_VOL_NARASI = 1.0f;
inline constexpr float M17F3_VOL_BG = 0.2f;
inline constexpr int M17F3_DELAY_AKHIR = 20000;

// Page 3's layers, bottom to top.
inline constexpr int M17F3_STATIC_LAYER = 0;
inline constexpr int M17F3_DRAG_LAYER = 1;
inline constexpr int M17F3_FEEDBACK_LAYER = 2;

// The structure lesson: page 1 the growth diagram, page 2 the three parts highlighted along the
// narration, page 3 the matching exercise, which ends the lesson with "PAGE_MATERI_MENU". The
// next button lies over pages 1 and 2, the back button over page 2.
LessonPlan lessonPlan();

// The table of page `n` (1 to 3). Every call returns a fresh copy.
LessonPageSpec pageSpec(int n);
LessonPageSpec page1();
LessonPageSpec page2();
LessonPageSpec page3();

} // namespace velunta::struktur
