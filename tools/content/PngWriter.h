#pragma once
// Encodes straight-alpha RGBA pixels as a PNG in one of the colour types real content comes in.
// Deterministic: the same pixels and options give the same bytes.

#include <cstdint>
#include <string>
#include <vector>

namespace velunta {

enum class PngFormat { Rgba, Rgb, Palette, Grey };

class PngWriter {
public:
    // rgba: width * height * 4 bytes, rows top to bottom, alpha not premultiplied.
    static std::string encode(int width, int height, const std::vector<uint8_t>& rgba, PngFormat format, bool interlaced);
};

}
