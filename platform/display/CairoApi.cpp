/*
 * Fills the cairo function table once, in a static initialiser that makes concurrent first callers
 * wait; a failure is remembered as null and not retried.
 */
#include "platform/display/CairoApi.h"

namespace velunta {

const CairoApi* CairoApi::get() {
    static const CairoApi* table = []() -> const CairoApi* {
        static CairoApi api;
        static LazyLibrary lib(VELUNTA_CAIRO_SONAME, LazyLibrary::Start::ForFirstFrame);
        const bool ok = lib.open() VELUNTA_CAIRO_FUNCTIONS(VELUNTA_LAZY_BIND);
        return ok ? &api : nullptr;
    }();
    return table;
}

} // namespace velunta
