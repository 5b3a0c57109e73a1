#pragma once
// What the stand-in school-data server shows a browser: the gallery page of the approved works
// and the neutral cover picture for works without one.

#include "SchoolStore.h"

#include <string>
#include <string_view>
#include <vector>

namespace velunta {

class GalleryPage {
  public:
    // The whole page (UTF-8), every text of the works escaped; the list is the element "karya".
    static std::string html(const std::vector<StoredWork>& works, std::string_view coverPrefix);
    // Text for HTML content and attribute values: markup characters as entities, control
    // characters other than tab and line breaks as U+FFFD.
    static std::string escape(std::string_view text);
    // A neutral picture (a grey frame with a landscape sign), PNG bytes.
    static std::string noImagePng();
};

} // namespace velunta
