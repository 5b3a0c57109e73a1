/*
 * Locates the font files, owns the FreeType library handle and hands out faces that it opens on
 * demand. load() has to succeed first, as it fills the path table and starts the engine that the
 * face lookups use. Opened faces stay in a map until destruction, while their glyph pictures share
 * one byte budget and are dropped together when it would be exceeded.
 */
#include "platform/text/Fonts.h"

#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/text/FreeTypeApi.h"

namespace velunta {

namespace {
// Indexed by style: regular, bold, italic, bold italic.
constexpr const char* PRIMARY_FILES[4] = { "LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                                           "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf" };
constexpr const char* FALLBACK_FILES[4] = { "DejaVuSans.ttf", "DejaVuSans-Bold.ttf", "DejaVuSans-Oblique.ttf",
                                            "DejaVuSans-BoldOblique.ttf" };
constexpr const char* SYSTEM_FOLDERS[] = { "/usr/share/fonts/truetype/liberation2",
                                           "/usr/share/fonts/truetype/liberation",
                                           "/usr/share/fonts/truetype/dejavu" };
} // namespace

std::vector<std::string> Fonts::defaultFolders(const std::string& installDir) {
    std::vector<std::string> out;
    if (!installDir.empty())
        out.push_back(installDir + "/fonts");
    for (const char* f : SYSTEM_FOLDERS)
        out.emplace_back(f);
    return out;
}

Fonts::Fonts(std::vector<std::string> folders) : m_folders(std::move(folders)) {}

Fonts::~Fonts() {
    // Faces go first, because their destructors call Done_Face, which needs the library still
    // alive.
    m_open.clear();
    if (m_library)
        freetype().Done_FreeType(m_library);
}

// Stops at the first missing file. A failed load may be tried again, since the error is cleared
// and the folders are searched anew; after a success it returns at once.
std::string Fonts::load() {
    if (m_loaded)
        return {};
    m_error.clear();
    for (int which = 0; which < 2 && m_error.empty(); ++which) {
        const char* const* files = which == PRIMARY ? PRIMARY_FILES : FALLBACK_FILES;
        for (int s = 0; s < 4; ++s) {
            std::string found;
            for (const std::string& folder : m_folders) {
                // With the error_code overload, a folder that cannot be read counts as not having
                // the file instead of throwing.
                std::error_code ec;
                std::filesystem::path p = std::filesystem::path(folder) / files[s];
                if (std::filesystem::is_regular_file(p, ec)) {
                    found = p.string();
                    break;
                }
            }
            if (found.empty()) {
                std::string where;
                for (const std::string& folder : m_folders)
                    where += (where.empty() ? "" : ", ") + folder;
                m_error = std::string("Font file ") + files[s] + " not found (looked in: " +
                          (where.empty() ? "no folders" : where) + ")";
                break;
            }
            m_paths[which][s] = found;
        }
    }
    if (!m_error.empty()) {
        trace("FONT MISSING: ", m_error);
        return m_error;
    }
    // Each Fonts has an engine of its own, from here to its destructor.
    std::string why;
    // Checked before freetype() is used, because that dereferences the table without a test.
    if (!FreeTypeApi::get(&why)) {
        m_error = "Font engine could not start: " + why;
    } else if (FT_Error e = freetype().Init_FreeType(&m_library)) {
        m_library = nullptr;
        m_error = "Font engine could not start: error " + std::to_string(e);
    }
    if (!m_error.empty()) {
        trace("FONT ENGINE FAILED: ", m_error);
        return m_error;
    }
    m_loaded = true;
    trace("FONTS LOADED: ", m_paths[PRIMARY][0]);
    return {};
}

// Empty for a file that load() has not found.
const std::string& Fonts::path(Face which, bool bold, bool italic) const {
    return m_paths[which][styleIndex(bold, italic)];
}

FontFace* Fonts::face(Face which, int pixelSize, bool bold, bool italic) {
    if (!m_loaded)
        return nullptr;
    pixelSize = std::max(1, pixelSize);
    const std::string& file = m_paths[which][styleIndex(bold, italic)];
    // Keyed by path and size, so the same file at 12 and at 13 pixels makes two faces with
    // separate glyph caches.
    auto key = std::make_pair(file, pixelSize);
    auto it = m_open.find(key);
    if (it != m_open.end())
        return it->second.get();
    // Our layout places every glyph by its own advance: no kerning, no shaping.
    const FreeTypeApi& ft = freetype();
    FT_Face opened = nullptr;
    FT_Error e = ft.New_Face(m_library, file.c_str(), 0, &opened);
    // The size is in 26.6 points, and a resolution of 0 means 72 dpi, where a point is a pixel: 16
    // pixels pass as 1024. If sizing fails the face is closed here, as no FontFace will own it.
    if (e == 0 && (e = ft.Set_Char_Size(opened, 0, static_cast<FT_F26Dot6>(pixelSize) * 64, 0, 0)) != 0)
        ft.Done_Face(opened);
    std::unique_ptr<FontFace> font;
    if (e == 0)
        font.reset(new FontFace(opened, *this));
    else
        trace("FONT OPEN FAILED: ", file + ": error " + std::to_string(e));
    // A failure is stored as a null entry too, so later lookups return null without opening the
    // file or tracing again.
    return m_open.emplace(key, std::move(font)).first->second.get();
}

// When neither face has the character the primary is returned, and the fallback stands in if the
// primary could not be opened. Null means that both are unavailable.
FontFace* Fonts::faceFor(char32_t cp, int pixelSize, bool bold, bool italic) {
    FontFace* primary = face(PRIMARY, pixelSize, bold, italic);
    if (primary && primary->provides(cp))
        return primary;
    FontFace* fallback = face(FALLBACK, pixelSize, bold, italic);
    if (fallback && fallback->provides(cp))
        return fallback;
    return primary ? primary : fallback;
}

void Fonts::makeRoomForGlyph(size_t bytes) {
    // The count covers all faces, so all are emptied together. With 8388000 bytes held, 1000 more
    // would pass 8388608: the caches are dropped and the count restarts at 1000. The new picture
    // is not in a cache yet and survives.
    if (m_glyph_bytes + bytes > GLYPH_BYTES) {
        for (auto& [key, font] : m_open)
            if (font)
                font->dropGlyphs();
        m_glyph_bytes = 0;
    }
    m_glyph_bytes += bytes;
}

Fonts& Fonts::current() {
    if (Fonts* f = Platform::get().fonts)
        return *f;
    // Reachable for the whole run; never destroyed, so no face outlives the font engine.
    static Fonts* shared = [] {
        // The load result is not passed on: if it failed, error() holds the reason and face
        // lookups return null.
        auto* f = new Fonts(defaultFolders(VELUNTA_BUILD_INSTALL_DIR));
        f->load();
        return f;
    }();
    return *shared;
}

} // namespace velunta
