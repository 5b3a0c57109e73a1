/*
 * Turns tab-separated text into a list of checked entries, or stops at the first bad line with an
 * exception. Loading reads a file's bytes and hands them to the parser, which splits each line,
 * checks path and kind before the numbers and the size, and appends the entry. Refused lines go
 * through one helper, so their messages carry the line number. The result keeps the full text
 * beside the entries.
 */
#include "Catalogue.h"

#include <charconv>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace velunta {

namespace {

// Gives one more field than there are tabs, so the result is never empty and fields[0] can be read
// unchecked. Two tabs in a row yield an empty field, which keeps later columns in place.
std::vector<std::string> splitTabs(std::string_view line)
{
    std::vector<std::string> fields;
    size_t start = 0;
    while (true) {
        size_t tab = line.find('\t', start);
        fields.emplace_back(line.substr(start, tab == std::string_view::npos ? std::string_view::npos : tab - start));
        if (tab == std::string_view::npos)
            break;
        start = tab + 1;
    }
    return fields;
}

[[noreturn]] void refuse(int line, const std::string& what)
{
    throw CatalogueError("catalogue line " + std::to_string(line) + ": " + what);
}

// An empty field counts as 0, so optional columns may be left blank.
int parseNumber(const std::string& field, int line, const char* name)
{
    if (field.empty())
        return 0;
    int value = 0;
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // from_chars stops at the first character it can't use, so the end check is what refuses
    // "12px"; a number too big for int sets ec.
    if (ec != std::errc() || end != field.data() + field.size() || value < 0)
        refuse(line, std::string("bad ") + name + " \"" + field + "\"");
    return value;
}

// Leaves kind untouched when the name is unknown. Names match exactly, case included, and must
// agree with those in kindName.
bool parseKind(std::string_view name, ContentKind& kind)
{
    static const std::pair<std::string_view, ContentKind> KINDS[] = {
        { "picture", ContentKind::Picture },
        { "narration", ContentKind::Narration },
        { "music", ContentKind::Music },
        { "sound", ContentKind::Sound },
        { "video", ContentKind::Video },
    };
    for (auto& [n, k] : KINDS) {
        if (n == name) {
            kind = k;
            return true;
        }
    }
    return false;
}

}

int CatalogueEntry::targetMs() const
{
    static const std::regex SUGGESTED(R"((?:suggested about|about) (\d+) ms)");
    int target = min_ms;
    // The longest match wins and min_ms is the floor: with min_ms 3000, "about 4500 ms" gives 4500
    // while "about 2000 ms" leaves 3000.
    for (auto it = std::sregex_iterator(notes.begin(), notes.end(), SUGGESTED); it != std::sregex_iterator(); ++it)
        target = std::max(target, std::stoi((*it)[1].str()));
    return target;
}

std::string_view Catalogue::kindName(ContentKind kind)
{
    switch (kind) {
    case ContentKind::Picture: return "picture";
    case ContentKind::Narration: return "narration";
    case ContentKind::Music: return "music";
    case ContentKind::Sound: return "sound";
    case ContentKind::Video: return "video";
    }
    return "?";
}

bool Catalogue::isSafePath(std::string_view path)
{
    if (path.empty() || path.front() == '/')
        return false;
    size_t start = 0;
    // The bound is <= so that a trailing slash is caught: for "a/" start becomes 2, the path's
    // size, and the empty last segment is refused.
    while (start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view segment = path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (segment.empty() || segment == "." || segment == "..")
            return false;
        for (char c : segment) {
            bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
            if (!ok)
                return false;
        }
        if (slash == std::string_view::npos)
            break;
        start = slash + 1;
    }
    return true;
}

Catalogue Catalogue::parse(std::string_view text)
{
    Catalogue catalogue;
    catalogue.m_text = std::string(text);
    std::set<std::string> seen;
    std::istringstream in(catalogue.m_text);
    std::string line;
    int number = 0;
    bool headerSeen = false;
    while (std::getline(in, line)) {
        // Skipped lines count too, so the number matches what an editor shows.
        ++number;
        // Must come before the empty test and the split, or a CRLF file's blank lines would look
        // like entries and its last fields would end in a carriage return.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line.front() == '#')
            continue;
        auto fields = splitTabs(line);
        // Only the first line that is neither blank nor a comment can be the header. A catalogue
        // without one loses nothing, as that line is then read as an entry.
        bool first = !headerSeen;
        headerSeen = true;
        if (first && fields[0] == "path")
            continue;
        if (fields.size() < 2)
            refuse(number, "expected at least a path and a kind");
        CatalogueEntry entry;
        entry.line = number;
        entry.path = fields[0];
        if (!isSafePath(entry.path))
            refuse(number, "unsafe path \"" + entry.path + "\" (must be relative, forward slashes, no empty, \".\" or \"..\" segment, letters, digits, _ - . only)");
        if (!parseKind(fields[1], entry.kind))
            refuse(number, "unknown kind \"" + fields[1] + "\" for " + entry.path);
        if (!seen.insert(entry.path).second)
            refuse(number, "duplicate path " + entry.path);
        // Columns after the kind may be missing from the end of a line; they become empty or 0.
        entry.modules = fields.size() > 2 ? fields[2] : "";
        entry.min_ms = fields.size() > 3 ? parseNumber(fields[3], number, "min_ms") : 0;
        entry.width = fields.size() > 4 ? parseNumber(fields[4], number, "width") : 0;
        entry.height = fields.size() > 5 ? parseNumber(fields[5], number, "height") : 0;
        entry.notes = fields.size() > 6 ? fields[6] : "";
        // Other kinds may leave width and height at 0.
        bool sized = entry.kind == ContentKind::Picture || entry.kind == ContentKind::Video;
        if (sized && (entry.width <= 0 || entry.height <= 0 || entry.width > 4096 || entry.height > 4096))
            refuse(number, "a " + std::string(kindName(entry.kind)) + " needs a width and height (1 to 4096) for " + entry.path);
        catalogue.m_entries.push_back(std::move(entry));
    }
    return catalogue;
}

Catalogue Catalogue::load(const std::filesystem::path& file)
{
    // Binary mode keeps the stored text equal to the file's bytes on every platform; parse deals
    // with the line endings.
    std::ifstream in(file, std::ios::binary);
    if (!in)
        throw CatalogueError("cannot read catalogue " + file.string());
    std::ostringstream text;
    text << in.rdbuf();
    return parse(text.str());
}

}
