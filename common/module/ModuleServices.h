#pragma once
#include <string>

namespace velunta {

class ContentFiles;
class FilePicker;
class HttpClient;
class Mixer;
class PictureDecoder;
class PictureSource;
class SoundSource;
class UrlOpener;
class VideoRoster;
class Widgets;

// What a module's context is built on: the run's own services in the app (PlatformModuleServices),
// stand-ins in tests. A module never sees these; it asks its context. Any may be null in a run
// without it: what needs it then fails like a missing file, in a later turn.
struct ModuleServices {
    PictureSource* pictures { nullptr };
    // Pictures from bytes (a server's reply, a file the student picked).
    PictureDecoder* decoder { nullptr };
    SoundSource* sounds { nullptr };
    ContentFiles* files { nullptr };
    Widgets* widgets { nullptr };
    HttpClient* http { nullptr };
    // The mixer, for what a module builds on it itself (the video player's sound track).
    Mixer* mixer { nullptr };
    // The desktop's file picker and browser.
    FilePicker* picker { nullptr };
    UrlOpener* urlOpener { nullptr };
    // Where the players a module builds show themselves to the run's watchers (none: nowhere).
    VideoRoster* videos { nullptr };
    // scheme://host[:port] of the school-data server, without a trailing slash.
    std::string serverHost;
};

} // namespace velunta
