#pragma once
#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "common/lesson/LessonPage.h"
#include "platform/core/Closeable.h"

namespace velunta::pengertian {

// Page 7's six clickable items and their explanation popups. Once the narration has reached
// INTERACTION_MS (or ended), a click on an item shows its popup in the popup region, growing in
// from slightly right of and below its place; one popup at a time. Pointer over an item pulses it.
class ItemPopups final : public Closeable, public std::enable_shared_from_this<ItemPopups> {
public:
    static constexpr int INTERACTION_MS = 19500;
    static constexpr float POPUP_RATE = 0.12f;
    static constexpr float POPUP_START_SCALE = 0.78f;
    static constexpr float POPUP_START_DX = 35;
    static constexpr float POPUP_START_DY = 25;
    static constexpr float HOVER_SCALE = 1.08f;

    struct Item {
        const char* card;    // "m7_sirih"
        const char* popup;   // "m7_popupSirih"
        const char* handler; // "m7_klikSirih", for the log
    };
    static const std::array<Item, 6>& items();

    // The page hooks that run the items; the object must live as long as the page.
    LessonPageHooks hooks();

    bool interactionActive() const { return m_interaction; }
    // The popup opened last, or null.
    CardHolder* activePopup() const { return m_active_popup; }
    // Hides every popup and starts `popup`'s entrance (the same one restarts).
    void showPopup(LessonPage& page, CardHolder& popup);

    // Detaches every item handler.
    void close() override;

private:
    void setupInteraction(LessonPage& page);
    void tick(LessonPage& page);
    void hoverIn(LessonPage& page, CardHolder& item);
    void hoverOut(LessonPage& page, CardHolder& item);
    void clicked(LessonPage& page, const Item& item);
    bool accepts(const LessonPage& page) const;

    bool m_interaction { false };
    CardHolder* m_active_popup { nullptr };
    std::vector<std::pair<std::weak_ptr<DisplayObject>, ListenerId>> m_listeners;
};

} // namespace velunta::pengertian
