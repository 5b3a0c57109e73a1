// The structure lesson's entry: its three pages, on the lesson kit.
#include "common/lesson/LessonSequence.h"
#include "modules/struktur/StrukturPages.h"
#include "platform/module/ModuleEntry.h"

namespace {

void startStruktur(velunta::ModuleContext& context) {
    velunta::startLesson(context, velunta::struktur::lessonPlan());
}

} // namespace

VELUNTA_MODULE_ENTRY(startStruktur)
