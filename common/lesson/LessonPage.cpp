/*
 * Runs one lesson page from its table: pictures are requested first, the page starts once the
 * counted ones are in (box-loaded pages start at once), and a per-frame tick then drives rows,
 * fades, background and exit. Layout records a target for each card, and the later steps skip
 * cards that have none. Cards are known by their index in m_cards, which rows, fades and load
 * callbacks share. Callbacks hold weak references, so a pending load or click does not keep the
 * page in memory. The exit transition and both buttons end in cleanup, which clears m_alive before
 * anything else and is followed by the finish callback.
 */
#include "common/lesson/LessonPage.h"

#include <algorithm>
#include <exception>
#include <numeric>

#include "common/lesson/BoxImageLoader.h"
#include "common/module/ModuleContext.h"
#include "common/widgets/Widgets.h"
#include "platform/core/Log.h"
#include "platform/display/Event.h"
#include "platform/display/Stage.h"
#include "platform/module/ModuleScope.h"

namespace velunta {

namespace {
constexpr float STAGE_W = Stage::WIDTH;
constexpr float STAGE_H = Stage::HEIGHT;

// Covers the fraction k of the remaining distance per call. From 0 toward 1 with k 0.1 it gives
// 0.1, then 0.19, so steps shrink and the speed depends on the frame rate.
float approach(float value, float target, float k) { return value + (target - value) * k; }
} // namespace

std::shared_ptr<LessonPage> LessonPage::build(LessonPageSpec spec, ModuleContext& context,
                                              Container& moduleRoot, FinishFn onFinish,
                                              DisplayObject* continueButton, DisplayObject* backButton) {
    // A shared_ptr must own the page before start runs, because start calls weak_from_this, which
    // yields nothing inside the constructor.
    std::shared_ptr<LessonPage> page(new LessonPage(std::move(spec), context, std::move(onFinish)));
    page->start(moduleRoot, continueButton, backButton);
    return page;
}

LessonPage::LessonPage(LessonPageSpec spec, ModuleContext& context, FinishFn onFinish)
    : m_spec(std::move(spec)), m_context(context), m_on_finish(std::move(onFinish)) {
    // An empty factory leaves m_add_on null, which is why the hook calls test it first.
    if (m_spec.addOn)
        m_add_on = m_spec.addOn();
}

// A run after cleanup or close finds the tick, loads and channels already released. If the page is
// still ticking, m_context is used here, so the context must outlive the page.
LessonPage::~LessonPage() {
    m_alive = false;
    stopEverything();
}

std::string LessonPage::logHead(const char* what) const {
    std::string s = m_spec.logPrefix;
    s += ' ';
    s += what;
    return s;
}

// Returns its own argument so that a call can wrap the path inside a load call. The reference
// lasts only as long as that argument: a path joined on the spot lives until the load call's
// statement ends, so don't store the result.
const std::string& LessonPage::tracePath(const std::string& relativePath) const {
    ContentFacts facts = m_context.fileFacts(relativePath);
    trace(logHead("PATH   : "), facts.nativePath);
    trace(logHead("EXISTS : "), facts.exists ? "true" : "false");
    if (facts.exists)
        trace(logHead("SIZE   : "), std::to_string(facts.size));
    return relativePath;
}

// Order matters: cards come before rows and fades, which store card indices, and the requests come
// last, so that a load's callback finds the tables and m_page_total complete.
void LessonPage::start(Container& moduleRoot, DisplayObject* continueButton, DisplayObject* backButton) {
    m_container = std::make_shared<Container>();
    m_container->setName(m_spec.logPrefix + "_container");
    if (m_spec.ignoresPointer) {
        m_container->setMouseEnabled(false);
        m_container->setMouseChildren(false);
    }
    // Beneath everything placed on the page, so the page's buttons stay above it.
    moduleRoot.addChildAt(m_container, 0);

    if (m_spec.form == PageForm::Stretched) {
        for (auto& name : m_spec.layers) {
            auto layer = std::make_shared<Container>();
            layer->setName(name);
            m_container->addChild(layer);
            m_layers.push_back(std::move(layer));
        }
    } else {
        const CoverBackground& cover = m_spec.cover;
        // The tint's strength goes into the rectangle, while the object's own alpha starts at 0
        // and is eased to 1 by stepBackground.
        m_overlay = m_context.widgets().makeRect(STAGE_W, STAGE_H, cover.tintRgb, cover.tintAlpha);
        m_overlay->setMouseEnabled(false);
        m_overlay->setAlpha(0);
    }

    // With no file m_background stays null, and later code reads null as a page without a
    // background.
    const std::string& bgFile = m_spec.form == PageForm::CoverTint ? m_spec.cover.file : m_spec.stretched.file;
    if (!bgFile.empty()) {
        m_background = std::make_shared<PictureHolder>();
        m_background->setName(m_spec.logPrefix + "_bg");
    }

    // From here on a card's index is its identity, so m_cards must not be reordered or shortened
    // afterwards.
    for (auto& c : m_spec.cards) {
        CardState state;
        state.spec = c;
        state.holder = std::make_shared<PictureHolder>();
        state.holder->setName(c.role);
        // Batch cards are left out of the total because they are requested only by startPage.
        // Counting them would make the page wait for loads it has not begun.
        if (c.counted && c.batch.empty())
            ++m_page_total;
        m_cards.push_back(std::move(state));
    }
    for (auto& row : m_spec.rows) {
        RowState state;
        // Points into the page's own m_spec, so the rows of m_spec must stay untouched while the
        // page lives.
        state.row = &row;
        for (auto& role : row.cards) {
            auto it = std::find_if(m_cards.begin(), m_cards.end(), [&](const CardState& c) { return c.spec.role == role; });
            if (it == m_cards.end())
                trace(logHead("ROW WITHOUT CARD: "), row.name + " " + role);
            else
                state.cards.push_back(static_cast<int>(it - m_cards.begin()));
        }
        m_rows.push_back(std::move(state));
    }
    // Fades and windows are resolved once the cards exist, since they too hold card indices.
    m_fades = resolveFades(m_spec.fades, "FADE");
    for (auto& window : m_spec.windows)
        m_windows.push_back({ window.fromMs, resolveFades(window.levels, "WINDOW") });

    // Five counted cards and a counted background make a total of 6. A cover background is not
    // counted, because there the cards are not even requested until it has arrived.
    if (m_background && m_spec.form == PageForm::Stretched && m_spec.stretched.counted)
        ++m_page_total;
    if (m_spec.pageClock == PageClockStart::PageBuild)
        m_clock->start(m_context.nowMs());

    // On this form backgroundLoaded asks for the cards, which keeps the picture and its tint
    // beneath them. The return also skips the button listeners below, so those switches act on
    // stretched pages only.
    if (m_spec.form == PageForm::CoverTint) {
        if (m_background)
            requestBackground();
        else
            requestCards();
        return;
    }

    if (m_background)
        requestBackground();
    requestCards();
    std::weak_ptr<LessonPage> weak = weak_from_this();
    // The page does not own the button, so the handler holds a weak reference and does nothing
    // once the page is gone.
    if (m_spec.useContinueButton && continueButton)
        m_listeners.listen(*continueButton, events::CLICK, [weak](Event&) {
            if (auto page = weak.lock())
                page->continueClicked();
        });
    if (m_spec.useBackButton && backButton)
        m_listeners.listen(*backButton, events::CLICK, [weak](Event&) {
            if (auto page = weak.lock())
                page->backClicked();
        });
}

// Turns role names into card indices once, so the frame steps need no name search. An unknown role
// is traced and dropped, and the others keep their order. With duplicate roles the first card is
// taken.
std::vector<LessonPage::FadeState> LessonPage::resolveFades(const std::vector<AlphaLevel>& levels, const char* what) {
    std::vector<FadeState> out;
    for (auto& level : levels) {
        auto it = std::find_if(m_cards.begin(), m_cards.end(), [&](const CardState& c) { return c.spec.role == level.card; });
        if (it == m_cards.end())
            trace(logHead(what), std::string(" WITHOUT CARD: ") + level.card);
        else
            out.push_back({ static_cast<int>(it - m_cards.begin()), level.alpha, level.rate });
    }
    return out;
}

void LessonPage::requestBackground() {
    std::weak_ptr<LessonPage> weak = weak_from_this();
    const std::string& file = m_spec.form == PageForm::CoverTint ? m_spec.cover.file : m_spec.stretched.file;
    m_background->load(m_context, tracePath(file), {},
                       [weak, file](PictureHolder::Outcome outcome, const std::string& message) {
                           auto page = weak.lock();
                           if (!page)
                               return;
                           if (outcome == PictureHolder::Outcome::Loaded)
                               page->backgroundLoaded();
                           else if (page->m_alive)
                               trace(page->logHead("BACKGROUND LOAD ERROR: "), file + ": " + message);
                       });
}

// Places the arrived picture by form. Nothing is attached if the page has ended in the meantime.
void LessonPage::backgroundLoaded() {
    if (!m_alive)
        return;
    PictureHolder& bg = *m_background;
    float w = bg.pictureWidth(), h = bg.pictureHeight();
    if (m_spec.form == PageForm::Stretched) {
        // Each axis is scaled by itself, so the proportions may change: a picture half the stage's
        // width but of its full height gets 2 and 1. A size of zero keeps scale 1 instead of
        // dividing by it.
        bg.setScaleX(w > 0 ? STAGE_W / w : 1);
        bg.setScaleY(h > 0 ? STAGE_H / h : 1);
        bg.setX(0);
        bg.setY(0);
        // A counted background only adds to the count here. m_bg_arrived stays false, so
        // stepBackground never fades it, and startPage shows it at full alpha.
        if (m_spec.stretched.counted) {
            // Shown by the page's start, with the cards.
            ++m_loaded_count;
            if (m_loaded_count >= m_page_total && !m_started)
                startPage();
            return;
        }
        // An uncounted background may arrive before or after the start. It waits at alpha 0 until
        // the tick fades it in.
        m_bg_arrived = true;
        bg.setAlpha(0);
        m_container->addChildAt(m_background, 0);
        return;
    }
    m_bg_arrived = true;
    const CoverBackground& cover = m_spec.cover;
    // The larger ratio makes the picture cover the stage on both axes. With ratios 2 and 1.5, c is
    // 2, and a targetFactor of 1.1 gives a final scale of 2.2; the part that sticks out is cut
    // evenly by the centring below.
    float c = (w > 0 && h > 0) ? std::max(STAGE_W / w, STAGE_H / h) : 1;
    m_bg_target_scale = c * cover.targetFactor;
    bg.setScale(c * cover.startFactor);
    bg.setX((STAGE_W - w * bg.scaleX()) / 2);
    bg.setY((STAGE_H - h * bg.scaleY()) / 2);
    bg.setAlpha(0);
    m_container->addChildAt(m_background, 0);
    if (m_overlay)
        m_container->addChildAt(m_overlay, 1);
    // Asked for only now, when the picture and tint hold the two lowest places, so the cards added
    // by requestCard land above them.
    requestCards();
}

// A negative number means "use the table index", and both share one scale: numbers -1, 5, -1
// become keys 0, 5, 2, so the cards go out as 0, 2, 1. The stable sort keeps table order for equal
// keys.
std::vector<int> LessonPage::requestOrder(bool batches) const {
    std::vector<int> order;
    // With `batches` false this takes the cards whose batch name is empty, with true those that
    // have one.
    for (int i = 0; i < static_cast<int>(m_cards.size()); ++i)
        if (m_cards[i].spec.batch.empty() != batches)
            order.push_back(i);
    bool formA = m_spec.form == PageForm::CoverTint;
    auto key = [&](int i) {
        int k = formA ? m_cards[i].spec.stack : m_cards[i].spec.load;
        return k < 0 ? i : k;
    };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    return order;
}

void LessonPage::requestCards() {
    if (m_cards_requested)
        return;
    m_cards_requested = true;
    std::vector<int> order = requestOrder(false);
    // Box-loaded pages do not wait for a count. The page starts as soon as the requests are out,
    // and each card is set up by boxCardLoaded when it comes.
    if (m_spec.form == PageForm::Stretched && m_spec.cardLoading == CardLoading::BoxLoader) {
        requestBoxCards(order);
        if (m_alive && !m_started)
            startPage();
        return;
    }
    for (int i : order)
        requestCard(i);
    // With nothing to count no arrival would start the page, so it starts here.
    if (m_page_total == 0 && m_alive && !m_started)
        startPage();
}

void LessonPage::requestCard(int i) {
    CardState& card = m_cards[i];
    // Cover cards are attached before they load, in stack order, so the order in which the loads
    // finish does not change which card lies on top. On stretched pages layoutCard attaches them.
    if (m_spec.form == PageForm::CoverTint) {
        card.holder->setVisible(false);
        card.holder->setAlpha(0);
        m_container->addChild(card.holder);
    }
    std::weak_ptr<LessonPage> weak = weak_from_this();
    card.holder->load(m_context, tracePath(m_spec.cardFolder + card.spec.file), {},
                      [weak, i](PictureHolder::Outcome outcome, const std::string& message) {
                          auto page = weak.lock();
                          if (!page)
                              return;
                          if (outcome == PictureHolder::Outcome::Loaded)
                              page->cardLoaded(i);
                          else
                              page->cardFailed(i, message);
                      });
}

void LessonPage::requestBoxCards(const std::vector<int>& order) {
    std::weak_ptr<LessonPage> weak = weak_from_this();
    // The loader gets an alive test that also turns false when the page itself is gone.
    BoxImageLoader loader(
        m_context,
        [weak] {
            auto page = weak.lock();
            return page && page->m_alive;
        },
        logHead("ERROR: "));
    for (int i : order) {
        CardState& card = m_cards[i];
        const CardBox& box = card.spec.box;
        card.holder = loader.load(layerOf(card), tracePath(m_spec.cardFolder + card.spec.file),
                                  { box.x, box.y, box.width, box.height }, [weak, i](PictureHolder&) {
                                      if (auto page = weak.lock())
                                          page->boxCardLoaded(i);
                                  });
        // The loader's holder has replaced the one made in start, so the role name has to be set
        // again.
        card.holder->setName(card.spec.role);
    }
}

// Takes the target from where the loader has put the picture instead of working it out from the
// box. Centring must come first, or the target would keep the old x.
void LessonPage::boxCardLoaded(int index) {
    CardState& card = m_cards[index];
    PictureHolder& h = *card.holder;
    if (card.spec.centred)
        h.setX((STAGE_W - h.width()) / 2);
    card.loaded = true;
    card.target = { h.x(), h.y(), h.scaleX(), h.scaleY() };
    card.hasTarget = true;
    // The reveal is kept on the card so that stopEverything can close it. NO_DELAY leaves the card
    // to its row or fade.
    if (card.spec.revealDelayMs != NO_DELAY)
        card.reveal = revealAfterDelay(m_context.scope(), m_visit.watch(), card.holder, card.target, m_clock,
                                       card.spec.revealDelayMs, m_spec.delayedReveal);
}

// Batch cards wait for their batch, and counted cards move the page toward its start. Any other
// card is laid out at once if the page has started; if not, startPage lays it out with the rest.
void LessonPage::cardLoaded(int index) {
    if (!m_alive)
        return;
    CardState& card = m_cards[index];
    card.loaded = true;
    if (!card.spec.batch.empty()) {
        batchCardLoaded(card.spec.batch);
        return;
    }
    if (card.spec.counted) {
        ++m_loaded_count;
        trace(logHead("ASSET LOADED : "), std::to_string(m_loaded_count) + "/" + std::to_string(m_page_total));
        // The last counted arrival starts the page, and startPage does the layout, so counted
        // cards are not laid out here.
        if (m_loaded_count >= m_page_total && !m_started)
            startPage();
        return;
    }
    if (m_started)
        layoutCard(card);
}

// Lays a batch out as a whole. It runs on each member's arrival and returns at the first member
// not yet loaded, so with three cards the first two calls do nothing and the third lays out all of
// them in stack order.
void LessonPage::batchCardLoaded(const std::string& batch) {
    std::vector<int> members;
    for (int i = 0; i < static_cast<int>(m_cards.size()); ++i) {
        if (m_cards[i].spec.batch != batch)
            continue;
        if (!m_cards[i].loaded)
            return;
        members.push_back(i);
    }
    auto key = [&](int i) { return m_cards[i].spec.stack < 0 ? i : m_cards[i].spec.stack; };
    std::stable_sort(members.begin(), members.end(), [&](int a, int b) { return key(a) < key(b); });
    for (int i : members)
        layoutCard(m_cards[i]);
    trace(logHead("BATCH READY: "), batch + " " + std::to_string(members.size()));
}

void LessonPage::cardFailed(int index, const std::string& message) {
    if (!m_alive)
        return;
    CardState& card = m_cards[index];
    // Lets rowReady stop waiting for this card, so its row can still bring in the others.
    card.failed = true;
    trace(logHead(card.spec.batch.empty() ? "LOAD ERROR: " : "BATCH LOAD ERROR: "),
          m_spec.cardFolder + card.spec.file + ": " + message);
}

// m_started is set first, so an arrival during the steps below cannot start the page a second
// time.
void LessonPage::startPage() {
    m_started = true;
    std::vector<int> order(m_cards.size());
    std::iota(order.begin(), order.end(), 0);
    auto key = [&](int i) { return m_cards[i].spec.stack < 0 ? i : m_cards[i].spec.stack; };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return key(a) < key(b); });
    // Box-loaded cards already have their places. Uncounted cards still loading are skipped here
    // and laid out by cardLoaded.
    if (m_spec.cardLoading == CardLoading::Counted)
        for (int i : order)
            if (m_cards[i].spec.batch.empty() && m_cards[i].holder->isLoaded())
                layoutCard(m_cards[i]);
    // Goes in after the cards, at index 0, so it lies beneath those already attached.
    if (m_background && m_spec.form == PageForm::Stretched && m_spec.stretched.counted) {
        m_background->setAlpha(1);
        (m_layers.empty() ? *m_container : *m_layers.front()).addChildAt(m_background, 0);
    }
    trace(logHead("PAGE START: "), std::to_string(m_loaded_count));
    // Batches are requested only now, so their pictures do not hold up the start.
    for (int i : requestOrder(true))
        requestCard(i);

    if (m_add_on)
        m_add_on->afterStart(*this);
    // The add-on may have ended the page in its hook; without this test sounds and a tick would
    // begin on a page already stopped.
    if (!m_alive)
        return;
    startSounds();
    if (m_spec.pageClock == PageClockStart::PageStart)
        m_clock->start(m_context.nowMs());
    std::weak_ptr<LessonPage> weak = weak_from_this();
    // The frame handler must not own the page, or the loop would keep it alive. m_ticking records
    // that m_tick_id is in use, so stopEverything removes it once.
    m_tick_id = m_context.scope().addFrameHandler([weak] {
        if (auto page = weak.lock())
            page->tick();
    });
    m_ticking = true;
}

