#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string_view>

#include "common/module/SoundSource.h"
#include "modules/kuis/IdentityForm.h"
#include "modules/kuis/QuizEngine.h"
#include "modules/kuis/QuizTypes.h"
#include "modules/kuis/ScoreSubmission.h"
#include "platform/core/Closeable.h"
#include "platform/timeline/Clip.h"
#include "platform/timeline/ModuleLibrary.h"

namespace velunta {
class ModuleContext;
}

namespace velunta::kuis_diagnostik {

inline constexpr int FRAME_COUNT = 64;
inline constexpr int FRAME_IDENTITAS = 61;
inline constexpr double VOL_NARASI = 1.0;
inline constexpr double VOL_BG = 0.2;
inline constexpr int BG_LOOPS = 9999;

// The diagnostic quiz's instance of the quiz engine.
extern const kuis::QuizInstance BI_INSTANCE;

// Where the module's carried sounds come from: its own file's samples by name. Tests give their own.
using CarriedSamples = std::function<std::span<const int16_t>(std::string_view name)>;

// The diagnostic quiz: one timeline of 64 frames that plays its 2 s introduction (frames 1 to 60),
// then stops on the identity screen (61), the question screen "quiz_diagnostik" (62), the recap
// "rekap_nilai" (63) and the closing screen "quiz_ending" (64). Every screen is reached once per
// opening, going forward; the shell's "Kembali" button is the only way out.
class DiagnostikQuiz final : public Closeable {
public:
    DiagnostikQuiz(ModuleContext& context, CarriedSamples samples);
    ~DiagnostikQuiz() override;

    // Puts the timeline into the module's root and plays it from frame 1 at the stage rate.
    void start();
    // The module is being unloaded: the timeline stops for good.
    void close() override;

    Clip& timeline() const { return *m_clip; }
    kuis::QuizRecord& record() { return m_record; }
    kuis::IdentityForm& form() { return m_form; }
    kuis::ScoreSubmission& submission() { return m_submission; }
    kuis::QuizEngine* engine() const { return m_engine.get(); }

private:
    TimelinePtr buildTimeline();
    std::shared_ptr<ContentSound> carried(const char* name);
    void introduction();
    void questionScreen();
    void closingScreen();

    ModuleContext& m_context;
    CarriedSamples m_samples;
    ModuleLibrary m_library;
    kuis::QuizRecord m_record;
    ClipPtr m_clip;
    kuis::IdentityForm m_form;
    kuis::ScoreSubmission m_submission;
    std::unique_ptr<kuis::QuizEngine> m_engine;
    std::shared_ptr<SoundChannel> m_channel_narasi;
    std::shared_ptr<SoundChannel> m_channel_bg_intro;
    std::shared_ptr<SoundChannel> m_channel_music;
    std::shared_ptr<SoundChannel> m_channel_closing;
    std::shared_ptr<SoundChannel> m_channel_closing_bg;
};

// The module's entry: the quiz on the context, owned by the module's scope, playing from frame 1.
void startDiagnostik(ModuleContext& context, CarriedSamples samples);

} // namespace velunta::kuis_diagnostik
