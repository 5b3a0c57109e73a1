#include "modules/opening_closing/PanelModules.h"

#include "common/module/ModuleContext.h"
#include "common/widgets/Widgets.h"
#include "platform/module/ModuleScope.h"
#include "platform/timeline/TimelineBuilder.h"

namespace velunta::panel {

namespace {

std::shared_ptr<Clip> makeTimeline(int frames, const std::function<void(TimelineBuilder&)>& layout) {
    TimelineBuilder b(frames);
    if (layout)
        layout(b);
    return std::make_shared<Clip>(b.build());
}

} // namespace

PanelModule::PanelModule(ModuleContext& context, const std::string& key, int frames, CleanupForm form,
                         const std::function<void(TimelineBuilder&)>& layout)
    : m_context(context), m_clip(makeTimeline(frames, layout)), m_kit(context, *m_clip, form) {
    m_clip->setName(key);
    // A click into a gap of a page (a picture missing, its background above all) reaches nothing
    // of the menu beneath: the module host's guard under every module takes it.
    // Frame 1 of every module: a fresh kit; the timeline plays on.
    m_clip->addFrameScript(1, [this] { m_kit.reset(); });
    context.root().addChild(m_clip);
}

PanelModule::~PanelModule() {
    close();
    if (auto* parent = m_clip->parent())
        parent->removeChild(m_clip.get());
}

void PanelModule::start() {
    m_clip->run(m_context.scope().loop());
}

void PanelModule::close() {
    if (m_closed)
        return;
    m_closed = true;
    m_clip->close();
    m_kit.pnStopNarasi();
}

void PanelModule::onPageFrame(int frame, std::function<void()> build) {
    m_clip->addFrameScript(frame, [this, build = std::move(build)] {
        m_clip->stop();
        m_kit.newPage();
        build();
    });
}

} // namespace velunta::panel
