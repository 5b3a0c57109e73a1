#pragma once
// What the benchmarks share. A benchmark prints `name: value` lines; a figure with a target has it
// beside its value ("ratio: 1.042 (target <= 1.25)").
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace velunta::bench {

using Wall = std::chrono::steady_clock;

inline double msSince(Wall::time_point start) {
    return std::chrono::duration<double, std::milli>(Wall::now() - start).count();
}

// Reads `--name N` options into their numbers (each at least its minimum) and `--name TEXT` ones
// into their texts; false, with the usage line on standard error, for anything else.
struct IntOption {
    const char* name;
    int* value;
    int minimum;
};
struct TextOption {
    const char* name;
    std::string* value;
};
bool readOptions(int argc, char** argv, const std::vector<IntOption>& numbers, const std::vector<TextOption>& texts,
                 const char* usage);

double median(std::vector<double> values);
// The value below which `fraction` of the values lie (0.99: the 99th percentile).
double percentile(std::vector<double> values, double fraction);

// "name: value" with `decimals` places.
void printFigure(const char* name, double value, int decimals = 1);
// "name: value (target <= limit)".
void printFigure(const char* name, double value, const char* comparison, double target, int decimals = 1);

// The stand-in content pack of the build (DIR/struktur/manifest.json and DIR/struktur/content/),
// made on first use.
std::filesystem::path packDir();
// Copies every file of the pack whose relative content path `take` accepts into the content store
// of the per-user folder `storage`. Returns how many.
int copyIntoStore(const std::filesystem::path& storage, const std::function<bool(const std::string& path)>& take);
// A fresh folder under the temporary folder, removed again by the object.
class ScratchDir {
public:
    explicit ScratchDir(const std::string& name);
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

} // namespace velunta::bench