// Fits the picture into its box, records the resting place as the card's target, then hides the
// card until a row or fade shows it.
void LessonPage::layoutCard(CardState& card) {
    PictureHolder& h = *card.holder;
    float w = h.pictureWidth(), ht = h.pictureHeight();
    const CardBox& box = card.spec.box;
    // The smaller ratio keeps the whole picture inside the box: 400 by 400 in a box of 200 by 100
    // gives 0.5 and 0.25, so it is drawn at 100 by 100. With fitGuard a picture without a size
    // keeps its present scale.
    if (!(m_spec.fitGuard && (w <= 0 || ht <= 0)))
        h.setScale(std::min(box.width / w, box.height / ht));
    h.setX(card.spec.centred ? (STAGE_W - w * h.scaleX()) / 2 : box.x);
    h.setY(box.y);
    // Overrides both the box corner and `centred`. With a box at y 50 and height 100, a picture
    // drawn 60 high lands at y 90, its lower edge on the box's.
    if (card.spec.bottomInBox) {
        h.setX(box.x + (box.width - w * h.scaleX()) / 2);
        h.setY(box.y + box.height - ht * h.scaleY());
    }
    // Must be recorded before an entrance moves the card, since the easing steps lead back to
    // these values.
    card.target = { h.x(), h.y(), h.scaleX(), h.scaleY() };
    card.hasTarget = true;

    if (m_spec.form == PageForm::Stretched) {
        Container& layer = layerOf(card);
        // The fallback index comes from the card's address, so `card` has to be an element of
        // m_cards, not a copy.
        auto stackOf = [&](const CardState& c) {
            return c.spec.stack < 0 ? static_cast<int>(&c - m_cards.data()) : c.spec.stack;
        };
        int mine = stackOf(card);
        int at = 0;
        for (auto& other : m_cards)
            if (&other != &card && other.holder->parent() == &layer && stackOf(other) <= mine)
                ++at;
        layer.addChildAt(card.holder, std::min(at, layer.numChildren()));
    }
    h.setVisible(false);
    h.setAlpha(0);
}

