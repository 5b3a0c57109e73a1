/*
 * Runs the introduction and then the worksheet on a three-frame clip. start() ticks the clip into
 * frame 1, whose script calls introStart() for the music, the first narration and the button's
 * listener. The end of one narration starts the next through narrationEnded(), until the third is
 * over. The button clears m_aktif, which keeps further narrations from starting, and jumps to
 * frame 3, where the worksheet's clip stands.
 */
#include "modules/LKPD/Lkpd.h"

#include <exception>
#include <string>

#include "common/module/CarriedSounds.h"
#include "common/module/ModuleContext.h"
#include "common/widgets/Widgets.h"
#include "modules/LKPD/LkpdArt.h"
#include "modules/LKPD/Worksheet.h"
#include "platform/core/Log.h"
#include "platform/module/ModuleScope.h"
#include "platform/timeline/TimelineBuilder.h"

namespace velunta::lkpd {

namespace {

constexpr const char* NARRATIONS[3] = { "lkpd", "lkpd2", "lkpd3" };
constexpr int WORKSHEET_FRAME = 3;

} // namespace

Lkpd::Lkpd(ModuleContext& context) : m_context(context), m_worksheet(std::make_unique<Worksheet>(context)) {
    Widgets* widgets = &context.widgets();
    TimelineBuilder b(WORKSHEET_FRAME);
    b.label(WORKSHEET_FRAME, "lkpd3");
    b.place("lkpdIntro", 1, 2, [widgets] { return art::introArt(*widgets); });
    b.place("btn_lanjut_lkpd", 1, 2, [widgets]() -> DisplayObjectPtr {
        auto button = art::button(*widgets, "btn_lanjut_lkpd", "MULAI MENGERJAKAN", 320, 58, art::GREEN, 20);
        // Centres the button: 480 + 320 / 2 = 640. At y 548 to 606 it lies inside the
        // introduction's card, which ends at 640.
        button->setX(480);
        button->setY(548);
        return button;
    });
    b.place("mcLKPD", WORKSHEET_FRAME, WORKSHEET_FRAME, [this] { return m_worksheet->clip(); });
    b.script(1, [this](Clip& c) {
        c.stop();
        introStart();
    });
    b.script(WORKSHEET_FRAME, [](Clip& c) {
        c.stop();
        trace("LKPD WORKSHEET");
    });
    m_clip = std::make_shared<Clip>(b.build());
    m_clip->setName("LKPD");
    m_clip->stop();
    context.root().addChild(m_clip);
}

// The root shares ownership of the clip, and the clip's scripts capture `this`, so the clip is
// closed and taken off before the module goes.
Lkpd::~Lkpd() {
    close();
    if (auto* parent = m_clip->parent())
        parent->removeChild(m_clip.get());
}

void Lkpd::start() { m_clip->tick(); }

void Lkpd::introStart() {
    if (m_closed)
        return;
    m_music.reset();
    m_narrations = {};
    m_bgm = m_context.carriedSound(carried::sound("bglkpd"), "bglkpd");
    for (size_t i = 0; i < m_sounds.size(); ++i)
        m_sounds[i] = m_context.carriedSound(carried::sound(NARRATIONS[i]), NARRATIONS[i]);
    // Set before playLKPD1() below, which returns at once while it is false.
    m_aktif = true;
    try {
        // Both throws end in the catch below: without music the introduction still gets its
        // narrations and its button.
        if (!m_bgm)
            throw std::runtime_error("no sound");
        m_music = m_bgm->play(0, MUSIC_LOOPS, MUSIC_VOLUME);
        if (!m_music)
            throw std::runtime_error("no sound channel");
        trace("BGM LKPD PLAY");
    } catch (const std::exception& e) {
        trace("ERROR BGM LKPD: ", e.what());
    }
    playLKPD1();
    if (DisplayObject* button = m_clip->getChildByName("btn_lanjut_lkpd"))
        button->addEventListener(events::CLICK, [this](Event&) { buttonlkpd2lanjut(); });
}

void Lkpd::playLKPD1() {
    if (!m_aktif)
        return;
    stopNarasiLKPD();
    playNarration(0);
}

// Narrations count from 0 here and from 1 in the traces. A missing sound ends the chain just as a
// missing channel does, since the next narration is started from this one's end.
void Lkpd::playNarration(int n) {
    if (!m_aktif || m_closed)
        return;
    const std::string number = std::to_string(n + 1);
    try {
        const auto& sound = m_sounds.at(static_cast<size_t>(n));
        if (!sound)
            throw std::runtime_error("no sound");
        auto channel = sound->play(0, 1, NARRATION_VOLUME);
        if (!channel) {
            // No channel free: the chain ends here, with nothing shown.
            trace("LKPD " + number + " NO CHANNEL");
            return;
        }
        m_narrations[static_cast<size_t>(n)] = channel;
        channel->setOnEnd([this, n] { narrationEnded(n); });
        trace("LKPD " + number + " PLAY");
    } catch (const std::exception& e) {
        trace("ERROR LKPD " + number + ": ", e.what());
    }
}

void Lkpd::narrationEnded(int n) {
    auto& channel = m_narrations.at(static_cast<size_t>(n));
    // The slot is emptied before the next narration starts, so narration(n) gives null for one
    // that is over.
    if (channel)
        channel->setOnEnd({});
    channel.reset();
    if (n == 2) {
        trace("SEMUA AUDIO LKPD SELESAI");
        return;
    }
    if (m_aktif)
        playNarration(n + 1);
}

void Lkpd::stopNarasiLKPD() {
    for (auto& channel : m_narrations)
        if (auto c = std::move(channel)) {
            // The end handler comes off before stop(), so that stopping a narration cannot start
            // the next one. The move has already emptied the slot, which makes a second call do
            // nothing.
            c->setOnEnd({});
            c->stop();
        }
}

void Lkpd::buttonlkpd2lanjut() {
    if (m_closed)
        return;
    trace("LKPD LANJUT");
    // Cleared before the narrations are stopped, so an end reported late finds it false and starts
    // nothing.
    m_aktif = false;
    stopNarasiLKPD();
    // The music goes on under the worksheet.
    m_clip->gotoAndStop("lkpd3");
}

void Lkpd::close() {
    if (m_closed)
        return;
    // Set first, so that a second call returns at once and introStart(), playNarration() and the
    // button do nothing from here on.
    m_closed = true;
    m_aktif = false;
    m_worksheet->close();
    m_clip->close();
}

std::shared_ptr<Lkpd> startLkpd(ModuleContext& context) {
    // The scope owns the module before the introduction starts.
    auto module = context.scope().adopt(std::make_shared<Lkpd>(context));
    module->start();
    return module;
}

} // namespace velunta::lkpd
