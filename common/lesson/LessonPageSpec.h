#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/lesson/PageAddOn.h"
#include "common/widgets/Widgets.h"

namespace velunta {

// The table of one lesson page: everything in which the pages differ is a number or a choice
// here, and LessonPage walks it. A module writes one of these per page (a function returning a
// fresh copy) and names them in its LessonPlan; the page is built from it each time it is reached:
//
//   LessonPageSpec s;
//   s.logPrefix = "M1";
//   s.cover = { "image/bg_materi1.png", 1.07f, 1.0f, 0.04f, 0.0025f, 0x102B23, 0.46f, 0.035f };
//   s.cardFolder = "image/materi1/";
//   s.cards = { { "m1_title", "m1_title.png", { 0, 20, 640, 110 }, true }, ... };
//   s.rows = { { "m1_showTitle", 400, { "m1_title" }, Entrance::Pop, 0.55f, 0.11f }, ... };
//   s.popStart = PopStart::CentreKept;
//   s.slideStart = SlideStart::Absolute;
//   s.easing = Easing::PerKind;
//   s.shadow = ShadowSpec { .alpha = 0.32f };
//   s.narration = { "audio/materi1.mp3", 0, 1 };

// A = cover background zooming under a tint overlay, loaded first, cards after it;
// B = stretched background loaded together with the cards, cards in layers.
enum class PageForm { CoverTint, Stretched };

enum class Entrance { Pop, SlideX, SlideY };

// Where a popping card starts.
enum class PopStart {
    CentreKept, // keeps the card's final centre fixed on every frame
    TopLeft,    // at its target position: grows from its top-left corner
    Dropped,    // at its target x, `popDropPx` below its target y
    TopEdge,    // y at target; x = target + (targetScale - s * targetScale) * startWidth / 2
};

// How a slide's start value is read: as a stage coordinate or as an offset from the target.
enum class SlideStart { Absolute, Offset };

// PerKind eases only what the entrance moved (pop: alpha, scale, x, y; slide: alpha and its axis);
// OneStep eases alpha, x, y and both scales for every kind.
enum class Easing { PerKind, OneStep };

// What a cue threshold is measured against.
enum class CueClock {
    Narration, // the narration position (or the pin once the narration has ended)
    Timed,     // milliseconds on the clock since the page clock started
};

// When the page clock of timed rows starts.
enum class PageClockStart { PageStart, PageBuild, FirstNarration };

enum class EndRule {
    ExitAtOnce, // the exit transition starts at the narration's end
    EndDelay,   // it starts `endDelayMs` on the millisecond clock after the narration's end
    None,       // the page stays until it is left by its continue button or closed
};

inline constexpr int NO_THRESHOLD = -1; // a row that only LessonPage::fireRow fires

struct CardBox {
    float x { 0 };
    float y { 0 };
    float width { 0 };
    float height { 0 };
};

struct CardSpec {
    std::string role;     // "m1_title"
    std::string file;     // relative content path; prefixed with LessonPageSpec::cardFolder
    CardBox box;          // fit into width x height, placed at (x, y) top-left
    bool centred { false }; // x = (stage width - fitted width) / 2 instead of box.x
    // Form A requests and stacks the cards in `stack` order (they enter the container as their
    // load starts); form B requests them in `load` order and stacks them by `stack` in their layer.
    // -1 means the card's index in the list.
    int load { -1 };
    int stack { -1 };
    int layer { 0 };      // form B: index into LessonPageSpec::layers
    bool counted { true }; // counted toward the page total; an uncounted card enters on its own
};

struct CueRow {
    std::string name;               // "m1_showTitle"
    int thresholdMs { 0 };          // NO_THRESHOLD: fired only by LessonPage::fireRow
    std::vector<std::string> cards; // one card or a group entering together
    Entrance entrance { Entrance::Pop };
    float start { 1 };              // pop: fraction of the target scale; slide: coordinate/offset
    float rate { 0.1f };            // per-frame easing rate (alpha, and position/scale by default)
    float positionRate { -1 };      // -1: same as rate; 0: position not eased
    float scaleRate { -1 };         // -1: same as rate; 0: scale not eased
    CueClock clock { CueClock::Narration };
};

struct CoverBackground {
    std::string file;
    float startFactor { 1 };  // start scale = cover x startFactor
    float targetFactor { 1 }; // target scale = cover x targetFactor
    float fadeRate { 0.04f };
    float zoomRate { 0.0025f };
    uint32_t tintRgb { 0x102B23 };
    float tintAlpha { 0.46f };
    float overlayFadeRate { 0.035f };
};

struct StretchedBackground {
    std::string file;         // empty: the page has no background
    float fadeStep { 0.025f }; // linear alpha step per frame while below 1
    float fadeRate { 0 };      // > 0: alpha eases toward 1 by this fraction a frame instead
};

struct ExitTransition {
    float alphaStep { 0.035f };
    float doneAlpha { 0.03f };
    bool scales { true }; // false: the container fades only
    float targetScale { 0.97f };
    float scaleRate { 0.04f };
};

struct SoundSpec {
    std::string file;
    int loops { 0 };
    float volume { 1 };
};

struct LessonPageSpec {
    std::string logPrefix { "M1" }; // "M10" gives "M10 PATH   : ..."
    PageForm form { PageForm::CoverTint };
    CoverBackground cover;          // form A
    StretchedBackground stretched;  // form B
    std::vector<std::string> layers { "content" }; // form B, bottom to top
    std::string cardFolder;         // prepended to every card file
    std::vector<CardSpec> cards;
    std::vector<CueRow> rows;       // tested in this order every frame

    PopStart popStart { PopStart::TopLeft };
    float popDropPx { 0 };
    SlideStart slideStart { SlideStart::Offset };
    Easing easing { Easing::OneStep };
    bool easeSkipsInvisible { false }; // form B skips a card that is invisible
    bool fitGuard { false };           // leave a card unscaled if its width or height is <= 0
    std::optional<ShadowSpec> shadow;  // given to every card as its entrance is prepared

    SoundSpec backsound { "audio/bg_materi.mp3", 9999, 0.2f };
    SoundSpec narration;            // file empty: no narration
    SoundSpec narration2;           // played after the first ends; file empty: none
    std::optional<int> pinMs;       // narration position once the narration has ended
    PageClockStart pageClock { PageClockStart::PageStart };

    EndRule endRule { EndRule::ExitAtOnce };
    int endDelayMs { 10000 };
    ExitTransition exit;
    bool useContinueButton { false }; // form B: the continue button leaves the page at once
    PageAddOnFactory addOn;           // what the page adds in code; empty: nothing
};

} // namespace velunta
