#include "common/module/ModuleContext.h"
#include "modules/opening_closing/PanelModules.h"
#include "platform/core/Log.h"

namespace velunta::panel {

PenguatanPesan::PenguatanPesan(ModuleContext& context) : PanelModule(context, KEY, 5, PENGUATAN_PESAN_FORM) {
    // Frames 2 and 3 hold no page: the message is built on the third tick.
    onPageFrame(4, [this] { pnFrame4(); });
    onPageFrame(5, [this] { pnFrame5(); });
}

void PenguatanPesan::pnFrame4() {
    trace("FRAME 4 PENGUATAN PESAN");
    const PanelPageSpec& page = panelPage(4);
    // The button takes clicks from the moment its picture has loaded, while still transparent.
    m_kit.buildRows(page, {.pops = true, .onChoice = {}, .onButton = [this] { m_kit.pnNext(*m_clip); }});
    m_kit.pnStartNarasi(page.narration);
}

void PenguatanPesan::pnFrame5() {
    trace("FRAME 5 PANTUN PENUTUP");
    const PanelPageSpec& page = panelPage(5);
    m_kit.buildRows(page, {});
    m_kit.pnStartNarasi(page.narration);
}

} // namespace velunta::panel
