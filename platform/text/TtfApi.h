#pragma once
#include <SDL_ttf.h>

#include "platform/core/LazyLibrary.h"

namespace velunta {

// The font engine's functions. The engine (with the font, shaping and compression libraries under
// it) is opened by the start-up's helper thread while the window opens, or by the first Fonts to
// load, whichever comes first.
#define VELUNTA_TTF_FUNCTIONS(X) \
    X(TTF_, Init) X(TTF_, Quit) X(TTF_, OpenFont) X(TTF_, CloseFont) X(TTF_, SetFontKerning) \
    X(TTF_, GlyphIsProvided32) X(TTF_, GlyphMetrics32) X(TTF_, RenderGlyph32_Blended) \
    X(TTF_, FontAscent) X(TTF_, FontDescent)

struct TtfApi {
    VELUNTA_TTF_FUNCTIONS(VELUNTA_LAZY_FIELD)

    // The table, the library opened the first time (any thread, once); null when it cannot be
    // used, with why in `error` when given.
    static const TtfApi* get(std::string* error = nullptr);
};

// For code that holds a face: a face comes only from a Fonts that loaded, so the table is there.
inline const TtfApi& ttf() {
    return *TtfApi::get();
}

} // namespace velunta
