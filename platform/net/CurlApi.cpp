/*
 * Opens libcurl, binds its functions and initialises it inside a static's initialiser, which runs
 * once even when threads race for it. A failure is therefore remembered: later calls return null
 * again, with the reason in *error.
 */
#include "platform/net/CurlApi.h"

#include "platform/core/LazyLibrary.h"

namespace velunta {

namespace {

LazyLibrary& library() {
    static LazyLibrary lib(VELUNTA_CURL_SONAME);
    return lib;
}

} // namespace

const CurlApi* CurlApi::get(std::string* error) {
    static const CurlApi* table = []() -> const CurlApi* {
        static CurlApi api;
        LazyLibrary& lib = library();
        const bool ok = lib.open() VELUNTA_CURL_FUNCTIONS(VELUNTA_LAZY_BIND);
        if (!ok || api.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return nullptr;
        return &api;
    }();
    if (!table && error)
        *error = library().error().empty() ? "the network library did not start" : library().error();
    return table;
}

} // namespace velunta
