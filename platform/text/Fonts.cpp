#include "platform/text/Fonts.h"


#include <cmath>
#include <filesystem>
#include <system_error>

#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/text/TtfApi.h"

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
    for (auto& [key, font] : m_open)
        if (font)
            ttf().CloseFont(font);
    m_open.clear();
    if (m_owns_ttf)
        ttf().Quit();
}

std::string Fonts::load() {
    if (m_loaded)
        return {};
    m_error.clear();
    for (int which = 0; which < 2 && m_error.empty(); ++which) {
        const char* const* files = which == PRIMARY ? PRIMARY_FILES : FALLBACK_FILES;
        for (int s = 0; s < 4; ++s) {
            std::string found;
            for (const std::string& folder : m_folders) {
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
    // The font engine counts its users: each Fonts holds it from here to its destructor.
    std::string why;
    if (!TtfApi::get(&why) || ttf().Init() != 0) {
        m_error = "Font engine could not start: " + (why.empty() ? std::string(TTF_GetError()) : why);
        trace("FONT ENGINE FAILED: ", m_error);
        return m_error;
    }
    m_owns_ttf = true;
    m_loaded = true;
    trace("FONTS LOADED: ", m_paths[PRIMARY][0]);
    return {};
}

const std::string& Fonts::path(Face which, bool bold, bool italic) const {
    return m_paths[which][styleIndex(bold, italic)];
}

TTF_Font* Fonts::face(Face which, int pixelSize, bool bold, bool italic) {
    if (!m_loaded)
        return nullptr;
    pixelSize = std::max(1, pixelSize);
    const std::string& file = m_paths[which][styleIndex(bold, italic)];
    auto key = std::make_pair(file, pixelSize);
    auto it = m_open.find(key);
    if (it != m_open.end())
        return it->second;
    TTF_Font* font = ttf().OpenFont(file.c_str(), pixelSize);
    if (!font)
        trace("FONT OPEN FAILED: ", file + ": " + TTF_GetError());
    else
        ttf().SetFontKerning(font, 0); // our layout places every glyph by its own advance
    m_open.emplace(key, font);
    return font;
}

TTF_Font* Fonts::faceFor(char32_t cp, int pixelSize, bool bold, bool italic) {
    TTF_Font* primary = face(PRIMARY, pixelSize, bold, italic);
    if (primary && ttf().GlyphIsProvided32(primary, cp))
        return primary;
    TTF_Font* fallback = face(FALLBACK, pixelSize, bold, italic);
    if (fallback && ttf().GlyphIsProvided32(fallback, cp))
        return fallback;
    return primary ? primary : fallback;
}

Fonts& Fonts::current() {
    if (Fonts* f = Platform::get().fonts)
        return *f;
    // Reachable for the whole run; never destroyed, so no face outlives the font engine.
    static Fonts* shared = [] {
        auto* f = new Fonts(defaultFolders(VELUNTA_BUILD_INSTALL_DIR));
        f->load();
        return f;
    }();
    return *shared;
}

} // namespace velunta
