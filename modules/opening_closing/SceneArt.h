#pragma once
// The drawn art of the opening and closing pages: skies, hills, clouds, leaves, students, cards,
// panels and texts, all made of shapes and text fields in code (nothing comes from the content
// store). Every piece is rasterised once at its drawn size and then only moved, turned, scaled and
// faded by its page's timeline. Unless said otherwise a piece is drawn around its origin, so that
// it grows and turns about its middle. A piece catches the pointer as a picture does (nothing
// beneath it is clicked through it) but does nothing with it and shows no hand.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/display/Container.h"
#include "platform/display/Shape.h"

namespace velunta::opening {

// The pages' colours: the soft greens, blues and warm accents of the menus.
namespace colour {
inline constexpr uint32_t SKY_TOP = 0x86C8EE;
inline constexpr uint32_t SKY_BOTTOM = 0xE3F4FB;
inline constexpr uint32_t DUSK_TOP = 0xF6B77C;
inline constexpr uint32_t DUSK_BOTTOM = 0xFDE9C8;
inline constexpr uint32_t HILL_FAR = 0xB9DCC3;
inline constexpr uint32_t HILL_MID = 0x8CC49C;
inline constexpr uint32_t HILL_NEAR = 0x62A872;
inline constexpr uint32_t GRASS = 0x4C9A58;
inline constexpr uint32_t LEAF = 0x5DAE4F;
inline constexpr uint32_t LEAF_LIGHT = 0x9BDB7C;
inline constexpr uint32_t DEEP_GREEN = 0x1F6B45;
inline constexpr uint32_t GREEN = 0x2E8B57;
inline constexpr uint32_t TEAL = 0x2A8C9A;
inline constexpr uint32_t BLUE = 0x3D7CC9;
inline constexpr uint32_t AMBER = 0xF2B441;
inline constexpr uint32_t CORAL = 0xEE7A62;
inline constexpr uint32_t PLUM = 0x8E6BBF;
inline constexpr uint32_t GOLD = 0xE8C46A;
inline constexpr uint32_t CREAM = 0xFFF8E6;
inline constexpr uint32_t WHITE = 0xFFFFFF;
inline constexpr uint32_t INK = 0x1E3A2F;
inline constexpr uint32_t SOFT_INK = 0x4A6357;
inline constexpr uint32_t LOADING_BLUE = 0x0E2A47; // the start-up screen's fill
} // namespace colour

// A shape that is rasterised once, at scale 1.
ShapePtr artShape();
// A container for pieces of art, which it catches the pointer for as one.
ContainerPtr artGroup();

struct TextArt {
    std::string text;
    float size{24};
    uint32_t colour{colour::INK};
    float width{400}; // the lines wrap inside this width
    bool bold{true};
    bool centred{true};
    float leading{0};
};

// A text in the app's sans font, the middle of its box at the origin.
ContainerPtr text(const TextArt& t);

// A line of text whose characters can be uncovered one by one: its box's left edge at the origin,
// and where each character ends (from that edge).
struct TypedLine {
    ContainerPtr object;
    std::vector<float> charEnds;
    float height{0};
};
TypedLine typedLine(const TextArt& t);

// Backgrounds, drawn in stage coordinates (their top left corner at the origin).
enum class Sky { Day, Dusk };
ShapePtr sky(Sky kind);
ShapePtr solid(uint32_t rgb, float alpha = 1);
// A band of rolling hills from `top` (the highest crest) to the bottom of the stage; `phase`
// moves the crests along.
ShapePtr hills(uint32_t rgb, float top, float phase);
// Grass along the bottom of the stage with a few small flowers.
ShapePtr grass();
// A day scene: sky, two bands of hills, trees and grass, as one piece.
ContainerPtr landscape(Sky kind);

ShapePtr sun(float radius);
ShapePtr cloud(float width);
// One leaf growing up from its stem at the origin.
ShapePtr leaf(float length, uint32_t rgb);
// A spray of leaves from a corner at the origin, spreading toward (dirX, dirY).
ContainerPtr leafSpray(float length, float dirX, float dirY);
ShapePtr sparkle(float size, uint32_t rgb);

// The VELUNTA emblem: a magnifier over a leaf in a round badge.
ContainerPtr emblem(float radius);
ShapePtr magnifier(float size, uint32_t rim);

enum class Icon { Eye, Pencil, Report, Check, Book, Magnifier, Star, Heart, Leaf };
// A white disc with an icon in `rgb` on it.
ContainerPtr iconBadge(Icon icon, float radius, uint32_t rgb);
// A filled disc with a white number or a check mark on it.
ContainerPtr numberBadge(int number, float radius, uint32_t rgb);
ContainerPtr checkBadge(float radius);

// A rounded panel, `width` x `height`, with a soft shadow and an optional outline.
struct PanelArt {
    float width{400};
    float height{200};
    uint32_t fill{colour::WHITE};
    float fillAlpha{0.96f};
    uint32_t line{colour::GOLD};
    float lineWidth{0};
    float radius{22};
};
ShapePtr panel(const PanelArt& p);
// Words on a rounded panel of their own, both centred at the origin.
ContainerPtr caption(const TextArt& words, const PanelArt& back);
// A title plaque as the menus have it: dark green, a gold rim, leaves at its ends, white words.
ContainerPtr plaque(const std::string& words, float width, float height, float textSize);
// A card with an icon badge above its label, in a colour.
ContainerPtr iconCard(const std::string& label, Icon icon, uint32_t rgb, float width, float height);
// A picture drawn as a button (a pill with an icon and a label); it does nothing.
ContainerPtr drawnButton(const std::string& label, Icon icon, uint32_t rgb, float width, float height);
// A bar that grows from its left end at the origin (for underlines and progress).
ShapePtr bar(float width, float height, uint32_t rgb, float alpha = 1);
// An arrow pointing right, `length` long.
ShapePtr arrow(float length, uint32_t rgb);

// A student: standing with the feet at the origin, about 270 px tall. The raised arm is a piece
// of its own (armFor), placed at the shoulder so that it can wave.
struct StudentLook {
    bool girl{true};
    uint32_t shirt{colour::WHITE};
    uint32_t bottom{0x7D8696};
    enum class Holds { Nothing, Book, Magnifier } holds{Holds::Nothing};
    bool greeting{false}; // both hands together before the chest
    bool wavesArm{false}; // the right arm (on the viewer's left) is a piece of its own: arm()
};
ContainerPtr student(const StudentLook& look);
// The arm a student with `wavesArm` raises, turning about the shoulder at its origin: pointing up
// at rotation 0, hanging at 180, held out to the side at 270.
ShapePtr arm(const StudentLook& look);
// Where that arm's shoulder lies, from the feet.
inline constexpr float SHOULDER_X = -44;
inline constexpr float SHOULDER_Y = -200;

} // namespace velunta::opening