// Both loads run independently of each other. Their handles are kept so that stopEverything can
// close a load still under way.
void LessonPage::startSounds() {
    std::weak_ptr<LessonPage> weak = weak_from_this();
    if (!m_spec.backsound.file.empty())
        m_backsound_load = m_context.loadSound(
            tracePath(m_spec.backsound.file),
            [weak](std::shared_ptr<ContentSound> sound) {
                if (auto page = weak.lock())
                    page->backsoundLoaded(std::move(sound));
            },
            [weak](const std::string& message) {
                if (auto page = weak.lock(); page && page->m_alive)
                    trace(page->logHead("BACKSOUND LOAD ERROR: "), message);
            });
    if (!m_spec.narration.file.empty())
        loadNarration(m_spec.narration, false);
}

// Both narrations share one load handle, sound and channel. That works because the second is
// requested only after narrationComplete has let go of the first; `second` travels along to pick
// the right settings.
void LessonPage::loadNarration(const SoundSpec& sound, bool second) {
    std::weak_ptr<LessonPage> weak = weak_from_this();
    m_narration_load = m_context.loadSound(
        tracePath(sound.file),
        [weak, second](std::shared_ptr<ContentSound> loaded) {
            if (auto page = weak.lock())
                page->narrationLoaded(std::move(loaded), second);
        },
        [weak](const std::string& message) {
            if (auto page = weak.lock(); page && page->m_alive)
                trace(page->logHead("NARRATION LOAD ERROR: "), message);
        });
}

