// The entry of one closing module on the panel page kit: built once per module, with
// PANEL_MODULE naming its main class.
#include "common/module/ModuleContext.h"
#include "modules/opening_closing/PanelModules.h"
#include "platform/module/ModuleEntry.h"
#include "platform/module/ModuleScope.h"

namespace {

void startPanelModule(velunta::ModuleContext& context) {
    auto module = context.scope().adopt(std::make_shared<velunta::panel::PANEL_MODULE>(context));
    module->start();
}

} // namespace

VELUNTA_MODULE_ENTRY(startPanelModule)
