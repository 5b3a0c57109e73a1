#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/display/Container.h"
#include "platform/text/TextField.h"

namespace velunta {
class Widgets;
}

// The worksheet's drawn art: its colours, texts, input boxes, buttons, page backdrops and the
// library clips (the card, the page dot), all made in code.
namespace velunta::lkpd::art {

inline constexpr uint32_t DEEP = 0x0F4C5C;   // backdrops, titles
inline constexpr uint32_t SOFT = 0xE4F1EE;   // page ground
inline constexpr uint32_t INK = 0x1F2D3D;    // body text
inline constexpr uint32_t MUTED = 0x5B6B7A;  // secondary text
inline constexpr uint32_t LABEL = 0x1B5E6B;  // field labels
inline constexpr uint32_t AMBER = 0xF2A541;  // accents
inline constexpr uint32_t GREEN = 0x2E7D32;  // the send button
inline constexpr uint32_t BLUE = 0x1E6091;   // the other buttons
inline constexpr uint32_t FRAME = 0xC9D6DF;  // box outlines
inline constexpr uint32_t WHITE = 0xFFFFFF;

// The object, placed at (x, y).
DisplayObjectPtr at(DisplayObjectPtr object, float x, float y);
// A text in the sans font; it takes no pointer input.
TextFieldPtr text(const std::string& words, float size, bool bold, uint32_t colour, float width, float height,
                  TextAlign align = TextAlign::LEFT, bool wrap = false);
// An input box of width x height: a white outlined frame with the input field inside it, its text
// at 17 px; multi-line ones wrap and take line breaks.
struct InputBox {
    ContainerPtr box;
    TextFieldPtr field;
};
InputBox input(Widgets& widgets, const std::string& name, float width, float height, bool multiline, int maxChars);
// A rounded button with its label centred, one click target under the hand cursor.
ContainerPtr button(Widgets& widgets, const std::string& name, const std::string& label, float width, float height,
                    uint32_t fill, float labelSize = 18);
// A white rounded card with a soft shadow, taking the pointer.
DisplayObjectPtr card(Widgets& widgets, float width, float height);
// The page's ground: the soft colour over the stage with a deep band at the top, the title and
// the line under it centred in the band, clear of the shell's back button at the top left.
ContainerPtr pageBackdrop(Widgets& widgets, const std::string& title, const std::string& subtitle);
// A box outline with a light fill, for the cover holders.
DisplayObjectPtr frame(Widgets& widgets, float width, float height);

// The library clip `mcCard`: 450 x 140, with `txtJudul`, `txtSekolah`, `txtKelompok` and the cover
// holder `imgCover` (120 x 90 at its left).
struct CardClip {
    ContainerPtr clip;
    TextFieldPtr judul;
    TextFieldPtr sekolah;
    TextFieldPtr kelompok;
    ContainerPtr cover;
};
CardClip makeCard(Widgets& widgets, const std::string& judul, const std::string& sekolah, const std::string& kelompok);
inline constexpr float CARD_COVER_X = 15, CARD_COVER_Y = 25, CARD_COVER_W = 120, CARD_COVER_H = 90;

// The library clip `mcDot`: one page dot, 12 px across.
DisplayObjectPtr makeDot(Widgets& widgets);

// The introduction page's art (its continue button apart).
ContainerPtr introArt(Widgets& widgets);

} // namespace velunta::lkpd::art
