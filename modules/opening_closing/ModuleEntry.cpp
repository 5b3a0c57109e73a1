// The entry of one animated page module: the build names its page (OPENING_CLOSING_PAGE).
#include "platform/module/ModuleEntry.h"
#include "modules/opening_closing/AnimatedPage.h"

namespace {

void startPage(velunta::ModuleContext& context) {
    velunta::opening::startAnimatedPage(context, velunta::opening::OPENING_CLOSING_PAGE());
}

} // namespace

VELUNTA_MODULE_ENTRY(startPage)
