#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace velunta {

// The download plan: reads the manifest, picks the listed files that the content store lacks, puts
// them in download order and splits them into the boot list and the background list. Pure logic:
// the content store is asked only through the existence test handed in.
class DownloadPlan {
public:
    enum class Outcome {
        Ready,          // both lists made
        Invalid,        // not JSON, not an object or array, a bare value among the entries, ...
        FilesMissing,   // no `files`, or `files` is null (also a top-level array)
        FilesNotArray,  // `files` is something else than an array
    };

    struct Result {
        Outcome outcome { Outcome::Invalid };
        // The manifest's `version` as it reads in the debug log.
        std::string versionText;
        // Missing boot paths and missing other paths, each in download order.
        std::vector<std::string> downloadList;
        std::vector<std::string> backgroundList;
    };

    using ExistsFn = std::function<bool(const std::string& relativePath)>;

    // Parses the reply text and builds the plan. Never throws; an exception of `exists` counts as
    // an unusable manifest.
    static Result fromText(std::string_view text, const ExistsFn& exists);
    static Result fromJson(const nlohmann::json& manifest, const ExistsFn& exists);

    // The loading screen's status text for an outcome that stops the start-up (empty for Ready).
    static std::string_view statusText(Outcome outcome);

    // Boot content: downloaded in full under the loading screen (the table of ContentPriorities).
    static bool isBootContent(std::string_view path);
    // 0 (first) to 100 (last), by the priority table of ContentPriorities.
    static int contentPriority(std::string_view path);
    // -1, 0 or 1: lower priority first, then UTF-16 code-unit order of the paths.
    static int sortContentPriority(std::string_view a, std::string_view b);

    // The usable path of one `files` entry, or empty when the entry is skipped. Throws for an entry
    // that makes the whole manifest unusable (a bare number, text or truth value).
    static std::string entryPath(const nlohmann::json& entry);

    // A number in the text form a script runtime gives it ("12", "1.5", "1e+21").
    static std::string numberText(double value);
};

} // namespace velunta
