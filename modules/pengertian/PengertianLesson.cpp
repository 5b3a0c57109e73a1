/*
 * Walks the lesson through its pages one at a time and ends it with an exit event on the root.
 * start() enters page 1; gotoAndStop() settles the continue button, then builds the page, whose
 * finish callback reaches pageFinished() and either moves on or sends the exit. Once m_closed or
 * m_ended is set, page changes and finish callbacks do nothing.
 */
#include "modules/pengertian/PengertianLesson.h"

#include <string>

#include "common/lesson/PageVisuals.h"
#include "platform/core/Log.h"
#include "platform/display/Event.h"

namespace velunta::pengertian {

PengertianLesson::PengertianLesson(const LessonServices& services, std::shared_ptr<Container> root)
    : m_services(services), m_root(std::move(root)) {}

PengertianLesson::~PengertianLesson() { close(); }

void PengertianLesson::start() { gotoAndStop(1); }

void PengertianLesson::gotoAndStop(int frame) {
    if (m_closed || m_ended || frame < 1 || frame > PAGE_COUNT)
        return;
    m_frame = frame;
    // The button comes first, since buildPage() hands its raw pointer to the page; on pages 1 to 6
    // that pointer is null.
    placeEditorObjects(frame);
    buildPage(frame);
}

void PengertianLesson::placeEditorObjects(int frame) {
    // One button serves pages 7 to 11: going from 7 to 8 keeps it, a jump from 9 to 3 takes it off
    // its parent and drops it.
    bool wanted = frame >= FIRST_BUTTON_PAGE;
    if (wanted && !m_button && m_services.visuals) {
        m_button = m_services.visuals->makeArrowButton(BUTTON_BOX.width, BUTTON_BOX.height);
        if (m_button) {
            m_button->setName(CONTINUE_BUTTON);
            m_button->setX(BUTTON_BOX.x);
            m_button->setY(BUTTON_BOX.y);
            m_root->addChild(m_button);
        }
    } else if (!wanted && m_button) {
        if (auto* parent = m_button->parent())
            parent->removeChild(m_button.get());
        m_button.reset();
    }
}

void PengertianLesson::buildPage(int n) {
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
    auto page = LessonPage::build(
        pageSpec(n), m_services, *m_root, [this, n](LessonPage::Finish how) { pageFinished(n, how); },
        m_button.get(), std::move(hooks));
    m_page = std::move(page);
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
    // Set before the dispatch, so a listener that calls back into the lesson cannot turn a page or
    // send a second exit.
    m_ended = true;
    // The host may unload the module while this event is delivered: nothing of the lesson
    // runs after it, so it is the last statement here and the callers return at once.
    Event e(type, true);
    m_root->dispatchEvent(e);
}

void PengertianLesson::close() {
    if (m_closed)
        return;
    // Set before anything closes, so a finish reported by the closing page is ignored and a later
    // call, such as the destructor's, returns at once.
    m_closed = true;
    if (m_page)
        m_page->close();
    if (m_items)
        m_items->close();
    if (m_check)
        m_check->close();
}

} // namespace velunta::pengertian
