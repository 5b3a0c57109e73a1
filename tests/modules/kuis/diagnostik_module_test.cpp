// The diagnostic quiz as its timeline runs it: the 2 s introduction, the identity screen, the
// question set, the recap against the stand-in server and the closing screen, with the sounds of
// each screen, and an unload at any moment.
#include "QuizRig.h"
#include "modules/kuis_diagnostik/DiagnostikQuiz.h"
#include "modules/kuis_diagnostik/DiagnostikSoal.h"

using namespace velunta;
using namespace velunta::kuis;
using namespace velunta::kuis_diagnostik;
using namespace velunta::testing;

namespace {

// The module's carried sounds as silence of plausible lengths: the narration runs past 2 s.
std::span<const int16_t> samples(std::string_view name) {
    static const std::vector<int16_t> narration(22050 * 4), music(22050 * 16), effect(22050);
    if (name == "pengantar")
        return narration;
    if (name == "bg_kuispengantar")
        return music;
    return effect;
}

struct DiagnostikRig : QuizRig {
    explicit DiagnostikRig(std::set<std::string> missing = {}, const SchoolServer* server = nullptr) {
        files.missing = std::move(missing);
        if (server)
            useServer(server->host());
        quiz = scope.adopt(std::make_shared<DiagnostikQuiz>(*context, samples));
        quiz->start();
    }
    Clip& timeline() const { return quiz->timeline(); }
    void toIdentity() {
        while (timeline().currentFrame() < FRAME_IDENTITAS)
            frame();
    }
    void toQuestions(const std::string& nis = "12345") {
        toIdentity();
        ASSERT_TRUE(click("loginBtn"));
        type("txtNIS", nis);
        type("txtNama", "  Budi Santoso ");
        type("txtKelas", "X IPA 1");
        type("txtSekolah", "SMA Negeri 1");
        ASSERT_TRUE(click("btnMulaiKuis"));
    }
    void answer(bool right) {
        ASSERT_NE(quiz->engine(), nullptr);
        QuizRig::answer(timeline(), *quiz->engine(), right);
    }
    void toRecap(int rightAnswers) {
        toQuestions();
        for (int n = 0; n < 10; ++n) {
            answer(n < rightAnswers);
            frames(61);
        }
        ASSERT_TRUE(click("replayBtn"));
    }
    FakeChannel* channel(const std::string& source) { return sounds.latest(source); }

    std::shared_ptr<DiagnostikQuiz> quiz;
};

} // namespace

TEST(DiagnostikSoal, TenQuestionsOfFiveDistinctOptionsWithBlankLinesAndQuotes) {
    int blankLines = 0, quotes = 0;
    for (const QuestionRow& row : BI_SOAL) {
        std::set<std::string> options(row.begin() + 1, row.end());
        EXPECT_EQ(options.size(), 5u) << row[0];
        EXPECT_LE(std::string(row[0]).size(), 360u) << row[0];
        for (int k = 1; k < 6; ++k)
            EXPECT_LE(std::string(row[k]).size(), 110u) << row[k];
        blankLines += std::string(row[0]).find("\n\n") != std::string::npos;
        quotes += std::string(row[0]).find('"') != std::string::npos;
    }
    EXPECT_EQ(blankLines, 9);
    EXPECT_EQ(quotes, 2);
}

// The introduction plays 60 frames and the timeline stops on the identity screen 2 s in; its
// narration and backsound go on there under the identity backsound.
TEST(DiagnostikQuiz, TheIntroductionLastsTwoSecondsAndItsSoundsGoOnUnderTheIdentityScreen) {
    DiagnostikRig rig;
    EXPECT_EQ(rig.timeline().currentFrame(), 1);
    ASSERT_NE(rig.channel("carried:pengantar"), nullptr);
    EXPECT_DOUBLE_EQ(rig.channel("carried:pengantar")->volume, 1);
    EXPECT_EQ(rig.channel("carried:pengantar")->loops, 1);
    ASSERT_NE(rig.channel("audio/bg_diagnostik.mp3"), nullptr) << "played at once, while it loads";
    EXPECT_DOUBLE_EQ(rig.channel("audio/bg_diagnostik.mp3")->volume, 0.2);
    EXPECT_EQ(rig.channel("audio/bg_diagnostik.mp3")->loops, 9999);
    rig.frames(59);
    EXPECT_EQ(rig.timeline().currentFrame(), 60);
    EXPECT_EQ(rig.channel("audio/bg_materi.mp3"), nullptr);
    rig.frame();
    EXPECT_EQ(rig.clock.nowMs(), 2000);
    EXPECT_EQ(rig.timeline().currentFrame(), FRAME_IDENTITAS);
    EXPECT_FALSE(rig.timeline().isPlaying());
    EXPECT_DOUBLE_EQ(rig.channel("audio/bg_materi.mp3")->volume, 0.2);
    EXPECT_TRUE(rig.sounds.playing("carried:pengantar"));
    EXPECT_TRUE(rig.sounds.playing("audio/bg_diagnostik.mp3"));
    rig.frames(30);
    EXPECT_EQ(rig.timeline().currentFrame(), FRAME_IDENTITAS);
}

