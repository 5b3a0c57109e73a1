#pragma once
#include <cstdint>
#include <optional>
#include <vector>

namespace velunta {

// What a picture file's header says, read without decoding: its format (PNG or JPEG, the two the
// app takes) and its size in pixels.
struct PictureHeader {
    enum class Format { Png, Jpeg };
    Format format { Format::Png };
    int64_t width { 0 };
    int64_t height { 0 };

    // Nothing when the bytes are neither a PNG nor a JPEG, or the header ends before the size.
    static std::optional<PictureHeader> read(const std::vector<uint8_t>& bytes);
};

} // namespace velunta
