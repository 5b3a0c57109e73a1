#pragma once
#include "common/lesson/LessonPageSpec.h"
#include "common/lesson/LessonSequence.h"

namespace velunta::kaidah {

// Frame 1: word classes in a sample sentence; frame 2: explicit and implicit meaning; frame 3:
// critical questions on facts, whose end closes the lesson with "PAGE_MATERI_MENU".
inline constexpr int PAGE_COUNT = 3;
inline constexpr const char* CONTINUE_BUTTON = "btn_lanjut_kaidah"; // on pages 1 and 2
inline constexpr const char* BACK_BUTTON = "btn_kembali_kaidah";    // on pages 2 and 3
// In the bottom corners, clear of page 1's icon row and of every picture of pages 2 and 3.
inline constexpr CardBox CONTINUE_BOX { 1222, 652, 50, 44 };
inline constexpr CardBox BACK_BOX { 8, 652, 50, 44 };

inline constexpr float M13_VOLUME_NARASI = 1.0f;
inline constexpr float M13_VOLUME_BG = 0.2f;
inline constexpr float M15_VOLUME_NARASI = 1.0f;
inline constexpr float M15_VOLUME_BG = 0.2f;
inline constexpr float M16_VOLUME_NARASI = 1.0f;
inline constexpr float M16_VOLUME_BG = 0.2f;
inline constexpr int M15_DELAY_AKHIR = 10000; // ms from the narration's end to the exit
inline constexpr int M16_DELAY_AKHIR = 10000;
inline constexpr int BG_LOOPS = 9999;

// Page 1's names that its word-class cards meet.
inline constexpr const char* M13_SENTENCE = "m13_kalimat";
inline constexpr const char* M13_SENTENCE_ROW = "m13_showKalimat";
inline constexpr const char* M13_ICON_ROW = "m13_tampilkanKategoriBawah";
inline constexpr const char* M13_ICON_BATCH = "m13_iconKategori";
inline constexpr int M13_TOTAL_ASSET = 11;
inline constexpr int M13_ICON_COUNT = 7;
// The icon row: seven slots of 155 x 105, 10 apart, centred on the stage, bottoms on y 700.
inline constexpr float M13_SLOT_W = 155;
inline constexpr float M13_SLOT_H = 105;
inline constexpr float M13_SLOT_GAP = 10;
inline constexpr float M13_ROW_BOTTOM = 700;

LessonPlan lessonPlan();
// The table of page `n` (1 to 3). Every call returns a fresh copy.
LessonPageSpec pageSpec(int n);
LessonPageSpec page1();
LessonPageSpec page2();
LessonPageSpec page3();

} // namespace velunta::kaidah
