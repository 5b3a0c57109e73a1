#pragma once
// A stand-in cover picture for the worksheet's tests: a PNG of a landscape with its size written
// on it, padded with a private ancillary chunk (which decoders skip) to an exact file size.

#include <cstdint>
#include <string>

namespace velunta {

class CoverPicture {
public:
    // The PNG's bytes; at least `bytes` long when it is above the picture's own size (0: as drawn).
    static std::string make(int width, int height, uint64_t bytes = 0);
    // Lets go of the font caches its caption used (once no picture is being drawn).
    static void releaseFonts();
};

}
