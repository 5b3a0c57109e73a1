/*
 * Wraps nlohmann::json so that parsing reports failure in a result and typed reads give an empty
 * optional. The depth check scans the raw text before the parser sees it, and every typed read
 * finds its value through member().
 */
#include "platform/net/Json.h"

#include <algorithm>
#include <limits>

namespace velunta {

JsonResult Json::parse(std::string_view text) {
    JsonResult result;
    try {
        result.value = nlohmann::json::parse(text.begin(), text.end());
        result.ok = true;
    } catch (const std::exception& e) {
        // The parser throws on bad text; the exception ends here, leaving a null value and ok
        // still false.
        result.value = nullptr;
        result.error = e.what();
    }
    return result;
}

JsonResult Json::parse(std::string_view text, int maxDepth) {
    if (nestingDepth(text, maxDepth) > maxDepth) {
        JsonResult result;
        result.value = nullptr;
        result.error = "nested deeper than " + std::to_string(maxDepth) + " levels";
        return result;
    }
    return parse(text);
}

// Counts brackets outside strings only, so "[[" within quotes adds nothing, and an escaped quote
// does not end its string.
int Json::nestingDepth(std::string_view text, int limit) {
    int depth = 0;
    int deepest = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            // With limit 1, "[[1]]" returns 2 at its second bracket and the rest is not read.
            deepest = std::max(deepest, ++depth);
            if (deepest > limit)
                return deepest;
        } else if ((c == ']' || c == '}') && depth > 0) {
            // Unmatched closing brackets never take the depth below zero; refusing them is left to
            // the parser.
            --depth;
        }
    }
    return deepest;
}

const nlohmann::json* Json::member(const nlohmann::json& object, std::string_view key) {
    if (!object.is_object())
        return nullptr;
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

std::optional<std::string> Json::string(const nlohmann::json& object, std::string_view key) {
    const auto* v = member(object, key);
    if (!v || !v->is_string())
        return std::nullopt;
    return v->get<std::string>();
}

std::optional<bool> Json::boolean(const nlohmann::json& object, std::string_view key) {
    const auto* v = member(object, key);
    if (!v || !v->is_boolean())
        return std::nullopt;
    return v->get<bool>();
}

std::optional<int64_t> Json::integer(const nlohmann::json& object, std::string_view key) {
    const auto* v = member(object, key);
    if (!v)
        return std::nullopt;
    // is_number_integer() is also true for unsigned values, which need the range check below:
    // 9223372036854775808 is one above the largest int64_t and gives an empty result.
    if (v->is_number_integer() && !v->is_number_unsigned())
        return v->get<int64_t>();
    if (v->is_number_unsigned()) {
        auto u = v->get<uint64_t>();
        if (u <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
            return static_cast<int64_t>(u);
    }
    return std::nullopt;
}

std::optional<double> Json::number(const nlohmann::json& object, std::string_view key) {
    const auto* v = member(object, key);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->get<double>();
}

std::string Json::dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

} // namespace velunta
