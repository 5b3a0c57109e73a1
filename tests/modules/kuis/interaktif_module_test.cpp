// The interactive quiz as its timeline runs it: the introduction's entrances on the clock of
// narration 1, its continue button, the three sets on the shared answer buttons with their own
// music, and the closing screen's narrations.
#include "QuizRig.h"
#include "modules/kuis_interaktif/InteraktifQuiz.h"
#include "modules/kuis_interaktif/InteraktifSoal.h"
#include "platform/text/Utf8.h"

using namespace velunta;
using namespace velunta::kuis;
using namespace velunta::kuis_interaktif;
using namespace velunta::testing;

namespace {

std::span<const int16_t> samples(std::string_view) {
    static const std::vector<int16_t> music(22050 * 30); // each set's music, 30 s, played once
    return music;
}

const char* const PICTURES[] = { "pq_dekorasi_bunga.png", "pq_dekorasi_buku.png", "pq_visual_utama.png",
                                 "pq_pilih_terbaik.png",  "pq_mari_buktikan.png", "pq_semoga_benar.png" };

struct InteraktifRig : QuizRig {
    InteraktifRig() {
        quiz = scope.adopt(std::make_shared<InteraktifQuiz>(*context, samples));
        quiz->start();
    }
    Clip& timeline() const { return quiz->timeline(); }
    PictureHolder* holder(const char* role) const { return quiz->introduction()->card(role); }
    // Every picture of the page loaded, at its stand-in size.
    void loadPictures() {
        EXPECT_TRUE(pictures.complete("pq_bg.png", 1280, 720));
        const float sizes[][2] = { { 330, 245 }, { 240, 200 }, { 390, 590 }, { 710, 205 }, { 720, 220 }, { 620, 135 } };
        for (size_t i = 0; i < std::size(PICTURES); ++i)
            EXPECT_TRUE(pictures.complete(PICTURES[i], sizes[i][0], sizes[i][1])) << PICTURES[i];
    }
    // Frames until the clock reaches `ms`.
    void runTo(int64_t ms) {
        while (clock.nowMs() < ms)
            frame();
    }
    void toSet1() {
        ASSERT_TRUE(click("btn_lanjut_kuis"));
        ASSERT_TRUE(click("loginBtn"));
        type("txtNIS", "1");
        type("txtNama", "Dewi");
        type("txtKelas", "X");
        type("txtSekolah", "SMA 2");
        ASSERT_TRUE(click("btnMulaiKuis"));
    }
    void answer(int set, bool right) {
        ASSERT_NE(quiz->engine(set), nullptr);
        QuizRig::answer(timeline(), *quiz->engine(set), right, 3);
    }
    void playSet(int set, int right) {
        for (int n = 0; n < 10; ++n) {
            answer(set, n < right);
            frames(61);
        }
    }

    std::shared_ptr<InteraktifQuiz> quiz;
};

} // namespace

// The three tables in the forms their subjects ask for: five distinct options a row; set 1 with
// quoted excerpts, blank lines and one list of "•" lines; sets 2 and 3 short, without line breaks;
// in sets 1 and 3 one question whose five options are all sequences joined by "→".
TEST(InteraktifSoal, ThirtyQuestionsInTheirForms) {
    struct Form {
        const std::array<QuestionRow, 10>* table;
        int maxQuestion, maxOption;
        bool lineBreaks;
        int arrowQuestions, bulletQuestions;
    };
    const Form forms[] = {
        { &KUIS_SOAL, 342, 155, true, 1, 1 },
        { &KUIS1_SOAL, 168, 147, false, 0, 0 },
        { &KUIS2_SOAL, 163, 188, false, 1, 0 },
    };
    for (const Form& f : forms) {
        int arrows = 0, bullets = 0, breaks = 0;
        for (const QuestionRow& row : *f.table) {
            EXPECT_EQ(std::set<std::string>(row.begin() + 1, row.end()).size(), 5u) << row[0];
            EXPECT_LE(Utf8::length(row[0]), f.maxQuestion) << row[0];
            int arrowOptions = 0;
            for (int k = 1; k < 6; ++k) {
                EXPECT_LE(Utf8::length(row[k]), f.maxOption) << row[k];
                arrowOptions += std::string(row[k]).find("\u2192") != std::string::npos;
            }
            EXPECT_TRUE(arrowOptions == 0 || arrowOptions == 5) << row[0];
            arrows += arrowOptions == 5;
            bullets += std::string(row[0]).find("\n\u2022 ") != std::string::npos;
            breaks += std::string(row[0]).find('\n') != std::string::npos;
        }
        EXPECT_EQ(arrows, f.arrowQuestions);
        EXPECT_EQ(bullets, f.bulletQuestions);
        EXPECT_EQ(breaks > 0, f.lineBreaks);
    }
}

