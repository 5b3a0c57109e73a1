#pragma once
#include <array>
#include <vector>

#include "common/lesson/LessonPage.h"
#include "common/lesson/PageAddOn.h"
#include "common/lesson/PopupCards.h"
#include "common/widgets/ListenerBook.h"
#include "platform/display/DisplayObject.h"

namespace velunta::kaidah {

// Page 1's word-class cards. Six invisible hotspots lie over words of the sample sentence and a
// row of seven category icons along the bottom; from the sentence's entrance (or the narration's
// end) a click on either grows its word-class card in from its top-left corner, one card at a
// time, and a click on the shown card's word or icon replays its grow-in. Icons pulse under the
// pointer. Cards cannot be closed.
class WordClassCards final : public PageAddOn {
public:
    static constexpr float CARD_START_SCALE = 0.2f;
    static constexpr float CARD_ALPHA_RATE = 0.18f;
    static constexpr float CARD_SCALE_RATE = 0.2f;
    static constexpr float HOVER_SCALE = 1.06f;
    static constexpr float HOTSPOT_CORNER = 12; // the corner ellipse, 12 x 12
    static constexpr float HOTSPOT_ALPHA = 0.01f;

    // One word-class card and its category icon, in the icon row's order; both load `file`.
    struct Category {
        const char* card;
        const char* icon;
        const char* file;
    };
    static const std::array<Category, 7>& categories();

    // A hotspot over one word: its rectangle in fractions of the sentence's displayed size, from
    // the sentence's top-left corner, and the card it opens.
    struct Hotspot {
        const char* name;
        float fx, fy, fw, fh;
        const char* card;
    };
    static const std::array<Hotspot, 6>& hotspots();

    bool interactionActive() const { return m_interaction; }
    // The word-class card shown last, or null.
    PictureHolder* shownCard() const { return m_cards.shown(); }
    // Hides every card and grows `card` in; ignored while interaction is off.
    void showCard(LessonPage& page, PictureHolder& card);

    void afterStart(LessonPage& page) override;
    void tick(LessonPage& page) override;
    void narrationEnded(LessonPage&) override;
    void cleanup(LessonPage& page) override;

private:
    void buildHotspots(LessonPage& page);
    void wireIcons(LessonPage& page);
    void open(LessonPage& page, const char* card, const char* from);

    bool m_interaction { false };
    PopupCards m_cards { cardRoles(), { 0, 0, CARD_START_SCALE }, { CARD_ALPHA_RATE, 0, CARD_SCALE_RATE } };
    std::vector<DisplayObjectPtr> m_hotspots;
    ListenerBook m_listeners;

    static std::vector<std::string> cardRoles();
};

} // namespace velunta::kaidah
