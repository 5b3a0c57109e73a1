/*
 * Opens the FreeType library on first use and binds its functions into one static table that later
 * callers share.
 */
#include "platform/text/FreeTypeApi.h"

namespace velunta {

namespace {

LazyLibrary& library() {
    static LazyLibrary lib(VELUNTA_FREETYPE_SONAME, LazyLibrary::Start::ForFirstFrame);
    return lib;
}

} // namespace

const FreeTypeApi* FreeTypeApi::get(std::string* error) {
    static const FreeTypeApi* table = []() -> const FreeTypeApi* {
        static FreeTypeApi api;
        LazyLibrary& lib = library();
        const bool ok = lib.open() VELUNTA_FREETYPE_FUNCTIONS(VELUNTA_LAZY_BIND);
        return ok ? &api : nullptr;
    }();
    // A failure is remembered as a null table, so later calls report it without trying again.
    if (!table && error)
        *error = library().error();
    return table;
}

} // namespace velunta
