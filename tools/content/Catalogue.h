#pragma once
// The stand-in content catalogue: one line per content file, tab separated:
//   path  kind  modules  min_ms  width  height  notes
// Pictures carry the size their layout draws them at; narrations, music and the video carry the
// least length they must last. Lines are checked as they are read: a path that could leave the
// pack folder or an unknown kind is refused with a message naming the line.

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace velunta {

enum class ContentKind { Picture, Narration, Music, Sound, Video };

struct CatalogueEntry {
    std::string path;
    ContentKind kind { ContentKind::Picture };
    std::string modules;
    int min_ms { 0 };
    int width { 0 };
    int height { 0 };
    std::string notes;
    int line { 0 };

    // The length to generate: the least length, or the longer one the notes suggest
    // ("suggested about N ms", "about N ms intended").
    int targetMs() const;
};

class CatalogueError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Catalogue {
public:
    // Throws CatalogueError naming the line of the first bad entry.
    static Catalogue parse(std::string_view text);
    static Catalogue load(const std::filesystem::path& file);

    // True when the path is relative, forward-slashed, has no empty, "." or ".." segment and uses
    // only ASCII letters, digits, '_', '-' and '.'.
    static bool isSafePath(std::string_view path);
    static std::string_view kindName(ContentKind kind);

    const std::vector<CatalogueEntry>& entries() const { return m_entries; }
    // The catalogue text the entries were read from; the pack's up-to-date stamp hashes it.
    const std::string& text() const { return m_text; }

private:
    std::vector<CatalogueEntry> m_entries;
    std::string m_text;
};

}
