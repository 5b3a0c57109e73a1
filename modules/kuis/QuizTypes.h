#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

namespace velunta::kuis {

// One question: element 0 the question (it may hold line breaks and blank lines), element 1 the
// right option, elements 2 to 5 the four wrong ones. The five options of a row are distinct texts,
// so a click is judged by the option's text.
using QuestionRow = std::array<const char*, 6>;
using QuestionTable = std::span<const QuestionRow>;

inline constexpr int OPTION_COUNT = 5;

// The quiz modules' sound levels: narrations once at 1, backsounds 9999 times at 0.2.
inline constexpr double VOL_NARASI = 1.0;
inline constexpr double VOL_BG = 0.2;
inline constexpr int BG_LOOPS = 9999;

// Where a quiz module's carried sounds come from: its own file's samples by name
// (carried::sound); tests give their own.
using CarriedSamples = std::function<std::span<const int16_t>(std::string_view name)>;

// The fields on a quiz module's root that carry the student's identity and results from screen to
// screen; never stored on the device.
struct QuizRecord {
    std::string hasil_nis;
    std::string hasil_nama;
    std::string hasil_kelas;
    std::string hasil_sekolah;
    double hasil_nilai_diagnostik { 0 };
    double hasil_nilai_kuis4 { 0 };
    double hasil_nilai_kuis41 { 0 };
    double hasil_nilai_kuis42 { 0 };
    double hasil_rata2 { 0 }; // unrounded

    // The identity screens' reset: the four texts empty, every score 0.
    void clear() { *this = QuizRecord {}; }
};

// A score as the recap, the popups and the trace write it: its plain digits ("0", "70", "100");
// the average with exactly two decimals and a point ("66.67", "100.00").
std::string wholeText(double score);
std::string twoDecimals(double value);
// Any number unrounded, in its shortest exact form ("66.66666666666667").
std::string fullText(double value);

} // namespace velunta::kuis
