#pragma once
#include <memory>

#include "common/module/SoundSource.h"
#include "modules/kuis/IdentityForm.h"
#include "modules/kuis/QuizTypes.h"
#include "modules/kuis/ScoreSubmission.h"
#include "platform/timeline/Clip.h"
#include "platform/timeline/ModuleLibrary.h"
#include "platform/timeline/TimelineBuilder.h"

namespace velunta {
class ModuleContext;
}

namespace velunta::kuis {

// What both quiz modules are made of: the module's timeline (its top-level object, named as the
// module), its library with the quiz clips and its copy of the identity form, the quiz record, the
// score submission of its copy and the sounds it carries. A module keeps one, made with the
// timeline it declares; the timeline's scripts reach these parts through the module.
class QuizModule {
public:
    QuizModule(ModuleContext& context, CarriedSamples samples, TimelinePtr timeline, const char* name,
               IdentityCopy identity, SubmissionCopy submission);
    ~QuizModule();
    QuizModule(const QuizModule&) = delete;
    QuizModule& operator=(const QuizModule&) = delete;

    // Puts the timeline into the module's root and runs it from frame 1 at the stage rate.
    void start();
    // The module is being unloaded: the timeline stops for good.
    void close();

    ModuleContext& context() const { return m_context; }
    Clip& timeline() const { return *m_clip; }
    ModuleLibrary& library() { return m_library; }
    QuizRecord& record() { return m_record; }
    IdentityForm& form() { return m_form; }
    ScoreSubmission& submission() { return m_submission; }
    // A sound the module carries, its channels known as "carried:" + name (null when it has none).
    std::shared_ptr<ContentSound> carried(const char* name) const;

private:
    ModuleContext& m_context;
    CarriedSamples m_samples;
    ModuleLibrary m_library;
    QuizRecord m_record;
    ClipPtr m_clip;
    IdentityForm m_form;
    ScoreSubmission m_submission;
};

// The identity screen's words and the form clip `loginMC` on `frame`, made from the module's
// library by its class name when the frame is entered.
void placeIdentityScreen(TimelineBuilder& b, int frame, const char* instructions,
                         std::function<DisplayObjectPtr()> makeForm);

} // namespace velunta::kuis
