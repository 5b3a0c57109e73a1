#pragma once
#include "common/lesson/LessonPageSpec.h"
#include "common/lesson/LessonSequence.h"

namespace velunta::pengertian {

inline constexpr int PAGE_COUNT = 11;
inline constexpr int FIRST_BUTTON_PAGE = 7; // the continue button is placed on pages 7 to 11
inline constexpr const char* CONTINUE_BUTTON = "btn_lanjut_pengertian";
// Bottom right, below the popup region and clear of the shell's back button and download
// indicator.
inline constexpr CardBox BUTTON_BOX { 1160, 672, 100, 40 };

inline constexpr float VOL_NARASI = 1.0f;
inline constexpr float VOL_BG = 0.2f;
inline constexpr int BG_LOOPS = 9999;
inline constexpr int DELAY_AKHIR = 10000; // end delay of pages 5 to 10, ms

// The definition lesson: eleven pages on the kit's timeline, the continue button on pages 7 to
// 11; page 11 ends it with "PAGE_MATERI_MENU" after its exit transition, or "VELUNTA_MATERI" from
// the continue button.
LessonPlan lessonPlan();

// The table of page `n` (1 to 11). Every call returns a fresh copy.
LessonPageSpec pageSpec(int n);

// One table per page or family of pages.
LessonPageSpec page1();
LessonPageSpec page2();
LessonPageSpec page3();
LessonPageSpec page4();
LessonPageSpec page5();
LessonPageSpec page6();
LessonPageSpec page7();
LessonPageSpec page8();
LessonPageSpec page9();
LessonPageSpec page10();
LessonPageSpec page11();

// What every page shares: prefix, narration, backsound.
LessonPageSpec basePage(int n);
// What pages 7 to 11 share on top: stretched background, content layer, continue button.
LessonPageSpec stretchedPage(int n);

} // namespace velunta::pengertian

namespace velunta::pengertian {
// Where page 7's item popups show (lower right); every popup is fitted into it.
inline constexpr CardBox POPUP_BOX { 850, 365, 400, 300 };
} // namespace velunta::pengertian
