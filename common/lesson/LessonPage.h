#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/lesson/LessonPageSpec.h"
#include "common/lesson/PageAddOn.h"
#include "common/lesson/TimedReveal.h"
#include "common/module/SoundSource.h"
#include "common/widgets/ListenerBook.h"
#include "common/widgets/PictureHolder.h"
#include "platform/core/Closeable.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Liveness.h"
#include "platform/display/Container.h"

namespace velunta {

class ModuleContext;

// One lesson page, built from its table: loads the background and the cards, starts at the page
// total, reveals the cards at their cues (or each at its own delay), eases them, ends by its end
// rule through the exit transition (or at once by the continue or back button) and cleans itself
// up, once. Everything it starts belongs to this one visit: a later visit is another page.
class LessonPage final : public Closeable, public std::enable_shared_from_this<LessonPage> {
public:
    enum class Finish {
        Exit,     // the exit transition has faded the page out
        Continue, // the continue button was clicked
        Back,     // the back button was clicked
    };
    using FinishFn = std::function<void(Finish)>;

    using Target = RevealTarget;

    // Builds the page on the module's context: its container goes to the bottom of `moduleRoot`
    // (the module's top-level object), its loads start, its add-on is made. `onFinish` runs once,
    // right after cleanup, when the page leaves by itself or by a button (never after close()).
    // Either button may be null.
    static std::shared_ptr<LessonPage> build(LessonPageSpec spec, ModuleContext& context,
                                             Container& moduleRoot, FinishFn onFinish,
                                             DisplayObject* continueButton = nullptr,
                                             DisplayObject* backButton = nullptr);
    ~LessonPage() override;

    // The module is being unloaded: everything stops, without cleanup hooks or onFinish.
    void close() override;
    // The page's cleanup; runs at most once. Does not move to another page.
    void cleanup();
    // What the continue button does: cleanup, then onFinish(Continue). Ignored once cleaned up.
    void continueClicked();
    // What the back button does: cleanup, then onFinish(Back). Ignored once cleaned up.
    void backClicked();
    // Starts the end delay now, as the end rule EndDelay does at the narration's end: the exit
    // transition follows `endDelayMs` later. Ignored once the delay or the exit runs.
    void startEndDelay();

    const LessonPageSpec& spec() const { return m_spec; }
    ModuleContext& context() const { return m_context; }
    // Writes the file's native path, whether it exists and its size to the trace under the page's
    // prefix; returns the path.
    const std::string& tracePath(const std::string& relativePath) const;
    bool isAlive() const { return m_alive; }
    bool isStarted() const { return m_started; }
    bool isExiting() const { return m_exiting; }
    bool isWaitingEndDelay() const { return m_delaying; }
    bool narrationEnded() const { return m_narration_ended; }
    int loadedCount() const { return m_loaded_count; }
    // The position read on the latest frame.
    double narrationPosition() const { return m_position; }
    int64_t endedAtMs() const { return m_ended_at_ms; }
    // The clock of the timed rows and of the cards' own delays.
    const PageClock& pageClock() const { return *m_clock; }

    Container* container() const { return m_container.get(); }
    Container* layer(int index) const;
    PictureHolder* background() const { return m_background.get(); }
    DisplayObject* overlay() const { return m_overlay.get(); }
    PictureHolder* card(std::string_view role) const;
    // The page's add-on as the type its table names, or null.
    template <class T>
    T* addOn() const {
        return dynamic_cast<T*>(m_add_on.get());
    }
    // The card's final position and scale, recorded at layout; null before or for an unknown card.
    const Target* target(const DisplayObject* card) const;
    bool rowFired(std::string_view row) const;
    // Fires a row now (its flag, its entrance) unless it has fired; it eases from this frame on.
    void fireRow(std::string_view row);

