#pragma once
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace velunta {

// The outcome of parsing a JSON text: a value, or a clear failure with the parser's message.
// Parsing never throws; the value keeps its exact type (null, false, 0, 0.0 and "" stay distinct,
// and a member that is absent is not the same as one that is null).
struct JsonResult {
    bool ok { false };
    nlohmann::json value;
    std::string error;
};

class Json {
public:
    static JsonResult parse(std::string_view text);
    // The same, failing a text whose arrays and objects nest deeper than `maxDepth` levels before
    // anything is built (a value nested thousands deep would overflow the stack of whatever walks
    // it later, a dump for the trace among them).
    static JsonResult parse(std::string_view text, int maxDepth);
    // How deep the arrays and objects of a text nest, counting no further than `limit` + 1.
    static int nestingDepth(std::string_view text, int limit);

    // The member of an object, or null when `object` is not an object or has no such member.
    static const nlohmann::json* member(const nlohmann::json& object, std::string_view key);

    // Typed reads of a member: empty when it is absent or of another type (no conversions).
    static std::optional<std::string> string(const nlohmann::json& object, std::string_view key);
    static std::optional<bool> boolean(const nlohmann::json& object, std::string_view key);
    static std::optional<int64_t> integer(const nlohmann::json& object, std::string_view key);
    static std::optional<double> number(const nlohmann::json& object, std::string_view key);

    // Text form that never throws (bad UTF-8 in strings is replaced).
    static std::string dump(const nlohmann::json& value);
};

} // namespace velunta
