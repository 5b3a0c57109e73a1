#include "Fault.h"

#include <utility>

namespace velunta {

namespace {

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
    static const std::pair<const char*, FaultMode> MODES[] = {
        { "404", FaultMode::NotFound },
        { "500", FaultMode::ServerError },
        { "chunked", FaultMode::Chunked },
        { "drop", FaultMode::DropMidBody },
        { "slow", FaultMode::Slow },
        { "hang", FaultMode::Hang },
        { "drop-before", FaultMode::DropBeforeReply },
    };
    for (auto& [n, mode] : MODES)
        if (name == n)
            return Fault { mode, {} };
    for (auto& [n, body, type] : REPLY_BODIES)
        if (name == n)
            return Fault { FaultMode::Body, body, type };
    return std::nullopt;
}

std::optional<Fault> Fault::manifestVariant(std::string_view name)
{
    for (auto& [n, body] : MANIFEST_VARIANTS)
        if (name == n)
            return Fault { FaultMode::Body, body };
    return std::nullopt;
}

std::vector<std::string> Fault::manifestVariantNames()
{
    std::vector<std::string> names;
    for (auto& [n, body] : MANIFEST_VARIANTS)
        names.emplace_back(n);
    return names;
}

}
