#pragma once
#include <array>

#include "common/lesson/LessonPage.h"
#include "common/lesson/PageAddOn.h"
#include "common/lesson/PopupCards.h"
#include "common/widgets/ListenerBook.h"

namespace velunta::pengertian {

// Page 7's six clickable items and their explanation popups. Once the narration has reached
// INTERACTION_MS (or ended), a click on an item shows its popup in the popup region, growing in
// from slightly right of and below its place; one popup at a time. Pointer over an item pulses it.
class ItemPopups final : public PageAddOn {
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

    bool interactionActive() const { return m_interaction; }
    // The popup opened last, or null.
    PictureHolder* activePopup() const { return m_popups.shown(); }
    // Hides every popup and starts `popup`'s entrance (the same one restarts).
    void showPopup(LessonPage& page, PictureHolder& popup);

    void afterStart(LessonPage& page) override;
    void tick(LessonPage& page) override;
    void narrationEnded(LessonPage&) override { m_interaction = true; }
    void cleanup(LessonPage& page) override;

private:
    void clicked(LessonPage& page, const Item& item);
    bool accepts(const LessonPage& page) const;
    static std::vector<std::string> popupRoles();

    bool m_interaction { false };
    PopupCards m_popups { popupRoles(), { POPUP_START_DX, POPUP_START_DY, POPUP_START_SCALE },
                          { POPUP_RATE, POPUP_RATE, POPUP_RATE } };
    ListenerBook m_listeners;
};

} // namespace velunta::pengertian
