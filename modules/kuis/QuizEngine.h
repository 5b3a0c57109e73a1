#pragma once
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "common/module/SoundSource.h"
#include "common/widgets/ListenerBook.h"
#include "modules/kuis/QuizTypes.h"
#include "platform/core/EventLoop.h"
#include "platform/timeline/Clip.h"

namespace velunta {
class ModuleContext;
class ModuleLibrary;
class TextField;
} // namespace velunta

namespace velunta::kuis {

// Where an instance stores its score in the quiz record.
enum class ResultField { Diagnostik, Kuis4, Kuis41, Kuis42 };

// One row of the table of engine instances: what one question set is called and what it does.
struct QuizInstance {
    const char* prefix;          // "bi_": the instance's trace lines
    const char* screenLabel;     // its question screen
    QuestionTable table;         // ten rows
    const char* soalField;       // the question text field
    const char* scoreField;      // the score text field
    const char* continueButton;  // shown at the end of the set
    const char* continueHandler; // its handler's name, for the trace
    ResultField result;
    const char* nextLabel;       // where the continue button leads
    bool stopsMusic;             // the continue button stops the set's music (and forgets it)
    bool removesListeners;       // the continue button takes off every listener of the set
    const char* errorTag;        // "ERROR KUIS4": refused steps are traced; "": silently
};

// The three result sounds, made by the question screen from the module's library sounds.
struct ResultSounds {
    std::shared_ptr<ContentSound> benar;
    std::shared_ptr<ContentSound> salah;
    std::shared_ptr<ContentSound> selesai;
};

// One set of multiple-choice questions on a question screen: the questions in a random order,
// each with its five options in a random order; a click is judged by the option's text and
// answered by a feedback clip that grows in at (650, 400) with its sound; 10 points a right
// answer; at the end the score goes into the quiz record and the continue button shows.
//
// Each question is judged once: while a right or wrong feedback runs (about 2 s, until the next
// question shows), clicks on the options are ignored and the feedback is not restarted, so a
// question can add at most 10 and no score goes above 100.
class QuizEngine {
public:
    static constexpr int POINTS = 10;
    static constexpr int FEEDBACK_FRAMES = 60; // the counter runs out on the 61st step
    static constexpr double GROWTH = 0.1;

    // `screen` is the module's timeline: it holds the screen's objects by instance name and is
    // the display the feedback goes on top of. The module keeps the engine while the set runs.
    QuizEngine(ModuleContext& context, const ModuleLibrary& library, Clip& screen, QuizRecord& record,
               const QuizInstance& instance);
    ~QuizEngine();
    QuizEngine(const QuizEngine&) = delete;
    QuizEngine& operator=(const QuizEngine&) = delete;

    // `*_setup_awal`: a new set from the table, the first question shown, the answer buttons held
    // still and wired, the continue button wired and hidden. `music` is the screen's music, which
    // the continue button stops when the instance says so.
    void setupAwal(ResultSounds sounds, std::shared_ptr<SoundChannel> music);

    // `*_restart`, `*_acak_soal`, `*_tampilkan_soal`, `*_cek_jawaban`, `*_tampilkan_hasil`,
    // `*_gerak_hasil`; public for the tests, which drive a set step by step.
    void restart();
    void acakSoal();
    void tampilkanSoal();
    void cekJawaban(const DisplayObject& button);
    void tampilkanHasil(int kind);
    void gerakHasil();
    // The continue button's handler: leaves the set for the instance's next label.
    void lanjut();
    // `*_cleanup_hasil`: the feedback clip now shown goes, with its per-frame step.
    void cleanupHasil();
    // `*_cleanup`: the feedback, the result sound and every listener of the set.
    void cleanup();

    int nilai() const { return m_nilai; }
    int noSoal() const { return m_no_soal; }
    int maxSoal() const { return m_max_soal; }
    const std::vector<const QuestionRow*>& tempSoal() const { return m_temp_soal; }
    const std::array<std::string, OPTION_COUNT>& tempJawaban() const { return m_temp_jawaban; }
    // The feedback clip now shown, its kind (`tp`) and its frame counter (`waktu`).
    Clip* hasil() const { return m_hasil.get(); }
    int hasilKind() const { return m_tp; }
    int waktu() const { return m_waktu; }
    bool hasEnded() const { return m_ended; }

private:
    void refused(const std::string& what) const;
    bool feedbackRunning() const;
    void endOfSet();
    void writeScore();
    DisplayObject* object(const char* name) const;
    TextField* field(const char* name) const;
    Clip* answerButton(int slot) const;
    template <class T>
    void shuffle(std::vector<T>& items);

    ModuleContext& m_context;
    const ModuleLibrary& m_library;
    Clip& m_screen;
    QuizRecord& m_record;
    QuizInstance m_instance;

    std::vector<const QuestionRow*> m_temp_soal;
    std::array<std::string, OPTION_COUNT> m_temp_jawaban;
    int m_nilai { 0 };
    int m_no_soal { 0 };
    int m_max_soal { 0 };
    bool m_ended { false };

    ClipPtr m_hasil;
    EventLoop::Id m_hasil_step { 0 };
    int m_tp { 0 };
    int m_waktu { 0 };
    double m_hasil_scale { 0 }; // the feedback's scale, held as a 64-bit real

    ResultSounds m_sounds;
    std::shared_ptr<SoundChannel> m_channel_hasil;
    std::shared_ptr<SoundChannel> m_music;
    ListenerBook m_listeners;
};

} // namespace velunta::kuis
