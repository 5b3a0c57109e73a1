#pragma once
#include <string_view>

namespace velunta {

// The content type of a file part in a multipart upload, by the file name's extension in any
// letter case: "image/png" for .png, "image/jpeg" for .jpg and .jpeg, else
// "application/octet-stream".
class UploadContentType {
  public:
    static const char* forFileName(std::string_view fileName);
};

} // namespace velunta