void LessonPage::backsoundLoaded(std::shared_ptr<ContentSound> sound) {
    m_backsound_load.reset();
    if (!m_alive || !sound)
        return;
    // The page holds the sound as well as its channel for as long as it exists.
    m_backsound = std::move(sound);
    m_backsound_channel = m_backsound->play(0, m_spec.backsound.loops, m_spec.backsound.volume);
    if (!m_backsound_channel)
        trace(logHead("BACKSOUND: "), "NO CHANNEL");
}

void LessonPage::narrationLoaded(std::shared_ptr<ContentSound> sound, bool second) {
    m_narration_load.reset();
    if (!m_alive || !sound)
        return;
    const SoundSpec& spec = second ? m_spec.narration2 : m_spec.narration;
    m_narration = std::move(sound);
    // The page clock starts as the first narration is played, whether or not a channel comes.
    if (!second && m_spec.pageClock == PageClockStart::FirstNarration)
        m_clock->start(m_context.nowMs());
    m_narration_channel = m_narration->play(0, spec.loops, spec.volume);
    if (!m_narration_channel) {
        trace(logHead("NARRATION: "), "NO CHANNEL");
        return;
    }
    std::weak_ptr<LessonPage> weak = weak_from_this();
    // The page owns the channel, so a strong reference here would make the two keep each other
    // alive.
    m_narration_channel->setOnEnd([weak, second] {
        if (auto page = weak.lock())
            page->narrationComplete(second);
    });
}

