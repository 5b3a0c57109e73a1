// The digital worksheet's entry.
#include "modules/LKPD/Lkpd.h"
#include "platform/module/ModuleEntry.h"

namespace {

void startWorksheet(velunta::ModuleContext& context) { velunta::lkpd::startLkpd(context); }

} // namespace

VELUNTA_MODULE_ENTRY(startWorksheet)
