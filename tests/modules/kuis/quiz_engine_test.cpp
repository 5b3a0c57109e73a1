// The quiz engine on a question screen of its own: shuffles, judging by text, the feedback's
// growth and timing, one judgement per question, the end of a set and its continue button.
#include <cmath>
#include <random>

#include "QuizRig.h"
#include "modules/kuis/QuizArt.h"
#include "modules/kuis/QuizEngine.h"
#include "platform/timeline/ModuleLibrary.h"
#include "platform/timeline/TimelineBuilder.h"

using namespace velunta;
using namespace velunta::kuis;
using namespace velunta::testing;

namespace {

// Ten rows whose options say what they are: "benar 3" is the right option of "Soal 3".
const std::array<QuestionRow, 10> TABLE { {
    { "Soal 1", "benar 1", "salah 1a", "salah 1b", "salah 1c", "salah 1d" },
    { "Soal 2", "benar 2", "salah 2a", "salah 2b", "salah 2c", "salah 2d" },
    { "Soal 3", "benar 3", "salah 3a", "salah 3b", "salah 3c", "salah 3d" },
    { "Soal 4", "benar 4", "salah 4a", "salah 4b", "salah 4c", "salah 4d" },
    { "Soal 5", "benar 5", "salah 5a", "salah 5b", "salah 5c", "salah 5d" },
    { "Soal 6", "benar 6", "salah 6a", "salah 6b", "salah 6c", "salah 6d" },
    { "Soal 7", "benar 7", "salah 7a", "salah 7b", "salah 7c", "salah 7d" },
    { "Soal 8", "benar 8", "salah 8a", "salah 8b", "salah 8c", "salah 8d" },
    { "Soal 9", "benar 9", "salah 9a", "salah 9b", "salah 9c", "salah 9d" },
    { "Soal 10", "benar 10", "salah 10a", "salah 10b", "salah 10c", "salah 10d" },
} };

QuizInstance instance(bool interactive) {
    return { interactive ? "kuis2_" : "bi_", "soal", TABLE, "soal_txt", "score_txt", "lanjutBtn", "lanjutKlik",
             interactive ? ResultField::Kuis42 : ResultField::Diagnostik, "next", !interactive, interactive,
             interactive ? "ERROR KUIS42" : "" };
}

struct EngineRig : QuizRig {
    explicit EngineRig(bool interactive = false) : inst(instance(interactive)) {
        art::addQuizClips(library);
        TimelineBuilder b(2);
        b.label(1, "soal").label(2, "next");
        art::placeAnswerButtons(b, 1, 2);
        art::placeQuestionTexts(b, 1, 1, { "Kuis", "soal_txt", "score_txt", "lanjutBtn" });
        b.script(1, [](Clip& c) { c.stop(); });
        b.script(2, [this](Clip& c) {
            c.stop();
            ++arrivals;
        });
        screen = std::make_shared<Clip>(b.build());
        root->addChild(screen);
        screen->tick();
        engine = std::make_unique<QuizEngine>(*context, library, *screen, record, inst);
        music = std::make_shared<FakeChannel>(clock, 60000, 1, 0.2);
        ResultSounds rs { context->carriedSound(SAMPLES, "suara_benar"), context->carriedSound(SAMPLES, "suara_salah"),
                          context->carriedSound(SAMPLES, "suara_selesai") };
        engine->setupAwal(std::move(rs), music);
    }
    ~EngineRig() { engine.reset(); }

    std::string question() const { return textOf("soal_txt"); }
    // The button showing `option` now.
    Clip* buttonWith(const std::string& option) {
        for (int k = 1; k <= OPTION_COUNT; ++k) {
            auto* b = dynamic_cast<Clip*>(screen->getChildByName("jawaban_" + std::to_string(k)));
            if (b && b->getChildByName("jawaban_txt")->textContent() == option)
                return b;
        }
        return nullptr;
    }
    // Clicks the option's text, as a student does; the click bubbles to its button.
    void answer(const std::string& option) {
        Clip* b = buttonWith(option);
        ASSERT_NE(b, nullptr) << option << " is not shown";
        click(*b->getChildByName("jawaban_txt"));
    }
    std::string right() const { return "benar " + question().substr(5); }
    std::string wrong() const { return "salah " + question().substr(5) + "a"; }
    // Frames until the next question shows (or the set ends).
    void runOutFeedback() { frames(QuizEngine::FEEDBACK_FRAMES + 1); }