// Either goes on to the second narration or, after the last one, applies the end rule. The end
// state is set before the add-on's hook, so the add-on sees it.
void LessonPage::narrationComplete(bool second) {
    if (!m_alive)
        return;
    // Keeps the page alive to the end of this call, even if the hook drops the last outside
    // reference.
    auto self = shared_from_this();
    if (m_narration_channel) {
        m_narration_channel->setOnEnd({});
        m_narration_channel.reset();
    }
    // Until the second narration plays there is no channel and m_narration_ended is still false,
    // so readPosition gives 0 in between.
    if (!second && !m_spec.narration2.file.empty()) {
        loadNarration(m_spec.narration2, true);
        return;
    }
    m_narration_ended = true;
    m_ended_at_ms = m_context.nowMs();
    trace(logHead("NARRATION END: "), std::to_string(m_ended_at_ms));
    // These cases only set flags, and the next tick acts on them. None leaves the page standing
    // until something else, such as a button or startEndDelay, moves it on.
    switch (m_spec.endRule) {
    case EndRule::ExitAtOnce:
        m_exiting = true;
        break;
    case EndRule::EndDelay:
        m_delaying = true;
        m_delay_from_ms = m_ended_at_ms;
        break;
    case EndRule::None:
        break;
    }
    showAtNarrationEnd();
    if (m_add_on)
        m_add_on->narrationEnded(*this);
}

void LessonPage::showAtNarrationEnd() {
    switch (m_spec.narrationEndShow) {
    case NarrationEndShow::Nothing:
        return;
    case NarrationEndShow::RestRevealed:
        for (auto& row : m_rows)
            for (int i : row.cards)
                if (m_cards[i].hasTarget)
                    restReveal(*m_cards[i].holder, m_cards[i].target);
        return;
    case NarrationEndShow::ShowDelayed:
        // Shows only cards that have a delay of their own, carry the flag and are placed. They
        // appear at full alpha with no fade, and their position is not touched.
        for (auto& card : m_cards)
            if (card.spec.revealDelayMs != NO_DELAY && card.spec.showsAtNarrationEnd && card.hasTarget) {
                card.holder->setVisible(true);
                card.holder->setAlpha(1);
            }
        return;
    }
}

