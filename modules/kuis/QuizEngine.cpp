/*
 * Runs one question set on a screen whose objects it finds by instance name. setupAwal() shuffles
 * the questions, shows the first and wires the buttons; a click goes to cekJawaban(), which scores
 * it and starts the feedback. From there the per-frame step gerakHasil() drives the set: when its
 * counter runs out it shows the next question or calls endOfSet(), which stores the score and
 * reveals the continue button. lanjut() then cleans up and moves the timeline on. The feedback
 * clip, its kind and its counter together decide whether a click counts.
 */
#include "modules/kuis/QuizEngine.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/module/ModuleContext.h"
#include "modules/kuis/QuizArt.h"
#include "platform/core/Log.h"
#include "platform/module/ModuleScope.h"
#include "platform/text/TextField.h"
#include "platform/timeline/ModuleLibrary.h"

namespace velunta::kuis {

namespace {

constexpr const char* ANSWER_PREFIX = "jawaban_";

double& resultOf(QuizRecord& record, ResultField field) {
    switch (field) {
    case ResultField::Kuis4:
        return record.hasil_nilai_kuis4;
    case ResultField::Kuis41:
        return record.hasil_nilai_kuis41;
    case ResultField::Kuis42:
        return record.hasil_nilai_kuis42;
    case ResultField::Diagnostik:
        break;
    }
    return record.hasil_nilai_diagnostik;
}

// The Kuis42 summary reads the scores and the average from the record instead of using `score`, so
// the record must be filled in before this call.
void endLog(const QuizRecord& r, ResultField field, int score) {
    const std::string nilai = std::to_string(score);
    auto identity = [&r] {
        trace("NIS       : ", r.hasil_nis);
        trace("NAMA      : ", r.hasil_nama);
        trace("KELAS     : ", r.hasil_kelas);
        trace("SEKOLAH   : ", r.hasil_sekolah);
    };
    const std::string line32(32, '=');
    switch (field) {
    case ResultField::Diagnostik:
        trace(line32);
        trace("KUIS DIAGNOSTIK SELESAI");
        identity();
        trace("NILAI DIAGNOSTIK : ", nilai);
        trace(line32);
        break;
    case ResultField::Kuis4:
        trace(line32);
        trace("KUIS4 SELESAI");
        identity();
        trace("NILAI KUIS4 : ", nilai);
        trace(line32);
        break;
    case ResultField::Kuis41:
        trace("NILAI KUIS41: ", nilai);
        break;
    case ResultField::Kuis42: {
        const std::string line30(30, '=');
        trace(line30);
        trace("HASIL AKHIR KUIS");
        trace("NIS       : ", r.hasil_nis);
        trace("NAMA      : ", r.hasil_nama);
        trace("KUIS4     : ", wholeText(r.hasil_nilai_kuis4));
        trace("KUIS41    : ", wholeText(r.hasil_nilai_kuis41));
        trace("KUIS42    : ", wholeText(r.hasil_nilai_kuis42));
        trace("RATA-RATA : ", fullText(r.hasil_rata2));
        trace(line30);
        break;
    }
    }
}

} // namespace

QuizEngine::QuizEngine(ModuleContext& context, const ModuleLibrary& library, Clip& screen, QuizRecord& record,
                       const QuizInstance& instance)
    : m_context(context), m_library(library), m_screen(screen), m_record(record), m_instance(instance) {}

// The frame handler captures this engine, so it must not stay registered after the engine is gone.
QuizEngine::~QuizEngine() {
    if (m_hasil_step)
        m_context.scope().removeFrameHandler(m_hasil_step);
}

DisplayObject* QuizEngine::object(const char* name) const { return m_screen.getChildByName(name); }

TextField* QuizEngine::field(const char* name) const { return dynamic_cast<TextField*>(object(name)); }

// Slots count from 0 and instance names from 1: slot 0 is jawaban_1.
Clip* QuizEngine::answerButton(int slot) const {
    return dynamic_cast<Clip*>(object((ANSWER_PREFIX + std::to_string(slot + 1)).c_str()));
}

void QuizEngine::refused(const std::string& what) const {
    if (*m_instance.errorTag)
        trace(std::string(m_instance.errorTag) + ": ", what);
}

template <class T>
void QuizEngine::shuffle(std::vector<T>& items) {
    // Every step draws from all n positions, the visited ones included.
    const size_t n = items.size();
    for (size_t i = 0; i < n; ++i) {
        // With n = 10 a draw of 0.37 picks index 3. The minimum keeps a draw of exactly 1 inside
        // the list. An empty list never enters the loop, so n - 1 cannot wrap around here.
        const size_t j = std::min(n - 1, static_cast<size_t>(std::floor(m_context.random() * static_cast<double>(n))));
        std::swap(items[i], items[j]);
    }
}

void QuizEngine::setupAwal(ResultSounds sounds, std::shared_ptr<SoundChannel> music) {
    m_sounds = std::move(sounds);
    m_music = std::move(music);
    // The questions must be drawn before one can be shown; restart() itself shows none. Objects
    // absent from the screen are skipped during the wiring.
    restart();
    tampilkanSoal();
    for (int slot = 0; slot < OPTION_COUNT; ++slot) {
        Clip* button = answerButton(slot);
        if (!button)
            continue;
        button->gotoAndStop(1);
        // currentTarget is the button that was wired, even when the click landed on something
        // inside it; cekJawaban() needs that button's name.
        m_listeners.listen(*button, events::CLICK, [this](Event& e) {
            if (e.currentTarget)
                cekJawaban(*e.currentTarget);
        });
        m_listeners.listen(*button, events::MOUSE_OVER, [button](Event&) { button->gotoAndStop(2); });
        m_listeners.listen(*button, events::MOUSE_OUT, [button](Event&) { button->gotoAndStop(1); });
    }
    if (DisplayObject* next = object(m_instance.continueButton))
        m_listeners.listen(*next, events::CLICK, [this](Event&) { lanjut(); });
    trace(std::string(m_instance.prefix) + "SETUP AWAL: ", std::to_string(m_max_soal) + " SOAL");
}

// Resets the questions, score and position only. Listeners, sounds and a feedback clip already
// showing are left as they are.
void QuizEngine::restart() {
    acakSoal();
    m_nilai = 0;
    m_no_soal = 0;
    m_max_soal = static_cast<int>(m_instance.table.size());
    m_ended = false;
    if (TextField* score = field(m_instance.scoreField))
        score->setText("0");
    if (DisplayObject* next = object(m_instance.continueButton))
        next->setVisible(false);
}

// Holds pointers into the instance's table and not copies, so the rows must stay in place while
// the set runs.
void QuizEngine::acakSoal() {
    m_temp_soal.clear();
    for (const QuestionRow& row : m_instance.table)
        m_temp_soal.push_back(&row);
    shuffle(m_temp_soal);
}

void QuizEngine::tampilkanSoal() {
    if (m_no_soal < 0 || m_no_soal >= static_cast<int>(m_temp_soal.size())) {
        refused("soal tidak tersedia. index = " + std::to_string(m_no_soal));
        return;
    }
    trace(std::string(m_instance.prefix) + "TAMPILKAN SOAL: ",
          std::to_string(m_no_soal + 1) + "/" + std::to_string(m_temp_soal.size()));
    const QuestionRow& row = *m_temp_soal[static_cast<size_t>(m_no_soal)];
    if (TextField* soal = field(m_instance.soalField))
        soal->setText(row[0]);
    // A row holds the question at 0, the right answer at 1 and the wrong ones after it. Only this
    // copy is shuffled, so row[1] remains the reference for judging.
    std::vector<std::string> options(row.begin() + 1, row.end());
    shuffle(options);
    for (int slot = 0; slot < OPTION_COUNT; ++slot) {
        m_temp_jawaban[static_cast<size_t>(slot)] = options[static_cast<size_t>(slot)];
        if (Clip* button = answerButton(slot))
            art::showOption(*button, options[static_cast<size_t>(slot)]);
    }
}

// Kind 3 is the finished badge, which has no countdown, and -1 marks a counter that has run out.
bool QuizEngine::feedbackRunning() const { return m_hasil && m_tp != 3 && m_waktu != -1; }

void QuizEngine::cekJawaban(const DisplayObject& button) {
    if (m_no_soal < 0 || m_no_soal >= static_cast<int>(m_temp_soal.size())) {
        refused("state jawaban tidak valid. no_soal = " + std::to_string(m_no_soal));
        return;
    }
    const std::string& name = button.name();
    int slot = -1;
    // "jawaban_3" gives 3 - 1 = slot 2. A suffix that is not a number reads as 0 and gives -1,
    // which the range check below refuses, like a name without the prefix.
    if (name.rfind(ANSWER_PREFIX, 0) == 0)
        slot = std::atoi(name.c_str() + std::char_traits<char>::length(ANSWER_PREFIX)) - 1;
    if (slot < 0 || slot >= OPTION_COUNT) {
        refused("index jawaban tidak valid: " + std::to_string(slot));
        return;
    }
    if (feedbackRunning()) {
        trace(std::string(m_instance.prefix) + "JAWABAN DIABAIKAN: ", "soal sudah dinilai");
        return;
    }
    const QuestionRow& row = *m_temp_soal[static_cast<size_t>(m_no_soal)];
    // Compares the words and not the position, so two options with the same text would both count
    // as right.
    if (m_temp_jawaban[static_cast<size_t>(slot)] == row[1]) {
        tampilkanHasil(1);
        m_nilai += POINTS;
        if (TextField* score = field(m_instance.scoreField))
            score->setText(std::to_string(m_nilai));
    } else {
        tampilkanHasil(2);
    }
}

void QuizEngine::tampilkanHasil(int kind) {
    // Clears the previous feedback first, so that at most one clip and one frame step exist. The
    // step is added only along with a clip, and it is this step that moves the set forward.
    cleanupHasil();
    m_hasil = m_library.createClip("hasil_mc");
    if (m_hasil) {
        m_hasil->setName("hasil_mc");
        m_hasil->setX(art::HASIL_X);
        m_hasil->setY(art::HASIL_Y);
        m_hasil->gotoAndStop(kind);
        m_hasil_scale = GROWTH;
        m_hasil->setScale(static_cast<float>(m_hasil_scale));
        m_waktu = 0;
        m_tp = kind;
        m_hasil_step = m_context.scope().addFrameHandler([this] { gerakHasil(); });
        m_screen.addChild(m_hasil);
    }
    if (m_channel_hasil)
        m_channel_hasil->stop();
    m_channel_hasil = nullptr;
    const auto& sound = kind == 1 ? m_sounds.benar : kind == 2 ? m_sounds.salah : m_sounds.selesai;
    if (sound)
        m_channel_hasil = sound->play(0, 1, 1.0);
}

void QuizEngine::gerakHasil() {
    if (!m_hasil)
        return;
    // The scale starts at 0.1. After nine steps the 64-bit sum is a hair under 1, so a tenth step
    // follows and the badge settles at about 1.1.
    if (m_hasil_scale < 1) {
        m_hasil_scale += GROWTH;
        m_hasil->setScale(static_cast<float>(m_hasil_scale));
    }
    // The finished badge still grows but never times out; it stays until lanjut() or a cleanup
    // removes it.
    if (m_tp == 3 || m_waktu == -1)
        return;
    if (++m_waktu <= FEEDBACK_FRAMES)
        return;
    m_waktu = -1;
    ++m_no_soal;
    // Dropping the clip is what makes clicks count again, in time for the next question.
    cleanupHasil();
    if (m_no_soal < m_max_soal)
        tampilkanSoal();
    else
        endOfSet();
}

void QuizEngine::endOfSet() {
    m_ended = true;
    // The order matters: the score is stored before the average that uses it, and both before the
    // log that prints them. Scores of 80, 70 and 100 give an average of 83.33.
    resultOf(m_record, m_instance.result) = m_nilai;
    if (m_instance.result == ResultField::Kuis42)
        m_record.hasil_rata2 = (m_record.hasil_nilai_kuis4 + m_record.hasil_nilai_kuis41 + m_record.hasil_nilai_kuis42) / 3;
    endLog(m_record, m_instance.result, m_nilai);
    tampilkanHasil(3);
    if (DisplayObject* next = object(m_instance.continueButton)) {
        // The finished badge has just been added on top and the button also shares its place with
        // answer buttons, so it is raised after tampilkanHasil().
        m_screen.raiseToTop(next);
        next->setVisible(true);
    }
}

// Can be called repeatedly: a step id of 0 means that none is registered. Kind and counter keep
// their last values; the empty clip pointer alone ends the feedback.
void QuizEngine::cleanupHasil() {
    if (m_hasil_step)
        m_context.scope().removeFrameHandler(m_hasil_step);
    m_hasil_step = 0;
    if (m_hasil) {
        if (Container* parent = m_hasil->parent())
            parent->removeChild(m_hasil.get());
        // Its step may be the code running now.
        m_context.scope().loop().releaseAtEndOfTurn(std::move(m_hasil));
    }
    m_hasil = nullptr;
}

void QuizEngine::cleanup() {
    cleanupHasil();
    if (m_channel_hasil)
        m_channel_hasil->stop();
    m_channel_hasil = nullptr;
    m_listeners.clearAll();
}

// The feedback and the result sound end in both branches; the flag only decides whether the
// listeners go too. Music that the instance does not stop plays on into the next screen.
void QuizEngine::lanjut() {
    trace(std::string(m_instance.continueHandler), "");
    if (m_instance.removesListeners) {
        cleanup();
    } else {
        cleanupHasil();
        if (m_channel_hasil)
            m_channel_hasil->stop();
        m_channel_hasil = nullptr;
    }
    if (m_instance.stopsMusic && m_music) {
        m_music->stop();
        m_music = nullptr;
    }
    // The move may end this set's screen: nothing of the engine runs after it.
    m_screen.gotoAndStop(m_instance.nextLabel);
}

} // namespace velunta::kuis
