#pragma once
// Draws the stand-in pictures. Each kind of picture (background, button, card, icon, arrow,
// character, decoration, check mark) is drawn by one routine here, so a later change to how a
// kind looks, or a picture that needs its own drawing, is made in one place.

#include "Catalogue.h"

#include <cstdint>
#include <string>
#include <vector>

namespace velunta {

enum class PictureStyle { Background, Button, Card, Icon, Arrow, Character, Decoration, CheckMark };

class PictureArt {
public:
    static PictureStyle styleFor(const std::string& path);
    // The Indonesian label the picture shows, from its file name: "btn_materi_inti" -> "MATERI INTI".
    static std::string labelFor(const std::string& path);
    // Draws the picture at its catalogue size. opaque: fill every pixel (no cut-out). Returns
    // straight-alpha RGBA, width * height * 4 bytes.
    static std::vector<uint8_t> draw(const CatalogueEntry& entry, bool opaque);
    // Frees the font caches drawing filled (for leak checks at exit). No drawing may run
    // concurrently or afterwards.
    static void releaseFonts();
};

}
