/*
 * Shows one card of a set at a time: show() hides the set, puts the chosen card in its start state
 * and remembers it, and tick() then eases it toward the target held by the page.
 */
#include "common/lesson/PopupCards.h"

#include "common/lesson/LessonPage.h"

namespace velunta {

void PopupCards::hideAll(LessonPage& page) {
    for (const std::string& role : m_roles) {
        if (PictureHolder* card = page.card(role)) {
            card->setVisible(false);
            card->setAlpha(0);
            page.resetToTarget(*card);
        }
    }
    m_shown = nullptr;
}

void PopupCards::show(LessonPage& page, PictureHolder& card) {
    hideAll(page);
    // Must follow hideAll(), which clears m_shown.
    m_shown = &card;
    const LessonPage::Target* t = page.target(&card);
    if (!t)
        return;
    prepareReveal(card, *t, m_start);
    // The card is already in the layer, so the top index is the count less one: 4 of 5 children.
    if (Container* layer = card.parent())
        layer->setChildIndex(&card, layer->numChildren() - 1);
}

void PopupCards::tick(LessonPage& page) {
    if (!m_shown || !m_shown->visible())
        return;
    if (const LessonPage::Target* t = page.target(m_shown))
        easeReveal(*m_shown, *t, m_rates);
}

void PopupCards::pulse(LessonPage& page, PictureHolder& item, float factor) {
    if (const LessonPage::Target* t = page.target(&item)) {
        item.setScaleX(t->scaleX * factor);
        item.setScaleY(t->scaleY * factor);
    }
}

void PopupCards::settle(LessonPage& page, PictureHolder& item) { pulse(page, item, 1); }

} // namespace velunta