// A live channel gives the true position. After the end, pinMs stands in for it, so late cues
// still pass: with pinMs 9000 a cue at 8000 fires even if the last position read was 7950.
double LessonPage::readPosition() const {
    if (m_narration_channel)
        return m_narration_channel->positionMs();
    if (m_narration_ended && m_spec.pinMs)
        return *m_spec.pinMs;
    return 0;
}

// A repeated call must not restart the wait, so the first start time stands.
void LessonPage::startEndDelay() {
    if (!m_alive || m_delaying || m_exiting)
        return;
    m_delaying = true;
    m_delay_from_ms = m_context.nowMs();
    trace(logHead("END DELAY FROM: "), std::to_string(m_delay_from_ms));
}

// One frame: background, then rows, fades, add-on, and the end last. The position and the time are
// each read once, so all rows are judged by the same moment.
void LessonPage::tick() {
    if (!m_alive)
        return;
    // The add-on or the finish callback may release the page while this call is still running.
    auto self = shared_from_this();
    const bool frozen = m_spec.exit.freezesPage;
    // With freezesPage everything but the exit transition stands still from here on.
    if (m_exiting && frozen) {
        stepExit();
        return;
    }
    stepBackground();
    m_position = readPosition();
    int64_t now = m_context.nowMs();
    for (auto& row : m_rows) {
        const CueRow& spec = *row.row;
        if (!row.fired && spec.thresholdMs != NO_THRESHOLD) {
            bool reached = spec.clock == CueClock::Narration ? m_position >= spec.thresholdMs
                                                             : m_clock->reached(now, spec.thresholdMs);
            // A row whose time has come but whose cards are still loading stays unfired and is
            // tried again on the next frame.
            if (reached && rowReady(row))
                prepareRow(row);
        }
        // Not an else branch: a row that fired just above takes its first easing step on the same
        // frame.
        if (row.fired)
            easeRow(row);
    }
    stepFades();
    if (m_add_on) {
        m_add_on->tick(*this);
        if (!m_alive)
            return;
    }
    // A delay of 500 counted from 1000 ends on the first frame at 1500 or later.
    if (m_delaying && !m_exiting && now - m_delay_from_ms >= m_spec.endDelayMs) {
        m_delaying = false;
        m_exiting = true;
        trace(logHead("END DELAY: "), "DONE");
        if (frozen)
            return; // the transition runs from the next frame
    }
    if (m_exiting)
        stepExit();
}

// Runs after the rows, so for a card in both, the fade has the last word on alpha.
void LessonPage::stepFades() {
    for (const FadeState& f : m_fades)
        fadeCard(f);
    const WindowState* current = nullptr;
    // The last window already reached wins, so the table must list them by rising fromMs. With
    // windows from 0, 2000 and 5000, position 3000 selects the second.
    for (const WindowState& w : m_windows)
        if (m_position >= w.fromMs)
            current = &w;
    if (current)
        for (const FadeState& f : current->levels)
            fadeCard(f);
}

void LessonPage::fadeCard(const FadeState& fade) {
    CardState& card = m_cards[fade.card];
    if (!card.hasTarget)
        return; // its picture has not arrived
    PictureHolder& h = *card.holder;
    h.setVisible(true);
    h.setAlpha(approach(h.alpha(), fade.alpha, fade.rate));
}

void LessonPage::stepBackground() {
    if (!m_bg_arrived)
        return;
    PictureHolder& bg = *m_background;
    if (m_spec.form == PageForm::Stretched) {
        const StretchedBackground& stretched = m_spec.stretched;
        // Eased nears 1 by ever smaller steps, while the other kind adds a fixed amount: a
        // fadeStep of 0.25 is done in four frames.
        if (stretched.fade == BackgroundFade::Eased) {
            bg.setAlpha(approach(bg.alpha(), 1, stretched.fadeStep));
        } else if (bg.alpha() < 1) {
            // Snap the last step so that float rounding does not add a frame.
            float next = bg.alpha() + stretched.fadeStep;
            bg.setAlpha(next > 1 - 1e-4f ? 1 : next);
        }
        return;
    }
    const CoverBackground& cover = m_spec.cover;
    bg.setAlpha(approach(bg.alpha(), 1, cover.fadeRate));
    bg.setScale(approach(bg.scaleX(), m_bg_target_scale, cover.zoomRate));
    // Scaling works from the top left corner, so x and y are worked out anew on each frame to keep
    // the zoom centred.
    bg.setX((STAGE_W - bg.pictureWidth() * bg.scaleX()) / 2);
    bg.setY((STAGE_H - bg.pictureHeight() * bg.scaleY()) / 2);
    if (m_overlay)
        m_overlay->setAlpha(approach(m_overlay->alpha(), 1, cover.overlayFadeRate));
}

// Waits for a target rather than for the loaded flag, because the entrance starts from the target.
// A failed card does not hold the row back.
bool LessonPage::rowReady(const RowState& row) const {
    for (int i : row.cards)
        if (!m_cards[i].hasTarget && !m_cards[i].failed)
            return false;
    return true;
}

// The flag is set whether or not any card could be prepared, so a row gets its entrance once.
void LessonPage::prepareRow(RowState& row) {
    row.fired = true;
    for (int i : row.cards)
        if (m_cards[i].hasTarget)
            prepareEntrance(m_cards[i], *row.row);
}

