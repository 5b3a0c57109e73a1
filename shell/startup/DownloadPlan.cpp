/*
 * Turns manifest text into the ordered lists of files still to fetch. fromText bounds size and
 * nesting, then fromJson filters entries through entryPath, drops repeats and file/folder clashes,
 * asks `exists` about the rest, sorts them and splits them into boot and background. Nothing is
 * kept between calls: the Result being built holds all the state. An exception inside fromJson
 * ends as Outcome::Invalid with empty lists, so callers check the outcome before using them.
 */
#include "shell/startup/DownloadPlan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "platform/fs/ContentPath.h"
#include "platform/net/Json.h"
#include "platform/text/Utf8.h"

namespace velunta {

using nlohmann::json;

namespace {

// substr stops at the end of `s`, so a text shorter than the prefix just compares unequal.
bool startsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

} // namespace

// isBootContent and contentPriority walk the tables of ContentPriorities.cpp.

int DownloadPlan::sortContentPriority(std::string_view a, std::string_view b) {
    int pa = contentPriority(a), pb = contentPriority(b);
    if (pa != pb)
        return pa < pb ? -1 : 1;
    if (a == b)
        return 0;
    // Ill-formed bytes read as U+FFFD; the bytes break such ties, so the order stays total.
    std::u16string ua = Utf8::toUtf16(a), ub = Utf8::toUtf16(b);
    // This differs from byte order above U+FFFF: U+1F600 starts with the unit D83D and sorts
    // before U+FF01, though its UTF-8 bytes sort after.
    if (ua != ub)
        return ua < ub ? -1 : 1;
    return a < b ? -1 : 1;
}

std::string DownloadPlan::numberText(double v) {
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v < 0 ? "-Infinity" : "Infinity";
    // Negative zero also compares equal to 0, so it loses its sign here.
    if (v == 0)
        return "0";
    if (v < 0)
        return "-" + numberText(-v);
    // Shortest round-trip digits d1.d2...e±x: value = digits × 10^(n − k).
    std::array<char, 64> buf {};
    auto res = std::to_chars(buf.data(), buf.data() + buf.size(), v, std::chars_format::scientific);
    std::string_view sci(buf.data(), res.ptr - buf.data());
    size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e))
        if (c != '.')
            digits += c;
    // n is the place of the decimal point counted from the first digit: 1.5 prints as "1.5e+00",
    // giving digits "15", k = 2 and n = 1.
    int n = std::atoi(std::string(sci.substr(e + 1)).c_str()) + 1;
    int k = static_cast<int>(digits.size());
    // Whole numbers, zero-padded: 1200 has digits "12" and n = 4, so two zeros follow. 1e21 has n
    // = 22 and falls through to the exponent form.
    if (k <= n && n <= 21)
        return digits + std::string(n - k, '0');
    if (0 < n && n <= 21)
        return digits.substr(0, n) + "." + digits.substr(n);
    // 0.05 has digits "5" and n = -1, giving "0." + "0" + "5". 1e-7 has n = -6 and becomes "1e-7".
    if (-6 < n && n <= 0)
        return "0." + std::string(-n, '0') + digits;
    std::string exp = (n - 1 >= 0 ? "+" : "-") + std::to_string(std::abs(n - 1));
    if (k == 1)
        return digits + "e" + exp;
    return digits.substr(0, 1) + "." + digits.substr(1) + "e" + exp;
}

std::string DownloadPlan::entryPath(const json& entry) {
    if (entry.is_null() || entry.is_array())
        return {};
    // The throw reaches fromJson's catch and rejects the whole manifest, whereas an empty return
    // drops just this entry.
    if (!entry.is_object())
        throw std::runtime_error("ENTRY IS NOT AN OBJECT");
    auto it = entry.find("path");
    if (it == entry.end())
        return {};
    const json& p = *it;
    // Other scalars are read as text: true gives "true" and 12 gives "12", while false and 0 stay
    // empty and skip the entry.
    std::string text;
    if (p.is_string())
        text = p.get<std::string>();
    else if (p.is_boolean())
        text = p.get<bool>() ? "true" : "";
    else if (p.is_number())
        text = p.get<double>() == 0 ? "" : numberText(p.get<double>());
    // null, an object or an array: no usable path.
    if (text.empty() || !ContentPath::isSafe(text))
        return {};
    return text;
}

int64_t DownloadPlan::entryBytes(const json& entry) {
    auto it = entry.find("bytes");
    if (it == entry.end())
        return -1;
    // Tested before is_number_integer, which also holds for unsigned values. One above INT64_MAX
    // would turn negative in the cast, so it counts as not given.
    if (it->is_number_unsigned())
        return it->get<uint64_t>() > static_cast<uint64_t>(INT64_MAX) ? -1 : static_cast<int64_t>(it->get<uint64_t>());
    if (it->is_number_integer())
        return std::max<int64_t>(it->get<int64_t>(), -1);
    return -1;
}

int64_t DownloadPlan::byteLimit(std::string_view path) {
    if (startsWith(path, "audio/"))
        return SOUND_MAX_BYTES;
    if (startsWith(path, "video/"))
        return VIDEO_MAX_BYTES;
    return PICTURE_MAX_BYTES;
}

