/*
 * Turns fault names into Fault values by looking them up in constant tables. parse tries the
 * status-200 bodies and then the modes, while manifestVariant tries the literal manifests and then
 * the functions that derive one. A derived variant puts its function into the Fault, not a
 * finished body, because the manifest it works on is known only when the function is called. A
 * name that is unknown or malformed gives nothing, not a default fault. The two lists of names
 * come from the same tables as the lookups, so a new row shows up in both.
 */
#include "Fault.h"

#include <charconv>
#include <nlohmann/json.hpp>
#include <utility>

namespace velunta {

namespace {

// Whole bodies used as they stand, without regard to the pack's manifest. In bad_entries only the
// last entry is a plain relative path to a file: "image/../../outside.png" begins inside a folder,
// but goes down one level and up two, and so ends above the root.
const std::pair<const char*, const char*> MANIFEST_VARIANTS[] = {
    { "not_json", "{files: [oops" },
    { "null", "null" },
    { "number", "42" },
    { "text", "\"manifest\"" },
    { "true", "true" },
    { "array", "[{\"path\": \"image/menu/bg_menu_clean.png\"}]" },
    { "no_files", "{\"version\": 1}" },
    { "files_null", "{\"version\": 1, \"files\": null}" },
    { "files_object", "{\"files\": {\"path\": \"image/menu/bg_menu_clean.png\"}}" },
    { "files_text", "{\"files\": \"image/menu/bg_menu_clean.png\"}" },
    { "files_number", "{\"files\": 7}" },
    { "files_empty", "{\"version\": 1, \"files\": []}" },
    { "entry_number", "{\"files\": [1]}" },
    { "entry_text", "{\"files\": [\"image/menu/bg_menu_clean.png\"]}" },
    { "entry_true", "{\"files\": [true]}" },
    { "bad_entries", "{\"files\": [null, {}, {\"path\": null}, {\"path\": false}, {\"path\": 0}, {\"path\": \"\"}, "
                     "{\"path\": \"/etc/passwd\"}, {\"path\": \"../outside.png\"}, {\"path\": \"image/../../outside.png\"}, "
                     "{\"path\": \"image/menu/bg_menu_clean.png\"}]}" },
};

using nlohmann::json;

// Gives the derived variants an object whose "files" is an array, so that they can index and
// append without checking. Any other input is replaced by a manifest with an empty list.
json packManifest(const std::string& original)
{
    // The false turns exceptions off: text that does not parse yields a discarded value, which
    // is_object() then rejects.
    json m = json::parse(original, nullptr, false);
    if (!m.is_object() || !m.contains("files") || !m["files"].is_array())
        m = json { { "version", "stand-in" }, { "files", json::array() } };
    return m;
}

// Variants made from the pack's own manifest, so that the rest of the content stays reachable.
const std::pair<const char*, std::string (*)(const std::string&)> DERIVED_VARIANTS[] = {
    // The version nested 65,000 levels deep (about 130 KB).
    { "deep",
        [](const std::string& original) {
            json m = packManifest(original);
            // Taken out so that the nested version spliced in below is the only one.
            m.erase("version");
            std::string text = m.dump();
            const size_t depth = 65000;
            // substr(1) drops the dump's opening brace. "files" is still in the object, so a
            // member follows the comma: {"files":[]} becomes {"version": [[...]], "files":[]}.
            return "{\"version\": " + std::string(depth, '[') + std::string(depth, ']') + ", " + text.substr(1);
        } },
    // The pack's files and then 100,001 more entries.
    { "many_entries",
        [](const std::string& original) {
            json m = packManifest(original);
            // The bound is inclusive: extra0.png up to extra100000.png.
            for (int i = 0; i <= 100000; ++i)
                m["files"].push_back({ { "path", "image/menu/extra" + std::to_string(i) + ".png" } });
            return m.dump();
        } },
    // The pack's manifest padded to 17 MB.
    { "oversized",
        [](const std::string& original) {
            json m = packManifest(original);
            // 17 * 1,048,576 = 17,825,792 spaces under a key of their own, which leaves the file
            // list as it was.
            m["padding"] = std::string(17u << 20, ' ');
            return m.dump();
        } },
    // Every boot picture of the menu listed a thousand times.
    { "dup_boot",
        [](const std::string& original) {
            json m = packManifest(original);
            // The loop walks a copy, because push_back can move the array's storage and invalidate
            // the iterators of a loop over m["files"] itself.
            json files = m["files"];
            for (const auto& f : files)
                if (f.value("path", "").rfind("image/menu/", 0) == 0)
                    for (int i = 0; i < 1000; ++i)
                        m["files"].push_back(f);
            return m.dump();
        } },
    // Every picture also listed as the folder of another one ("a.png" and "a.png/x.png").
    { "file_folder",
        [](const std::string& original) {
            json m = packManifest(original);
            // A copy here too, and not only for the iterators: an added
            // "image/materi1/a.png/x.png" has the same prefix, so a loop that reached it would
            // extend it again without end.
            json files = m["files"];
            for (const auto& f : files) {
                std::string path = f.value("path", "");
                if (path.rfind("image/materi1/", 0) == 0)
                    m["files"].push_back({ { "path", path + "/x.png" } });
            }
            return m.dump();
        } },
    // The pack's manifest without any `bytes`.
    { "no_bytes",
        [](const std::string& original) {
            json m = packManifest(original);
            // Taken by reference so that m itself changes. Erasing by key throws on a value that
            // is not an object, hence the test.
            for (auto& f : m["files"])
                if (f.is_object())
                    f.erase("bytes");
            return m.dump();
        } },
};

// A name here must hold neither '*' nor ':', since parse cuts the text at those before it
// compares. The redirect names must also be numbers, because their status is read from the name.
const std::pair<const char*, FaultMode> MODES[] = {
    { "404", FaultMode::NotFound },
    { "500", FaultMode::ServerError },
    { "chunked", FaultMode::Chunked },
    { "drop", FaultMode::DropMidBody },
    { "slow", FaultMode::Slow },
    { "hang", FaultMode::Hang },
    { "301", FaultMode::Redirect },
    { "302", FaultMode::Redirect },
    { "303", FaultMode::Redirect },
    { "307", FaultMode::Redirect },
    { "308", FaultMode::Redirect },
    { "204", FaultMode::NoContent },
    { "304", FaultMode::NotModified },
    { "206", FaultMode::Partial },
    { "empty", FaultMode::Empty },
    { "short", FaultMode::Short },
    { "length-small", FaultMode::LengthSmall },
    { "overlong", FaultMode::Overlong },
    { "gzip", FaultMode::Gzip },
    { "huge", FaultMode::Huge },
    { "huge-chunked", FaultMode::HugeChunked },
    { "trickle", FaultMode::Trickle },
    { "drop-before", FaultMode::DropBeforeReply },
};

// Replies with status 200 that a client must not take for a good answer: name, body, type.
const char* const REPLY_BODIES[][3] = {
    { "html",
        "<!DOCTYPE html>\n<html><head><title>Kesalahan server</title></head>\n"
        "<body><h1>Kesalahan server</h1><p>Database tidak dapat dihubungi.</p></body></html>\n",
        "text/html; charset=utf-8" },
    { "badjson", "{\"success\": true, \"id\": 1", "application/json; charset=utf-8" },
    { "null", "null", "application/json; charset=utf-8" },
};
}

std::optional<Fault> Fault::parse(std::string_view name)
{
    // "FAULT*N": the fault for the next N requests only.
    if (size_t star = name.rfind('*'); star != std::string_view::npos) {
        std::string_view digits = name.substr(star + 1);
        int times = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), times);
        // The whole of the digits must be used up, so "drop*3x" is refused, as are "drop*",
        // "drop*0" and a count too large for an int.
        if (ec != std::errc {} || end != digits.data() + digits.size() || digits.empty() || times < 1)
            return std::nullopt;
        // The rest goes through the same rules, so "huge:500*2" gives a size of 500 for 2
        // requests.
        auto fault = parse(name.substr(0, star));
        if (fault)
            fault->times = times;
        return fault;
    }
    // Compared with the whole name, before any cut at a colon, so these take no number: "html:5"
    // falls through to the modes and matches none.
    for (auto& [n, body, type] : REPLY_BODIES)
        if (name == n)
            return bodyReply(body, type);
    // "MODE" or "MODE:NUMBER" for the modes that take one.
    std::string_view mode = name.substr(0, name.find(':'));
    std::optional<uint64_t> number;
    if (mode.size() < name.size()) {
        std::string_view digits = name.substr(mode.size() + 1);
        uint64_t n = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        if (ec != std::errc {} || end != digits.data() + digits.size() || digits.empty())
            return std::nullopt;
        number = n;
    }
    for (auto& [n, m] : MODES) {
        if (mode != n)
            continue;
        Fault fault;
        fault.mode = m;
        if (m == FaultMode::Redirect)
            fault.status = std::stoi(n);
        // A number is an error for a mode that has no use for it ("slow:5"), so it is never
        // silently ignored. "trickle:250" sets 250 ms per byte; 0 and 3600000 are both out of
        // range.
        if (number) {
            if (m == FaultMode::Huge || m == FaultMode::HugeChunked)
                fault.size = *number;
            else if (m == FaultMode::Trickle && *number > 0 && *number < 3600000)
                fault.interval_ms = int(*number);
            else
                return std::nullopt;
        }
        return fault;
    }
    return std::nullopt;
}

