#include "modules/pengertian/TwoChoiceCheck.h"

#include "platform/core/Log.h"
#include "platform/display/Event.h"

namespace velunta::pengertian {

LessonPageHooks TwoChoiceCheck::hooks() {
    std::weak_ptr<TwoChoiceCheck> weak = weak_from_this();
    LessonPageHooks h;
    h.afterStart = [weak](LessonPage& page) {
        if (auto self = weak.lock())
            self->setup(page);
    };
    h.onTick = [weak](LessonPage& page) {
        if (auto self = weak.lock())
            self->tick(page);
    };
    h.onNarrationEnd = [weak](LessonPage&) {
        if (auto self = weak.lock())
            self->m_interaction = false;
    };
    h.onCleanup = [weak](LessonPage&) {
        if (auto self = weak.lock()) {
            self->m_interaction = false;
            self->close();
        }
    };
    return h;
}

void TwoChoiceCheck::setup(LessonPage& page) {
    std::weak_ptr<TwoChoiceCheck> weak = weak_from_this();
    std::weak_ptr<LessonPage> weakPage = page.shared_from_this();
    auto bind = [&](CardHolder& choice, const char* type, auto fn) {
        ListenerId id = choice.addEventListener(type, [weak, weakPage, fn, holder = &choice](Event&) {
            auto self = weak.lock();
            auto p = weakPage.lock();
            if (self && p)
                fn(*self, *p, *holder);
        });
        m_listeners.emplace_back(choice.weak_from_this(), id);
    };
    for (const char* role : { CHOICE_A, CHOICE_B }) {
        CardHolder* choice = page.card(role);
        if (!choice)
            continue;
        // One whole picture takes the pointer; hidden until its cue, it takes none before.
        choice->setMouseEnabled(true);
        choice->setMouseChildren(false);
        bool isA = role == CHOICE_A;
        bind(*choice, events::CLICK, [isA](TwoChoiceCheck& s, LessonPage& p, CardHolder&) {
            isA ? s.pickA(p) : s.pickB(p);
        });
        bind(*choice, events::MOUSE_OVER, [](TwoChoiceCheck& s, LessonPage& p, CardHolder& c) { s.hoverIn(p, c); });
        bind(*choice, events::MOUSE_OUT, [](TwoChoiceCheck& s, LessonPage& p, CardHolder& c) { s.hoverOut(p, c); });
    }
}

void TwoChoiceCheck::tick(LessonPage& page) {
    // The choices' cue switches the interaction on, on the tick it fires.
    if (!m_choices_cued && page.rowFired(CHOICES_ROW)) {
        m_choices_cued = true;
        m_interaction = true;
    }
}

bool TwoChoiceCheck::accepts(const LessonPage& page) const {
    return m_interaction && !m_answered && !page.isExiting() && page.isAlive();
}

void TwoChoiceCheck::pickA(LessonPage& page) {
    if (!accepts(page))
        return;
    m_answered = true;
    m_interaction = false;
    trace("M11 JAWABAN: ", "A (TEPAT)");
    if (CardHolder* a = page.card(CHOICE_A))
        a->setAlpha(1);
    if (CardHolder* b = page.card(CHOICE_B))
        b->setAlpha(DIM_ALPHA);
    if (CardHolder* info = page.card(INFO_B))
        info->setAlpha(INFO_DIM_ALPHA);
    page.fireRow(FEEDBACK_ROW);
}

void TwoChoiceCheck::pickB(LessonPage& page) {
    if (!accepts(page))
        return;
    trace("M11 JAWABAN: ", "B (BELUM TEPAT)");
    CardHolder* b = page.card(CHOICE_B);
    const auto* t = b ? page.target(b) : nullptr;
    if (!t)
        return;
    b->setAlpha(DIM_ALPHA);
    b->setScaleX(t->scaleX * DIP_SCALE);
    b->setScaleY(t->scaleY * DIP_SCALE);
}

void TwoChoiceCheck::hoverIn(LessonPage& page, CardHolder& choice) {
    if (!m_interaction || m_answered)
        return;
    if (const auto* t = page.target(&choice)) {
        choice.setScaleX(t->scaleX * HOVER_SCALE);
        choice.setScaleY(t->scaleY * HOVER_SCALE);
    }
}

void TwoChoiceCheck::hoverOut(LessonPage& page, CardHolder& choice) {
    if (const auto* t = page.target(&choice)) {
        choice.setScaleX(t->scaleX);
        choice.setScaleY(t->scaleY);
    }
}

void TwoChoiceCheck::close() {
    for (auto& [obj, id] : m_listeners)
        if (auto o = obj.lock())
            o->removeEventListener(id);
    m_listeners.clear();
}

} // namespace velunta::pengertian
