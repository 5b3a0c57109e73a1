#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace velunta {

// A decoded picture: premultiplied 32-bit pixels in Cairo's ARGB32 layout (on little-endian the
// bytes of a pixel are B, G, R, A), rows `stride` bytes apart. Immutable once made; shared between
// the loader, bitmaps and the renderer, which uploads it to a texture on first draw.
struct Picture {
    int width { 0 };
    int height { 0 };
    int stride { 0 };
    std::vector<uint8_t> pixels;
    // Where it came from (a content-store relative path), for the driver's dump and checks.
    std::string sourcePath;
};

using PicturePtr = std::shared_ptr<const Picture>;

} // namespace velunta
