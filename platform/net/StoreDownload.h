#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/net/HttpRequest.h"

namespace velunta {

class Files;
class HttpClient;

// One content file fetched straight into the content store: the reply's body goes into a
// ContentWriter as it arrives, and once the whole reply has come within its limits the file is put
// in place on the files worker. On any failure nothing is left at the path. Closing the returned
// request drops what was written.
class StoreDownload {
public:
    struct Result {
        // The whole reply arrived; `error` is then empty once the file is in place, or says why the
        // store did not take it. Not received: the request failed, and `error` says why.
        bool received { false };
        std::string error;
    };
    using Done = std::function<void(const Result& result)>;
    using Progress = std::function<void(int64_t received, int64_t expected)>;

    // `limits` holds the exact and the largest length; its sink is the store's. Throws
    // std::runtime_error for a path the store refuses. `done` runs once, on the main thread.
    static HttpRequestPtr start(HttpClient& http, Files& files, const std::string& url, const std::string& relativePath,
                                HttpGetOptions limits, Progress progress, Done done);
};

} // namespace velunta
