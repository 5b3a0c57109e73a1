#pragma once
#include <memory>
#include <utility>
#include <vector>

#include "common/lesson/LessonPage.h"
#include "platform/core/Closeable.h"

namespace velunta::pengertian {

// Page 11's two-choice check: choice A is right, B is not. From the choices' cue until the
// narration's end (or the right answer) a click on B dips it, a click on A dims B and info card
// B and brings in the feedback card; after A neither choice reacts. Nothing is stored or scored.
class TwoChoiceCheck final : public Closeable, public std::enable_shared_from_this<TwoChoiceCheck> {
public:
    static constexpr const char* CHOICE_A = "m11_pilihanA";
    static constexpr const char* CHOICE_B = "m11_pilihanB";
    static constexpr const char* INFO_B = "m11_infoB";
    static constexpr const char* CHOICES_ROW = "m11_showPilihanA";
    static constexpr const char* FEEDBACK_ROW = "m11_showFeedback";
    static constexpr float DIM_ALPHA = 0.45f;
    static constexpr float INFO_DIM_ALPHA = 0.6f;
    static constexpr float DIP_SCALE = 0.92f;
    static constexpr float HOVER_SCALE = 1.06f;

    LessonPageHooks hooks();

    bool interactionActive() const { return m_interaction; }
    bool answered() const { return m_answered; }

    // Detaches the choices' handlers.
    void close() override;

private:
    void setup(LessonPage& page);
    void tick(LessonPage& page);
    void pickA(LessonPage& page);
    void pickB(LessonPage& page);
    void hoverIn(LessonPage& page, CardHolder& choice);
    void hoverOut(LessonPage& page, CardHolder& choice);
    bool accepts(const LessonPage& page) const;

    bool m_interaction { false };
    bool m_answered { false };
    bool m_choices_cued { false };
    std::vector<std::pair<std::weak_ptr<DisplayObject>, ListenerId>> m_listeners;
};

} // namespace velunta::pengertian