// Without the introduction backsound only the narration plays; the trace says where it was sought.
TEST(DiagnostikQuiz, AMissingIntroductionBacksoundIsTracedAndLeftOut) {
    TraceCapture trace;
    DiagnostikRig rig({ "audio/bg_diagnostik.mp3" });
    EXPECT_TRUE(trace.has("BG DIAGNOSTIK PATH: /store/content/audio/bg_diagnostik.mp3"));
    EXPECT_TRUE(trace.has("BG DIAGNOSTIK TIDAK DITEMUKAN: /store/content/audio/bg_diagnostik.mp3"));
    EXPECT_EQ(rig.channel("audio/bg_diagnostik.mp3"), nullptr);
    EXPECT_TRUE(rig.sounds.playing("carried:pengantar"));
    rig.toQuestions();
    EXPECT_EQ(rig.timeline().currentLabel(), "quiz_diagnostik");
}

// A valid start leads to "quiz_diagnostik": the introduction backsound stops, the question music
// plays over the identity backsound, and the record holds the trimmed identity.
TEST(DiagnostikQuiz, TheQuestionScreenStopsTheIntroductionBacksoundAndPlaysItsMusic) {
    DiagnostikRig rig;
    rig.toQuestions(" 123 ");
    EXPECT_EQ(rig.timeline().currentLabel(), "quiz_diagnostik");
    EXPECT_EQ(rig.quiz->record().hasil_nis, "123");
    EXPECT_EQ(rig.quiz->record().hasil_nama, "Budi Santoso");
    EXPECT_TRUE(rig.channel("audio/bg_diagnostik.mp3")->stopped);
    ASSERT_NE(rig.channel("carried:bg_kuispengantar"), nullptr);
    EXPECT_DOUBLE_EQ(rig.channel("carried:bg_kuispengantar")->volume, 0.2);
    EXPECT_EQ(rig.channel("carried:bg_kuispengantar")->loops, 9999);
    EXPECT_TRUE(rig.sounds.playing("audio/bg_materi.mp3"));
    EXPECT_EQ(rig.textOf("bi_score_txt"), "0");
    EXPECT_EQ(rig.quiz->engine()->maxSoal(), 10);
}

// Seven right answers: the recap shows 70, the server stores the trimmed identity and "70", and
// OK on "Nilai Terkirim" leads to "quiz_ending", whose closing sound plays once at 1 over its
// backsound at 0.2.
TEST(DiagnostikQuiz, ARecapSentAndConfirmedLeadsToTheClosingScreen) {
    SchoolServer server;
    DiagnostikRig rig({}, &server);
    rig.toRecap(7);
    EXPECT_EQ(rig.timeline().currentLabel(), "rekap_nilai");
    EXPECT_TRUE(rig.channel("carried:bg_kuispengantar")->stopped);
    EXPECT_EQ(rig.textOf("txtNilaiKuisDiagnostik"), "70");
    EXPECT_EQ(rig.textOf("txtRekapNama"), "Budi Santoso");
    ASSERT_TRUE(rig.click("btnKirimNilai"));
    ASSERT_TRUE(rig.click("okBtn"));
    ASSERT_TRUE(rig.settle([&] { return !rig.quiz->submission().sedangKirimNilai(); }));
    EXPECT_EQ(rig.textOf("judulTxt"), "Nilai Terkirim");
    auto posted = server.scores(SchoolApi::SAVE_DIAGNOSTIK);
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(*posted[0].field("nama"), "Budi Santoso");
    EXPECT_EQ(*posted[0].field("nilai"), "70");
    EXPECT_EQ(server.storedScores(), 1);
    ASSERT_TRUE(rig.click("okBtn"));
    EXPECT_EQ(rig.timeline().currentLabel(), "quiz_ending");
    ASSERT_NE(rig.channel("audio/bg_diagnostik3.mp3"), nullptr);
    EXPECT_DOUBLE_EQ(rig.channel("audio/bg_diagnostik3.mp3")->volume, 1);
    EXPECT_EQ(rig.channel("audio/bg_diagnostik3.mp3")->loops, 1);
    EXPECT_DOUBLE_EQ(rig.channel("audio/bg_diagnostik2.mp3")->volume, 0.2);
    EXPECT_EQ(rig.channel("audio/bg_diagnostik2.mp3")->loops, 9999);
    EXPECT_TRUE(rig.sounds.playing("audio/bg_materi.mp3"));
}

// The shell's unload at any moment, here in the middle of a feedback: every channel stops and no
// step of the quiz runs afterwards.
TEST(DiagnostikQuiz, AnUnloadMidFeedbackSilencesEverythingAndNothingRunsAfter) {
    DiagnostikRig rig;
    rig.toQuestions();
    rig.answer(true);
    rig.frames(5);
    ASSERT_NE(rig.quiz->engine()->hasil(), nullptr);
    const int before = rig.quiz->engine()->noSoal();
    rig.scope.stopAll();
    for (size_t i = 0; i < rig.sounds.channels.size(); ++i)
        EXPECT_TRUE(rig.sounds.channels[i]->stopped || rig.sounds.channels[i]->ended) << rig.sounds.sources[i];
    const size_t played = rig.sounds.channels.size();
    rig.frames(120);
    EXPECT_EQ(rig.quiz->engine()->noSoal(), before);
    EXPECT_EQ(rig.sounds.channels.size(), played);
    rig.scope.releaseAll();
    rig.quiz.reset();
    rig.frames(5);
}
