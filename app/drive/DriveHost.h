#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "app/drive/ScriptedDesktop.h"
#include "tools/devserver/RequestLog.h"

namespace velunta {
class Stage;
}

namespace velunta::drive {

// A video a module plays, as the driver sees it.
struct ShownVideo {
    std::string path; // its content path
    // Playback runs: started, not paused, not at its end.
    bool running { false };
    // The time of the picture shown in seconds; -1 while none is.
    double shownTime { -1 };
};

// What the driver's steps need of a headless run.
class DriveHost {
public:
    virtual ~DriveHost() = default;
    virtual Stage& stage() = 0;
    // Runs one frame (1000/30 ms, rounded so that 30 frames make a second); returns the ms it took.
    virtual int64_t frame() = 0;
    // Runs the frames of `ms` on the manual clock, letting real time pass for work in flight.
    void advance(int64_t ms) {
        for (int64_t done = 0; done < ms;)
            done += frame();
    }
    // Draws the current state, whatever was drawn last, into a PNG file.
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
    // Whether the app asked to end, and with which code.
    virtual bool exitRequested(int& code) = 0;
    // Content paths of the sound channels playing now (a video's sound track among them).
    virtual std::vector<std::string> playingPaths() = 0;
    // The videos the modules play now (none where the host cannot see them).
    virtual std::vector<ShownVideo> videos() { return {}; }
    // The requests the stand-in server has received, in order (empty if it cannot be asked).
    virtual std::vector<LoggedRequest> serverRequests() = 0;
    // Answers the file picker open now, or else the next one to open; a relative path is taken
    // from the run's folder of files to pick.
    virtual void answerFilePicker(PickAnswer answer) = 0;
    // The addresses the app asked the browser to show, in order.
    virtual std::vector<std::string> openedUrls() = 0;
    // scheme://host[:port] of the run's server.
    virtual std::string serverUrl() = 0;
    // Opens the module of that key as a menu would, with the return page of its row in the shell's
    // module table (the main menu for a key it lacks); false with `error` when the shell cannot.
    virtual bool openModule(const std::string& key, std::string& error) {
        error = "this run cannot open modules (" + key + ")";
        return false;
    }

    // The stage as a student would see it now, drawn afresh: 1280 x 720 pixels, 0xRRGGBB row
    // after row, and the stage's own colour (what shows where nothing is drawn).
    virtual bool stagePixels(std::vector<uint32_t>& pixels, uint32_t& stageColour, std::string& error) {
        (void)pixels;
        (void)stageColour;
        error = "this run cannot read the stage's pixels";
        return false;
    }
    // While on, every frame is drawn and looked at: the first one that shows the bare stage is
    // kept as the run's frame fault.
    virtual bool watchFrames(bool on, std::string& error) {
        (void)on;
        error = "this run cannot watch its frames";
        return false;
    }
    // Why a watched frame failed (empty: none did).
    virtual std::string frameFault() const { return {}; }
    // Stops the stand-in server (nothing listens on its port) or starts it again on the same port
    // with the same data; returns once it is so, or false with the reason.
    virtual bool setServerUp(bool up, std::string& error) {
        (void)up;
        error = "this run cannot stop or start its server";
        return false;
    }
};

} // namespace velunta::drive
