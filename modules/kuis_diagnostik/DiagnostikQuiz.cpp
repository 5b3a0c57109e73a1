/*
 * Lays out the diagnostic quiz as one timeline: an introduction on frames 1 to 60, then
 * single-frame screens for identity, questions (62), recap (63) and closing (64). buildTimeline()
 * places the objects and gives each screen a script that stops the clip and then hands over to the
 * form, the engine, the submission or the closing sounds. The introduction therefore runs by
 * itself, while the later screens wait for a jump to a label.
 */
#include "modules/kuis_diagnostik/DiagnostikQuiz.h"

#include "common/module/ModuleContext.h"
#include "modules/kuis/ContentSoundStart.h"
#include "modules/kuis/QuizArt.h"
#include "modules/kuis_diagnostik/DiagnostikSoal.h"
#include "platform/core/Log.h"
#include "platform/module/ModuleScope.h"
#include "platform/timeline/TimelineBuilder.h"

namespace velunta::kuis_diagnostik {

using namespace kuis::art;
using kuis::BG_LOOPS;
using kuis::VOL_BG;
using kuis::VOL_NARASI;

// "quiz_diagnostik" and "rekap_nilai" must match the labels set in buildTimeline(). The field and
// button names are also passed to placeQuestionTexts(), so the placed objects carry the names
// given here.
const kuis::QuizInstance BI_INSTANCE {
    "bi_",          "quiz_diagnostik", BI_SOAL, "bi_soal_txt", "bi_score_txt", "replayBtn", "bi_kembali_keframe4",
    kuis::ResultField::Diagnostik, "rekap_nilai", true, false, "",
};

namespace {

constexpr kuis::IdentityCopy LOGIN_COPY { "loginMC_3", "quiz_diagnostik" };
// false selects the single diagnostic score, sent as whole digits. "quiz_ending" is the label of
// frame 64, where OK leads after a saved score.
constexpr kuis::SubmissionCopy SUBMISSION_COPY { false, "server_api/nilai_lho/save_diagnostik.php", "quiz_ending",
                                                 " DIAGNOSTIK" };

// The volumes in these log texts are only words: the level comes from the call to
// playContentAtOnce(), so the two have to be changed together.
constexpr kuis::ContentSoundLog BG_DIAGNOSTIK { "audio/bg_diagnostik.mp3", "BG DIAGNOSTIK",
                                                "BG DIAGNOSTIK START - VOLUME 20%", "GAGAL LOAD bg_diagnostik.mp3: ",
                                                nullptr };
constexpr kuis::ContentSoundLog BG_DIAGNOSTIK3 { "audio/bg_diagnostik3.mp3", "BG DIAGNOSTIK3",
                                                 "BG DIAGNOSTIK3 START - VOLUME 100%",
                                                 "GAGAL LOAD bg_diagnostik3.mp3: ", nullptr };
constexpr kuis::ContentSoundLog BG_DIAGNOSTIK2 { "audio/bg_diagnostik2.mp3", "BG DIAGNOSTIK2",
                                                 "BG DIAGNOSTIK2 START - VOLUME 20%",
                                                 "GAGAL LOAD bg_diagnostik2.mp3: ", nullptr };

constexpr uint32_t NIGHT = 0x123B2E;

// The authored introduction (frames 1 to 60): the title drops in, a magnifier grows over the words
// of the subject, and the invitation fades up.
void placeIntroduction(TimelineBuilder& b) {
    b.place("latar_intro", 1, 60, [] { return backdrop(SKY, NIGHT, 470); });
    // Leaves drifting along the foot of the stage.
    for (int i = 0; i < 4; ++i) {
        // Every other leaf sits 28 lower: y is 600, 628, 600, 628, while x starts at -200, 130,
        // 460 and 790.
        const float y = 600.0f + 28.0f * static_cast<float>(i % 2);
        const float from = -200.0f + 330.0f * static_cast<float>(i);
        // By frame 60 a leaf has moved 160 to the right and 14 up; the second one goes from x 130
        // to 290.
        b.place("daun_" + std::to_string(i + 1), 1, 60, [] {
            auto leaf = std::make_shared<Shape>();
            leaf->beginFill(LEAF_LIGHT, 0.55f);
            leaf->drawEllipse(0, 0, 70, 26);
            leaf->endFill();
            leaf->lineStyle(2, LEAF, 0.8f);
            leaf->moveTo(6, 13);
            leaf->lineTo(64, 13);
            return leaf;
        }).key(1, { .x = from, .y = y, .rotation = -12 }).key(60, { .x = from + 160, .y = y - 14, .rotation = 8 });
    }
    b.place("judul_intro", 1, 60, [] { return text("KUIS DIAGNOSTIK", { .size = 64, .bold = true, .colour = 0xFFFFFF, .align = TextAlign::CENTER }, 140, 0, 1000, 84); })
        .key(1, { .y = -100, .alpha = 0 }, Ease::StrongOut)
        .key(20, { .y = 170, .alpha = 1 });
    b.place("kaca_pembesar", 1, 60, [] {
        auto c = std::make_shared<Container>();
        auto lens = std::make_shared<Shape>();
        lens->lineStyle(10, DONE_COLOUR, 1);
        lens->beginFill(0xFFFFFF, 0.18f);
        // Centred on the container's origin, so scaling from 0 to 1 grows the magnifier out of the
        // middle of its lens.
        lens->drawCircle(0, 0, 60);
        lens->endFill();
        lens->lineStyle(16, DONE_COLOUR, 1);
        // (42, 42) is about 59.4 from the centre, so the handle starts at the rim of the lens,
        // whose radius is 60.
        lens->moveTo(42, 42);
        lens->lineTo(96, 96);
        c->addChild(lens);
        return c;
    }).key(1, { .x = 640, .y = 360, .scaleX = 0, .scaleY = 0 }, Ease::BackOut)
      .key(28, { .scaleX = 1, .scaleY = 1 })
      .key(60, { .x = 660, .y = 350 });
    // Two keys with equal values keep the words hidden up to frame 24; they then fade in and rise
    // by 10 until frame 40.
    b.place("subjek_intro", 1, 60, [] {
        return text("Mengamati dengan Cermat", { .size = 32, .bold = true, .colour = DONE_COLOUR, .align = TextAlign::CENTER }, 140, 0, 1000, 44);
    }).key(1, { .y = 500, .alpha = 0 }).key(24, { .y = 500, .alpha = 0 }).key(40, { .y = 490, .alpha = 1 });
    // Held hidden in the same way until frame 36, so it appears after the subject and is complete
    // at 56, before the introduction ends.
    b.place("ajakan_intro", 1, 60, [] {
        return text("Isi identitasmu, lalu jawab sepuluh soal.", { .size = 24, .colour = 0xFFFFFF, .align = TextAlign::CENTER }, 140, 0, 1000, 36);
    }).key(1, { .y = 556, .alpha = 0 }).key(36, { .y = 556, .alpha = 0 }).key(56, { .y = 550, .alpha = 1 });
}

// The submission jumps here only after a saved score, which is why the message can say that it is
// stored.
void placeClosingScreen(TimelineBuilder& b) {
    b.place("judul_penutup", 64, 64, [] { return text("Terima kasih!", { .size = 56, .bold = true, .colour = 0xFFFFFF, .align = TextAlign::CENTER }, 140, 200, 1000, 76); });
    b.place("pesan_penutup", 64, 64, [] {
        return text("Nilai kuis diagnostikmu sudah tersimpan. Pelajari materinya dengan cermat, ya!",
                    { .size = 24, .colour = 0xFFFFFF, .align = TextAlign::CENTER, .wrap = true }, 240, 320, 800, 80);
    });
    b.place("bintang_penutup", 64, 64, [] { return star(590, 440); });
}

} // namespace

// buildTimeline() runs while m_quiz is still under construction, so it may capture this in its
// lambdas but must not use m_quiz itself. The lambdas use it later, when their frames are entered.
DiagnostikQuiz::DiagnostikQuiz(ModuleContext& context, CarriedSamples samples)
    : m_quiz(context, std::move(samples), buildTimeline(), "kuis_diagnostik", LOGIN_COPY, SUBMISSION_COPY) {}

TimelinePtr DiagnostikQuiz::buildTimeline() {
    TimelineBuilder b(FRAME_COUNT);
    b.label(62, "quiz_diagnostik").label(63, "rekap_nilai").label(64, "quiz_ending");
    placeIntroduction(b);
    b.place("latar", FRAME_IDENTITAS, FRAME_COUNT, [] { return backdrop(SKY, NIGHT, 90); });
    kuis::placeIdentityScreen(b, FRAME_IDENTITAS,
                              "Sebelum mengerjakan kuis diagnostik, isilah NIS, nama, kelas, dan sekolahmu.",
                              [this]() -> DisplayObjectPtr { return m_quiz.library().createClip(LOGIN_COPY.clipClass); });
    placeAnswerButtons(b, 62, 62);
    placeQuestionTexts(b, 62, 62, { "Kuis Diagnostik", BI_INSTANCE.soalField, BI_INSTANCE.scoreField,
                                    BI_INSTANCE.continueButton });
    // The name must be the one enterRecap() fills for the diagnostic copy; with another one the
    // score would stay unset without an error.
    constexpr RecapScore SCORES[] = { { "Nilai Kuis Diagnostik", "txtNilaiKuisDiagnostik" } };
    placeRecap(b, 63, "Rekap Nilai Kuis Diagnostik", SCORES);
    placeClosingScreen(b);

    // The one script here that does not stop the clip, so the introduction plays on to the
    // identity frame.
    b.script(1, [this](Clip&) { introduction(); });
    b.script(FRAME_IDENTITAS, [this](Clip& c) {
        c.stop();
        m_quiz.form().enterScreen();
    });
    b.script(62, [this](Clip& c) {
        c.stop();
        questionScreen();
    });
    b.script(63, [this](Clip& c) {
        c.stop();
        m_quiz.submission().enterRecap();
    });
    b.script(64, [this](Clip& c) {
        c.stop();
        closingScreen();
    });
    return b.build();
}

// The narration plays only if the module carries it, while the music is requested either way and
// is left to loop.
void DiagnostikQuiz::introduction() {
    if (auto pengantar = m_quiz.carried("pengantar"))
        m_channel_narasi = pengantar->play(0, 1, VOL_NARASI);
    m_channel_bg_intro = kuis::playContentAtOnce(m_quiz.context(), BG_DIAGNOSTIK, BG_LOOPS, VOL_BG);
}

void DiagnostikQuiz::questionScreen() {
    // The introduction's music goes on through the identity screen and ends here, before the quiz
    // starts its own.
    if (m_channel_bg_intro)
        m_channel_bg_intro->stop();
    m_channel_bg_intro = nullptr;
    m_engine = std::make_unique<kuis::QuizEngine>(m_quiz.context(), m_quiz.library(), m_quiz.timeline(),
                                                  m_quiz.record(), BI_INSTANCE);
    kuis::ResultSounds sounds { m_quiz.carried("suara_benar"), m_quiz.carried("suara_salah"), m_quiz.carried("suara_selesai") };
    if (auto music = m_quiz.carried("bg_kuispengantar"))
        m_channel_music = music->play(0, BG_LOOPS, VOL_BG);
    // Comes last, because the engine is handed both the result sounds and the channel of the music
    // already started.
    m_engine->setupAwal(std::move(sounds), m_channel_music);
}

void DiagnostikQuiz::closingScreen() {
    m_channel_closing = kuis::playContentAtOnce(m_quiz.context(), BG_DIAGNOSTIK3, 1, VOL_NARASI);
    m_channel_closing_bg = kuis::playContentAtOnce(m_quiz.context(), BG_DIAGNOSTIK2, BG_LOOPS, VOL_BG);
}

void startDiagnostik(ModuleContext& context, CarriedSamples samples) {
    // Handed to the scope before it starts: the local pointer ends with this function, while the
    // timeline's scripts go on using the quiz.
    auto quiz = context.scope().adopt(std::make_shared<DiagnostikQuiz>(context, std::move(samples)));
    quiz->start();
}

} // namespace velunta::kuis_diagnostik
