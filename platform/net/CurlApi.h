#pragma once
#include <curl/curl.h>

#include <string>

#include "platform/core/LazyLibrary.h"

namespace velunta {

// libcurl's functions that the HTTP client calls, bound when the first request goes out (on the
// network thread): the library and its TLS, name-lookup and compression libraries are not loaded
// at start.
#define VELUNTA_CURL_FUNCTIONS(X) \
    X(curl_, global_init) X(curl_, easy_init) X(curl_, easy_cleanup) X(curl_, easy_setopt) \
    X(curl_, easy_getinfo) X(curl_, easy_strerror) X(curl_, free) X(curl_, mime_init) \
    X(curl_, mime_free) X(curl_, mime_addpart) X(curl_, mime_name) X(curl_, mime_data) \
    X(curl_, mime_filedata) X(curl_, mime_filename) X(curl_, mime_type) X(curl_, multi_init) \
    X(curl_, multi_cleanup) X(curl_, multi_add_handle) X(curl_, multi_remove_handle) \
    X(curl_, multi_perform) X(curl_, multi_poll) X(curl_, multi_wakeup) X(curl_, multi_info_read) \
    X(curl_, url) X(curl_, url_cleanup) X(curl_, url_set) X(curl_, url_get)

struct CurlApi {
    VELUNTA_CURL_FUNCTIONS(VELUNTA_LAZY_FIELD)

    // The table, libcurl opened and initialised the first time (any thread, once); null when the
    // library cannot be used, with why in *error.
    static const CurlApi* get(std::string* error = nullptr);
};

} // namespace velunta
