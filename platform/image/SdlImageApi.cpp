/*
 * Fills a table of codec functions from a library opened on the first call, so callers need only
 * test the returned pointer for null.
 */
#include "platform/image/SdlImageApi.h"

#include "platform/core/LazyLibrary.h"

namespace velunta {

const SdlImageApi* SdlImageApi::get() {
    // A failed first attempt is kept as well: later calls return null without trying again.
    static const SdlImageApi* api = []() -> const SdlImageApi* {
        static LazyLibrary lib(VELUNTA_SDL_IMAGE_SONAME);
        static SdlImageApi a;
        decltype(&::IMG_Init) init = nullptr;
        const bool ok = lib.open() && lib.bind(init, "IMG_Init") && lib.bind(a.loadTyped, "IMG_LoadTyped_RW") &&
                        lib.bind(a.savePng, "IMG_SavePNG");
        if (!ok)
            return nullptr;
        init(IMG_INIT_PNG | IMG_INIT_JPG);
        return &a;
    }();
    return api;
}

} // namespace velunta