    static constexpr int16_t SAMPLE_DATA[2205] {};
    static inline const std::span<const int16_t> SAMPLES { SAMPLE_DATA };

    QuizInstance inst;
    ModuleLibrary library;
    QuizRecord record;
    ClipPtr screen;
    std::unique_ptr<QuizEngine> engine;
    std::shared_ptr<FakeChannel> music;
    int arrivals { 0 };
};

} // namespace

// The working order is the table's rows shuffled by drawing, for each position i in turn, a
// position j from all n (the visited ones included) and swapping them; the five options of each
// question shown are shuffled the same way. A seeded source gives the same draws.
TEST(QuizEngine, ShufflesRowsAndOptionsByDrawingFromEveryPosition) {
    EngineRig rig;
    std::mt19937_64 rng(0x5eed); // the loop's default seed
    std::uniform_real_distribution<double> uniform(0.0, 1.0);
    auto shuffle = [&](auto& items) {
        for (size_t i = 0; i < items.size(); ++i)
            std::swap(items[i], items[static_cast<size_t>(std::floor(uniform(rng) * double(items.size())))]);
    };
    std::vector<const QuestionRow*> rows;
    for (const QuestionRow& r : TABLE)
        rows.push_back(&r);
    shuffle(rows);
    EXPECT_EQ(rig.engine->tempSoal(), rows);
    std::vector<std::string> options((*rows[0]).begin() + 1, (*rows[0]).end());
    shuffle(options);
    EXPECT_EQ(std::vector<std::string>(rig.engine->tempJawaban().begin(), rig.engine->tempJawaban().end()), options);
    EXPECT_EQ(rig.question(), (*rows[0])[0]);
    EXPECT_EQ(rig.buttonWith(options[2])->name(), "jawaban_3");
    EXPECT_EQ(rig.textOf("score_txt"), "0");
    EXPECT_FALSE(rig.find("lanjutBtn")->visible());
}

// Ten right answers give 100 and ten wrong ones 0; judging follows the option's text wherever the
// shuffle put it, and a wrong answer leaves the score text as it was.
TEST(QuizEngine, JudgesByTextWhateverButtonHoldsIt) {
    for (bool rightAnswers : { true, false }) {
        SCOPED_TRACE(rightAnswers ? "right" : "wrong");
        EngineRig rig;
        std::set<std::string> seen, slots;
        for (int n = 0; n < 10; ++n) {
            seen.insert(rig.question());
            const std::string option = rightAnswers ? rig.right() : rig.wrong();
            slots.insert(rig.buttonWith(option)->name());
            rig.answer(option);
            EXPECT_EQ(rig.textOf("score_txt"), std::to_string(rightAnswers ? 10 * (n + 1) : 0));
            EXPECT_EQ(rig.engine->hasilKind(), rightAnswers ? 1 : 2);
            rig.runOutFeedback();
        }
        EXPECT_EQ(seen.size(), 10u) << "every row once";
        EXPECT_GT(slots.size(), 1u) << "the right option moved between buttons";
        EXPECT_TRUE(rig.engine->hasEnded());
        EXPECT_EQ(rig.record.hasil_nilai_diagnostik, rightAnswers ? 100 : 0);
        EXPECT_EQ(rig.sounds.played(rightAnswers ? "carried:suara_benar" : "carried:suara_salah"), 10);
    }
}

