// The sample-text lesson's entry.
#include "common/module/ModuleContext.h"
#include "modules/contoh_teks_lho/ContohTeksLho.h"
#include "platform/module/ModuleEntry.h"
#include "platform/module/ModuleScope.h"

namespace {

void startContohTeksLho(velunta::ModuleContext& context) {
    auto lesson = context.scope().adopt(std::make_shared<velunta::contoh::ContohTeksLho>(context));
    lesson->start(); // page 1 at once
}

} // namespace

VELUNTA_MODULE_ENTRY(startContohTeksLho)
