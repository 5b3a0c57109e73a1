#pragma once
#include <span>
#include <string_view>

namespace velunta {

// The download plan's rules as tables: which paths are boot content, and the download priority of
// every path (lower first). DownloadPlan::isBootContent and DownloadPlan::contentPriority walk them.

// One test on a relative content path.
struct PathTest {
    enum class Kind {
        BeginsWith,   // the path begins with `text`
        Is,           // the path is `text`
        MateriFolder, // the path lies in one of the folders "image/materiN/", N from `from` to `to`
    };
    Kind kind;
    std::string_view text;
    int from { 0 };
    int to { 0 };

    bool matches(std::string_view path) const;
};

// One row of the priority table: a path that passes any of its tests gets its priority.
struct PriorityRow {
    int priority;
    std::span<const PathTest> tests;
};

// What the boot download fetches under the loading screen.
std::span<const PathTest> bootContent();
// The rows tried in order; the first that holds gives the priority, and a path that passes none
// gets LAST_PRIORITY.
std::span<const PriorityRow> contentPriorities();
inline constexpr int LAST_PRIORITY = 100;

} // namespace velunta