// The feedback clip grows by 0.1 a frame from 0.1 (the test before the addition carries it to
// about 1.1), sits at (650, 400) on top of the screen, and leaves in the 61st frame after the
// click, the frame the next question shows in.
TEST(QuizEngine, FeedbackGrowsInAndRunsOutOnTheSixtyFirstFrame) {
    EngineRig rig;
    const std::string first = rig.question();
    rig.answer(rig.right());
    Clip* hasil = rig.engine->hasil();
    ASSERT_NE(hasil, nullptr);
    EXPECT_EQ(hasil->currentFrame(), 1);
    EXPECT_EQ(rig.screen->getChildIndex(hasil), rig.screen->numChildren() - 1);
    EXPECT_FLOAT_EQ(hasil->x(), 650);
    EXPECT_FLOAT_EQ(hasil->y(), 400);
    EXPECT_NEAR(hasil->scaleX(), 0.1, 1e-6);
    rig.frames(9);
    EXPECT_NEAR(hasil->scaleX(), 1.0, 1e-6) << "just below 1 in a 64-bit real, so it grows once more";
    rig.frame();
    EXPECT_NEAR(hasil->scaleX(), 1.1, 1e-6);
    EXPECT_NEAR(hasil->scaleY(), 1.1, 1e-6);
    rig.frames(50);
    EXPECT_EQ(rig.engine->hasil(), hasil) << "still shown 60 frames after the click";
    EXPECT_EQ(rig.question(), first);
    const std::string hasilName = hasil->name();
    ASSERT_FALSE(hasilName.empty());
    rig.frame(); // the clip is taken off and released at the end of this turn: no use of it after
    EXPECT_EQ(rig.engine->hasil(), nullptr);
    EXPECT_EQ(rig.screen->childByNameDeep(hasilName), nullptr);
    EXPECT_NE(rig.question(), first);
    EXPECT_EQ(rig.engine->noSoal(), 1);
}

