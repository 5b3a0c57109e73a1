/*
 * Judges content paths by their text alone, without touching the file system, and makes and
 * recognises temporary file names. check runs its tests on the whole path first, then walks the
 * segments, and returns the message for the first rule broken. temporaryNameFor and
 * isTemporaryName share TEMP_MARK, so a name made by one is recognised by the other and refused by
 * check.
 */
#include "platform/fs/ContentPath.h"

namespace velunta {

namespace {

// Control bytes are written as \x and two hex digits: a newline becomes \x0a, which keeps a
// message on one line.
std::string printable(std::string_view path) {
    std::string out;
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f) {
            static const char* HEX = "0123456789abcdef";
            out += "\\x";
            out += HEX[c >> 4];
            out += HEX[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

std::string refuse(std::string_view path, const char* reason) {
    return "refused content path \"" + printable(path) + "\": " + reason;
}

} // namespace

std::string ContentPath::check(std::string_view path) {
    if (path.empty())
        return refuse(path, "empty");
    // Refused before anything else, so the message (and every trace line) stays short.
    if (path.size() > MAX_BYTES)
        return refuse(path.substr(0, 64), "too long");
    for (unsigned char c : path) {
        if (c < 0x20 || c == 0x7f)
            return refuse(path, "control character");
        if (c == '\\')
            return refuse(path, "backslash");
    }
    if (path.front() == '/')
        return refuse(path, "absolute");
    if (path.back() == '/')
        return refuse(path, "trailing slash");
    size_t start = 0;
    // For "a/b" start goes 0, 2, 4 and the walk ends, 4 being past the size of 3. For "a//b" the
    // segment at 2 is empty and is refused.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos)
            end = path.size();
        std::string_view segment = path.substr(start, end - start);
        if (segment.empty())
            return refuse(path, "empty segment");
        if (segment == "." || segment == "..")
            return refuse(path, "dot segment");
        if (segment.size() > MAX_SEGMENT_BYTES)
            return refuse(path, "name too long");
        if (isTemporaryName(segment))
            return refuse(path, "temporary file name");
        start = end + 1;
    }
    return {};
}

bool ContentPath::isTemporaryName(std::string_view name) {
    return name.size() > 1 && name.front() == '.' && name.find(TEMP_MARK) != std::string_view::npos;
}

std::string ContentPath::temporaryNameFor(std::string_view fileName, std::string_view random) {
    std::string out = ".";
    out += fileName;
    out += TEMP_MARK;
    out += random;
    return out;
}

} // namespace velunta
