#include "common/lesson/LessonSequence.h"

#include <string>

#include "common/lesson/PageVisuals.h"
#include "platform/core/Log.h"
#include "platform/display/Event.h"
#include "platform/timeline/TimelineBuilder.h"

namespace velunta::pengertian {

PengertianLesson::PengertianLesson(const LessonServices& services, Container& root) : m_services(services) {
    TimelineBuilder b(PAGE_COUNT);
    for (int n = 1; n <= PAGE_COUNT; ++n)
        b.script(n, [this, n](Clip& clip) {
            clip.stop();
            buildPage(n);
        });
    PageVisuals* visuals = m_services.visuals;
    b.place(CONTINUE_BUTTON, FIRST_BUTTON_PAGE, PAGE_COUNT, [visuals]() -> DisplayObjectPtr {
        if (!visuals)
            return nullptr;
        auto button = visuals->makeArrowButton(BUTTON_BOX.width, BUTTON_BOX.height);
        if (button) {
            button->setX(BUTTON_BOX.x);
            button->setY(BUTTON_BOX.y);
        }
        return button;
    });
    m_clip = std::make_shared<Clip>(b.build());
    m_clip->setName("pengertian");
    m_clip->stop();
    root.addChild(m_clip);
}

PengertianLesson::~PengertianLesson() {
    close();
    if (auto* parent = m_clip->parent())
        parent->removeChild(m_clip.get());
}

void PengertianLesson::start() { m_clip->tick(); } // enters frame 1

void PengertianLesson::gotoAndStop(int frame) {
    if (m_closed || m_ended)
        return;
    m_clip->gotoAndStop(frame);
}

DisplayObject* PengertianLesson::continueButton() const { return m_clip->getChildByName(CONTINUE_BUTTON); }

void PengertianLesson::buildPage(int n) {
    if (m_closed || m_ended)
        return;
    trace("MATERI PAGE: ", std::to_string(n));
    LessonPageHooks hooks;
    m_items.reset();
    m_check.reset();
    if (n == 7) {
        m_items = std::make_shared<ItemPopups>();
        hooks = m_items->hooks();
    } else if (n == 11) {
        m_check = std::make_shared<TwoChoiceCheck>();
        hooks = m_check->hooks();
    }
    // The hooks hold no share of their object; the lesson keeps it while the page lives.
    m_page = LessonPage::build(
        pageSpec(n), m_services, *m_clip, [this, n](LessonPage::Finish how) { pageFinished(n, how); },
        continueButton(), std::move(hooks));
}

void PengertianLesson::pageFinished(int n, LessonPage::Finish how) {
    if (m_closed || m_ended)
        return;
    if (n < PAGE_COUNT) {
        gotoAndStop(n + 1);
        return;
    }
    if (how == LessonPage::Finish::Exit) {
        trace("MATERI 11 -> MENU MATERI", "");
        sendExit(EXIT_AT_END);
    } else {
        trace("MATERI 11 -> VELUNTA MATERI", "");
        sendExit(EXIT_BY_CONTINUE);
    }
}

void PengertianLesson::sendExit(const char* type) {
    m_ended = true;
    // The host may unload the module while this event is delivered: nothing of the lesson runs
    // after it, so it is the last statement here and every caller returns at once.
    Event e(type, true);
    m_clip->dispatchEvent(e);
}

void PengertianLesson::close() {
    if (m_closed)
        return;
    m_closed = true;
    if (m_page)
        m_page->close();
    if (m_items)
        m_items->close();
    if (m_check)
        m_check->close();
    m_clip->close();
}

} // namespace velunta::pengertian
