#pragma once
#include <cstdint>

namespace velunta {

// The largest picture the app takes, wherever it comes from (the content store, a server's reply):
// a picture whose header claims more is refused before any pixel is decoded, since decoding it
// would need gigabytes. MAX_FILE_BYTES bounds the file itself.
struct PictureLimits {
    static constexpr int64_t MAX_SIDE { 8192 };
    static constexpr int64_t MAX_PIXELS { 64LL * 1024 * 1024 };
    static constexpr int64_t MAX_FILE_BYTES { 64LL * 1024 * 1024 };

    static constexpr bool allows(int64_t width, int64_t height) {
        return width > 0 && height > 0 && width <= MAX_SIDE && height <= MAX_SIDE && width * height <= MAX_PIXELS;
    }
};

} // namespace velunta
