/*
 * Chooses a part's content type from the text after the file name's last dot.
 */
#include "platform/net/UploadContentType.h"

#include <cctype>
#include <string>

namespace velunta {

const char* UploadContentType::forFileName(std::string_view fileName) {
    size_t dot = fileName.rfind('.');
    size_t slash = fileName.find_last_of("/\\");
    // A dot before the last slash belongs to a directory: "a.b/photo" has no extension.
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
        return "application/octet-stream";
    std::string extension;
    // tolower() is undefined for negative char values, hence the cast.
    for (char c : fileName.substr(dot + 1))
        extension += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "png")
        return "image/png";
    if (extension == "jpg" || extension == "jpeg")
        return "image/jpeg";
    return "application/octet-stream";
}

} // namespace velunta
