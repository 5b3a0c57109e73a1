#pragma once
#include <string>
#include <vector>

namespace velunta::drive {

// One step of a driver script: a command word and its arguments. Arguments are split at spaces;
// an argument in double quotes may hold spaces (\" and \\ escape inside quotes).
struct Step {
    int line { 0 };
    std::string command;
    std::vector<std::string> args;
};

struct ParseResult {
    std::vector<Step> steps;
    std::string error; // empty when the whole script parsed
};

// Blank lines and lines starting with '#' are skipped. Unknown commands and wrong argument
// counts are errors naming the line.
ParseResult parseScript(const std::string& text);

} // namespace velunta::drive
