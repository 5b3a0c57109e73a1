#pragma once
#include <string>

namespace velunta {

class EventLoop;
class FilePicker;
class Stage;
class Mixer;
class HttpClient;
class Files;
class ImageLoader;
class ModuleLoader;
class Fonts;
class Window;
class TweenEngine;
class UrlOpener;
class VideoRoster;

// The services of one run, made by whoever owns the run (the app, the headless driver, a test)
// and reachable from shell and module code. Everything here lives on the main thread.
struct Platform {
    EventLoop* loop { nullptr };
    Stage* stage { nullptr };
    Window* window { nullptr };
    Fonts* fonts { nullptr };
    Mixer* mixer { nullptr };
    HttpClient* http { nullptr };
    Files* files { nullptr };
    ImageLoader* images { nullptr };
    ModuleLoader* modules { nullptr };
    TweenEngine* tweens { nullptr };
    // The desktop's file picker and browser (the headless driver puts its own in their place).
    FilePicker* picker { nullptr };
    UrlOpener* urlOpener { nullptr };
    // The videos modules play, for watchers of the run (the headless driver's checks).
    VideoRoster* videos { nullptr };
    // scheme://host[:port] of the content and school-data server: the build setting, which only
    // the headless driver overrides.
    std::string serverHost { VELUNTA_SERVER_HOST };

    static Platform& get();
};

} // namespace velunta
