#pragma once
// Makes the stand-in video: an H.264/AAC MP4 with a burned-in running clock and a tone track.
// Frames are drawn with Cairo and piped, with a generated tone, to the ffmpeg tool.

#include "Catalogue.h"

#include <filesystem>

namespace velunta {

class VideoMaker {
public:
    // Writes the video of the entry (its width, height and length) to file. Throws on failure.
    static void make(const CatalogueEntry& entry, const std::filesystem::path& file);
};

}
