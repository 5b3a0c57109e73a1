#include "common/module/ModuleContext.h"
#include "common/widgets/Widgets.h"
#include "modules/opening_closing/PanelModules.h"
#include "platform/core/Log.h"
#include "platform/timeline/TimelineBuilder.h"

namespace velunta::panel {

namespace {

// The editor-placed next buttons: drawn at the top right, clear of every page's pictures and of
// the shell's "Kembali" at the top left and of its download indicator above them.
constexpr float EDITOR_BUTTON_X = 1115;
constexpr float EDITOR_BUTTON_Y = 78;
constexpr PanelStyle EDITOR_BUTTON_STYLE{.width = 140,
                                         .height = 52,
                                         .cornerRadius = 14,
                                         .fillColour = 0x2E7D4F,
                                         .lineThickness = 2,
                                         .lineColour = 0xFFFFFF,
                                         .shadowAlpha = 0.25f};

} // namespace

std::string RefleksiInteraktif::editorButton(int frame) {
    return "btn_lanjut_penutup" + std::to_string(frame - 1);
}

RefleksiInteraktif::RefleksiInteraktif(ModuleContext& context)
    : PanelModule(context, KEY, 5, REFLEKSI_INTERAKTIF_FORM, [&context](TimelineBuilder& b) {
          Widgets* widgets = &context.widgets();
          for (int frame = 2; frame <= 4; ++frame)
              b.place(editorButton(frame), frame, frame, [widgets, frame] {
                  ContainerPtr button = widgets->createLabelledButton(editorButton(frame),
                                                                      EDITOR_BUTTON_STYLE, "Lanjut", 20, 28);
                  button->setX(EDITOR_BUTTON_X);
                  button->setY(EDITOR_BUTTON_Y);
                  return button;
              });
      }) {
    onPageFrame(2, [this] { buildPage(2, "FRAME 2 SIMPULAN REFLEKSI ASSET MODE"); });
    onPageFrame(3, [this] { buildPage(3, "FRAME 3 REFLEKSI INTERAKTIF ASSET MODE"); });
    onPageFrame(4, [this] { buildPage(4, "FRAME 4 PENGUATAN PESAN ASSET MODE"); });
    onPageFrame(5, [this] { buildPage(5, "FRAME 5 PANTUN PENUTUP ASSET MODE"); });
}

void RefleksiInteraktif::buildPage(int frame, const char* traceLine) {
    trace(traceLine);
    const PanelPageSpec& page = panelPage(frame);
    // Page 4 shows without its pop-ins here.
    m_kit.buildRows(page, {.pops = false,
                           .onChoice = [this](PictureHolder& choice) { m_kit.pnRefChoice(choice); },
                           .onButton = [this] { m_kit.pnNext(*m_clip); }});
    m_kit.pnStartNarasi(page.narration);
    if (frame > 4)
        return;
    // The page container goes on top of the frame, so its full-stage background would hide and
    // block the frame's button, on page 2 the only way on: the button goes back on top.
    DisplayObject* button = m_clip->getChildByName(editorButton(frame));
    if (!button)
        return;
    m_clip->raiseToTop(button);
    button->addEventListener(events::CLICK, [this, frame](Event&) { editorNext(frame); });
}

void RefleksiInteraktif::editorNext(int frame) {
    if (m_clip->currentFrame() != frame)
        return;
    // The page stays beneath the next one, without its clean-up; it takes no more clicks, so a
    // gap in the page above never reaches a choice or button left underneath.
    if (Container* left = m_kit.page()) {
        left->setMouseEnabled(false);
        left->setMouseChildren(false);
    }
    m_clip->gotoAndStop(frame + 1);
}

} // namespace velunta::panel
