// The entry of the profile module, with the music it carries.
#include "common/module/CarriedSounds.h"
#include "modules/opening_closing/ProfilPages.h"
#include "platform/module/ModuleEntry.h"

namespace {

void startProfilModule(velunta::ModuleContext& context) {
    velunta::opening::startProfil(context, velunta::carried::sound("bg_sound_penutup1"));
}

} // namespace

VELUNTA_MODULE_ENTRY(startProfilModule)
