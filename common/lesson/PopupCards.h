#pragma once
#include <string>
#include <vector>

#include "common/lesson/TimedReveal.h"

namespace velunta {

class LessonPage;
class PictureHolder;

// Cards of a page of which one at most shows at a time (item explanations, word classes): showing
// one hides every card of the set at once, back at its target, and grows the one in from its start
// state, on top of its layer; showing the shown card again replays its entrance. The cards are
// the page's own, laid out and hidden by it; a page add-on owns the set and calls tick() each frame.
class PopupCards {
public:
    PopupCards(std::vector<std::string> roles, RevealStart start, RevealRates rates)
        : m_roles(std::move(roles)), m_start(start), m_rates(rates) {}

    void show(LessonPage& page, PictureHolder& card);
    void hideAll(LessonPage& page);
    // One easing step of the shown card while it is visible.
    void tick(LessonPage& page);
    // The card shown last, or null.
    PictureHolder* shown() const { return m_shown; }
    void forget() { m_shown = nullptr; }

    // A pointer-over pulse: the item at `factor` times its target scale at once, growing from its
    // top-left corner, for the page's easing to take back; settle() puts it back at once.
    static void pulse(LessonPage& page, PictureHolder& item, float factor);
    static void settle(LessonPage& page, PictureHolder& item);

private:
    std::vector<std::string> m_roles;
    RevealStart m_start;
    RevealRates m_rates;
    PictureHolder* m_shown { nullptr };
};

} // namespace velunta
