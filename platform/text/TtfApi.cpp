/*
 * Binds the engine's function table on the first get() and keeps the outcome: a failure is not
 * retried, and later callers get the same null with the library's error.
 */
#include "platform/text/TtfApi.h"

namespace velunta {

namespace {

LazyLibrary& library() {
    static LazyLibrary lib(VELUNTA_TTF_SONAME, LazyLibrary::Start::ForFirstFrame);
    return lib;
}

} // namespace

const TtfApi* TtfApi::get(std::string* error) {
    static const TtfApi* table = []() -> const TtfApi* {
        static TtfApi api;
        LazyLibrary& lib = library();
        const bool ok = lib.open() VELUNTA_TTF_FUNCTIONS(VELUNTA_LAZY_BIND);
        return ok ? &api : nullptr;
    }();
    if (!table && error)
        *error = library().error();
    return table;
}

} // namespace velunta
