#pragma once
#include <curl/curl.h>

#include <string>

namespace velunta {

// libcurl's functions that the HTTP client calls, bound when the first request goes out (on the
// network thread): the library and its TLS, name-lookup and compression libraries are not loaded
// at start.
struct CurlApi {
    decltype(&::curl_global_init) global_init {};
    decltype(&::curl_easy_init) easy_init {};
    decltype(&::curl_easy_cleanup) easy_cleanup {};
    decltype(&::curl_easy_setopt) easy_setopt {};
    decltype(&::curl_easy_getinfo) easy_getinfo {};
    decltype(&::curl_easy_strerror) easy_strerror {};
    decltype(&::curl_free) free {};
    decltype(&::curl_mime_init) mime_init {};
    decltype(&::curl_mime_free) mime_free {};
    decltype(&::curl_mime_addpart) mime_addpart {};
    decltype(&::curl_mime_name) mime_name {};
    decltype(&::curl_mime_data) mime_data {};
    decltype(&::curl_mime_filedata) mime_filedata {};
    decltype(&::curl_mime_filename) mime_filename {};
    decltype(&::curl_mime_type) mime_type {};
    decltype(&::curl_multi_init) multi_init {};
    decltype(&::curl_multi_cleanup) multi_cleanup {};
    decltype(&::curl_multi_add_handle) multi_add_handle {};
    decltype(&::curl_multi_remove_handle) multi_remove_handle {};
    decltype(&::curl_multi_perform) multi_perform {};
    decltype(&::curl_multi_poll) multi_poll {};
    decltype(&::curl_multi_wakeup) multi_wakeup {};
    decltype(&::curl_multi_info_read) multi_info_read {};
    decltype(&::curl_url) url {};
    decltype(&::curl_url_cleanup) url_cleanup {};
    decltype(&::curl_url_set) url_set {};
    decltype(&::curl_url_get) url_get {};

    // The table, libcurl opened and initialised the first time (any thread, once); null when the
    // library cannot be used, with why in *error.
    static const CurlApi* get(std::string* error = nullptr);
};

} // namespace velunta
