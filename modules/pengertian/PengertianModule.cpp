// The definition lesson's entry: its pages, on the lesson kit.
#include "common/lesson/LessonSequence.h"
#include "modules/pengertian/PengertianPages.h"
#include "platform/module/ModuleEntry.h"

namespace {

void startPengertian(velunta::ModuleContext& context) {
    velunta::startLesson(context, velunta::pengertian::lessonPlan());
}

} // namespace

VELUNTA_MODULE_ENTRY(startPengertian)
