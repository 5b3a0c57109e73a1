/*
 * Runs a lesson as a timeline with one frame per page. Entering a frame runs its script, which
 * builds that page, and the page reports its outcome through a callback that moves the timeline on
 * or back, or ends the lesson with an exit event. The flags m_closed and m_ended make navigation,
 * page building and page callbacks do nothing once the lesson is over. The constructor only
 * assembles the timeline, so start() must follow it.
 */
#include "common/lesson/LessonSequence.h"

#include <string>

#include "common/module/ModuleContext.h"
#include "common/widgets/Widgets.h"
#include "platform/core/Log.h"
#include "platform/module/ModuleScope.h"
#include "platform/timeline/TimelineBuilder.h"

namespace velunta {

LessonSequence::LessonSequence(ModuleContext& context, LessonPlan plan)
    : m_context(context), m_plan(std::move(plan)) {
    TimelineBuilder b(m_plan.pageCount);
    for (int n = 1; n <= m_plan.pageCount; ++n)
        b.script(n, [this, n](Clip& clip) {
            clip.stop();
            buildPage(n);
        });
    Widgets* widgets = &context.widgets();
    for (const LessonPlan::PageButton* button : { &m_plan.continueButton, &m_plan.backButton }) {
        if (button->name.empty())
            continue;
        CardBox box = button->box;
        const bool back = button == &m_plan.backButton;
        // With 12 pages, firstPage 3 and lastPage 0, the button is placed on frames 3 to 12.
        const int last = button->lastPage > 0 ? button->lastPage : m_plan.pageCount;
        b.place(button->name, button->firstPage, last, [widgets, box, back]() -> DisplayObjectPtr {
            auto made = widgets->makeArrowButton(box.width, box.height);
            if (back) { // the same button mirrored: its arrow points left
                made->setScaleX(-1);
                // A scale of -1 flips the drawing to the left of its origin, so the origin moves
                // to the box's right edge: with x 20 and width 60 it sits at 80 and the button
                // covers 20 to 80.
                made->setX(box.x + box.width);
            } else {
                made->setX(box.x);
            }
            made->setY(box.y);
            return made;
        });
    }
    m_clip = std::make_shared<Clip>(b.build());
    m_clip->setName(m_plan.name);
    m_clip->stop();
    context.root().addChild(m_clip);
}

LessonSequence::~LessonSequence() {
    close();
    if (auto* parent = m_clip->parent())
        parent->removeChild(m_clip.get());
}

void LessonSequence::start() { m_clip->tick(); } // enters frame 1

void LessonSequence::gotoAndStop(int frame) {
    if (m_closed || m_ended)
        return;
    m_clip->gotoAndStop(frame);
}

DisplayObject* LessonSequence::continueButton() const {
    return m_plan.continueButton.name.empty() ? nullptr : m_clip->getChildByName(m_plan.continueButton.name);
}

DisplayObject* LessonSequence::backButton() const {
    return m_plan.backButton.name.empty() ? nullptr : m_clip->getChildByName(m_plan.backButton.name);
}

void LessonSequence::buildPage(int n) {
    if (m_closed || m_ended)
        return;
    trace(m_plan.pageTrace, std::to_string(n));
    m_page = LessonPage::build(
        m_plan.page(n), m_context, *m_clip, [this, n](LessonPage::Finish how) { pageFinished(n, how); },
        continueButton(), backButton());
}

void LessonSequence::pageFinished(int n, LessonPage::Finish how) {
    if (m_closed || m_ended)
        return;
    if (how == LessonPage::Finish::Back) {
        // Page 4 goes back to 3; page 1 has none before it, so the target stays at frame 1.
        gotoAndStop(n > 1 ? n - 1 : 1);
        return;
    }
    if (n < m_plan.pageCount) {
        gotoAndStop(n + 1);
        return;
    }
    const bool atEnd = how == LessonPage::Finish::Exit;
    trace(atEnd ? m_plan.traceAtEnd : m_plan.traceByContinue, "");
    // Set before the event goes out, so a call arriving during delivery finds the lesson ended.
    m_ended = true;
    // The host unloads the module while this event is delivered: nothing of the lesson runs after
    // it, so it is the last statement here and every caller returns at once.
    m_context.exit(atEnd ? m_plan.exitAtEnd : m_plan.exitByContinue);
}

void LessonSequence::close() {
    if (m_closed)
        return;
    // Set before the page and the clip are closed, so a page callback arriving meanwhile returns
    // without moving the timeline or sending an exit event.
    m_closed = true;
    if (m_page)
        m_page->close();
    m_clip->close();
}

void startLesson(ModuleContext& context, LessonPlan plan) {
    auto lesson = context.scope().adopt(std::make_shared<LessonSequence>(context, std::move(plan)));
    lesson->start(); // page 1 at once
}

} // namespace velunta
