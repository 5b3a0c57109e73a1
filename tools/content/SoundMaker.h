#pragma once
// Makes the stand-in sounds as mono float samples in [-1, 1] and encodes them as MP3.
// Narrations are spoken Indonesian (espeak-ng, voice "id"), each piece of words at its cue, padded
// with quiet to a least length; music is a calm loop that wraps around seamlessly; effects are
// short clicks and chimes.

#include <cstdint>
#include <string>
#include <vector>

namespace velunta {

struct Mp3Format {
    int rate{44100};
    int channels{1};
    bool vbr{false};
    bool id3{false};
};

// Words to speak from a moment of a narration on (or as soon as the words before them end).
struct SpokenPiece {
    int ms{0};
    std::string words;
};

class SoundMaker {
  public:
    // Speaks each piece at its moment, later when the piece before it runs long, and pads the
    // result with quiet to at least leastMs. When the speech would run past mostMs it is spoken
    // again a little faster (a few steps at most), so the voice stays with its cards. Safe to call
    // from several threads (speech synthesis itself runs one at a time). The synthesiser keeps
    // state across calls: the same calls in the same order give the same samples.
    static std::vector<float> narration(const std::vector<SpokenPiece>& pieces, int leastMs, int mostMs,
                                        int rate);
    // A calm loop of exactly ms, its tune chosen by seed: every note that rings past the end
    // goes on at the start, so the loop point does not click.
    static std::vector<float> music(uint32_t seed, int ms, int rate);
    // A calm piece of exactly ms to be heard once, its tune chosen by seed: it rises from quiet,
    // goes in phrases that each come to rest, and ends on a held chord that fades out.
    static std::vector<float> piece(uint32_t seed, int ms, int rate);
    // A short effect: "click" (about 150 ms), "chime" (about 600 ms), "right" (800 ms), "wrong"
    // (700 ms), "fanfare" (1.6 s) or "closing" (about 2 s).
    static std::vector<float> effect(const std::string& name, int rate);

    static std::string encodeMp3(const std::vector<float>& mono, const Mp3Format& format,
                                 const std::string& title);
};

} // namespace velunta
