/*
 * Supplies the settings the lesson's pages share and the plan that strings the pages together.
 * stretchedPage() starts from basePage() and adds to it, so a change in the base reaches both.
 * lessonPlan() hands over pageSpec() itself, which makes a page's table by number when it is
 * called.
 */
#include "modules/pengertian/PengertianPages.h"

#include <string>

namespace velunta::pengertian {

// For n = 3 the prefix is M3, the card folder is image/materi3/ and the narration is
// audio/materi3.mp3, so a page's assets must carry its number.
LessonPageSpec basePage(int n) {
    LessonPageSpec s;
    std::string num = std::to_string(n);
    s.logPrefix = "M" + num;
    s.cardFolder = "image/materi" + num + "/";
    s.backsound = { "audio/bg_materi.mp3", BG_LOOPS, VOL_BG };
    s.narration = { "audio/materi" + num + ".mp3", 0, VOL_NARASI };
    s.endDelayMs = DELAY_AKHIR;
    return s;
}

LessonPageSpec stretchedPage(int n) {
    LessonPageSpec s = basePage(n);
    s.form = PageForm::Stretched;
    s.stretched = { "image/bg_materi10.png", 0.025f };
    s.layers = { "m" + std::to_string(n) + "_layerContent" };
    s.popStart = PopStart::TopLeft;
    s.slideStart = SlideStart::Offset;
    s.easing = Easing::OneStep;
    s.easeSkipsInvisible = true;
    s.endRule = EndRule::EndDelay;
    s.useContinueButton = true;
    return s;
}

LessonPlan lessonPlan() {
    LessonPlan plan;
    plan.name = "pengertian";
    plan.pageCount = PAGE_COUNT;
    plan.page = pageSpec;
    plan.continueButton = { CONTINUE_BUTTON, BUTTON_BOX, FIRST_BUTTON_PAGE };
    plan.exitAtEnd = ExitEvent::PageMateriMenu;
    plan.exitByContinue = ExitEvent::Materi;
    plan.pageTrace = "MATERI PAGE: ";
    plan.traceAtEnd = "MATERI 11 -> MENU MATERI";
    plan.traceByContinue = "MATERI 11 -> VELUNTA MATERI";
    return plan;
}

LessonPageSpec pageSpec(int n) {
    switch (n) {
    case 1: return page1();
    case 2: return page2();
    case 3: return page3();
    case 4: return page4();
    case 5: return page5();
    case 6: return page6();
    case 7: return page7();
    case 8: return page8();
    case 9: return page9();
    case 10: return page10();
    case 11: return page11();
    // A number outside 1 to 11 gives a default table rather than an error.
    default: return {};
    }
}

} // namespace velunta::pengertian
