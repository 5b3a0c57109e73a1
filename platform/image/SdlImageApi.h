#pragma once
#include <SDL_image.h>

namespace velunta {

// The picture codec library's functions, bound the first time a picture is decoded or written
// (the decoders run on workers): the codec library and the format libraries under it are not
// loaded at start.
struct SdlImageApi {
    decltype(&::IMG_LoadTyped_RW) loadTyped {};
    decltype(&::IMG_SavePNG) savePng {};

    // The table, the library opened and started for PNG and JPEG the first time (any thread,
    // once); null when it cannot be used (why is traced).
    static const SdlImageApi* get();
};

} // namespace velunta
