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

LessonPageHooks ItemPopups::hooks() {
    std::weak_ptr<ItemPopups> weak = weak_from_this();
    LessonPageHooks h;
    h.afterStart = [weak](LessonPage& page) {
        if (auto self = weak.lock())
            self->setupInteraction(page);
    };
    h.onTick = [weak](LessonPage& page) {
        if (auto self = weak.lock())
            self->tick(page);
    };
    h.onNarrationEnd = [weak](LessonPage&) {
        if (auto self = weak.lock())
            self->m_interaction = true;
    };
    h.onCleanup = [weak](LessonPage&) {
        if (auto self = weak.lock()) {
            self->m_interaction = false;
            self->close();
        }
    };
    return h;
}

void ItemPopups::setupInteraction(LessonPage& page) {
    std::weak_ptr<ItemPopups> weak = weak_from_this();
    std::weak_ptr<LessonPage> weakPage = page.shared_from_this();
    auto bind = [&](CardHolder& item, const char* type, auto fn) {
        ListenerId id = item.addEventListener(type, [weak, weakPage, fn, holder = &item](Event&) {
            auto self = weak.lock();
            auto p = weakPage.lock();
            if (self && p)
                fn(*self, *p, *holder);
        });
        m_listeners.emplace_back(item.weak_from_this(), id);
    };
    for (const Item& it : items()) {
        CardHolder* item = page.card(it.card);
        if (!item)
            continue;
        // Takes the pointer as one picture, without the hand cursor.
        item->setMouseEnabled(true);
        item->setMouseChildren(false);
        item->setButtonMode(false);
        item->setUseHandCursor(false);
        bind(*item, events::MOUSE_OVER, [](ItemPopups& s, LessonPage& p, CardHolder& h) { s.hoverIn(p, h); });
        bind(*item, events::MOUSE_OUT, [](ItemPopups& s, LessonPage& p, CardHolder& h) { s.hoverOut(p, h); });
        const Item* which = &it;
        bind(*item, events::CLICK, [which](ItemPopups& s, LessonPage& p, CardHolder&) { s.clicked(p, *which); });
    }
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

void ItemPopups::hoverIn(LessonPage& page, CardHolder& item) {
    if (!accepts(page))
        return;
    if (const auto* t = page.target(&item)) {
        // Grows from its top-left corner; the row's easing brings it back.
        item.setScaleX(t->scaleX * HOVER_SCALE);
        item.setScaleY(t->scaleY * HOVER_SCALE);
    }
}

void ItemPopups::hoverOut(LessonPage& page, CardHolder& item) {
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
    if (CardHolder* popup = page.card(item.popup))
        showPopup(page, *popup);
}

void ItemPopups::showPopup(LessonPage& page, CardHolder& popup) {
    for (const Item& it : items()) {
        if (CardHolder* p = page.card(it.popup)) {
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

void ItemPopups::close() {
    for (auto& [obj, id] : m_listeners)
        if (auto o = obj.lock())
            o->removeEventListener(id);
    m_listeners.clear();
    m_active_popup = nullptr;
}

} // namespace velunta::pengertian
