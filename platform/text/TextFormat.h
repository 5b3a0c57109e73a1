#pragma once
#include <cstdint>
#include <string>

namespace velunta {

enum class TextAlign { LEFT, CENTER, RIGHT };

// The look of a run of characters. Alignment and leading belong to a line: a line takes them
// from its first character.
struct TextFormat {
    // Every family is set in the sans font (see Fonts); the name is kept as given.
    std::string font { "_sans" };
    float size { 12 };           // pixels (em size)
    bool bold { false };
    bool italic { false };
    uint32_t colour { 0x000000 }; // 0xRRGGBB
    TextAlign align { TextAlign::LEFT };
    float leading { 0 };         // extra space below each line, px
    bool underline { false };

    bool operator==(const TextFormat&) const = default;
};

} // namespace velunta
