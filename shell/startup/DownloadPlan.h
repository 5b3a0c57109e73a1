#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace velunta {

// The download plan: reads the manifest, picks the listed files that the content store lacks, puts
// them in download order and splits them into the boot list and the background list. Pure logic:
// the content store is asked only through the existence test handed in.
//
// A path is planned once however often it is listed, and a path that is also the folder of
// another listed path ("a.png" and "a.png/x.png") is skipped together with that other one: the
// store cannot hold both. A manifest above MAX_TEXT_BYTES, with more than MAX_ENTRIES entries or
// nested deeper than MAX_DEPTH is unusable. An entry's `bytes`, a whole number, is the length its
// download must have.
class DownloadPlan {
public:
    static constexpr int64_t MAX_TEXT_BYTES { 16LL * 1024 * 1024 };
    static constexpr size_t MAX_ENTRIES { 100000 };
    static constexpr int MAX_DEPTH { 64 };
    // The longest `version` text written to the debug log.
    static constexpr size_t VERSION_TEXT_MAX { 200 };
    // The largest download of a file whose entry gives no `bytes`, by kind.
    static constexpr int64_t PICTURE_MAX_BYTES { 64LL * 1024 * 1024 };
    static constexpr int64_t SOUND_MAX_BYTES { 256LL * 1024 * 1024 };
    static constexpr int64_t VIDEO_MAX_BYTES { 2048LL * 1024 * 1024 };

    enum class Outcome {
        Ready,         // both lists made
        Invalid,       // not JSON, not an object or array, a bare value among the entries, ...
        FilesMissing,  // no `files`, or `files` is null (also a top-level array)
        FilesNotArray, // `files` is something else than an array
    };

    struct Result {
        Outcome outcome { Outcome::Invalid };
        // The manifest's `version` as it reads in the debug log.
        std::string versionText;
        // Missing boot paths and missing other paths, each in download order.
        std::vector<std::string> downloadList;
        std::vector<std::string> backgroundList;
        // The `bytes` of the planned paths whose entries give it.
        std::unordered_map<std::string, int64_t> expectedBytes;
        // Copies of a path listed before, and paths skipped as both a file and a folder.
        int duplicates { 0 };
        int fileFolderClashes { 0 };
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
    // The entry's `bytes` when it is a whole number of 0 or more, otherwise -1.
    static int64_t entryBytes(const nlohmann::json& entry);

    // The most bytes a download of the path may take when its entry gives no `bytes`: by kind,
    // pictures under "image/", sounds under "audio/", the video under "video/" (anything else as a
    // picture).
    static int64_t byteLimit(std::string_view path);

    // A number in the text form a script runtime gives it ("12", "1.5", "1e+21").
    static std::string numberText(double value);
};

} // namespace velunta
