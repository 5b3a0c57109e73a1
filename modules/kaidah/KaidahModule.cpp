// The rules lesson's entry: its three pages, on the lesson kit.
#include "common/lesson/LessonSequence.h"
#include "modules/kaidah/KaidahPages.h"
#include "platform/module/ModuleEntry.h"

namespace {

void startKaidah(velunta::ModuleContext& context) { velunta::startLesson(context, velunta::kaidah::lessonPlan()); }

} // namespace

VELUNTA_MODULE_ENTRY(startKaidah)
