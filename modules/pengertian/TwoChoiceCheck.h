#pragma once
#include "common/lesson/LessonPage.h"
#include "common/lesson/PageAddOn.h"
#include "common/widgets/ListenerBook.h"

namespace velunta::pengertian {

// Page 11's two-choice check: choice A is right, B is not. From the choices' cue until the
// narration's end (or the right answer) a click on B dips it, a click on A dims B and info card
// B and brings in the feedback card; after A neither choice reacts. Nothing is stored or scored.
class TwoChoiceCheck final : public PageAddOn {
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

    bool interactionActive() const { return m_interaction; }
    bool answered() const { return m_answered; }

    void afterStart(LessonPage& page) override;
    void tick(LessonPage& page) override;
    void narrationEnded(LessonPage&) override { m_interaction = false; }
    void cleanup(LessonPage& page) override;

private:
    void pickA(LessonPage& page);
    void pickB(LessonPage& page);
    void hoverIn(LessonPage& page, PictureHolder& choice);
    void hoverOut(LessonPage& page, PictureHolder& choice);
    bool accepts(const LessonPage& page) const;

    bool m_interaction { false };
    bool m_answered { false };
    bool m_choices_cued { false };
    ListenerBook m_listeners;
};

} // namespace velunta::pengertian
