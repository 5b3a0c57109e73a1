#include "modules/pengertian/ItemPopups.h"

#include "platform/core/Log.h"
#include "platform/display/Event.h"

namespace velunta::pengertian {

const std::array<ItemPopups::Item, 6>& ItemPopups::items() {
    static constexpr std::array<Item, 6> ITEMS { {
        { "m7_sirih", "m7_popupSirih", "m7_klikSirih" },
        { "m7_pinang", "m7_popupPinang", "m7_klikPinang" },
        { "m7_sabut", "m7_popupSabut", "m7_klikSabut" },
        { "m7_kapur", "m7_popupKapur", "m7_klikKapur" },
        { "m7_janurKain", "m7_popupJanurKain", "m7_klikJanurKain" },
        { "m7_air", "m7_popupAir", "m7_klikAir" },
    } };
    return ITEMS;
}

void ItemPopups::afterStart(LessonPage& page) {
    // The page outlives its add-on's listeners: cleanup and the page's end take them off.
    for (const Item& it : items()) {
        PictureHolder* item = page.card(it.card);
        if (!item)
            continue;
        // Takes the pointer as one picture, without the hand cursor.
        item->setMouseEnabled(true);
        item->setMouseChildren(false);
        item->setButtonMode(false);
        item->setUseHandCursor(false);
        m_listeners.listen(*item, events::MOUSE_OVER, [this, &page, item](Event&) { hoverIn(page, *item); });
        m_listeners.listen(*item, events::MOUSE_OUT, [this, &page, item](Event&) { hoverOut(page, *item); });
        const Item* which = &it;
        m_listeners.listen(*item, events::CLICK, [this, &page, which](Event&) { clicked(page, *which); });
    }
}

void ItemPopups::cleanup(LessonPage&) {
    m_interaction = false;
    m_listeners.clearAll();
    m_active_popup = nullptr;
}

bool ItemPopups::accepts(const LessonPage& page) const {
    return m_interaction && !page.isExiting() && page.isAlive();
}

void ItemPopups::tick(LessonPage& page) {
    if (page.narrationPosition() >= INTERACTION_MS)
        m_interaction = true;
    if (m_active_popup && m_active_popup->visible())
        page.ease(*m_active_popup, POPUP_RATE);
}

void ItemPopups::hoverIn(LessonPage& page, PictureHolder& item) {
    if (!accepts(page))
        return;
    if (const auto* t = page.target(&item)) {
        // Grows from its top-left corner; the row's easing brings it back.
        item.setScaleX(t->scaleX * HOVER_SCALE);
        item.setScaleY(t->scaleY * HOVER_SCALE);
    }
}

void ItemPopups::hoverOut(LessonPage& page, PictureHolder& item) {
    // Unguarded on purpose: it also settles an item that is still popping in.
    if (const auto* t = page.target(&item)) {
        item.setScaleX(t->scaleX);
        item.setScaleY(t->scaleY);
    }
}

void ItemPopups::clicked(LessonPage& page, const Item& item) {
    if (!accepts(page))
        return;
    trace("M7 KLIK: ", item.handler);
    if (PictureHolder* popup = page.card(item.popup))
        showPopup(page, *popup);
}

void ItemPopups::showPopup(LessonPage& page, PictureHolder& popup) {
    for (const Item& it : items()) {
        if (PictureHolder* p = page.card(it.popup)) {
            p->setVisible(false);
            p->setAlpha(0);
            page.resetToTarget(*p);
        }
    }
    m_active_popup = &popup;
    const auto* t = page.target(&popup);
    if (!t)
        return;
    popup.setVisible(true);
    popup.setAlpha(0);
    popup.setScaleX(t->scaleX * POPUP_START_SCALE);
    popup.setScaleY(t->scaleY * POPUP_START_SCALE);
    popup.setX(t->x + POPUP_START_DX);
    popup.setY(t->y + POPUP_START_DY);
    if (auto* layer = popup.parent())
        layer->setChildIndex(&popup, layer->numChildren() - 1);
}

} // namespace velunta::pengertian