// Narration 1 that finishes loading 5 s after the page was built starts the clock then: the flower
// waits until 300 ms later, the "pilih terbaik" text until 13 s later; nothing moves before.
TEST(InteraktifQuiz, TheEntrancesCountFromTheStartOfNarrationOne) {
    InteraktifRig rig;
    rig.loadPictures();
    ASSERT_TRUE(rig.sounds.completeLoad("audio/bg_materi.mp3", 5000));
    rig.frame();
    PictureHolder* bunga = rig.holder("pqDekorBunga");
    EXPECT_FLOAT_EQ(rig.sounds.latest("audio/bg_materi.mp3")->volume, 0.2f);
    PictureHolder* bg = rig.quiz->introduction()->background();
    EXPECT_NEAR(bg->alpha(), 0.045, 1e-4) << "the background eases in as soon as it has loaded";
    EXPECT_NEAR(bg->scaleX() * 1280, 1280, 1e-3);
    rig.runTo(5000);
    EXPECT_FLOAT_EQ(bunga->alpha(), 0);
    ASSERT_TRUE(rig.sounds.completeLoad("audio/asesmen_formatif_1.mp3", 14000));
    const int64_t started = rig.clock.nowMs();
    EXPECT_DOUBLE_EQ(rig.sounds.latest("audio/asesmen_formatif_1.mp3")->volume, 1);
    while (rig.clock.nowMs() + 34 < started + 300) {
        rig.frame();
        EXPECT_FLOAT_EQ(bunga->alpha(), 0) << rig.clock.nowMs();
    }
    while (rig.clock.nowMs() < started + 300)
        rig.frame();
    EXPECT_GT(bunga->alpha(), 0) << "in the first frame at or after 300 ms";
    EXPECT_NEAR(bunga->x(), -90 + 90 * 0.1, 1e-3) << "from the left, one step of 0.1";
    PictureHolder* terbaik = rig.holder("pqTerbaik");
    while (rig.clock.nowMs() + 34 < started + 13000) {
        rig.frame();
        ASSERT_FLOAT_EQ(terbaik->alpha(), 0) << rig.clock.nowMs();
    }
    rig.runTo(started + 13000);
    EXPECT_GT(terbaik->alpha(), 0);
}

// "pop" waits at 0.35 of its fitted scale and stands at 0.415 after one step, its top-left corner
// still; "zoom" at 0.65; a picture of no width or height keeps scale 1; a picture that arrives long
// after its delay eases in the first frame after it arrives.
TEST(InteraktifQuiz, EntranceKindsAndLatePictures) {
    InteraktifRig rig;
    ASSERT_TRUE(rig.pictures.complete("pq_semoga_benar.png", 1240, 270)); // fits 620 x 135 at 0.5
    ASSERT_TRUE(rig.pictures.complete("pq_mari_buktikan.png", 0, 220));
    ASSERT_TRUE(rig.sounds.completeLoad("audio/asesmen_formatif_1.mp3", 30000));
    const int64_t started = rig.clock.nowMs();
    PictureHolder* semoga = rig.holder("pqSemoga");
    rig.runTo(started + 24500 - 34);
    EXPECT_FLOAT_EQ(semoga->alpha(), 0);
    rig.runTo(started + 24500);
    EXPECT_NEAR(semoga->scaleX(), 0.5 * 0.415, 1e-5);
    EXPECT_NEAR(semoga->scaleY(), 0.5 * 0.415, 1e-5);
    EXPECT_FLOAT_EQ(semoga->x(), 505);
    EXPECT_FLOAT_EQ(semoga->y(), 555);
    const LessonPage::Target* mari = rig.quiz->introduction()->target(rig.holder("pqMari"));
    ASSERT_NE(mari, nullptr);
    EXPECT_FLOAT_EQ(mari->scaleX, 1);

    // 20 s after narration 1 began, the "pilih terbaik" picture arrives: it eases at once.
    rig.runTo(started + 20000);
    ASSERT_TRUE(rig.pictures.complete("pq_pilih_terbaik.png", 710, 205));
    PictureHolder* terbaik = rig.holder("pqTerbaik");
    EXPECT_FLOAT_EQ(terbaik->alpha(), 0);
    rig.frame();
    EXPECT_NEAR(terbaik->alpha(), 0.1, 1e-5);
    EXPECT_NEAR(terbaik->x(), 455 + 90 * 0.9, 1e-3);
}

