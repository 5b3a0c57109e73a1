#pragma once
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "app/drive/Script.h"

namespace velunta {
class Stage;
class DisplayObject;
}

namespace velunta::drive {

// What the driver needs of a headless run.
class DriveHost {
public:
    virtual ~DriveHost() = default;
    virtual Stage& stage() = 0;
    // Runs the frames of `ms` on the manual clock, letting real time pass for work in flight.
    virtual void advance(int64_t ms) = 0;
    // Runs one frame (1000/30 ms, rounded so that 30 frames make a second); returns the ms it took.
    virtual int64_t frame() = 0;
    virtual bool screenshot(const std::string& path, std::string& error) = 0;
    // Whether the app asked to end, and with which code.
    virtual bool exitRequested(int& code) = 0;
    // Content paths of the sound channels playing now.
    virtual std::vector<std::string> playingPaths() = 0;
    // Request paths the stand-in server has received, in order (empty if it cannot be asked).
    virtual std::vector<std::string> serverRequests() = 0;
};

// Runs the steps one after another. Returns 0 when every step passed; on the first failure prints
// what was expected and what is on stage to `err` and returns 1.
int runSteps(DriveHost& host, const std::vector<Step>& steps, std::ostream& out, std::ostream& err);

// The visible tree as text: class, name, stage bounds, alpha, text, content path.
std::string dumpTree(Stage& stage);

// Visible all the way up with a world alpha above 0.
bool isShown(const DisplayObject* o);

} // namespace velunta::drive
