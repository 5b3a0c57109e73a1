#pragma once

namespace velunta {

// What the file says about itself, known once it has been opened.
struct VideoMetadata {
    // Length in seconds as the file's header gives it; 0 when the header carries none.
    double duration{0};
    int width{0};
    int height{0};
    double frameRate{0};
    bool hasAudio{false};
};

} // namespace velunta
