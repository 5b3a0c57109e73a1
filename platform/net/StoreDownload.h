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
// in place on the files worker, queued from the network thread the moment the reply ends. On any
// failure nothing is left at the path. Closing the returned request before the whole reply has
// come drops what was written; once it has come, the file is put in place all the same.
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
    using Received = std::function<void()>;

    // `limits` holds the exact and the largest length; its sink is the store's. Throws
    // std::runtime_error for a path the store refuses. `received` (may be empty) runs on the main
    // thread once the whole reply has come and its flush and rename are queued on the files
    // worker: the connection is free for the next request while the file is put in place. `done`
    // runs once, on the main thread, after `received` when that ran (and then even if the request
    // was closed since). The saves of successive downloads end in the order their replies came.
    static HttpRequestPtr start(HttpClient& http, Files& files, const std::string& url, const std::string& relativePath,
                                HttpGetOptions limits, Progress progress, Received received, Done done);
};

} // namespace velunta
