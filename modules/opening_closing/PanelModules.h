#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "modules/opening_closing/PanelPage.h"
#include "platform/core/Closeable.h"
#include "platform/core/EventLoop.h"
#include "platform/timeline/Clip.h"

namespace velunta {
class ModuleContext;
class TimelineBuilder;
} // namespace velunta

namespace velunta::panel {

// What the three closing modules share: a timeline named after the module key on the module's
// root, the panel page kit on it in the module's clean-up form, and the close at unload. Each
// module adds its frame scripts.
class PanelModule : public Closeable {
  public:
    ~PanelModule() override;
    PanelModule(const PanelModule&) = delete;
    PanelModule& operator=(const PanelModule&) = delete;

    // Enters frame 1 and lets the timeline run at the stage rate.
    void start();
    // The scope's close at unload: the timeline stops, nothing more is built.
    void close() override;

    Clip& clip() const { return *m_clip; }
    PanelKit& kit() { return m_kit; }

  protected:
    PanelModule(ModuleContext& context, const std::string& key, int frames, CleanupForm form,
                const std::function<void(TimelineBuilder&)>& layout = {});
    // Frame N's script: halts there, puts a new page container on top and runs `build`.
    void onPageFrame(int frame, std::function<void()> build);

    ModuleContext& m_context;
    std::shared_ptr<Clip> m_clip;
    PanelKit m_kit;
    bool m_closed{false};
};

// `penguatan_pesan`: the message (panel page 4, its pictures popping in over 20 s) on frame 4 and,
// after its button, the closing verse (panel page 5) on frame 5.
class PenguatanPesan final : public PanelModule {
  public:
    static constexpr const char* KEY = "penguatan_pesan";
    explicit PenguatanPesan(ModuleContext& context);

    void pnFrame4();
    void pnFrame5();
};

// `simpulan_refleksi`: the conclusion (panel page 2) for 15.1 s, then the combined reflection page,
// under one narration; a choice click marks the choice with a glow and the one check mark and
// plays the click sound.
class SimpulanRefleksi final : public PanelModule {
  public:
    static constexpr const char* KEY = "simpulan_refleksi";
    static constexpr int64_t CONCLUSION_MS = 15100;
    static constexpr const char* CHECK_MARK = "image/penutup/refleksi_interaktif/checklist.png";
    static constexpr const char* CLICK_SOUND = "audio/tring.mp3";

    explicit SimpulanRefleksi(ModuleContext& context);

    void pnFrameFinal();
    void pnFrame3Gabungan();
    void pnRefChoice(PictureHolder& choice);
    void pnShowCheck(const PictureHolder& choice);
    void pnPlayClickSound();

    PictureHolder* checkMark() const { return m_check.get(); }
    // Whether the combined reflection page has been built.
    bool reflectionShown() const { return m_reflection_shown; }

  private:
    struct ClickSound {
        std::shared_ptr<Closeable> load;
        std::shared_ptr<ContentSound> sound;
        std::shared_ptr<SoundChannel> channel;
        bool ended{false};
    };

    PictureHolderPtr m_check; // pnCheckLoader
    EventLoop::Id m_timer{0};
    bool m_reflection_shown{false};
    std::vector<std::shared_ptr<ClickSound>> m_clicks;
};

// `refleksi_interaktif`: panel pages 2 to 5 on frames 2 to 5, each with its narration; the editor
// buttons of frames 2 to 4 go on without the clean-up, the pages' own buttons through it.
class RefleksiInteraktif final : public PanelModule {
  public:
    static constexpr const char* KEY = "refleksi_interaktif";
    // The editor-placed next button of frame N (2 to 4).
    static std::string editorButton(int frame);

    explicit RefleksiInteraktif(ModuleContext& context);

  private:
    void buildPage(int frame, const char* traceLine);
    void editorNext(int frame);
};

} // namespace velunta::panel
