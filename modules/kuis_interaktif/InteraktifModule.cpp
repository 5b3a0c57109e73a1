// The interactive quiz's entry: the quiz on its context, with the sounds this file carries.
#include "common/module/CarriedSounds.h"
#include "modules/kuis_interaktif/InteraktifQuiz.h"
#include "platform/module/ModuleEntry.h"

namespace {

void startKuisInteraktif(velunta::ModuleContext& context) {
    velunta::kuis_interaktif::startInteraktif(context, [](std::string_view name) { return velunta::carried::sound(name); });
}

} // namespace

VELUNTA_MODULE_ENTRY(startKuisInteraktif)
