#pragma once
// Draws the designed pictures of the pack. Each kind of art (Design.h) is drawn by one routine,
// in the palette of the picture's menu or lesson and in one type scale, at the picture's catalogue
// size. Every piece of text drawn is recorded with its box and the box of each of its words, so
// tests and later checks can read what a picture says and where.

#include "Catalogue.h"
#include "Design.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velunta {

// A word or a line as drawn: its text and its box in the picture.
struct DrawnText {
    std::string text;
    double x{0}, y{0}, w{0}, h{0};
};

struct DrawnLine : DrawnText {
    std::vector<DrawnText> words;
};

struct DrawnPicture {
    int width{0}, height{0};
    std::vector<uint8_t> rgba; // straight alpha, width * height * 4
    std::vector<DrawnLine> lines;

    // Every line drawn, joined with spaces: what a reader of the picture sees.
    std::string allText() const;
};

class PictureArt {
  public:
    // The art a catalogue path is drawn with: its design's, or a plain spray of leaves.
    static Art artFor(const std::string& path);
    // Whether the art fills its whole box (backgrounds and the printed page); every other picture
    // is a cut-out, transparent around its shape.
    static bool isOpaque(Art art);

    static DrawnPicture draw(const CatalogueEntry& entry);

    // Loads the font configuration and looks up the pack's faces once, before drawing starts on
    // several threads: left to the first drawings, it can match another font in one of them (a
    // race in the font library's start), and the pack's bytes then differ from run to run.
    static void prepareFonts();
    // Frees the font caches drawing filled (for leak checks at exit). No drawing may run
    // concurrently or afterwards.
    static void releaseFonts();
};

} // namespace velunta
