#pragma once
#include <cstddef>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/text/FontFace.h"

typedef struct FT_LibraryRec_* FT_Library;

namespace velunta {

// The fonts of a run. Every family ("_sans", "Arial" and any other name) is set in Liberation
// Sans; a code point that Liberation Sans lacks ("✓", "Ⅱ", "▶"...) is drawn from DejaVu Sans.
// Font files are looked up in the given folders in order (the install folder's fonts/ first,
// then the system's font folders). Faces are opened once per (file, pixel size) and kept.
class Fonts {
public:
    enum Face { PRIMARY, FALLBACK };

    // The folders searched by default: <installDir>/fonts, then the system font folders.
    static std::vector<std::string> defaultFolders(const std::string& installDir);

    explicit Fonts(std::vector<std::string> folders);
    ~Fonts();
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    // Finds every font file. Returns an empty string when all are there, else a message naming
    // the missing file and where it was looked for (the app prints it and exits with code 1).
    // Until it has succeeded every face lookup returns null.
    std::string load();
    const std::string& error() const { return m_error; }
    bool isLoaded() const { return m_loaded; }

    // The face for a style at a pixel size (sizes are rounded and kept at 1 or more), or null.
    FontFace* face(Face which, int pixelSize, bool bold, bool italic);
    // The face that holds a glyph for `cp`: Liberation Sans, else DejaVu Sans, else Liberation
    // Sans again (which then draws its missing-glyph box).
    FontFace* faceFor(char32_t cp, int pixelSize, bool bold, bool italic);

    // The path a face was found at, for traces and tests.
    const std::string& path(Face which, bool bold, bool italic) const;

    // Platform::get().fonts, or when no run has set one, a shared instance over the default
    // folders of the build's install folder (loaded on first use).
    static Fonts& current();

    // The drawn glyphs kept over all faces, in bytes of coverage; past it every face starts over.
    static constexpr size_t GLYPH_BYTES = 8u << 20;
    size_t glyphBytes() const { return m_glyph_bytes; }

private:
    friend class FontFace;
    void makeRoomForGlyph(size_t bytes);

    static int styleIndex(bool bold, bool italic) { return (bold ? 1 : 0) + (italic ? 2 : 0); }

    std::vector<std::string> m_folders;
    std::string m_paths[2][4];
    std::string m_error;
    bool m_loaded { false };
    FT_Library m_library { nullptr };
    std::map<std::pair<std::string, int>, std::unique_ptr<FontFace>> m_open;
    size_t m_glyph_bytes { 0 };
};

} // namespace velunta
