#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/display/Stage.h"

namespace velunta {

class FilePicker;
class Files;
class Mixer;
class Renderer;
class UrlOpener;
class VideoRoster;

struct RuntimeOptions {
    // Headless: software renderer into a surface, null audio device, manual clock.
    bool headless { false };
    // Headless on the steady clock instead of the manual one, driven by runRealtime: the app as
    // the student's run drives it, without a window (the benchmarks).
    bool realTime { false };
    // Per-user storage folder (the content store is its content/); empty = the platform default.
    std::string storageDir;
    // Install folder (module files, fonts); empty = the folder of the executable.
    std::string installDir;
    // scheme://host[:port]; empty = the build setting.
    std::string serverHost;
    // Headless: the longest real time one frame waits for work in flight before it runs anyway.
    int asyncWaitMs { 20000 };
    // Headless: the stage is drawn on every Nth frame only (1: every frame). Screenshots always
    // draw the current state; software drawing is most of a headless frame's cost.
    int headlessDrawEvery { 1 };
    // The random source's seed; unset: a fixed one headless, a fresh one in a window.
    std::optional<uint64_t> randomSeed;
};

// One run of the app: builds every platform service, fills Platform::get(), and drives the loop,
// either in real time in a window or frame by frame on the manual clock (headless).
class Runtime final {
public:
    static std::unique_ptr<Runtime> create(const RuntimeOptions& options, std::string& error);
    ~Runtime();

    EventLoop& loop() { return *m_loop; }
    Stage& stage() { return *m_stage; }
    Renderer& renderer();
    Mixer& mixer();
    Files& files();
    // The desktop's file picker and browser; another run (the headless driver) puts its own in
    // their place before the app starts.
    void setFilePicker(std::unique_ptr<FilePicker> picker);
    void setUrlOpener(std::unique_ptr<UrlOpener> opener);
    // The videos the modules of this run play.
    const VideoRoster& videos() const;

    // Real-time loop at 30 frames per second until the app asks to end; returns its exit code.
    // Completions posted by workers run between frames as they arrive.
    int runRealtime();
    // One frame: headless, the manual clock moves on by 1000/30 ms (rounded so that 30 frames
    // make a second) once the work in flight has settled. Returns the ms of stage time it took.
    int64_t runFrame();

private:
    Runtime() = default;
    struct Services;
    RuntimeOptions m_options;
    std::unique_ptr<Clock> m_clock;
    ManualClock* m_manual { nullptr };
    std::vector<std::thread> m_starters; // prepare the first frame's memory and libraries
    std::unique_ptr<EventLoop> m_loop;
    std::shared_ptr<Stage> m_stage;
    std::unique_ptr<Services> m_services;
    int64_t m_frame_index { 0 };
};

} // namespace velunta
