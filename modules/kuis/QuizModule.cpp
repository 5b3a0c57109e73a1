/*
 * Builds and tears down the parts that a quiz module is made of: one clip around the given
 * timeline, and a form and a submission that both refer to that clip and to the same record.
 * Construction fills the library and names the clip, start() attaches and runs it, and close() or
 * the destructor stops it.
 */
#include "modules/kuis/QuizModule.h"

#include "common/module/ModuleContext.h"
#include "modules/kuis/ContentSoundStart.h"
#include "modules/kuis/QuizArt.h"
#include "platform/module/ModuleScope.h"

namespace velunta::kuis {

// The form and the submission take *m_clip and m_record by reference, so both must stay declared
// before them in the class.
QuizModule::QuizModule(ModuleContext& context, CarriedSamples samples, TimelinePtr timeline, const char* name,
                       IdentityCopy identity, SubmissionCopy submission)
    : m_context(context), m_samples(std::move(samples)), m_clip(std::make_shared<Clip>(std::move(timeline))),
      m_form(context, *m_clip, m_record, identity), m_submission(context, m_library, *m_clip, m_record, submission) {
    art::addQuizClips(m_library);
    m_form.addClip(m_library);
    m_clip->setName(name);
}

QuizModule::~QuizModule() {
    close();
    // A clip left in the root could outlive the members its scripts use.
    if (Container* parent = m_clip->parent())
        parent->removeChild(m_clip.get());
}

void QuizModule::start() {
    m_context.root().addChild(m_clip);
    m_clip->run(m_context.scope().loop());
}

void QuizModule::close() { m_clip->close(); }

std::shared_ptr<ContentSound> QuizModule::carried(const char* name) const {
    return carriedSound(m_context, m_samples, name);
}

void placeIdentityScreen(TimelineBuilder& b, int frame, const char* instructions,
                         std::function<DisplayObjectPtr()> makeForm) {
    using namespace art;
    b.place("judul_identitas", frame, frame, [] {
        return text("IDENTITAS SISWA", { .size = 40, .bold = true, .colour = 0xFFFFFF, .align = TextAlign::CENTER },
                    140, 150, 1000, 56);
    });
    // Copied, so the factory does not depend on the caller's pointer when it runs later.
    const std::string words = instructions;
    b.place("petunjuk_identitas", frame, frame, [words] {
        return text(words, { .size = 22, .colour = 0xFFFFFF, .align = TextAlign::CENTER, .wrap = true }, 240, 250,
                    800, 80);
    });
    b.place("loginMC", frame, frame, std::move(makeForm));
}

} // namespace velunta::kuis
