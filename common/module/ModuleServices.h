#pragma once

namespace velunta {

class PagePictures;
class PageSounds;
class PageTicker;
class PageFiles;
class PageVisuals;

// The services a lesson page runs on. All must be set and outlive the pages built on them.
struct LessonServices {
    PagePictures* pictures { nullptr };
    PageSounds* sounds { nullptr };
    PageTicker* ticker { nullptr };
    PageFiles* files { nullptr };
    PageVisuals* visuals { nullptr };
};

} // namespace velunta