Fault Fault::bodyReply(std::string body, std::string contentType)
{
    Fault fault;
    fault.mode = FaultMode::Body;
    fault.body = std::move(body);
    fault.content_type = std::move(contentType);
    return fault;
}

std::vector<std::string> Fault::modeNames()
{
    std::vector<std::string> names;
    for (auto& [n, m] : MODES)
        names.emplace_back(n);
    for (auto& [n, body, type] : REPLY_BODIES)
        names.emplace_back(n);
    return names;
}

std::optional<Fault> Fault::manifestVariant(std::string_view name)
{
    // content_type stays empty, so the route's own type is kept and only the content is wrong.
    Fault fault;
    fault.mode = FaultMode::Body;
    for (auto& [n, body] : MANIFEST_VARIANTS) {
        if (name == n) {
            fault.body = body;
            return fault;
        }
    }
    for (auto& [n, make] : DERIVED_VARIANTS) {
        if (name == n) {
            fault.rewrite = make;
            return fault;
        }
    }
    return std::nullopt;
}

std::vector<std::string> Fault::manifestVariantNames()
{
    std::vector<std::string> names;
    for (auto& [n, body] : MANIFEST_VARIANTS)
        names.emplace_back(n);
    for (auto& [n, make] : DERIVED_VARIANTS)
        names.emplace_back(n);
    return names;
}

}
