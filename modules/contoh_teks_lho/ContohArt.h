#pragma once
#include "platform/display/Container.h"

namespace velunta {
class Widgets;
}

namespace velunta::contoh {

// The lesson's authored objects, drawn in code. Each is made fresh when its page's frame is
// entered. Buttons and cards have their origin at their centre, so that they grow about it.

// Page 1: the opening background and the start-video button.
ContainerPtr makeOpeningBackground(Widgets& widgets);
ContainerPtr makeStartButton(Widgets& widgets);

// Page 3: the closing background, the title, the three step cards (0 observe, 1 arrange,
// 2 present) and the final button.
ContainerPtr makeClosingBackground(Widgets& widgets);
ContainerPtr makeClosingTitle(Widgets& widgets);
ContainerPtr makeStepCard(Widgets& widgets, int index);
ContainerPtr makeFinalButton(Widgets& widgets);

inline constexpr int STEP_CARDS = 3;
// The instance names of the step cards, by index.
const char* stepCardName(int index);

} // namespace velunta::contoh