// Each question is judged once: a second click within its feedback, on the right option or on
// another, changes neither the score nor the feedback, nor when the next question comes.
TEST(QuizEngine, AQuestionIsJudgedOnceWhileItsFeedbackRuns) {
    struct Case {
        const char* name;
        bool firstRight;
        bool secondRight;
        int score;
        int kind;
    };
    const Case cases[] = {
        { "right twice", true, true, 10, 1 },
        { "wrong then right", false, true, 0, 2 },
        { "right then wrong", true, false, 10, 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EngineRig rig;
        const std::string first = rig.question();
        const std::string second = c.secondRight ? rig.right() : "salah " + first.substr(5) + "b";
        rig.answer(c.firstRight ? rig.right() : rig.wrong());
        Clip* hasil = rig.engine->hasil();
        rig.frames(30);
        rig.answer(second);
        EXPECT_EQ(rig.engine->hasil(), hasil);
        EXPECT_EQ(rig.engine->hasilKind(), c.kind);
        EXPECT_EQ(rig.engine->nilai(), c.score);
        EXPECT_EQ(rig.textOf("score_txt"), std::to_string(c.score));
        rig.frames(31);
        EXPECT_NE(rig.question(), first) << "the next question 61 frames after the first click";
        EXPECT_EQ(rig.sounds.played("carried:suara_benar") + rig.sounds.played("carried:suara_salah"), 1);
    }
}

// After the tenth feedback: the score in the record, the finished feedback with its sound, the
// continue button; clicks on the options change nothing; the continue button removes the feedback,
// stops the result sound and the screen's music, and leads to the next label.
TEST(QuizEngine, TheEndOfASetStoresTheScoreAndTheContinueButtonLeavesIt) {
    EngineRig rig;
    for (int n = 0; n < 10; ++n) {
        rig.answer(n == 4 ? rig.wrong() : rig.right());
        rig.runOutFeedback();
    }
    EXPECT_TRUE(rig.engine->hasEnded());
    EXPECT_EQ(rig.record.hasil_nilai_diagnostik, 90);
    ASSERT_NE(rig.engine->hasil(), nullptr);
    EXPECT_EQ(rig.engine->hasilKind(), 3);
    EXPECT_EQ(rig.engine->hasil()->currentFrame(), 3);
    ASSERT_NE(rig.sounds.latest("carried:suara_selesai"), nullptr);
    EXPECT_TRUE(rig.find("lanjutBtn")->visible());
    rig.frames(200);
    EXPECT_NE(rig.engine->hasil(), nullptr) << "the finished feedback stays";
    EXPECT_NEAR(rig.engine->hasil()->scaleX(), 1.1, 1e-6);

    rig.engine->cekJawaban(*rig.screen->getChildByName("jawaban_1"));
    rig.click(*rig.screen->getChildByName("jawaban_5"));
    EXPECT_EQ(rig.engine->nilai(), 90);
    EXPECT_EQ(rig.engine->hasilKind(), 3);

    FakeChannel* selesai = rig.sounds.latest("carried:suara_selesai");
    Clip* hasil = rig.engine->hasil();
    ASSERT_TRUE(rig.click("lanjutBtn"));
    EXPECT_EQ(rig.arrivals, 1);
    EXPECT_EQ(rig.screen->currentLabel(), "next");
    EXPECT_EQ(hasil->parent(), nullptr);
    EXPECT_TRUE(selesai->stopped);
    EXPECT_TRUE(rig.music->stopped);
}

// The interactive set 3: its end stores its score and the unrounded average of the three sets;
// its continue button takes every listener of the answer buttons and of itself off (the buttons
// live on), leaves the music playing, and its refused steps are traced.
TEST(QuizEngine, TheLastInteractiveSetStoresTheAverageAndTakesItsListenersOff) {
    TraceCapture trace;
    EngineRig rig(true);
    rig.record.hasil_nilai_kuis4 = 70;
    rig.record.hasil_nilai_kuis41 = 80;
    for (int n = 0; n < 10; ++n) {
        rig.answer(n < 5 ? rig.right() : rig.wrong());
        rig.runOutFeedback();
    }
    EXPECT_EQ(rig.record.hasil_nilai_kuis42, 50);
    EXPECT_DOUBLE_EQ(rig.record.hasil_rata2, 200.0 / 3);
    EXPECT_TRUE(trace.has("RATA-RATA : 66.66666666666667"));

    rig.engine->cekJawaban(*rig.screen->getChildByName("jawaban_2"));
    EXPECT_TRUE(trace.has("ERROR KUIS42: state jawaban tidak valid."));

    DisplayObject* button = rig.screen->getChildByName("jawaban_1");
    ASSERT_TRUE(rig.click("lanjutBtn"));
    EXPECT_EQ(rig.arrivals, 1);
    EXPECT_FALSE(rig.music->stopped);
    ASSERT_EQ(rig.screen->getChildByName("jawaban_1"), button) << "the same button on the next frame";
    for (const char* type : { events::CLICK, events::MOUSE_OVER, events::MOUSE_OUT })
        EXPECT_FALSE(button->hasEventListener(type)) << type;
}

// Refused steps of an instance that traces them: a slot outside 0 to 4, a question index outside
// the working order.
TEST(QuizEngine, RefusedStepsChangeNothingAndAreTracedByTheInstancesThatSaySo) {
    TraceCapture trace;
    EngineRig rig(true);
    Container stray;
    stray.setName("jawaban_9");
    rig.engine->cekJawaban(stray);
    EXPECT_TRUE(trace.has("ERROR KUIS42: index jawaban tidak valid: 8"));
    EXPECT_EQ(rig.engine->hasil(), nullptr);
    EXPECT_EQ(rig.engine->nilai(), 0);

    EngineRig silent;
    const size_t before = trace.lines.size();
    silent.engine->cekJawaban(stray);
    for (size_t i = before; i < trace.lines.size(); ++i)
        EXPECT_EQ(trace.lines[i].find("ERROR"), std::string::npos) << trace.lines[i];
}