// Without narration 1 the clock never starts: background and music only, no picture ever, no
// narration 2; the continue button still leads on, and the page leaves nothing behind.
TEST(InteraktifQuiz, WithoutNarrationOneNoPictureEverEntersAndContinueStillWorks) {
    InteraktifRig rig;
    rig.loadPictures();
    ASSERT_TRUE(rig.sounds.completeLoad("audio/bg_materi.mp3", 5000));
    ASSERT_TRUE(rig.sounds.failLoad("audio/asesmen_formatif_1.mp3"));
    rig.runTo(60000);
    for (const char* role : { "pqDekorBunga", "pqDekorBuku", "pqVisual", "pqTerbaik", "pqMari", "pqSemoga" })
        EXPECT_FALSE(rig.holder(role)->visible() && rig.holder(role)->alpha() > 0) << role;
    EXPECT_FALSE(rig.sounds.loads.requested("audio/asesmen_formatif_2.mp3"));
    EXPECT_TRUE(rig.sounds.playing("audio/bg_materi.mp3"));
    ASSERT_TRUE(rig.click("btn_lanjut_kuis"));
    EXPECT_EQ(rig.timeline().currentLabel(), "identitas_kuis");
    EXPECT_FALSE(rig.timeline().isPlaying());
    EXPECT_EQ(rig.quiz->introduction()->container()->parent(), nullptr);
}

// Continue before anything has loaded: the identity screen, and loads that complete later play and
// show nothing; the introduction's sounds stop at once when continue comes mid-narration.
TEST(InteraktifQuiz, ContinueAtAnyMomentLeavesTheIntroductionSilentAndEmpty) {
    {
        InteraktifRig rig;
        ASSERT_TRUE(rig.click("btn_lanjut_kuis"));
        EXPECT_EQ(rig.timeline().currentFrame(), 2);
        EXPECT_EQ(rig.sounds.played("audio/bg_materi.mp3"), 1) << "the identity backsound alone";
        // A loader that answers even what was cancelled: the page plays and shows nothing.
        const size_t channels = rig.sounds.channels.size();
        rig.pictures.complete("pq_bg.png", 1280, 720, true);
        rig.sounds.loads.answer("audio/asesmen_formatif_1.mp3", true, [&](SoundSource::Done done) {
            done(std::make_shared<FakeSound>(rig.clock, 1000, false, rig.sounds.channels));
        });
        rig.frames(10);
        EXPECT_EQ(rig.sounds.channels.size(), channels);
        EXPECT_EQ(rig.quiz->introduction()->background()->parent(), nullptr);
    }
    InteraktifRig rig;
    rig.loadPictures();
    ASSERT_TRUE(rig.sounds.completeLoad("audio/bg_materi.mp3", 5000));
    ASSERT_TRUE(rig.sounds.completeLoad("audio/asesmen_formatif_1.mp3", 14000));
    rig.runTo(3000);
    FakeChannel* narasi = rig.sounds.latest("audio/asesmen_formatif_1.mp3");
    FakeChannel* introBg = rig.sounds.latest("audio/bg_materi.mp3");
    ASSERT_TRUE(rig.click("btn_lanjut_kuis"));
    EXPECT_TRUE(narasi->stopped);
    EXPECT_TRUE(introBg->stopped);
    EXPECT_TRUE(rig.sounds.playing("audio/bg_materi.mp3")) << "the identity backsound";
}

