#pragma once
#include <string>
#include <string_view>

namespace velunta {

// Checks a relative content path that came from outside (a manifest, a server reply, a module)
// before it names any file. A good path is forward-slash separated segments such as
// "image/menu/bg_menu_clean.png". Refused: empty, absolute, "." or ".." or empty segments, a
// trailing "/", backslashes, NUL or other control characters, names of the store's own temporary
// files, a path above MAX_BYTES and a segment above MAX_SEGMENT_BYTES (no file system takes it).
class ContentPath {
public:
    // Empty when the path is good; otherwise a message naming the path and the reason.
    static std::string check(std::string_view relativePath);
    static bool isSafe(std::string_view relativePath) { return check(relativePath).empty(); }

    // Whether a file name is one the store uses for a write in progress (".<name>.part-<random>").
    static bool isTemporaryName(std::string_view fileName);
    static std::string temporaryNameFor(std::string_view fileName, std::string_view random);

    static constexpr std::string_view TEMP_MARK { ".part-" };
    static constexpr size_t MAX_BYTES { 1024 };
    static constexpr size_t MAX_SEGMENT_BYTES { 200 };
};

} // namespace velunta
