/*
 * Runs a two-choice question on top of a page. afterStart() hooks the choices' pointer events,
 * tick() opens the interaction at their cue, and the right pick or the narration's end closes it.
 * Clicks pass through accepts(), which reads the shared m_interaction and m_answered flags; only
 * the right answer sets the latter, so the wrong one can be clicked again.
 */
#include "modules/pengertian/TwoChoiceCheck.h"

#include "platform/core/Log.h"
#include "platform/display/Event.h"

namespace velunta::pengertian {

void TwoChoiceCheck::afterStart(LessonPage& page) {
    for (const char* role : { CHOICE_A, CHOICE_B }) {
        PictureHolder* choice = page.card(role);
        if (!choice)
            continue;
        // One whole picture takes the pointer; hidden until its cue, it takes none before.
        choice->setMouseEnabled(true);
        choice->setMouseChildren(false);
        bool isA = role == CHOICE_A;
        // The handlers hold the page and the choice by bare reference, so cleanup() has to drop
        // them before either goes away.
        m_listeners.listen(*choice, events::CLICK,
                           [this, &page, isA](Event&) { isA ? pickA(page) : pickB(page); });
        m_listeners.listen(*choice, events::MOUSE_OVER,
                           [this, &page, choice](Event&) { hoverIn(page, *choice); });
        m_listeners.listen(*choice, events::MOUSE_OUT,
                           [this, &page, choice](Event&) { hoverOut(page, *choice); });
    }
}

void TwoChoiceCheck::cleanup(LessonPage&) {
    m_interaction = false;
    m_listeners.clearAll();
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
    if (PictureHolder* a = page.card(CHOICE_A))
        a->setAlpha(1);
    if (PictureHolder* b = page.card(CHOICE_B))
        b->setAlpha(DIM_ALPHA);
    if (PictureHolder* info = page.card(INFO_B))
        info->setAlpha(INFO_DIM_ALPHA);
    page.fireRow(FEEDBACK_ROW);
}

void TwoChoiceCheck::pickB(LessonPage& page) {
    if (!accepts(page))
        return;
    trace("M11 JAWABAN: ", "B (BELUM TEPAT)");
    PictureHolder* b = page.card(CHOICE_B);
    const auto* t = b ? page.target(b) : nullptr;
    if (!t)
        return;
    b->setAlpha(DIM_ALPHA);
    // Scaled from the target, not from the current size, so repeated clicks do not add up: a
    // target of 0.5 gives 0.46 each time.
    b->setScaleX(t->scaleX * DIP_SCALE);
    b->setScaleY(t->scaleY * DIP_SCALE);
}

void TwoChoiceCheck::hoverIn(LessonPage& page, PictureHolder& choice) {
    if (!m_interaction || m_answered)
        return;
    if (const auto* t = page.target(&choice)) {
        choice.setScaleX(t->scaleX * HOVER_SCALE);
        choice.setScaleY(t->scaleY * HOVER_SCALE);
    }
}

// The flags are not checked here: a choice enlarged when the interaction ends must still shrink
// back once the pointer leaves.
void TwoChoiceCheck::hoverOut(LessonPage& page, PictureHolder& choice) {
    if (const auto* t = page.target(&choice)) {
        choice.setScaleX(t->scaleX);
        choice.setScaleY(t->scaleY);
    }
}

} // namespace velunta::pengertian
