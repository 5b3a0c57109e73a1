#pragma once
#include <memory>

#include "modules/contoh_teks_lho/PageSound.h"
#include "modules/contoh_teks_lho/VideoPage.h"
#include "platform/core/Closeable.h"
#include "platform/core/EventLoop.h"
#include "platform/timeline/Clip.h"
#include "platform/tween/Tween.h"

namespace velunta {
class ModuleContext;
}

namespace velunta::contoh {

// The sample-text lesson: three pages on the three frames of one timeline, in a fixed order with
// no way back. Page 1 opens with music and narration and a start button; page 2 plays the video
// (VideoPage); page 3 shows the steps of writing the text one after another and ends the module
// with "PAGE_MATERI_MENU" from its final button. The shell's "Kembali" may end it at any moment;
// the scope then stops everything and no event is sent.
class ContohTeksLho final : public Closeable {
public:
    // Glow pulses: the value runs between the bounds by a step a frame, up and down.
    struct GlowPulse {
        float low;
        float high;
        float step;
    };
    static constexpr GlowPulse GLOW1 { 8, 24, 0.3f };
    static constexpr GlowPulse GLOW3 { 8, 22, 0.25f };
    static constexpr float START_BUTTON_ALPHA = 0.2f;

    // What pages 1 and 3 hold while they are shown: their backsound and narration, the glow pulse
    // of their button, whether they are being left and the black layer that fades them out.
    struct PageState {
        PageSound bg;        // bgSound and bgChannel (bgSound3, bgChannel3)
        PageSound narration; // contoh1Sound and contoh1Channel (contoh2Sound, contoh2Channel)
        float glowValue { 8 };
        bool glowNaik { true };
        bool sedangKeluar { false };
        std::shared_ptr<DisplayObject> transitionLayer;
        EventLoop::Id glowId { 0 };
        ListenerId clickId { 0 };
    };

    explicit ContohTeksLho(ModuleContext& context);
    ~ContohTeksLho() override;
    ContohTeksLho(const ContohTeksLho&) = delete;
    ContohTeksLho& operator=(const ContohTeksLho&) = delete;

    // Enters frame 1.
    void start();
    // The scope's close at unload: the timeline stops, nothing more is built.
    void close() override;

    Clip& clip() const { return *m_clip; }
    int page() const { return m_clip->currentFrame(); }
    VideoPage* videoPage() const { return m_video.get(); }
    const PageState& frame1() const { return m_frame1; }
    const PageState& frame3() const { return m_frame3; }

private:
    DisplayObject& placed(const char* name) const;
    // The glow pulse of a page's button, started once its button takes clicks.
    void startGlow(PageState& page, const char* button, const GlowPulse& range);
    // A taken click: the white glow of the button and the black layer that fades the page out
    // over `seconds`, then `then`.
    void leaveThrough(PageState& page, const char* button, float blur, double seconds, void (ContohTeksLho::*then)());
    // The clean-up of page 1 or 3: glow, click, filters, both sounds, the black layer.
    void bersihkan(PageState& page, const char* button);

    // Page 1.
    void startFrame1();
    void mulaiVideo();
    void selesaiTransisi();
    // Page 2.
    void startFrame2();
    void endFrame2();
    // Page 3: its entrance chain is a table; entrance k runs when its delay tween finishes.
    void startFrame3();
    void delayBefore(size_t entrance);
    void tampil(size_t entrance);
    void kembaliMateriInti();
    void selesaiFrame3();

    ModuleContext& m_context;
    std::shared_ptr<Clip> m_clip;
    bool m_closed { false };

    // Page 1: the backsound at bgST, the narration at dubbingST.
    PageState m_frame1;
    double m_bg_st { 0.2 };
    double m_dubbing_st { 1 };
    // Page 2.
    std::unique_ptr<VideoPage> m_video;
    // Page 3.
    PageState m_frame3;
    TweenPtr m_delay_judul3;
};

} // namespace velunta::contoh
