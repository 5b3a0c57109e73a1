#pragma once
#include <array>
#include <memory>
#include <string>

#include "common/lesson/LessonPage.h"
#include "common/lesson/PageAddOn.h"
#include "common/widgets/ListenerBook.h"
#include "platform/display/Geometry.h"

namespace velunta::struktur {

// Page 3's matching exercise. Three paragraph cards, one per part of the report, are dealt to
// shuffled slots below the three targets. A card pressed once every card has its slot grows to
// 1.04 and follows the pointer on every move, inside the window or out of it, until the release
// anywhere; dropped with its centre on its own target's picture it locks there, centred, with the
// right feedback, and otherwise it goes back to its slot with the try-again feedback. The third
// lock shows the reminder; once the narration has also ended the page's end delay starts.
class MatchingExercise final : public PageAddOn, public std::enable_shared_from_this<MatchingExercise> {
public:
    static constexpr const char* TARGET_UMUM = "m17f3_targetUmum";
    static constexpr const char* TARGET_BAGIAN = "m17f3_targetBagian";
    static constexpr const char* TARGET_MANFAAT = "m17f3_targetManfaat";
    static constexpr const char* PENGINGAT = "m17f3_pengingat";
    static constexpr const char* FEEDBACK_BENAR = "m17f3_feedbackBenar";
    static constexpr const char* FEEDBACK_SALAH = "m17f3_feedbackSalah";

    static constexpr float CARD_BOX_W = 360;
    static constexpr float CARD_BOX_H = 145;
    static constexpr float DRAG_SCALE = 1.04f;
    static constexpr float SNAP_BOTTOM_GAP = 15;
    static constexpr int FEEDBACK_HOLD_MS = 1200;
    static constexpr float FEEDBACK_FADE = 0.82f;
    static constexpr float FEEDBACK_GONE = 0.03f;

    struct CardRow {
        const char* role; // "m17f3_cardUmum"
        const char* file; // under the page's card folder
        const char* type; // "umum"
        const char* target;
    };
    // Requested in this order; they take the shuffled slots in this order.
    static const std::array<CardRow, 3>& cardRows();
    // The slots' top-left corners before the shuffle.
    static constexpr std::array<Point, 3> SLOTS { { { 45, 455 }, { 435, 455 }, { 825, 455 } } };

    // Whether a drop of `card` counts on `target`: both pictures have arrived and the card's
    // centre lies in the target's bounds on the stage, left and top edges in, right and bottom out.
    static bool hitTarget(const PictureHolder& card, const PictureHolder* target);

    const std::array<Point, 3>& slots() const { return m_slots; }
    bool slotsApplied() const { return m_slots_applied; }
    PictureHolder* card(int index) const;
    bool locked(int index) const { return m_cards[index].locked; }
    Point home(int index) const { return m_cards[index].home; }
    float restScale(int index) const { return m_cards[index].restScale; }
    // The card being dragged, or -1.
    int current() const { return m_current; }
    int placed() const { return m_placed; }
    bool solved() const { return m_solved; }
    bool narrationEnded() const { return m_narration_ended; }
    bool feedbackShowing() const { return m_feedback_on; }

    void afterStart(LessonPage& page) override;
    void tick(LessonPage& page) override;
    void narrationEnded(LessonPage& page) override;
    void cleanup(LessonPage& page) override;

private:
    struct Card {
        const CardRow* row { nullptr };
        PictureHolderPtr holder;
        bool arrived { false };
        bool locked { false };
        float restScale { 1 };
        Point home;
    };

    void cardLoaded(int index);
    void dragStart(int index, const Event& e);
    void dragMove(const Event& e);
    void dragStop();
    void judgeDrop(int index);
    void snap(Card& card, const PictureHolder& target);
    void sendHome(Card& card);
    void showFeedback(bool right);
    void checkFinish();
    void removeStageListeners();
    // The pointer's position in the drag layer's coordinates.
    Point inDragLayer(const Event& e) const;
    // The page while it is live, or null.
    LessonPage* livePage() const;

    std::weak_ptr<LessonPage> m_page;
    Container* m_drag_layer { nullptr };
    std::array<Card, 3> m_cards {};
    std::array<Point, 3> m_slots = SLOTS;
    bool m_slots_applied { false };
    int m_current { -1 };
    Point m_offset;
    ListenerId m_move_listener { 0 };
    ListenerId m_up_listener { 0 };
    int m_placed { 0 };
    bool m_solved { false };
    bool m_narration_ended { false };
    bool m_feedback_on { false };
    int64_t m_feedback_at { 0 };
    ListenerBook m_presses;
};

} // namespace velunta::struktur
