#include "platform/net/StoreDownload.h"

#include <stdexcept>

#include "platform/core/Log.h"
#include "platform/fs/ContentWriter.h"
#include "platform/fs/Files.h"
#include "platform/net/HttpClient.h"

namespace velunta {

HttpRequestPtr StoreDownload::start(HttpClient& http, Files& files, const std::string& url,
                                    const std::string& relativePath, HttpGetOptions limits, Progress progress,
                                    Received received, Done done) {
    std::string error;
    std::shared_ptr<ContentWriter> writer = files.beginWrite(relativePath, &error);
    if (!writer)
        throw std::runtime_error(error);
    trace("SAVE: ", files.contentNativePath(relativePath));
    limits.sink = [writer](const uint8_t* data, size_t size, std::string& error) {
        return writer->append(data, size, &error);
    };
    // The flush and rename are queued where the transfer ends, so the files worker starts on them
    // without waiting for a turn of the main thread; their notice comes after the completion's.
    limits.whenWhole = [&files, writer, done] {
        files.commitWrite(writer, [done](bool ok, const std::string& error) {
            done(Result { true, ok ? "" : (error.empty() ? "write failed" : error) });
        });
    };
    HttpHandlers h;
    h.onProgress = std::move(progress);
    h.onComplete = [received = std::move(received)](const HttpResponse&) {
        if (received)
            received();
    };
    h.onFailed = [writer, done](const HttpError& e) {
        // The store refusing the bytes is a failed save, not a failed download.
        const bool storeRefused = writer->hasFailed();
        writer->discard();
        done(Result { storeRefused, httpErrorText(e) });
    };
    return http.get(url, std::move(h), std::move(limits));
}

} // namespace velunta
