#pragma once
#include <ft2build.h>
#include FT_FREETYPE_H

#include <string>

#include "platform/core/LazyLibrary.h"

namespace velunta {

// The font rasteriser's functions. It is opened by the start-up's helper thread while the window
// opens, or by the first Fonts to load, whichever comes first.
#define VELUNTA_FREETYPE_FUNCTIONS(X) \
    X(FT_, Init_FreeType) X(FT_, Done_FreeType) X(FT_, New_Face) X(FT_, Done_Face) X(FT_, Set_Char_Size) \
    X(FT_, Get_Char_Index) X(FT_, Load_Glyph) X(FT_, Render_Glyph) X(FT_, MulFix)

struct FreeTypeApi {
    VELUNTA_FREETYPE_FUNCTIONS(VELUNTA_LAZY_FIELD)

    // The table, the library opened the first time (any thread, once); null when it cannot be
    // used, with why in `error` when given.
    static const FreeTypeApi* get(std::string* error = nullptr);
};

// For code that holds a face: a face comes only from a Fonts that loaded, so the table is there.
inline const FreeTypeApi& freetype() {
    return *FreeTypeApi::get();
}

} // namespace velunta