namespace {

std::string versionTextOf(const json& manifest) {
    auto v = manifest.find("version");
    if (v == manifest.end())
        return "undefined";
    std::string text = v->is_string() ? v->get<std::string>() : Json::dump(*v);
    // The right side is built before the assignment, so the size shown is the uncut one: 250 gives
    // the first 200 and "... (250 characters)".
    if (text.size() > DownloadPlan::VERSION_TEXT_MAX)
        text = text.substr(0, DownloadPlan::VERSION_TEXT_MAX) + "... (" + std::to_string(text.size()) + " characters)";
    return text;
}

struct Listed {
    std::string path;
    int64_t bytes;
    bool clashes { false };
};

// The usable entries in manifest order, each path once (its first entry counts).
std::vector<Listed> usableEntries(const json& files, int& duplicates) {
    std::vector<Listed> listed;
    std::unordered_set<std::string> seen;
    for (const json& entry : files) {
        std::string path = DownloadPlan::entryPath(entry);
        if (path.empty())
            continue;
        // insert copies the path, which leaves the original free to be moved into the list below.
        // A repeat's `bytes` is ignored even when the first entry gave none.
        if (!seen.insert(path).second) {
            ++duplicates;
            continue;
        }
        listed.push_back({ std::move(path), DownloadPlan::entryBytes(entry) });
    }
    return listed;
}

// Marks every path that is also the folder of another listed path, and that other path.
int markFileFolderClashes(std::vector<Listed>& listed) {
    // The keys are views into the strings of `listed`, so the vector must not grow or reorder
    // while this index is in use.
    std::unordered_map<std::string_view, size_t> index;
    for (size_t i = 0; i < listed.size(); ++i)
        index.emplace(listed[i].path, i);
    for (auto& entry : listed) {
        std::string_view p = entry.path;
        // Tries each parent folder: "a/b/c.png" looks up "a", then "a/b".
        for (size_t slash = p.find('/'); slash != std::string_view::npos; slash = p.find('/', slash + 1)) {
            auto folder = index.find(p.substr(0, slash));
            if (folder != index.end()) {
                entry.clashes = true;
                listed[folder->second].clashes = true;
            }
        }
    }
    // Counted from the flags at the end because one path can clash several times: "a", "a/x" and
    // "a/y" make 3.
    return static_cast<int>(std::count_if(listed.begin(), listed.end(), [](const Listed& l) { return l.clashes; }));
}

} // namespace

DownloadPlan::Result DownloadPlan::fromJson(const json& manifest, const ExistsFn& exists) {
    Result r;
    try {
        // Early returns that set no outcome rely on Result starting as Invalid.
        if (!manifest.is_object() && !manifest.is_array())
            return r;
        r.versionText = manifest.is_object() ? versionTextOf(manifest) : "undefined";
        auto files = manifest.is_object() ? manifest.find("files") : manifest.end();
        if (!manifest.is_object() || files == manifest.end() || files->is_null()) {
            r.outcome = Outcome::FilesMissing;
            return r;
        }
        if (!files->is_array()) {
            r.outcome = Outcome::FilesNotArray;
            return r;
        }
        if (files->size() > MAX_ENTRIES)
            return r;
        std::vector<Listed> listed = usableEntries(*files, r.duplicates);
        r.fileFolderClashes = markFileFolderClashes(listed);
        std::vector<std::string> missing;
        for (auto& entry : listed) {
            if (entry.clashes || exists(entry.path))
                continue;
            // Must come before the move below, which empties entry.path.
            if (entry.bytes >= 0)
                r.expectedBytes[entry.path] = entry.bytes;
            missing.push_back(std::move(entry.path));
        }
        std::stable_sort(missing.begin(), missing.end(),
                         [](const std::string& a, const std::string& b) { return sortContentPriority(a, b) < 0; });
        // Splitting after the sort keeps download order within both lists.
        for (auto& p : missing)
            (isBootContent(p) ? r.downloadList : r.backgroundList).push_back(std::move(p));
        r.outcome = Outcome::Ready;
    } catch (...) {
        // versionText and the counts survive for the log; the partly filled lists and sizes do
        // not.
        r.outcome = Outcome::Invalid;
        r.downloadList.clear();
        r.backgroundList.clear();
        r.expectedBytes.clear();
    }
    return r;
}

DownloadPlan::Result DownloadPlan::fromText(std::string_view text, const ExistsFn& exists) {
    if (text.size() > static_cast<size_t>(MAX_TEXT_BYTES))
        return {};
    JsonResult parsed = Json::parse(text, MAX_DEPTH);
    if (!parsed.ok)
        return {};
    return fromJson(parsed.value, exists);
}

std::string_view DownloadPlan::statusText(Outcome outcome) {
    switch (outcome) {
    case Outcome::Ready:
        return {};
    case Outcome::Invalid:
        return "Manifest tidak valid.";
    case Outcome::FilesMissing:
        return "Daftar konten tidak ditemukan.";
    case Outcome::FilesNotArray:
        return "Daftar konten tidak valid.";
    }
    return "Manifest tidak valid.";
}

} // namespace velunta
