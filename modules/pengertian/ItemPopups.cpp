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

std::vector<std::string> ItemPopups::popupRoles() {
    std::vector<std::string> roles;
    for (const Item& it : items())
        roles.emplace_back(it.popup);
    return roles;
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
        // Grows from its top-left corner; the row's easing brings it back.
        m_listeners.listen(*item, events::MOUSE_OVER, [this, &page, item](Event&) {
            if (accepts(page))
                PopupCards::pulse(page, *item, HOVER_SCALE);
        });
        // Unguarded on purpose: it also settles an item that is still popping in.
        m_listeners.listen(*item, events::MOUSE_OUT, [&page, item](Event&) { PopupCards::settle(page, *item); });
        const Item* which = &it;
        m_listeners.listen(*item, events::CLICK, [this, &page, which](Event&) { clicked(page, *which); });
    }
}

void ItemPopups::cleanup(LessonPage&) {
    m_interaction = false;
    m_listeners.clearAll();
    m_popups.forget();
}

bool ItemPopups::accepts(const LessonPage& page) const {
    return m_interaction && !page.isExiting() && page.isAlive();
}

void ItemPopups::tick(LessonPage& page) {
    if (page.narrationPosition() >= INTERACTION_MS)
        m_interaction = true;
    m_popups.tick(page);
}

void ItemPopups::clicked(LessonPage& page, const Item& item) {
    if (!accepts(page))
        return;
    trace("M7 KLIK: ", item.handler);
    if (PictureHolder* popup = page.card(item.popup))
        showPopup(page, *popup);
}

void ItemPopups::showPopup(LessonPage& page, PictureHolder& popup) { m_popups.show(page, popup); }

} // namespace velunta::pengertian