// Moves the card from its target to where the entrance begins; easeRow then brings it back frame
// by frame.
void LessonPage::prepareEntrance(CardState& card, const CueRow& row) {
    PictureHolder& h = *card.holder;
    const Target& t = card.target;
    h.setVisible(true);
    h.setAlpha(0);
    switch (row.entrance) {
    case Entrance::Pop: {
        // The start is a share of the target scale: 0.4 of a target of 0.5 begins at 0.2.
        float s = row.start;
        h.setScaleX(t.scaleX * s);
        h.setScaleY(t.scaleY * s);
        h.setX(t.x);
        h.setY(t.y);
        switch (m_spec.popStart) {
        case PopStart::TopLeft:
            break;
        case PopStart::Dropped:
            h.setY(t.y + m_spec.popDropPx);
            break;
        case PopStart::TopEdge:
            h.setX(t.x + (t.scaleX - s * t.scaleX) * h.width() / 2);
            break;
        case PopStart::CentreKept:
            // Works out the end size from the present one. A width of 40 at scale 0.2 becomes 100
            // at 0.5, so x moves right by 30 and the centre stays put. A zero scale would divide
            // by zero, so the card then keeps the target's corner.
            if (h.scaleX() != 0 && h.scaleY() != 0 && t.scaleX != 0 && t.scaleY != 0) {
                float w = h.width(), ht = h.height();
                float endW = w * t.scaleX / h.scaleX(), endH = ht * t.scaleY / h.scaleY();
                h.setX(t.x + (endW - w) / 2);
                h.setY(t.y + (endH - ht) / 2);
            }
            break;
        }
        break;
    }
    case Entrance::Rise:
        prepareReveal(h, t, { 0, row.offset, row.start });
        break;
    case Entrance::SlideX:
    case Entrance::SlideY: {
        bool onX = row.entrance == Entrance::SlideX;
        // Absolute takes the start as a coordinate, otherwise it is added to the target. With
        // start -200 and a target x of 300 the card begins at -200 or at 100. The other axis
        // stands at its target already.
        bool absolute = m_spec.slideStart == SlideStart::Absolute;
        h.setScaleX(t.scaleX);
        h.setScaleY(t.scaleY);
        h.setX(onX ? (absolute ? row.start : t.x + row.start) : t.x);
        h.setY(onX ? t.y : (absolute ? row.start : t.y + row.start));
        break;
    }
    }
    if (m_spec.shadow)
        m_context.widgets().applyShadow(h, *m_spec.shadow);
}

void LessonPage::easeRow(const RowState& row) {
    const CueRow& spec = *row.row;
    float a = spec.rate;
    // A negative position or scale rate means that the row's general rate applies.
    float p = spec.positionRate < 0 ? spec.rate : spec.positionRate;
    float s = spec.scaleRate < 0 ? spec.rate : spec.scaleRate;
    // PerKind eases only what the entrance has moved: SlideX eases x, SlideY eases y, Pop and Rise
    // ease both and the scale. Otherwise all of them are eased for each row.
    bool perKind = m_spec.easing == Easing::PerKind;
    bool easeX = !perKind || spec.entrance != Entrance::SlideY;
    bool easeY = !perKind || spec.entrance != Entrance::SlideX;
    bool easeScale = !perKind || spec.entrance == Entrance::Pop || spec.entrance == Entrance::Rise;
    for (int i : row.cards) {
        CardState& card = m_cards[i];
        if (!card.hasTarget)
            continue;
        PictureHolder& h = *card.holder;
        // Lets a card that was hidden after its entrance stay where it is.
        if (m_spec.easeSkipsInvisible && !h.visible())
            continue;
        const Target& t = card.target;
        h.setAlpha(approach(h.alpha(), 1, a));
        if (easeX)
            h.setX(approach(h.x(), t.x, p));
        if (easeY)
            h.setY(approach(h.y(), t.y, p));
        if (easeScale) {
            h.setScaleX(approach(h.scaleX(), t.scaleX, s));
            h.setScaleY(approach(h.scaleY(), t.scaleY, s));
        }
    }
}

// Alpha falls by a fixed step, unlike the eased scale, so the length of the exit follows from
// alphaStep and doneAlpha.
void LessonPage::stepExit() {
    Container& c = *m_container;
    const ExitTransition& exit = m_spec.exit;
    c.setAlpha(c.alpha() - exit.alphaStep);
    if (exit.scales) {
        c.setScale(approach(c.scaleX(), exit.targetScale, exit.scaleRate));
        // Keeps the shrinking page centred: at scale 0.8 it moves in by a tenth of the stage on
        // each side.
        c.setX((STAGE_W - STAGE_W * c.scaleX()) / 2);
        c.setY((STAGE_H - STAGE_H * c.scaleY()) / 2);
    }
    if (c.alpha() <= exit.doneAlpha && !m_moved) {
        m_moved = true;
        // Cleanup comes before the callback, which may build the next page or release this one, so
        // this reference must be held across both.
        auto self = shared_from_this();
        cleanup();
        if (m_on_finish)
            m_on_finish(Finish::Exit);
    }
}

void LessonPage::continueClicked() { leaveByButton(Finish::Continue); }

void LessonPage::backClicked() { leaveByButton(Finish::Back); }

