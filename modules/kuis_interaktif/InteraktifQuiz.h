#pragma once
#include <array>
#include <memory>

#include "common/lesson/LessonPage.h"
#include "common/module/SoundSource.h"
#include "modules/kuis/QuizEngine.h"
#include "modules/kuis/QuizModule.h"
#include "platform/core/Closeable.h"

namespace velunta {
class ModuleContext;
}

namespace velunta::kuis_interaktif {

inline constexpr int FRAME_COUNT = 9;

// The three sets' instances of the quiz engine.
extern const kuis::QuizInstance KUIS_INSTANCE;
extern const kuis::QuizInstance KUIS1_INSTANCE;
extern const kuis::QuizInstance KUIS2_INSTANCE;

using kuis::CarriedSamples;

// The interactive quiz: one timeline of 9 frames: the introduction page (1), the identity screen
// "identitas_kuis" (2), the three sets "kuis4", "kuis41", "kuis42" (3, 5, 7; the five answer buttons
// are the same objects over frames 3 to 7), the recap "rekap_nilai" (8) that sends the average, and
// the closing screen "kuis5" (9) with its backsound and narrations 3 and 4. Every screen is reached
// once per opening, going forward; the shell's "Kembali" button is the only way out.
class InteraktifQuiz final : public Closeable {
public:
    InteraktifQuiz(ModuleContext& context, CarriedSamples samples);
    ~InteraktifQuiz() override { close(); }

    // Puts the timeline into the module's root and enters frame 1.
    void start() { m_quiz.start(); }
    // The module is being unloaded: the timeline and the introduction stop for good.
    void close() override;

    Clip& timeline() const { return m_quiz.timeline(); }
    kuis::QuizRecord& record() { return m_quiz.record(); }
    kuis::IdentityForm& form() { return m_quiz.form(); }
    kuis::ScoreSubmission& submission() { return m_quiz.submission(); }
    // The engine of set 0, 1 or 2 once its screen has been entered.
    kuis::QuizEngine* engine(int set) const { return m_engines[static_cast<size_t>(set)].get(); }
    LessonPage* introduction() const { return m_intro.get(); }

private:
    TimelinePtr buildTimeline();
    void buildIntroduction();
    void questionSet(int set, const char* music, double volume);
    void closingScreen();
    void closingNarration3();
    void closingNarration4();

    kuis::QuizModule m_quiz;
    std::shared_ptr<LessonPage> m_intro;
    std::array<std::unique_ptr<kuis::QuizEngine>, 3> m_engines;
    std::array<std::shared_ptr<SoundChannel>, 3> m_set_music;
    std::shared_ptr<SoundChannel> m_closing_bg;
    std::shared_ptr<SoundChannel> m_closing_narasi;
    bool m_closed { false };
};

// The module's entry: the quiz on the context, owned by the module's scope, on frame 1.
void startInteraktif(ModuleContext& context, CarriedSamples samples);

} // namespace velunta::kuis_interaktif
