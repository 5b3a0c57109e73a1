#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace velunta {

// One decoded picture, converted for the screen: opaque 32-bit pixels in the display's layout (on
// little-endian the bytes of a pixel are B, G, R, A, with A = 255), rows `stride` bytes apart.
// Made on the player's worker and never changed once it has been handed to the main thread.
struct VideoFrame {
    int width{0};
    int height{0};
    int stride{0};
    std::vector<uint8_t> pixels;
    // Seconds from the start of the file at which it is shown, and for how long.
    double time{0};
    double duration{0};
    // Unique per converted picture, so a display uploads each one once.
    uint64_t id{0};
};

using VideoFramePtr = std::shared_ptr<const VideoFrame>;

} // namespace velunta
