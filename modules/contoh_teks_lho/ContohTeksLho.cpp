#include "modules/contoh_teks_lho/ContohTeksLho.h"

#include <iterator>
#include <stdexcept>
#include <string>

#include "common/module/ModuleContext.h"
#include "common/widgets/Widgets.h"
#include "modules/contoh_teks_lho/ContohArt.h"
#include "platform/core/Log.h"
#include "platform/display/Filter.h"
#include "platform/module/ModuleScope.h"
#include "platform/timeline/TimelineBuilder.h"
#include "platform/tween/TweenEngine.h"

namespace velunta::contoh {

namespace {

constexpr const char* BG_FRAME1 = "bg_frame1";
constexpr const char* BTN_MULAI_VIDEO = "btn_mulai_video";
constexpr const char* BG_FRAME3 = "bg_frame3";
constexpr const char* JUDUL_FRAME3 = "judul_frame3";
constexpr const char* AMATI_MC = "amati_mc";
constexpr const char* SUSUN_MC = "susun_mc";
constexpr const char* SAJIKAN_MC = "sajikan_mc";
constexpr const char* BTN_MULAI_OBSERVASI = "btn_mulai_observasi";

constexpr SoundUse BACKSOUND { "audio/bg_motivasi.mp3", 9999, 0.2, "bg_motivasi.mp3 gagal dimuat: " };
constexpr SoundUse NARASI1 { "audio/contoh1.mp3", 1, 1.0, "contoh1.mp3 gagal dimuat: " };
constexpr SoundUse NARASI3 { "audio/contoh2.mp3", 1, 1.0, "contoh2.mp3 gagal dimuat: " };

// The warm glow of the pulses.
constexpr uint32_t GLOW_COLOUR = 0xFFF3A6;

// Page 3's entrance chain, from the page's start: each entrance waits its delay, held at alpha 0 on
// its object, counted from the start of the entrance before it; it then pops from its scale.
struct Entrance {
    const char* object;
    double delay;
    float scale;
    double seconds;
};
constexpr Entrance CHAIN[] = {
    { JUDUL_FRAME3, 0.5, 0.92f, 0.7 },        // tampilJudul3, at 0.5 s
    { AMATI_MC, 2.5, 0.82f, 0.7 },            // tampilAmati3, at 3.0 s
    { SUSUN_MC, 3.3, 0.82f, 0.7 },            // tampilSusun3, at 6.3 s
    { SAJIKAN_MC, 3.3, 0.82f, 0.7 },          // tampilSajikan3, at 9.6 s
    { BTN_MULAI_OBSERVASI, 4.0, 0.88f, 0.8 }, // tampilTombol3, at 13.6 s
};
constexpr size_t LAST_ENTRANCE = std::size(CHAIN) - 1;

} // namespace

ContohTeksLho::ContohTeksLho(ModuleContext& context) : m_context(context) {
    Widgets* widgets = &context.widgets();
    TimelineBuilder b(3);
    b.script(1, [this](Clip& clip) {
        clip.stop();
        startFrame1();
    });
    b.script(2, [this](Clip& clip) {
        clip.stop();
        startFrame2();
    });
    b.script(3, [this](Clip& clip) {
        clip.stop();
        startFrame3();
    });
    b.place(BG_FRAME1, 1, 1, [widgets] { return makeOpeningBackground(*widgets); });
    b.place(BTN_MULAI_VIDEO, 1, 1, [widgets] { return makeStartButton(*widgets); });
    b.place(BG_FRAME3, 3, 3, [widgets] { return makeClosingBackground(*widgets); });
    b.place(JUDUL_FRAME3, 3, 3, [widgets] { return makeClosingTitle(*widgets); });
    for (int i = 0; i < STEP_CARDS; ++i)
        b.place(stepCardName(i), 3, 3, [widgets, i] { return makeStepCard(*widgets, i); });
    b.place(BTN_MULAI_OBSERVASI, 3, 3, [widgets] { return makeFinalButton(*widgets); });
    m_clip = std::make_shared<Clip>(b.build());
    m_clip->setName("contoh_teks_lho");
    m_clip->stop();
    context.root().addChild(m_clip);
}

ContohTeksLho::~ContohTeksLho() {
    close();
    if (auto* parent = m_clip->parent())
        parent->removeChild(m_clip.get());
}

void ContohTeksLho::start() { m_clip->tick(); }

void ContohTeksLho::close() {
    if (m_closed)
        return;
    m_closed = true;
    m_clip->close();
}

DisplayObject& ContohTeksLho::placed(const char* name) const {
    // Placed by the timeline on the page's frame: always there while the page is.
    DisplayObject* o = m_clip->getChildByName(name);
    if (!o)
        throw std::logic_error(std::string("no ") + name + " on this frame");
    return *o;
}

void ContohTeksLho::startGlow(PageState& page, const char* button, const GlowPulse& range) {
    page.glowId = m_context.scope().addFrameHandler([this, &page, button, range] {
        if (page.sedangKeluar)
            return;
        if (page.glowNaik) {
            page.glowValue += range.step;
            if (page.glowValue >= range.high) {
                page.glowValue = range.high;
                page.glowNaik = false;
            }
        } else {
            page.glowValue -= range.step;
            if (page.glowValue <= range.low) {
                page.glowValue = range.low;
                page.glowNaik = true;
            }
        }
        const float v = page.glowValue;
        placed(button).setFilters({ std::make_shared<GlowFilter>(GLOW_COLOUR, 0.95f, v, v, 2, 2) });
    });
}

void ContohTeksLho::leaveThrough(PageState& page, const char* button, float blur, double seconds,
                                 void (ContohTeksLho::*then)()) {
    page.sedangKeluar = true;
    m_context.scope().removeFrameHandler(page.glowId);
    page.glowId = 0;
    DisplayObject& b = placed(button);
    b.setMouseEnabled(false);
    b.setFilters({ std::make_shared<GlowFilter>(0xFFFFFF, 1, blur, blur, 3, 2) });
    page.transitionLayer = m_context.widgets().makeRect(1280, 720, 0x000000, 1);
    page.transitionLayer->setName("transitionLayer");
    page.transitionLayer->setAlpha(0);
    m_clip->addChild(page.transitionLayer); // on top of everything in the module
    auto fade =
        m_context.tweens().start(page.transitionLayer, Tween::Property::Alpha, 0, 1, seconds, Ease::StrongInOut);
    fade->setOnFinish([this, then] { (this->*then)(); });
}

void ContohTeksLho::bersihkan(PageState& page, const char* button) {
    m_context.scope().removeFrameHandler(page.glowId);
    page.glowId = 0;
    if (DisplayObject* b = m_clip->getChildByName(button)) {
        b->removeEventListener(page.clickId);
        b->setFilters({});
    }
    page.clickId = 0;
    page.bg.close();
    page.narration.close();
    if (page.transitionLayer && page.transitionLayer->parent())
        page.transitionLayer->parent()->removeChild(page.transitionLayer.get());
    page.transitionLayer.reset();
}

// ---- page 1 --------------------------------------------------------------------------------

void ContohTeksLho::startFrame1() {
    trace("CONTOH PAGE: ", "1");
    m_frame1 = PageState {};
    m_frame1.glowValue = GLOW1.low;
    m_bg_st = BACKSOUND.volume;
    m_dubbing_st = NARASI1.volume;

    DisplayObject& bg = placed(BG_FRAME1);
    DisplayObject& button = placed(BTN_MULAI_VIDEO);
    bg.setAlpha(0);
    // Faint for the whole page, its glow with it: nothing raises it.
    button.setAlpha(START_BUTTON_ALPHA);
    button.setButtonMode(true);
    button.setUseHandCursor(true);
    static_cast<Container&>(button).setMouseChildren(false);
    m_context.tweens().start(bg.shared_from_this(), Tween::Property::Alpha, 0, 1, 1.4, Ease::StrongOut);
    startPageSound(m_context, BACKSOUND, m_frame1.bg);
    startPageSound(m_context, NARASI1, m_frame1.narration);
    startGlow(m_frame1, BTN_MULAI_VIDEO, GLOW1);
    m_frame1.clickId = button.addEventListener(events::CLICK, [this](Event&) { mulaiVideo(); });
}

void ContohTeksLho::mulaiVideo() {
    if (m_frame1.sedangKeluar)
        return;
    trace("CONTOH MULAI VIDEO");
    DisplayObject& button = placed(BTN_MULAI_VIDEO);
    m_context.tweens().start(button.shared_from_this(), Tween::Property::Alpha, button.alpha(), 0, 0.5,
                             Ease::StrongIn);
    // The sounds go on until the stage is black.
    leaveThrough(m_frame1, BTN_MULAI_VIDEO, 38, 1.3, &ContohTeksLho::selesaiTransisi);
}

void ContohTeksLho::selesaiTransisi() {
    bersihkan(m_frame1, BTN_MULAI_VIDEO);
    m_clip->gotoAndStop(2);
}

// ---- page 2 --------------------------------------------------------------------------------

void ContohTeksLho::startFrame2() {
    trace("CONTOH PAGE: ", "2");
    m_video = std::make_unique<VideoPage>(m_context, *m_clip, [this] { endFrame2(); });
    m_video->start();
}

void ContohTeksLho::endFrame2() {
    // The page is still on the stack (its fade's finish notice): it goes at the end of the turn.
    std::shared_ptr<VideoPage> done(m_video.release());
    m_context.scope().loop().releaseAtEndOfTurn(std::move(done));
    m_clip->gotoAndStop(3);
}

// ---- page 3 --------------------------------------------------------------------------------

void ContohTeksLho::startFrame3() {
    trace("CONTOH PAGE: ", "3");
    m_frame3 = PageState {};
    m_frame3.glowValue = GLOW3.low;
    m_delay_judul3.reset();

    for (const char* name : { BG_FRAME3, JUDUL_FRAME3, AMATI_MC, SUSUN_MC, SAJIKAN_MC, BTN_MULAI_OBSERVASI })
        placed(name).setAlpha(0);
    DisplayObject& button = placed(BTN_MULAI_OBSERVASI);
    button.setVisible(false); // takes no clicks until its entrance
    button.setButtonMode(true);
    button.setUseHandCursor(true);
    static_cast<Container&>(button).setMouseChildren(false);
    m_context.tweens().start(placed(BG_FRAME3).shared_from_this(), Tween::Property::Alpha, 0, 1, 1.2,
                             Ease::StrongOut);
    startPageSound(m_context, BACKSOUND, m_frame3.bg);
    startPageSound(m_context, NARASI3, m_frame3.narration);
    delayBefore(0);
}

void ContohTeksLho::delayBefore(size_t entrance) {
    const Entrance& e = CHAIN[entrance];
    // A tween of the waiting object's alpha from 0 to 0: it holds the object hidden meanwhile.
    auto delay = m_context.tweens().start(placed(e.object).shared_from_this(), Tween::Property::Alpha, 0, 0, e.delay);
    delay->setOnFinish([this, entrance] { tampil(entrance); });
    if (entrance == 0)
        m_delay_judul3 = delay;
}

void ContohTeksLho::tampil(size_t entrance) {
    const Entrance& e = CHAIN[entrance];
    DisplayObjectPtr object = placed(e.object).shared_from_this();
    object->setVisible(true);
    object->setScale(e.scale);
    TweenEngine& tweens = m_context.tweens();
    tweens.start(object, Tween::Property::Alpha, 0, 1, e.seconds, Ease::StrongOut);
    tweens.start(object, Tween::Property::ScaleX, e.scale, 1, e.seconds, Ease::BackOut);
    tweens.start(object, Tween::Property::ScaleY, e.scale, 1, e.seconds, Ease::BackOut);
    if (entrance < LAST_ENTRANCE) {
        delayBefore(entrance + 1);
        return;
    }
    // The final button: it takes clicks from its entrance on, nearly transparent as it still is.
    startGlow(m_frame3, BTN_MULAI_OBSERVASI, GLOW3);
    m_frame3.clickId = object->addEventListener(events::CLICK, [this](Event&) { kembaliMateriInti(); });
    trace("CONTOH TOMBOL AKHIR");
}

void ContohTeksLho::kembaliMateriInti() {
    if (m_frame3.sedangKeluar)
        return;
    trace("CONTOH KEMBALI MATERI INTI");
    // This page falls silent at the click.
    m_frame3.bg.stopChannel();
    m_frame3.narration.stopChannel();
    leaveThrough(m_frame3, BTN_MULAI_OBSERVASI, 36, 1.2, &ContohTeksLho::selesaiFrame3);
}

void ContohTeksLho::selesaiFrame3() {
    bersihkan(m_frame3, BTN_MULAI_OBSERVASI);
    // The shell closes the module inside this call: the last statement.
    m_context.exit(ExitEvent::PageMateriMenu);
}

} // namespace velunta::contoh
