#pragma once
// A contact sheet: every picture under a folder drawn on one page, each scaled into a cell over a
// checkerboard (so transparency shows) with its path under it, for reviewing a pack at a glance.

#include <filesystem>
#include <string>

namespace velunta {

class ContactSheet {
  public:
    // Writes the sheet of the PNG files under folder (in path order) to file, and returns how
    // many pictures it shows. Throws std::runtime_error when there is no picture or the sheet
    // cannot be written.
    static int write(const std::filesystem::path& folder, const std::filesystem::path& file);
};

} // namespace velunta
