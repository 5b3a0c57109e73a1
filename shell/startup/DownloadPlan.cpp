#include "shell/startup/DownloadPlan.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "platform/fs/ContentPath.h"
#include "platform/net/Json.h"

namespace velunta {

using nlohmann::json;

namespace {

// UTF-16 code units of a UTF-8 text. Bytes that do not form UTF-8 become U+FFFD; the caller breaks
// ties by bytes, so the order stays total.
std::u16string toUtf16(std::string_view s) {
    std::u16string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp;
        int len;
        if (c < 0x80) {
            cp = c, len = 1;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F, len = 2;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F, len = 3;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07, len = 4;
        } else {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        bool ok = i + len <= s.size();
        for (int k = 1; ok && k < len; ++k) {
            unsigned char cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80)
                ok = false;
            else
                cp = (cp << 6) | (cc & 0x3F);
        }
        if (!ok || cp > 0x10FFFF) {
            out += u'\uFFFD';
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
        i += len;
    }
    return out;
}

} // namespace

// isBootContent and contentPriority walk the tables of ContentPriorities.cpp.

int DownloadPlan::sortContentPriority(std::string_view a, std::string_view b) {
    int pa = contentPriority(a), pb = contentPriority(b);
    if (pa != pb)
        return pa < pb ? -1 : 1;
    if (a == b)
        return 0;
    std::u16string ua = toUtf16(a), ub = toUtf16(b);
    if (ua != ub)
        return ua < ub ? -1 : 1;
    return a < b ? -1 : 1;
}

std::string DownloadPlan::numberText(double v) {
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v < 0 ? "-Infinity" : "Infinity";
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
    int n = std::atoi(std::string(sci.substr(e + 1)).c_str()) + 1;
    int k = static_cast<int>(digits.size());
    if (k <= n && n <= 21)
        return digits + std::string(n - k, '0');
    if (0 < n && n <= 21)
        return digits.substr(0, n) + "." + digits.substr(n);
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
    if (!entry.is_object())
        throw std::runtime_error("ENTRY IS NOT AN OBJECT");
    auto it = entry.find("path");
    if (it == entry.end())
        return {};
    const json& p = *it;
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

DownloadPlan::Result DownloadPlan::fromJson(const json& manifest, const ExistsFn& exists) {
    Result r;
    try {
        if (!manifest.is_object() && !manifest.is_array())
            return r;
        if (manifest.is_object()) {
            auto v = manifest.find("version");
            r.versionText = v == manifest.end() ? "undefined" : (v->is_string() ? v->get<std::string>() : Json::dump(*v));
        } else {
            r.versionText = "undefined";
        }
        auto files = manifest.is_object() ? manifest.find("files") : manifest.end();
        if (!manifest.is_object() || files == manifest.end() || files->is_null()) {
            r.outcome = Outcome::FilesMissing;
            return r;
        }
        if (!files->is_array()) {
            r.outcome = Outcome::FilesNotArray;
            return r;
        }
        std::vector<std::string> missing;
        for (const json& entry : *files) {
            std::string path = entryPath(entry);
            if (!path.empty() && !exists(path))
                missing.push_back(std::move(path));
        }
        std::stable_sort(missing.begin(), missing.end(),
                         [](const std::string& a, const std::string& b) { return sortContentPriority(a, b) < 0; });
        for (auto& p : missing)
            (isBootContent(p) ? r.downloadList : r.backgroundList).push_back(std::move(p));
        r.outcome = Outcome::Ready;
    } catch (...) {
        r.outcome = Outcome::Invalid;
        r.downloadList.clear();
        r.backgroundList.clear();
    }
    return r;
}

DownloadPlan::Result DownloadPlan::fromText(std::string_view text, const ExistsFn& exists) {
    JsonResult parsed = Json::parse(text);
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
