/*
 * Drives a nine-frame quiz timeline on which each screen's frame script stops playback and then
 * sets up what that screen needs. The constructor builds the timeline first and hands it to
 * m_quiz, which supplies the identity form, record, submission and carried sounds that the scripts
 * use later. From the introduction page, control passes to the identity form, three question sets,
 * a recap and a closing screen. Each question set gets its own engine and music channel, and the
 * closing screen silences that music before playing two narrations in turn over a background
 * sound. Frame labels, child names and instance strings must agree, because the screens find each
 * other by name.
 */
#include "modules/kuis_interaktif/InteraktifQuiz.h"

#include "common/module/ModuleContext.h"
#include "modules/kuis/ContentSoundStart.h"
#include "modules/kuis/QuizArt.h"
#include "modules/kuis_interaktif/InteraktifSoal.h"
#include "modules/kuis_interaktif/PengantarKuis.h"
#include "platform/core/Log.h"
#include "platform/module/ModuleScope.h"
#include "platform/timeline/TimelineBuilder.h"

namespace velunta::kuis_interaktif {

using namespace kuis::art;
using kuis::BG_LOOPS;
using kuis::VOL_BG;
using kuis::VOL_NARASI;

// "kuis41" is the label of frame 5, where the second set sits. The other two instances continue
// the chain in the same way: "kuis42" is frame 7 and "rekap_nilai" is frame 8.
const kuis::QuizInstance KUIS_INSTANCE {
    "kuis_", "kuis4", KUIS_SOAL, "kuis_soal_txt", "kuis_score_txt", "btn_lanjut_kuis4", "buttonlanjutkuis4",
    kuis::ResultField::Kuis4, "kuis41", true, true, "ERROR KUIS4",
};
const kuis::QuizInstance KUIS1_INSTANCE {
    "kuis1_", "kuis41", KUIS1_SOAL, "kuis1_soal_txt", "kuis1_score_txt", "btn_lanjut_kuis14", "buttonlanjutkuis14",
    kuis::ResultField::Kuis41, "kuis42", true, true, "",
};
const kuis::QuizInstance KUIS2_INSTANCE {
    "kuis2_", "kuis42", KUIS2_SOAL, "kuis2_soal_txt", "kuis2_score_txt", "btn_lanjut_kuis24", "buttonlanjutkuis24",
    kuis::ResultField::Kuis42, "rekap_nilai", false, true, "ERROR KUIS42",
};

namespace {

constexpr const char* CONTINUE_INTRO = "btn_lanjut_kuis";
constexpr int FRAME_IDENTITAS = 2;
constexpr int SET_FRAMES[3] = { 3, 5, 7 };
constexpr int FRAME_REKAP = 8;
constexpr int FRAME_PENUTUP = 9;
// INSTANCES, SET_FRAMES and SET_TITLES share one index. Index 1 is KUIS1_INSTANCE on frame 5,
// titled "Kuis 2", so reordering one array means reordering all three.
const kuis::QuizInstance* const INSTANCES[3] = { &KUIS_INSTANCE, &KUIS1_INSTANCE, &KUIS2_INSTANCE };
constexpr const char* SET_TITLES[3] = { "Kuis 1: Teks Laporan Hasil Observasi", "Kuis 2: Sikap Saat Mengamati",
                                        "Kuis 3: Keterampilan Observasi" };

constexpr kuis::IdentityCopy LOGIN_COPY { "loginMC_2", "kuis4" };
constexpr kuis::SubmissionCopy SUBMISSION_COPY { true, "server_api/nilai_lho/save_evaluasi.php", "kuis5", "" };

// The three closing sounds are given as content paths, unlike the set music, which is fetched by
// name from the carried samples.
constexpr kuis::ContentSoundLog KUIS5_BG { "audio/bg_materi.mp3", "KUIS5 BG", "KUIS5 BG START",
                                           "GAGAL LOAD bg_materi.mp3: ", "ERROR BACKSOUND KUIS5: " };
constexpr kuis::ContentSoundLog KUIS5_AUDIO3 { "audio/asesmen_formatif_3.mp3", "KUIS5 AUDIO3", "KUIS5 AUDIO3 START",
                                               "GAGAL LOAD asesmen_formatif_3.mp3: ",
                                               "ERROR AUDIO ASESMEN FORMATIF 3: " };
constexpr kuis::ContentSoundLog KUIS5_AUDIO4 { "audio/asesmen_formatif_4.mp3", "KUIS5 AUDIO4", "KUIS5 AUDIO4 START",
                                               "GAGAL LOAD asesmen_formatif_4.mp3: ",
                                               "ERROR AUDIO ASESMEN FORMATIF 4: " };

constexpr uint32_t NIGHT = 0x123B2E;

void placeClosingScreen(TimelineBuilder& b) {
    b.place("judul_penutup", FRAME_PENUTUP, FRAME_PENUTUP, [] {
        return text("Hebat, kamu sudah menyelesaikan kuis!",
                    { .size = 44, .bold = true, .colour = 0xFFFFFF, .align = TextAlign::CENTER }, 100, 200, 1080, 64);
    });
    b.place("pesan_penutup", FRAME_PENUTUP, FRAME_PENUTUP, [] {
        return text("Nilai rata-ratamu sudah tersimpan. Teruslah berlatih menulis laporan hasil observasi.",
                    { .size = 24, .colour = 0xFFFFFF, .align = TextAlign::CENTER, .wrap = true }, 240, 300, 800, 80);
    });
    b.place("bintang_penutup", FRAME_PENUTUP, FRAME_PENUTUP, [] {
        auto c = std::make_shared<Container>();
        // The stars are placed at x = 470, 590 and 710.
        for (int i = 0; i < 3; ++i)
            c->addChild(star(470 + 120 * static_cast<float>(i), 430));
        return c;
    });
}

} // namespace

// buildTimeline() runs while m_quiz is still being constructed, so its body must not touch m_quiz
// or the members declared after it. Only the lambdas may use them, as they run later.
InteraktifQuiz::InteraktifQuiz(ModuleContext& context, CarriedSamples samples)
    : m_quiz(context, std::move(samples), buildTimeline(), "kuis_interaktif", LOGIN_COPY, SUBMISSION_COPY) {}

TimelinePtr InteraktifQuiz::buildTimeline() {
    TimelineBuilder b(FRAME_COUNT);
    // The literals 3, 5 and 7 must stay equal to SET_FRAMES, or a jump by label would miss the
    // frame that carries the set's script.
    b.label(FRAME_IDENTITAS, "identitas_kuis").label(3, "kuis4").label(5, "kuis41").label(7, "kuis42");
    b.label(FRAME_REKAP, "rekap_nilai").label(FRAME_PENUTUP, "kuis5");
    b.place(CONTINUE_INTRO, 1, 1, [] { return button("Lanjut \u25B6", 1116, 650, 144, 52, SKY, 22); });
    b.place("latar", FRAME_IDENTITAS, FRAME_COUNT, [] { return backdrop(SKY, NIGHT, 90); });
    kuis::placeIdentityScreen(b, FRAME_IDENTITAS,
                              "Isilah identitasmu, lalu kerjakan tiga kuis yang masing-masing berisi sepuluh soal.",
                              [this]() -> DisplayObjectPtr { return m_quiz.library().createClip(LOGIN_COPY.clipClass); });
    placeAnswerButtons(b, SET_FRAMES[0], SET_FRAMES[2]);
    for (int set = 0; set < 3; ++set) {
        const kuis::QuizInstance& in = *INSTANCES[set];
        // Text and button names come from the instance that questionSet() later gives the engine,
        // so both sides use the same names.
        placeQuestionTexts(b, SET_FRAMES[set], SET_FRAMES[set],
                           { SET_TITLES[set], in.soalField, in.scoreField, in.continueButton });
    }
    // The captions count from 1 while the field names follow the instances, so "Kuis 2" goes with
    // txtNilaiKuis41.
    constexpr RecapScore SCORES[] = { { "Kuis 1", "txtNilaiKuis4" },
                                      { "Kuis 2", "txtNilaiKuis41" },
                                      { "Kuis 3", "txtNilaiKuis42" },
                                      { "Rata-rata", "txtRata2" } };
    placeRecap(b, FRAME_REKAP, "Rekap Nilai Kuis Interaktif", SCORES);
    placeClosingScreen(b);

    b.script(1, [this](Clip& c) {
        c.stop();
        buildIntroduction();
    });
    b.script(FRAME_IDENTITAS, [this](Clip& c) {
        c.stop();
        m_quiz.form().enterScreen();
    });
    b.script(SET_FRAMES[0], [this](Clip& c) {
        c.stop();
        // Music names are numbered one ahead of the labels: "bgkuis41" belongs to set 0, labelled
        // "kuis4", and not to the frame labelled "kuis41".
        questionSet(0, "bgkuis41", 0.2);
    });
    b.script(SET_FRAMES[1], [this](Clip& c) {
        c.stop();
        questionSet(1, "bgkuis42", 0.1);
    });
    b.script(SET_FRAMES[2], [this](Clip& c) {
        c.stop();
        questionSet(2, "bgkuis43", 0.2);
    });
    b.script(FRAME_REKAP, [this](Clip& c) {
        c.stop();
        m_quiz.submission().enterRecap();
    });
    b.script(FRAME_PENUTUP, [this](Clip& c) {
        c.stop();
        closingScreen();
    });
    return b.build();
}

void InteraktifQuiz::close() {
    // The destructor also calls close(), so a second call has to do nothing.
    if (m_closed)
        return;
    m_closed = true;
    // m_intro is null until the script of frame 1 has run. The page closes before the quiz whose
    // timeline it was built on.
    if (m_intro)
        m_intro->close();
    m_quiz.close();
}

void InteraktifQuiz::buildIntroduction() {
    Clip& timeline = m_quiz.timeline();
    m_intro = LessonPage::build(
        pengantarPage(), m_quiz.context(), timeline,
        [this](LessonPage::Finish) {
            // The identity screen's own script stops the timeline there.
            m_quiz.timeline().gotoAndPlay("identitas_kuis");
        },
        timeline.getChildByName(CONTINUE_INTRO));
    // The page takes no pointer input, neither itself nor its pictures.
    if (Container* page = m_intro->container()) {
        page->setMouseEnabled(false);
        page->setMouseChildren(false);
    }
}

void InteraktifQuiz::questionSet(int set, const char* music, double volume) {
    auto& engine = m_engines[static_cast<size_t>(set)];
    engine = std::make_unique<kuis::QuizEngine>(m_quiz.context(), m_quiz.library(), m_quiz.timeline(), m_quiz.record(),
                                                *INSTANCES[set]);
    kuis::ResultSounds sounds { m_quiz.carried("suara_benar"), m_quiz.carried("suara_salah"), m_quiz.carried("suara_selesai") };
    // A reference into m_set_music, so the channel stays reachable for closingScreen(). If the
    // carried music is missing, the slot keeps its earlier value, which is null on first entry,
    // and the set still starts.
    auto& channel = m_set_music[static_cast<size_t>(set)];
    if (auto sound = m_quiz.carried(music))
        channel = sound->play(0, 1, volume);
    // The identity screen's background sound is stopped only here, on entering the first set; the
    // later sets have nothing of it left to stop.
    if (set == 0)
        m_quiz.form().stopBgIdentitas();
    engine->setupAwal(std::move(sounds), channel);
}

void InteraktifQuiz::closingScreen() {
    // Slots of sets whose music never started are null and are skipped.
    for (auto& channel : m_set_music)
        if (channel)
            channel->stop();
    m_closing_bg = kuis::playContentAtOnce(m_quiz.context(), KUIS5_BG, BG_LOOPS, VOL_BG);
    closingNarration3();
}

void InteraktifQuiz::closingNarration3() {
    // Its end, its load failure or its absence starts narration 4.
    auto channel = kuis::playContentAtOnce(m_quiz.context(), KUIS5_AUDIO3, 1, VOL_NARASI, [this] { closingNarration4(); });
    // The callback may run before playContentAtOnce returns. Narration 4 has then already stored
    // its channel here, and assigning a null result would drop it.
    if (channel)
        m_closing_narasi = std::move(channel);
}

void InteraktifQuiz::closingNarration4() {
    // No follow-up callback is passed, so the chain of narrations ends here.
    m_closing_narasi = kuis::playContentAtOnce(m_quiz.context(), KUIS5_AUDIO4, 1, VOL_NARASI);
}

void startInteraktif(ModuleContext& context, CarriedSamples samples) {
    // The timeline scripts hold a raw pointer to the quiz. The scope therefore takes ownership
    // before start(), since the local pointer is gone when this function returns.
    auto quiz = context.scope().adopt(std::make_shared<InteraktifQuiz>(context, std::move(samples)));
    quiz->start();
}

} // namespace velunta::kuis_interaktif
