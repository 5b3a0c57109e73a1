/*
 * Turns request records into text lines and back, and tests records against conditions. format
 * writes texts through encodeWord and leading bytes as hex, so a space or line break inside a
 * value cannot be taken for a separator; parse splits on those separators and rebuilds the values
 * with decodeWord and unhex. Parsing carries one open record from line to line and releases it at
 * an empty line. matches combines the method, path and RequestCondition tests on one record.
 */
#include "RequestLog.h"

#include <fstream>
#include <sstream>

namespace velunta {

namespace {

constexpr const char* HEX_DIGITS = "0123456789abcdef";
constexpr const char* UPPER_HEX_DIGITS = "0123456789ABCDEF";

// Keeps empty words, since an empty value is written as nothing after its separator: "field a "
// gives "field", "a" and "", which still counts as two values. The result has at least one word,
// even for an empty line. The views point into line.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    size_t start = 0;
    while (true) {
        size_t space = line.find(' ', start);
        words.push_back(
            line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
        if (space == std::string_view::npos)
            return words;
        start = space + 1;
    }
}

// Nineteen digits at most: the largest such number, 9999999999999999999, is still below 2^64, so
// the sum cannot overflow.
bool parseSize(std::string_view word, uint64_t& size) {
    if (word.empty() || word.size() > 19)
        return false;
    size = 0;
    for (char c : word) {
        if (c < '0' || c > '9')
            return false;
        size = size * 10 + uint64_t(c - '0');
    }
    return true;
}

// An odd length or a non-digit fails the whole text; empty text gives empty bytes, as for a part
// without content.
std::optional<std::string> unhex(std::string_view text) {
    if (text.size() % 2 != 0)
        return std::nullopt;
    std::string bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        int high = RequestLog::hexDigit(text[i]), low = RequestLog::hexDigit(text[i + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += char(high * 16 + low);
    }
    return bytes;
}

// "SIZE HEAD" into a part; false when either word is malformed.
bool readSizeAndHead(std::string_view size, std::string_view head, LoggedPart& part) {
    auto bytes = unhex(head);
    // The size may already be overwritten when this fails, so callers drop the part on false.
    if (!bytes || !parseSize(size, part.size))
        return false;
    part.head = std::move(*bytes);
    return true;
}

// Applies one detail line (without its tab) to the record; unknown or malformed lines change nothing.
void readDetail(std::string_view line, LoggedRequest& request) {
    // The words after the first are all decoded before the kind is looked at, so one bad escape
    // discards the whole line instead of leaving half a field. The word count must then fit the
    // kind exactly.
    std::vector<std::string_view> words = splitWords(line);
    std::vector<std::string> decoded;
    for (size_t i = 1; i < words.size(); ++i) {
        auto word = RequestLog::decodeWord(words[i]);
        if (!word)
            return;
        decoded.push_back(std::move(*word));
    }
    const std::string_view kind = words[0];
    if (kind == "method" && decoded.size() == 1) {
        request.method = decoded[0];
    } else if (kind == "field" && decoded.size() == 2) {
        request.fields.emplace_back(decoded[0], decoded[1]);
    } else if (kind == "file" && decoded.size() == 5) {
        LoggedPart part{decoded[0], decoded[1], decoded[2], 0, {}};
        if (readSizeAndHead(decoded[3], decoded[4], part))
            request.files.push_back(std::move(part));
    } else if (kind == "body" && decoded.size() == 2) {
        LoggedPart part;
        if (readSizeAndHead(decoded[0], decoded[1], part))
            request.body = std::move(part);
    }
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

} // namespace

const std::string* LoggedRequest::field(std::string_view name) const {
    for (const auto& [n, value] : fields)
        if (n == name)
            return &value;
    return nullptr;
}

const LoggedPart* LoggedRequest::file(std::string_view name) const {
    for (const auto& part : files)
        if (part.name == name)
            return &part;
    return nullptr;
}

// Splits at the first "=" before decoding, so "a=b=c" is name "a" with value "b=c", and a name
// that holds "=" must write it as %3D. "a=" is a valid condition on an empty value.
std::optional<RequestCondition> RequestCondition::parse(std::string_view text) {
    size_t eq = text.find('=');
    if (eq == std::string_view::npos || eq == 0)
        return std::nullopt;
    auto name = RequestLog::decodeWord(text.substr(0, eq));
    auto value = RequestLog::decodeWord(text.substr(eq + 1));
    if (!name || !value)
        return std::nullopt;
    return RequestCondition{std::move(*name), std::move(*value)};
}

// One match among several same-named fields or parts is enough, unlike field() and file(), which
// stop at the first of that name.
bool RequestCondition::holdsFor(const LoggedRequest& request) const {
    for (const auto& [n, v] : request.fields)
        if (n == name && v == value)
            return true;
    for (const auto& part : request.files) {
        if (part.name == name && part.fileName == value)
            return true;
        if (name == part.name + ".size" && value == std::to_string(part.size))
            return true;
        // An empty prefix would match any head, so it is excluded. hex writes lower-case digits,
        // so "ffd8" can match a head but "FFD8" cannot.
        if (name == part.name + ".head" && !value.empty() && startsWith(RequestLog::hex(part.head), value))
            return true;
    }
    return false;
}

std::string RequestLog::encodeWord(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // unsigned char keeps bytes from 0x80 up positive, both for the range test and for the shift
    // that indexes the digit table: 0xE9 becomes %E9.
    for (unsigned char c : bytes) {
        if (c > ' ' && c < 0x7F && c != '%') {
            out += char(c);
        } else {
            out += '%';
            out += UPPER_HEX_DIGITS[c >> 4];
            out += UPPER_HEX_DIGITS[c & 15];
        }
    }
    return out;
}

std::optional<std::string> RequestLog::decodeWord(std::string_view word) {
    std::string out;
    out.reserve(word.size());
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '%') {
            out += word[i];
            continue;
        }
        // Both digits must lie inside the word: "%2" has size 2 and fails at i = 0, while "%20"
        // has size 3 and passes.
        if (i + 2 >= word.size())
            return std::nullopt;
        int high = RequestLog::hexDigit(word[i + 1]), low = RequestLog::hexDigit(word[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out += char(high * 16 + low);
        i += 2;
    }
    return out;
}

int RequestLog::hexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

std::string RequestLog::hex(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += HEX_DIGITS[c >> 4];
        out += HEX_DIGITS[c & 15];
    }
    return out;
}

std::string RequestLog::format(const LoggedRequest& request) {
    auto sizeAndHead = [](const LoggedPart& part) {
        return std::to_string(part.size) + " " + hex(part.head.substr(0, LoggedRequest::HEAD_BYTES));
    };
    std::string out = encodeWord(request.path) + "\n";
    out += "\tmethod " + encodeWord(request.method) + "\n";
    for (const auto& [name, value] : request.fields)
        out += "\tfield " + encodeWord(name) + " " + encodeWord(value) + "\n";
    for (const auto& part : request.files)
        out += "\tfile " + encodeWord(part.name) + " " + encodeWord(part.fileName) + " " +
               encodeWord(part.contentType) + " " + sizeAndHead(part) + "\n";
    if (request.body)
        out += "\tbody " + sizeAndHead(*request.body) + "\n";
    return out + "\n";
}

std::vector<LoggedRequest> RequestLog::parse(std::string_view text) {
    std::vector<LoggedRequest> records;
    std::optional<LoggedRequest> open;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            break; // a line still being written
        std::string_view line = text.substr(start, end - start);
        start = end + 1;
        if (line.empty()) {
            if (open)
                records.push_back(std::move(*open));
            open.reset();
        } else if (line.front() == '\t') {
            // Detail lines with no open record are ignored, which is how the rest of a skipped
            // block passes.
            if (open)
                readDetail(line.substr(1), *open);
        } else if (auto path = decodeWord(line)) {
            // A path line starts afresh even if the previous record was not closed; that one is
            // dropped.
            open = LoggedRequest{};
            open->path = std::move(*path);
        } else {
            open.reset(); // not a record of ours: skip it to its closing line
        }
    }
    return records;
}

std::vector<LoggedRequest> RequestLog::read(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

bool RequestLog::matches(const LoggedRequest& request, std::string_view method, std::string_view path,
                         const std::vector<RequestCondition>& conditions) {
    if (!method.empty() && request.method != method)
        return false;
    // "*" alone leaves an empty prefix and matches any path, whereas an empty path matches only an
    // empty request path.
    const bool prefix = !path.empty() && path.back() == '*';
    if (prefix ? !startsWith(request.path, path.substr(0, path.size() - 1)) : request.path != path)
        return false;
    for (const auto& condition : conditions)
        if (!condition.holdsFor(request))
            return false;
    return true;
}

} // namespace velunta
