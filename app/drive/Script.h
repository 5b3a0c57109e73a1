#pragma once
#include <string>
#include <vector>

#include "app/drive/Steps.h"

namespace velunta::drive {

// One line of a driver script, bound to its step.
struct Step {
    int line { 0 };
    const StepSpec* spec { nullptr };
    StepArgs args;
};

struct ParseResult {
    std::vector<Step> steps;
    std::string error; // empty when the whole script parsed
};

// A line is a step's name and its arguments, split at spaces and tabs; an argument in double
// quotes may hold spaces (\" and \\ escape inside quotes). Blank lines and lines starting with '#'
// are skipped. A step that is not in `table`, or whose words do not fit its parameters, is an
// error naming the line.
ParseResult parseScript(const std::string& text, const StepTable& table = steps());

} // namespace velunta::drive
