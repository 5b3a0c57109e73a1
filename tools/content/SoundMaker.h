#pragma once
// Makes the stand-in sounds as mono float samples in [-1, 1] and encodes them as MP3.
// Narrations are spoken Indonesian (espeak-ng, voice "id"), padded with quiet to a least length;
// music is a short melodic loop; effects are short clicks and chimes.

#include <cstdint>
#include <string>
#include <vector>

namespace velunta {

struct Mp3Format {
    int rate { 44100 };
    int channels { 1 };
    bool vbr { false };
    bool id3 { false };
};

class SoundMaker {
public:
    // Speaks text and pads the result with quiet to at least ms. Safe to call from several
    // threads (speech synthesis itself runs one at a time). The synthesiser keeps state across
    // calls: the same calls in the same order give the same samples.
    static std::vector<float> narration(const std::string& text, int ms, int rate);
    // A melodic loop of exactly ms, its tune chosen by seed.
    static std::vector<float> music(uint32_t seed, int ms, int rate);
    // A short effect: "click" (about 150 ms), "chime" (about 600 ms) or "closing" (about 2 s).
    static std::vector<float> effect(const std::string& name, int rate);

    static std::string encodeMp3(const std::vector<float>& mono, const Mp3Format& format, const std::string& title);
};

}
