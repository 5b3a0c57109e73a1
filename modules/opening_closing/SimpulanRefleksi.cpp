/*
 * Shows a conclusion page, then a combined reflection page, both built through the kit from the
 * script of frame 1. That script stops the clip, clears what an earlier run left, builds the
 * conclusion and starts the narration; a timer then swaps in the reflection page. A click on a
 * choice there lights it, moves the one check mark to it and plays a click sound. The mark lives
 * in m_check, and m_clicks owns the sounds that are loading or playing.
 */
#include <algorithm>

#include "common/module/ModuleContext.h"
#include "modules/opening_closing/PanelModules.h"
#include "platform/core/Log.h"
#include "platform/module/ModuleScope.h"

namespace velunta::panel {

namespace {

constexpr float CHECK_WIDTH = 90;
constexpr float CHECK_DX = 90;
constexpr float CHECK_DY = -30;
constexpr float CHECK_SCALE = 0.5f;
constexpr double CHECK_ALPHA_SECONDS = 0.35;
constexpr double CHECK_SCALE_SECONDS = 0.45;

} // namespace

SimpulanRefleksi::SimpulanRefleksi(ModuleContext& context)
    : PanelModule(context, KEY, 1, SIMPULAN_REFLEKSI_FORM) {
    m_clip->addFrameScript(1, [this] {
        m_clip->stop();
        m_kit.reset();
        m_check.reset();
        pnFrameFinal();
        // One narration for both pages: the page change leaves it playing.
        m_kit.pnStartNarasi(panelPage(3).narration);
    });
}

void SimpulanRefleksi::pnFrameFinal() {
    trace("FRAME FINAL PENUTUP");
    m_kit.newPage();
    trace("FRAME 2 SIMPULAN REFLEKSI ASSET MODE");
    m_kit.buildRows(panelPage(2), {});
    // m_timer goes back to 0 as the timer fires, so it doesn't go on naming a timer that has
    // already run.
    m_timer = m_context.scope().setTimeout(CONCLUSION_MS, [this] {
        m_timer = 0;
        m_kit.pnCleanupFrame();
        m_kit.newPage();
        pnFrame3Gabungan();
    });
}

void SimpulanRefleksi::pnFrame3Gabungan() {
    trace("FRAME 3 SYNC AUDIO FINAL");
    m_reflection_shown = true;
    // The continue button runs the kit's next page: this module has no page after this one, so
    // the page leaves the stage, the narration plays on, and "Kembali" is the way out.
    m_kit.buildRows(combinedReflectionPage(),
                    {.pops = false,
                     .onChoice = [this](PictureHolder& choice) { pnRefChoice(choice); },
                     .onButton =
                         [this] {
                             // The module's own hold on the mark is dropped before the kit moves
                             // on, so m_check doesn't outlast the page it was drawn on.
                             m_check.reset();
                             m_kit.pnNext(*m_clip);
                         }});
}

void SimpulanRefleksi::pnRefChoice(PictureHolder& choice) {
    trace("KLIK REFLEKSI : ", choice.name());
    // Every clicked choice keeps its glow.
    setChoiceGlow(choice, 1, 20, 0.15f);
    pnShowCheck(choice);
    pnPlayClickSound();
}

// One mark serves the whole page: it follows the latest click, while the glows of earlier choices
// stay.
void SimpulanRefleksi::pnShowCheck(const PictureHolder& choice) {
    if (m_check) {
        // The old mark leaves the stage before its reference is dropped, because removeChild needs
        // the pointer; the parent is null if the mark was already taken off.
        if (Container* parent = m_check->parent())
            parent->removeChild(m_check.get());
        m_check.reset();
    }
    // The mark is placed from the choice's own position: a choice at (400, 300) gets it at (490,
    // 270), to the right and a little higher.
    m_check = m_kit.pnLoadImage(CHECK_MARK, choice.x() + CHECK_DX, choice.y() + CHECK_DY, CHECK_WIDTH);
    m_check->setName("pnCheck");
    // The start values are set before the tweens, so the mark can't show at full strength first.
    // BackOut carries the scale slightly past 1 before it settles.
    m_check->setAlpha(0);
    m_check->setScale(CHECK_SCALE);
    m_kit.pnTween(m_check, Tween::Property::Alpha, 0, 1, CHECK_ALPHA_SECONDS, Ease::StrongOut);
    m_kit.pnTween(m_check, Tween::Property::ScaleX, CHECK_SCALE, 1, CHECK_SCALE_SECONDS, Ease::BackOut);
    m_kit.pnTween(m_check, Tween::Property::ScaleY, CHECK_SCALE, 1, CHECK_SCALE_SECONDS, Ease::BackOut);
}

void SimpulanRefleksi::pnPlayClickSound() {
    if (!m_context.fileExists(CLICK_SOUND))
        return;
    // Ended clicks are swept out here, at the next click, and not from their own callbacks.
    std::erase_if(m_clicks, [](const std::shared_ptr<ClickSound>& c) { return c->ended; });
    // Each click its own copy, so quick clicks overlap; a failed load passes silently.
    auto click = std::make_shared<ClickSound>();
    // The record owns its load, sound and channel, so the callbacks hold it weakly: a strong
    // reference in the channel's end callback would make a cycle that is never freed.
    std::weak_ptr<ClickSound> weak = click;
    click->load = m_context.loadSound(
        CLICK_SOUND,
        [weak](std::shared_ptr<ContentSound> sound) {
            auto c = weak.lock();
            if (!c || !sound)
                return;
            c->sound = std::move(sound);
            c->channel = c->sound->play(0, 1, 1);
            // With no channel no end callback can come, so the click is marked ended here and the
            // next sweep takes it.
            if (!c->channel) {
                c->ended = true;
                return;
            }
            c->channel->setOnEnd([weak] {
                if (auto done = weak.lock())
                    done->ended = true;
            });
        },
        [weak](const std::string&) {
            if (auto c = weak.lock())
                c->ended = true;
        });
    m_clicks.push_back(click);
}

} // namespace velunta::panel