// Leaves at once, with no exit transition. Cleanup clears m_alive, so a second click has no
// effect.
void LessonPage::leaveByButton(Finish how) {
    if (!m_alive)
        return;
    auto self = shared_from_this();
    trace(logHead(how == Finish::Back ? "BACK: " : "CONTINUE: "), "CLICK");
    cleanup();
    if (m_on_finish)
        m_on_finish(how);
}

void LessonPage::cleanup() {
    if (!m_alive)
        return;
    // Cleared before the hook, so a cleanup call from inside the add-on returns at once and late
    // arrivals are ignored.
    m_alive = false;
    if (m_spec.form == PageForm::CoverTint)
        m_started = false;
    // The hook runs before stopEverything, while pictures, channels and the container are still in
    // place.
    if (m_add_on)
        m_add_on->cleanup(*this);
    m_delaying = false;
    m_exiting = false;
    stopEverything();
    if (auto* parent = m_container->parent())
        parent->removeChild(m_container.get());
    trace(logHead("CLEANUP: "), "DONE");
}

void LessonPage::close() {
    m_alive = false;
    stopEverything();
}

// Shared by cleanup, close and the destructor, so it has to bear repetition. Handles are moved
// into locals before they are closed, which leaves the members null for a nested or later call.
void LessonPage::stopEverything() {
    m_visit.end();
    for (auto& card : m_cards)
        if (auto reveal = std::move(card.reveal))
            reveal->close();
    if (m_ticking) {
        m_ticking = false;
        m_context.scope().removeFrameHandler(m_tick_id);
    }
    m_listeners.clearAll();
    for (auto* load : { &m_backsound_load, &m_narration_load })
        if (auto l = std::move(*load))
            l->close();
    if (auto channel = std::move(m_narration_channel)) {
        // The end callback is removed before the stop, so that stopping cannot count as the
        // narration's end.
        channel->setOnEnd({});
        channel->stop();
    }
    if (auto channel = std::move(m_backsound_channel))
        channel->stop();
    // An exception is caught for each holder, so one failure does not keep the rest loaded, and
    // none of these escapes from the destructor, which would end the program.
    auto unload = [&](PictureHolder& holder) {
        try {
            holder.unload();
        } catch (const std::exception& e) {
            trace(logHead("UNLOAD ERROR: "), e.what());
        }
    };
    for (auto& card : m_cards)
        unload(*card.holder);
    if (m_background)
        unload(*m_background);
}

// A number outside the range goes to the nearest layer: with three layers 7 becomes 2 and -1
// becomes 0. The public layer() returns null instead.
Container& LessonPage::layerOf(const CardState& card) const {
    return *m_layers[std::clamp(card.spec.layer, 0, static_cast<int>(m_layers.size()) - 1)];
}

Container* LessonPage::layer(int index) const {
    if (index < 0 || index >= static_cast<int>(m_layers.size()))
        return nullptr;
    return m_layers[index].get();
}

// The page keeps ownership of the holder returned. With duplicate roles the first card is found.
PictureHolder* LessonPage::card(std::string_view role) const {
    for (auto& c : m_cards)
        if (c.spec.role == role)
            return c.holder.get();
    return nullptr;
}

// Compares addresses, so only a holder belonging to this page is found.
LessonPage::CardState* LessonPage::stateOf(const DisplayObject* card) {
    for (auto& c : m_cards)
        if (c.holder.get() == card)
            return &c;
    return nullptr;
}

const LessonPage::CardState* LessonPage::stateOf(const DisplayObject* card) const {
    // Shares the search above, which changes nothing, so casting away const does no harm.
    return const_cast<LessonPage*>(this)->stateOf(card);
}

const LessonPage::Target* LessonPage::target(const DisplayObject* card) const {
    const CardState* state = stateOf(card);
    return state && state->hasTarget ? &state->target : nullptr;
}

LessonPage::RowState* LessonPage::rowNamed(std::string_view name) {
    for (auto& r : m_rows)
        if (r.row->name == name)
            return &r;
    return nullptr;
}

// An unknown row name also gives false, the same as a row that has not fired.
bool LessonPage::rowFired(std::string_view row) const {
    for (auto& r : m_rows)
        if (r.row->name == row)
            return r.fired;
    return false;
}

// Goes past the threshold and the rowReady test. Rows marked NO_THRESHOLD fire only through this
// call, since tick passes over them.
void LessonPage::fireRow(std::string_view name) {
    RowState* row = rowNamed(name);
    if (!m_alive || !row || row->fired)
        return;
    prepareRow(*row);
}

// Follows the same skips as easeRow: no target, or hidden while easeSkipsInvisible is set, means
// no step.
void LessonPage::ease(PictureHolder& card, float k) {
    const CardState* state = stateOf(&card);
    if (!state || !state->hasTarget || (m_spec.easeSkipsInvisible && !card.visible()))
        return;
    easeReveal(card, state->target, { k, k, k });
}

// Alpha and visibility stay as they are, so a hidden card remains hidden.
void LessonPage::resetToTarget(PictureHolder& card) {
    const CardState* state = stateOf(&card);
    if (!state || !state->hasTarget)
        return;
    card.setX(state->target.x);
    card.setY(state->target.y);
    card.setScaleX(state->target.scaleX);
    card.setScaleY(state->target.scaleY);
}

} // namespace velunta
