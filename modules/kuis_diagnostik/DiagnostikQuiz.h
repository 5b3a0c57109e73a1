#pragma once
#include <memory>

#include "common/module/SoundSource.h"
#include "modules/kuis/QuizEngine.h"
#include "modules/kuis/QuizModule.h"
#include "platform/core/Closeable.h"

namespace velunta {
class ModuleContext;
}

namespace velunta::kuis_diagnostik {

inline constexpr int FRAME_COUNT = 64;
inline constexpr int FRAME_IDENTITAS = 61;

// The diagnostic quiz's instance of the quiz engine.
extern const kuis::QuizInstance BI_INSTANCE;

using kuis::CarriedSamples;

// The diagnostic quiz: one timeline of 64 frames that plays its 2 s introduction (frames 1 to 60),
// then stops on the identity screen (61), the question screen "quiz_diagnostik" (62), the recap
// "rekap_nilai" (63) and the closing screen "quiz_ending" (64). Every screen is reached once per
// opening, going forward; the shell's "Kembali" button is the only way out.
class DiagnostikQuiz final : public Closeable {
public:
    DiagnostikQuiz(ModuleContext& context, CarriedSamples samples);

    // Puts the timeline into the module's root and plays it from frame 1 at the stage rate.
    void start() { m_quiz.start(); }
    // The module is being unloaded: the timeline stops for good.
    void close() override { m_quiz.close(); }

    Clip& timeline() const { return m_quiz.timeline(); }
    kuis::QuizRecord& record() { return m_quiz.record(); }
    kuis::IdentityForm& form() { return m_quiz.form(); }
    kuis::ScoreSubmission& submission() { return m_quiz.submission(); }
    kuis::QuizEngine* engine() const { return m_engine.get(); }

private:
    TimelinePtr buildTimeline();
    void introduction();
    void questionScreen();
    void closingScreen();

    kuis::QuizModule m_quiz;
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
