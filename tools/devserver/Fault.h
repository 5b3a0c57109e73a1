#pragma once
// A fault the stand-in server injects into the reply for one request path.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velunta {

enum class FaultMode {
    None,
    NotFound, // 404
    ServerError, // 500
    Chunked, // the right bytes, chunked, without a Content-Length
    DropMidBody, // the full Content-Length announced, half the body sent, connection closed
    Slow, // the right bytes, throttled to bytes_per_second
    Hang, // no reply at all until the server stops
    Body, // 200 with body in place of the file (the manifest variants)
    // Hostile replies of a server gone wrong or a mirror in the way:
    Redirect, // `status` (301, 302, 303, 307, 308) to a mirror, with a small HTML body
    NoContent, // 204, no body
    NotModified, // 304, no body
    Partial, // 206 with the first half of the body and its Content-Range
    Empty, // 200 with an empty body
    Short, // 200 without a Content-Length, the body short of its last byte
    LengthSmall, // 200 announcing half the length, then sending the whole body
    Overlong, // 200 with the right length and body, then stray bytes on the kept-alive connection
    Gzip, // 200 with the body gzip-encoded although the client never asked for it
    Huge, // 200 announcing `size` bytes and sending them, made on the fly
    HugeChunked, // the same without a Content-Length
    Trickle, // the right length, one byte every `interval_ms`
    DropBeforeReply, // the connection closed before any byte of a reply
};

struct Fault {
    FaultMode mode { FaultMode::None };
    std::string body;
    std::string content_type {}; // of a Body fault; empty: the route's own
    size_t bytes_per_second { 20000 };
    int status { 0 }; // Redirect's status
    uint64_t size { 3ULL << 30 }; // Huge and HugeChunked: 3 GiB
    int interval_ms { 10000 }; // Trickle: a byte every 10 s
    // > 0: the fault answers only this many more requests of its path, then the path is served
    // as it is ("drop-before*1": the server is down for one request).
    int times { 0 };
    // Body: when set, makes the body from what the path would have served (a manifest variant
    // derived from the pack's own manifest).
    std::function<std::string(const std::string& original)> rewrite;

    // Parses a flag value: "404", "500", "chunked", "drop", "slow", "hang", "301", "302", "303",
    // "307", "308", "204", "304", "206", "empty", "short", "length-small", "overlong", "gzip",
    // "huge[:BYTES]", "huge-chunked[:BYTES]", "trickle[:MS_PER_BYTE]", "drop-before", and the
    // status-200 bodies "html" (an HTML error page), "badjson" (JSON cut short) and "null" (JSON null);
    // any of them followed by "*N" for the next N requests only.
    static std::optional<Fault> parse(std::string_view name);
    // A status-200 reply of `body` (with `contentType`, or the route's own type when empty).
    static Fault bodyReply(std::string body, std::string contentType = {});
    static std::vector<std::string> modeNames();
    // A manifest variant by name ("not_json", "null", "number", "text", "true", "array",
    // "no_files", "files_null", "files_object", "files_text", "files_number", "files_empty",
    // "entry_number", "entry_text", "entry_true", "bad_entries", and those made from the pack's
    // manifest: "deep", "many_entries", "oversized", "dup_boot", "file_folder", "no_bytes") as a
    // Body fault.
    static std::optional<Fault> manifestVariant(std::string_view name);
    static std::vector<std::string> manifestVariantNames();
};

}