// The sets: set 1's music once at 0.2 with the identity backsound stopped; set 2's at 0.1, one
// feedback a click on the shared buttons; set 3's music on over the recap, stopped on "kuis5".
TEST(InteraktifQuiz, EachSetHasItsMusicAndItsOwnListenersOnTheSharedButtons) {
    InteraktifRig rig;
    rig.toSet1();
    EXPECT_EQ(rig.timeline().currentLabel(), "kuis4");
    FakeChannel* bgkuis41 = rig.sounds.latest("carried:bgkuis41");
    ASSERT_NE(bgkuis41, nullptr);
    EXPECT_EQ(bgkuis41->loops, 1);
    EXPECT_DOUBLE_EQ(bgkuis41->volume, 0.2);
    EXPECT_FALSE(rig.sounds.playing("audio/bg_materi.mp3"));
    DisplayObject* button = rig.timeline().getChildByName("jawaban_1");
    rig.playSet(0, 7);
    EXPECT_EQ(rig.quiz->record().hasil_nilai_kuis4, 70);
    ASSERT_TRUE(rig.click("btn_lanjut_kuis4"));
    EXPECT_TRUE(bgkuis41->stopped);
    EXPECT_EQ(rig.timeline().currentLabel(), "kuis41");
    EXPECT_EQ(rig.timeline().getChildByName("jawaban_1"), button) << "the same buttons";
    EXPECT_DOUBLE_EQ(rig.sounds.latest("carried:bgkuis42")->volume, 0.1);

    const int feedbacks = rig.sounds.played("carried:suara_benar") + rig.sounds.played("carried:suara_salah");
    rig.answer(1, true);
    EXPECT_EQ(rig.sounds.played("carried:suara_benar") + rig.sounds.played("carried:suara_salah"), feedbacks + 1);
    EXPECT_EQ(rig.textOf("kuis1_score_txt"), "10");
    rig.frames(61);
    for (int n = 1; n < 10; ++n) {
        rig.answer(1, n < 8);
        rig.frames(61);
    }
    ASSERT_TRUE(rig.click("btn_lanjut_kuis14"));
    rig.playSet(2, 5);
    ASSERT_TRUE(rig.click("btn_lanjut_kuis24"));
    EXPECT_EQ(rig.timeline().currentLabel(), "rekap_nilai");
    EXPECT_EQ(rig.textOf("txtRata2"), "66.67");
    EXPECT_TRUE(rig.sounds.playing("carried:bgkuis43"));
    rig.timeline().gotoAndStop("kuis5");
    EXPECT_FALSE(rig.sounds.playing("carried:bgkuis43"));
}

// The closing screen: its backsound at 0.2, narration 3, then narration 4; a missing narration 3
// starts narration 4 in the same frame, one failing later starts it then; both missing: only the
// backsound.
TEST(InteraktifQuiz, TheClosingNarrationsFollowOneAnotherWhateverIsMissing) {
    struct Case {
        const char* name;
        std::set<std::string> missing;
        bool failThree;
    };
    const Case cases[] = {
        { "both there", {}, false },
        { "narration 3 missing", { "audio/asesmen_formatif_3.mp3" }, false },
        { "narration 3 broken", {}, true },
        { "both missing", { "audio/asesmen_formatif_3.mp3", "audio/asesmen_formatif_4.mp3" }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        InteraktifRig rig;
        rig.files.missing = c.missing;
        rig.timeline().gotoAndStop("kuis5");
        EXPECT_DOUBLE_EQ(rig.sounds.latest("audio/bg_materi.mp3")->volume, 0.2);
        EXPECT_EQ(rig.sounds.latest("audio/bg_materi.mp3")->loops, 9999);
        const bool three = !c.missing.count("audio/asesmen_formatif_3.mp3");
        const bool four = !c.missing.count("audio/asesmen_formatif_4.mp3");
        EXPECT_EQ(rig.sounds.played("audio/asesmen_formatif_3.mp3"), three ? 1 : 0);
        EXPECT_EQ(rig.sounds.played("audio/asesmen_formatif_4.mp3"), !three && four ? 1 : 0) << "in the same frame";
        if (c.failThree) {
            ASSERT_TRUE(rig.sounds.failOpen("audio/asesmen_formatif_3.mp3"));
            EXPECT_EQ(rig.sounds.played("audio/asesmen_formatif_4.mp3"), 1);
        } else if (three) {
            rig.frames(8000 / 33 + 2); // the open sounds last 8 s here
            EXPECT_EQ(rig.sounds.played("audio/asesmen_formatif_4.mp3"), four ? 1 : 0);
        }
        rig.frames(600);
        EXPECT_TRUE(rig.sounds.playing("audio/bg_materi.mp3"));
        EXPECT_LE(rig.sounds.played("audio/asesmen_formatif_4.mp3"), 1);
    }
}
