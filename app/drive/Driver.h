#pragma once
#include <ostream>
#include <vector>

#include "app/drive/DriveHost.h"
#include "app/drive/Script.h"

namespace velunta::drive {

// Runs the steps one after another. Returns 0 when every step passed; on the first failure prints
// what was expected and what is on stage to `err` and returns 1. The app's exit request is written
// to `out` once, after the step that saw it first.
int runSteps(DriveHost& host, const std::vector<Step>& steps, std::ostream& out, std::ostream& err);

} // namespace velunta::drive