    // One easing step of `card` toward its target with rate k (all of alpha, x, y, scales).
    void ease(PictureHolder& card, float k);
    // Puts `card` at its target position and scale.
    void resetToTarget(PictureHolder& card);

private:
    struct CardState {
        CardSpec spec;
        PictureHolderPtr holder;
        Target target;
        bool hasTarget { false };
        bool loaded { false };
        bool failed { false };
        std::shared_ptr<FrameStep> reveal; // its own delayed reveal
    };
    struct RowState {
        const CueRow* row { nullptr };
        std::vector<int> cards;
        bool fired { false };
    };

    struct FadeState {
        int card { 0 };
        float alpha { 1 };
        float rate { 0.1f };
    };
    struct WindowState {
        int fromMs { 0 };
        std::vector<FadeState> levels;
    };

    LessonPage(LessonPageSpec spec, ModuleContext& context, FinishFn onFinish);
    void start(Container& moduleRoot, DisplayObject* continueButton, DisplayObject* backButton);
    std::vector<FadeState> resolveFades(const std::vector<AlphaLevel>& levels, const char* what);
    void leaveByButton(Finish how);

    void requestBackground();
    void backgroundLoaded();
    void requestCards();
    void requestCard(int index);
    // The cards in batches (or those in none), in request order (`load`; `stack` on form A).
    std::vector<int> requestOrder(bool batches) const;
    void batchCardLoaded(const std::string& batch);
    void requestBoxCards(const std::vector<int>& order);
    void boxCardLoaded(int index);
    void cardLoaded(int index);
    void cardFailed(int index, const std::string& message);
    void startPage();
    void layoutCard(CardState& card);
    Container& layerOf(const CardState& card) const;
    void startSounds();
    void loadNarration(const SoundSpec& sound, bool second);
    void backsoundLoaded(std::shared_ptr<ContentSound> sound);
    void narrationLoaded(std::shared_ptr<ContentSound> sound, bool second);
    void narrationComplete(bool second);
    void showAtNarrationEnd();
    void tick();
    void stepBackground();
    double readPosition() const;
    bool rowReady(const RowState& row) const;
    void prepareRow(RowState& row);
    void prepareEntrance(CardState& card, const CueRow& row);
    void easeRow(const RowState& row);
    void stepFades();
    void fadeCard(const FadeState& fade);
    void stepExit();
    void stopEverything();
    CardState* stateOf(const DisplayObject* card);
    const CardState* stateOf(const DisplayObject* card) const;
    RowState* rowNamed(std::string_view name);
    std::string logHead(const char* what) const;

    LessonPageSpec m_spec;
    ModuleContext& m_context;
    FinishFn m_on_finish;
    std::shared_ptr<PageAddOn> m_add_on;

    std::shared_ptr<Container> m_container;
    std::vector<std::shared_ptr<Container>> m_layers;
    PictureHolderPtr m_background;
    DisplayObjectPtr m_overlay;
    std::vector<CardState> m_cards;
    std::vector<RowState> m_rows;
    std::vector<FadeState> m_fades;
    std::vector<WindowState> m_windows;
    float m_bg_target_scale { 1 };

    std::shared_ptr<Closeable> m_backsound_load;
    std::shared_ptr<Closeable> m_narration_load;
    std::shared_ptr<SoundChannel> m_backsound_channel;
    std::shared_ptr<SoundChannel> m_narration_channel;
    std::shared_ptr<ContentSound> m_backsound;
    std::shared_ptr<ContentSound> m_narration;

    // The buttons' clicks, on buttons the page does not own.
    ListenerBook m_listeners;
    // This visit: its watches end at cleanup or close.
    Liveness m_visit;
    std::shared_ptr<PageClock> m_clock { std::make_shared<PageClock>() };
    EventLoop::Id m_tick_id { 0 };
    bool m_ticking { false };

    bool m_alive { true };
    bool m_bg_arrived { false };
    bool m_cards_requested { false };
    bool m_started { false };
    bool m_exiting { false };
    bool m_moved { false };
    bool m_delaying { false };
    bool m_narration_ended { false };
    int m_loaded_count { 0 };
    int m_page_total { 0 };
    int64_t m_ended_at_ms { 0 };
    int64_t m_delay_from_ms { 0 };
    double m_position { 0 };
};

} // namespace velunta
