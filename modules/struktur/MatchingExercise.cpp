/*
 * Runs a drag-and-drop matching exercise on a page. afterStart() requests the cards and shuffles
 * the slots, and tick() places the cards once all have arrived. A press then starts a drag, stage
 * events move and release the card, and judgeDrop() locks it or sends it home. The exercise and
 * the narration may finish in either order; checkFinish() starts the end delay when both are done.
 * Callbacks hold the exercise weakly, and the page is looked up again through livePage().
 */
#include "modules/struktur/MatchingExercise.h"

#include <cmath>
#include <utility>

#include "common/lesson/BoxImageLoader.h"
#include "common/module/ModuleContext.h"
#include "modules/struktur/StrukturPages.h"
#include "platform/core/Log.h"
#include "platform/display/Event.h"
#include "platform/module/ModuleScope.h"

namespace velunta::struktur {

const std::array<MatchingExercise::CardRow, 3>& MatchingExercise::cardRows() {
    // Static storage, because each Card keeps a pointer to its row.
    static constexpr std::array<CardRow, 3> ROWS { {
        { "m17f3_cardUmum", "m17_paragraf_umum.png", "umum", TARGET_UMUM },
        { "m17f3_cardBagian", "m17_paragraf_bagian.png", "bagian", TARGET_BAGIAN },
        { "m17f3_cardManfaat", "m17_paragraf_manfaat.png", "manfaat", TARGET_MANFAAT },
    } };
    return ROWS;
}

bool MatchingExercise::hitTarget(const PictureHolder& card, const PictureHolder* target) {
    if (!card.isLoaded() || !target || !target->isLoaded())
        return false;
    // A card with bounds 360 by 145 at (100, 200) has its centre at (280, 272.5), which hits a
    // target spanning 35 to 385 across and 175 to 420 down, although the card sticks out on the
    // right.
    const Rect c = card.getBounds(nullptr);
    return target->getBounds(nullptr).contains(c.x + c.width / 2, c.y + c.height / 2);
}

PictureHolder* MatchingExercise::card(int index) const {
    return index >= 0 && index < static_cast<int>(m_cards.size()) ? m_cards[index].holder.get() : nullptr;
}

// The local share ends on return, so the pointer is for use within the current handler and not for
// keeping.
LessonPage* MatchingExercise::livePage() const {
    auto page = m_page.lock();
    return page && page->isAlive() ? page.get() : nullptr;
}

void MatchingExercise::afterStart(LessonPage& page) {
    // Held weakly, so the exercise does not keep its page alive.
    m_page = page.shared_from_this();
    ModuleContext& context = page.context();
    m_drag_layer = page.layer(M17F3_DRAG_LAYER);
    // The feedback pictures lie over the lower edge of a card in the middle slot; transparent or
    // not, they never take its press.
    if (Container* feedback = page.layer(M17F3_FEEDBACK_LAYER)) {
        feedback->setMouseEnabled(false);
        feedback->setMouseChildren(false);
    }
    std::weak_ptr<LessonPage> weakPage = m_page;
    BoxImageLoader loader(
        context,
        [weakPage] {
            auto p = weakPage.lock();
            return p && p->isAlive();
        },
        page.spec().logPrefix + " DRAG ERROR: ");
    // weak_from_this() needs the exercise to be owned by a shared_ptr; without one the pointer is
    // empty and no card would ever count as arrived.
    std::weak_ptr<MatchingExercise> weak = weak_from_this();
    for (int i = 0; i < static_cast<int>(m_cards.size()); ++i) {
        Card& c = m_cards[i];
        c.row = &cardRows()[i];
        // No place of its own: the card waits at the layer's origin for its slot.
        c.holder = loader.load(*m_drag_layer, page.tracePath(page.spec().cardFolder + c.row->file),
                               { 0, 0, CARD_BOX_W, CARD_BOX_H, false }, [weak, i](PictureHolder&) {
                                   if (auto self = weak.lock())
                                       self->cardLoaded(i);
                               });
        c.holder->setName(c.row->role);
    }
    // A new deal each visit (Fisher-Yates), before any card has arrived.
    for (int i = static_cast<int>(m_slots.size()) - 1; i >= 1; --i) {
        // With i = 2 a random value of 0.5 gives j = 1 and swaps the last two slots; with i = 1 a
        // value of 0.9 gives j = 1 and changes nothing, so the second card goes to x = 825. The
        // std::min below keeps j in range should the random value be exactly 1.
        const int j = static_cast<int>(std::floor(context.random() * (i + 1)));
        std::swap(m_slots[i], m_slots[std::min(j, i)]);
    }
}

void MatchingExercise::cardLoaded(int index) {
    Card& c = m_cards[index];
    PictureHolder& h = *c.holder;
    c.arrived = true;
    // The scale the card has on arrival is its resting size; the drag enlarges from it and the
    // drop returns to it.
    c.restScale = h.scaleX();
    h.setAlpha(1);
    h.setMouseEnabled(true);
    h.setMouseChildren(false); // the holder takes the press, not its picture
    std::weak_ptr<MatchingExercise> weak = weak_from_this();
    m_presses.listen(h, events::MOUSE_DOWN, [weak, index](Event& e) {
        if (auto self = weak.lock())
            self->dragStart(index, e);
    });
}

void MatchingExercise::tick(LessonPage& page) {
    // Waits for all three cards, so one that never arrives leaves the exercise undraggable. The
    // flag makes the placing happen once; repeated on later ticks it would pull dragged and locked
    // cards back to their slots.
    if (!m_slots_applied && m_cards[0].arrived && m_cards[1].arrived && m_cards[2].arrived) {
        for (size_t i = 0; i < m_cards.size(); ++i) {
            m_cards[i].home = m_slots[i];
            m_cards[i].holder->setX(m_slots[i].x);
            m_cards[i].holder->setY(m_slots[i].y);
        }
        m_slots_applied = true;
        trace("M17 F3 SLOTS APPLIED");
    }
    // After the hold, each tick multiplies the alpha by 0.82. From 1 it first falls below 0.03 on
    // the 18th tick, so the fade's length depends on the tick rate.
    if (m_feedback_on && page.context().nowMs() - m_feedback_at > FEEDBACK_HOLD_MS) {
        PictureHolder* right = page.card(FEEDBACK_BENAR);
        PictureHolder* wrong = page.card(FEEDBACK_SALAH);
        bool gone = true;
        for (PictureHolder* h : { right, wrong })
            if (h) {
                h->setAlpha(h->alpha() * FEEDBACK_FADE);
                gone = gone && h->alpha() < FEEDBACK_GONE;
            }
        if (gone) {
            // Multiplying alone would leave a faint remainder, so the alpha is set to 0 at the
            // end.
            for (PictureHolder* h : { right, wrong })
                if (h)
                    h->setAlpha(0);
            m_feedback_on = false;
        }
    }
}

Point MatchingExercise::inDragLayer(const Event& e) const { return m_drag_layer->globalToLocal({ e.stageX, e.stageY }); }

void MatchingExercise::dragStart(int index, const Event& e) {
    LessonPage* page = livePage();
    Card& c = m_cards[index];
    // Until every card has its slot a card has no home to go back to: nothing is dragged before.
    if (!page || c.locked || !m_slots_applied)
        return;
    m_current = index; // a second press before the release lands on this card: it follows the pointer
    PictureHolder& h = *c.holder;
    m_drag_layer->raiseToTop(&h);
    const Point p = inDragLayer(e);
    // Keeps the grabbed point under the pointer: a card at (45, 455) pressed at (150, 500) has
    // offset (105, 45), and moving the pointer to (400, 300) puts the card at (295, 255).
    m_offset = { p.x - h.x(), p.y - h.y() };
    h.setScale(c.restScale * DRAG_SCALE); // grows from its top-left corner
    // The stage's move and release listeners belong to the module's scope and are added once per
    // drag, however many presses come before the release.
    ModuleScope& scope = page->context().scope();
    std::weak_ptr<MatchingExercise> weak = weak_from_this();
    if (!m_move_listener)
        m_move_listener = scope.addStageListener(events::MOUSE_MOVE, [weak](Event& ev) {
            if (auto self = weak.lock())
                self->dragMove(ev);
        });
    if (!m_up_listener)
        m_up_listener = scope.addStageListener(events::MOUSE_UP, [weak](Event&) {
            if (auto self = weak.lock())
                self->dragStop();
        });
    trace("M17 F3 DRAG START: ", c.row->type);
    page->context().requestRedraw();
}

void MatchingExercise::dragMove(const Event& e) {
    LessonPage* page = livePage();
    if (!page || m_current < 0)
        return;
    PictureHolder& h = *m_cards[m_current].holder;
    const Point p = inDragLayer(e);
    h.setX(p.x - m_offset.x);
    h.setY(p.y - m_offset.y);
    page->context().requestRedraw();
}

void MatchingExercise::dragStop() {
    // Removed before the check below, so the stage listeners go even when no card is being
    // dragged.
    removeStageListeners();
    if (m_current < 0)
        return;
    // Cleared before judging, so the drag is already over whatever the drop leads to.
    const int index = std::exchange(m_current, -1);
    judgeDrop(index);
    if (LessonPage* page = livePage())
        page->context().requestRedraw();
}

void MatchingExercise::judgeDrop(int index) {
    LessonPage* page = livePage();
    if (!page)
        return;
    Card& c = m_cards[index];
    PictureHolder& h = *c.holder;
    // Comes before the hit test, so the centre is measured at resting size; at 1.04 the centre of
    // a card 360 wide would lie 7.2 further right.
    h.setScale(c.restScale); // its top-left corner stays where it was released
    // Only its own target counts: over another part's target it is simply wrong.
    PictureHolder* target = page->card(c.row->target);
    if (!hitTarget(h, target)) {
        trace("M17 F3 DROP SALAH: ", c.row->type);
        sendHome(c);
        showFeedback(false);
        return;
    }
    snap(c, *target);
    // Guards the count, so one card cannot add to m_placed twice.
    if (!c.locked) {
        c.locked = true;
        ++m_placed;
    }
    trace("M17 F3 DROP BENAR: ", std::string(c.row->type) + " " + std::to_string(m_placed) + "/3");
    showFeedback(true);
    if (m_placed == static_cast<int>(m_cards.size()) && !m_solved) {
        m_solved = true;
        // The exercise counts as solved even when the reminder's picture has not arrived; it is
        // then just not shown.
        if (PictureHolder* reminder = page->card(PENGINGAT); reminder && reminder->isLoaded()) {
            reminder->setVisible(true);
            reminder->setAlpha(1);
        }
        trace("M17 F3 LATIHAN SELESAI");
        checkFinish();
    }
}

// Centres the card across the target and rests it 15 above the lower edge. For a target at (35,
// 175) of 350 by 245, a card of 300 by 120 lands at x = 60, y = 285. Clearing its press listener
// keeps the locked card from being picked up again.
void MatchingExercise::snap(Card& c, const PictureHolder& target) {
    PictureHolder& h = *c.holder;
    const Rect t = target.getBounds(m_drag_layer);
    h.setX(t.x + (t.width - h.width()) / 2);
    h.setY(t.bottom() - h.height() - SNAP_BOTTOM_GAP);
    m_presses.clear(h);
}

void MatchingExercise::sendHome(Card& c) {
    c.holder->setScale(c.restScale);
    c.holder->setX(c.home.x);
    c.holder->setY(c.home.y);
}

void MatchingExercise::showFeedback(bool right) {
    LessonPage* page = livePage();
    if (!page)
        return;
    PictureHolder* shown = page->card(right ? FEEDBACK_BENAR : FEEDBACK_SALAH);
    // Both go dark first, so a quick second drop replaces the earlier verdict instead of showing
    // over it.
    for (PictureHolder* h : { page->card(FEEDBACK_BENAR), page->card(FEEDBACK_SALAH) })
        if (h)
            h->setAlpha(0);
    if (shown && shown->isLoaded()) {
        shown->setVisible(true);
        shown->setAlpha(1);
    }
    // Restarts the hold with each drop, cutting short a fade still running from the one before.
    m_feedback_at = page->context().nowMs();
    m_feedback_on = true;
}

void MatchingExercise::narrationEnded(LessonPage&) {
    m_narration_ended = true;
    trace("M17 F3 NARASI SELESAI - MENUNGGU LATIHAN SELESAI");
    checkFinish();
}

// Called from both the third lock and the narration's end; whichever comes last gets through. The
// waiting and exiting checks keep a delay already under way from being started again.
void MatchingExercise::checkFinish() {
    LessonPage* page = livePage();
    if (!page || !m_narration_ended || !m_solved || page->isWaitingEndDelay() || page->isExiting())
        return;
    trace("M17 F3 AUDIO DAN LATIHAN SELESAI - DELAY 20 DETIK DIMULAI");
    page->startEndDelay();
}

void MatchingExercise::removeStageListeners() {
    // Plain lock() instead of livePage(): the listeners must also go when the page still exists
    // but is no longer alive.
    auto page = m_page.lock();
    for (ListenerId* id : { &m_move_listener, &m_up_listener })
        if (ListenerId was = std::exchange(*id, 0); was && page)
            page->context().scope().removeStageListener(was);
}

void MatchingExercise::cleanup(LessonPage&) {
    // These listeners sit in the module's scope, not on the cards, so unloading the cards would
    // not remove them. A drag in progress is dropped without being judged.
    removeStageListeners();
    m_current = -1;
    m_presses.clearAll();
    for (Card& c : m_cards)
        if (c.holder)
            c.holder->unload();
}

} // namespace velunta::struktur
