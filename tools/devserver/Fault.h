#pragma once
// A fault the stand-in server injects into the reply for one request path.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velunta {

enum class FaultMode {
    None,
    NotFound,     // 404
    ServerError,  // 500
    Chunked,      // the right bytes, chunked, without a Content-Length
    DropMidBody,  // the full Content-Length announced, half the body sent, connection closed
    Slow,         // the right bytes, throttled to bytes_per_second
    Hang,         // no reply at all until the server stops
    Body,         // 200 with body in place of the file (the manifest variants)
    DropBeforeReply, // the connection closed before any byte of a reply (Body also serves html,
                     // badjson, null and --reply)
};

struct Fault {
    FaultMode mode { FaultMode::None };
    std::string body;
    std::string content_type {}; // of a Body fault; empty: the route's own
    size_t bytes_per_second { 20000 };

    // Parses a flag value: "404", "500", "chunked", "drop", "slow", "hang", "drop-before", and the
    // bodies "html" (an HTML error page), "badjson" (JSON cut short) and "null" (JSON null).
    static std::optional<Fault> parse(std::string_view name);
    // A manifest variant by name ("not_json", "null", "number", "text", "true", "array",
    // "no_files", "files_null", "files_object", "files_text", "files_number", "files_empty",
    // "entry_number", "entry_text", "entry_true", "bad_entries") as a Body fault.
    static std::optional<Fault> manifestVariant(std::string_view name);
    static std::vector<std::string> manifestVariantNames();
};

}
