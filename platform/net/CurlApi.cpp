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
    static const CurlApi* api = []() -> const CurlApi* {
        static CurlApi a;
        LazyLibrary& lib = library();
#define VELUNTA_BIND(name) lib.bind(a.name, "curl_" #name)
        const bool ok = lib.open() && VELUNTA_BIND(global_init) && VELUNTA_BIND(easy_init) &&
                        VELUNTA_BIND(easy_cleanup) && VELUNTA_BIND(easy_setopt) && VELUNTA_BIND(easy_getinfo) &&
                        VELUNTA_BIND(easy_strerror) && VELUNTA_BIND(free) && VELUNTA_BIND(mime_init) &&
                        VELUNTA_BIND(mime_free) && VELUNTA_BIND(mime_addpart) && VELUNTA_BIND(mime_name) &&
                        VELUNTA_BIND(mime_data) && VELUNTA_BIND(mime_filedata) && VELUNTA_BIND(mime_filename) &&
                        VELUNTA_BIND(mime_type) && VELUNTA_BIND(multi_init) && VELUNTA_BIND(multi_cleanup) &&
                        VELUNTA_BIND(multi_add_handle) && VELUNTA_BIND(multi_remove_handle) &&
                        VELUNTA_BIND(multi_perform) && VELUNTA_BIND(multi_poll) && VELUNTA_BIND(multi_wakeup) &&
                        VELUNTA_BIND(multi_info_read) && VELUNTA_BIND(url) && VELUNTA_BIND(url_cleanup) &&
                        VELUNTA_BIND(url_set) && VELUNTA_BIND(url_get);
#undef VELUNTA_BIND
        if (!ok || a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            return nullptr;
        return &a;
    }();
    if (!api && error)
        *error = library().error().empty() ? "the network library did not start" : library().error();
    return api;
}

} // namespace velunta
