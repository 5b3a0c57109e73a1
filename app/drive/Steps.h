#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/display/Geometry.h"

namespace velunta::drive {

class DriveHost;

// What an argument of a step may be. Each takes one word of the script line, apart from a
// TARGET given as a point.
enum class ArgKind {
    TEXT,     // any word (in double quotes when it holds spaces), or one of the listed words
    NUMBER,   // a finite number
    DURATION, // milliseconds: a number of at least 0
    TARGET,   // a shown object by its instance name, or a stage point as two numbers X Y
    FIELD,    // NAME=VALUE
};

// One argument of a step as its usage line shows it: "MS", "[METHOD]", "[FIELD=VALUE]...".
struct Param {
    ArgKind kind { ArgKind::TEXT };
    std::string_view name;
    std::vector<std::string_view> words; // TEXT only: the words it may be (empty: any)
    bool isOptional { false };           // may be left out
    bool isRepeated { false };           // zero or more of it

    Param optional() const;
    Param repeated() const;
    Param oneOf(std::initializer_list<std::string_view> allowed) const;
    // The name as the usage line shows it.
    std::string usage() const;
};

Param text(std::string_view name);
Param number(std::string_view name);
Param duration(std::string_view name);
Param target(std::string_view name = "NAME|X Y");
Param field(std::string_view name = "FIELD=VALUE");

// An object by instance name, or a point on the stage.
struct Target {
    std::string name; // empty for a point
    Point point;
};

// The words a step line gave each of its parameters, in the order of the step's parameters.
// The parser has checked every word against its parameter's kind.
class StepArgs {
public:
    StepArgs() = default;
    explicit StepArgs(std::vector<std::vector<std::string>> words) : m_words(std::move(words)) {}

    // The words parameter i took (none for a left-out optional or repeated parameter).
    const std::vector<std::string>& words(size_t i) const;
    bool given(size_t i) const { return !words(i).empty(); }
    // Parameter i's word as written, read as a number, as milliseconds, as a target.
    const std::string& text(size_t i) const;
    double number(size_t i) const;
    int64_t ms(size_t i) const { return static_cast<int64_t>(number(i)); }
    Target target(size_t i) const;
    // Each NAME=VALUE word of parameter i, split at its first "=".
    std::vector<std::pair<std::string, std::string>> fields(size_t i) const;

private:
    std::vector<std::vector<std::string>> m_words;
};

// One step's view of the run while it runs.
struct StepRun {
    StepRun(DriveHost& h, std::ostream& o) : host(h), out(o) {}

    DriveHost& host;
    std::ostream& out;
    // Why the step failed; set by fail().
    std::string failure;

    // Records why the step failed; returns false, for a handler to return.
    bool fail(std::string why);
};

// Runs one step; false when it failed (with run.failure set).
using StepHandler = bool (*)(StepRun& run, const StepArgs& args);

struct StepSpec {
    std::string_view name;
    std::vector<Param> params;
    std::string_view help;
    StepHandler handler { nullptr };
};

using StepTable = std::vector<StepSpec>;

// The steps of a driver script: a script can use these and only these, and --help lists them.
const StepTable& steps();

// "click NAME|X Y".
std::string usageOf(const StepSpec& step);
// Every step's usage line and help, one step a line, then what the argument kinds accept.
std::string stepsHelp(const StepTable& table);

// Reads `word` as a finite number.
bool parseNumber(const std::string& word, double& value);

} // namespace velunta::drive
