// The diagnostic quiz's entry: the quiz on its context, with the sounds this file carries.
#include "common/module/CarriedSounds.h"
#include "modules/kuis_diagnostik/DiagnostikQuiz.h"
#include "platform/module/ModuleEntry.h"

namespace {

void startKuisDiagnostik(velunta::ModuleContext& context) {
    velunta::kuis_diagnostik::startDiagnostik(context, [](std::string_view name) { return velunta::carried::sound(name); });
}

} // namespace

VELUNTA_MODULE_ENTRY(startKuisDiagnostik)
