#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "common/lesson/PageAddOn.h"
#include "common/lesson/TimedReveal.h"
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

// Rise: from `CueRow::offset` px below its target at `start` of its target scale.
enum class Entrance { Pop, SlideX, SlideY, Rise };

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
    None,       // the page stays until it is left by a button, closed, or its add-on starts the
                // end delay (LessonPage::startEndDelay)
};

// What the narration's end does to the cards, besides the end rule.
enum class NarrationEndShow {
    Nothing,
    // Every card that a row reveals is at rest at once (visible, alpha 1, at its target); rows that
    // have not fired still fire at their time and play their entrance again from its start.
    RestRevealed,
    // Every loaded card with a delay of its own shows at once at alpha 1, where and as large as it
    // is; its own handler puts it at its target scale at its time.
    ShowDelayed,
};

// How the cards come in.
enum class CardLoading {
    Counted,   // requested together; the page starts once its counted cards have all loaded
    BoxLoader, // each on its own through the box image loader: in its layer from the request (so
               // they stack in request order), fitted, placed and shown at alpha 0 once loaded;
               // nothing is counted and the page starts at its build
};

// How a stretched background comes in once loaded.
enum class BackgroundFade {
    Linear, // alpha += fadeStep each frame while below 1
    Eased,  // alpha += (1 - alpha) x fadeStep each frame
};

// One card's alpha eased toward `alpha` at `rate` every frame once its picture has arrived (made
// visible then), up or down.
struct AlphaLevel {
    std::string card;
    float alpha { 1 };
    float rate { 0.1f };
};

// From `fromMs` of the narration position until the next window's start, its cards ease toward
// their levels every frame. Below the first window's start no window applies.
struct AlphaWindow {
    int fromMs { 0 };
    std::vector<AlphaLevel> levels;
};

inline constexpr int NO_THRESHOLD = -1; // a row that only LessonPage::fireRow fires
inline constexpr int NO_DELAY = -1;     // a card that rows, fades or windows bring in, if anything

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
    // Uncounted cards of one batch (a row of icons) are requested once the page has started and
    // counted among themselves: they are laid out together when the last one has loaded, so a row
    // naming them waits for all of them, and one that fails keeps the batch from ever showing.
    std::string batch {};
    bool bottomInBox { false }; // centred in the box's width, its bottom on the box's bottom
    // CardLoading::BoxLoader: once loaded and placed the card waits hidden and brings itself in,
    // on a handler of its own, when the page clock has run this delay (LessonPageSpec::delayedReveal).
    int revealDelayMs { NO_DELAY };
    bool showsAtNarrationEnd { true }; // NarrationEndShow::ShowDelayed takes this card too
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
    float offset { 0 };             // rise: how far below its target the card starts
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
    float fadeStep { 0.025f }; // alpha step (or easing rate) per frame while below 1
    BackgroundFade fade { BackgroundFade::Linear };
    // Counted like a card: the page waits for it, and it shows at full opacity in the first layer
    // at the page's start, without a fade.
    bool counted { false };
};

struct ExitTransition {
    float alphaStep { 0.035f };
    float doneAlpha { 0.03f };
    bool scales { true }; // false: the container fades only
    float targetScale { 0.97f };
    float scaleRate { 0.04f };
    // true: a leaving frame runs the transition alone (no background, row, fade, window or add-on
    // step), from the frame after the end delay has run out.
    bool freezesPage { false };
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
    CardLoading cardLoading { CardLoading::Counted };
    std::vector<AlphaLevel> fades;    // every frame, after the rows
    std::vector<AlphaWindow> windows; // by ascending start, after the fades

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
    DelayedRevealStyle delayedReveal; // cards with a revealDelayMs
    NarrationEndShow narrationEndShow { NarrationEndShow::Nothing };

    EndRule endRule { EndRule::ExitAtOnce };
    int endDelayMs { 10000 };
    ExitTransition exit;
    bool useContinueButton { false }; // form B: the continue button leaves the page at once
    bool useBackButton { false };     // form B: the back button goes to the page before at once
    bool ignoresPointer { false };    // neither the page nor anything on it takes pointer input
    PageAddOnFactory addOn;           // what the page adds in code; empty: nothing
};

} // namespace velunta
