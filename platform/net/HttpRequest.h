#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Closeable.h"

namespace velunta {

class HttpClient;

struct HttpResponse {
    long status { 0 };
    std::vector<uint8_t> body;
    std::string text() const { return std::string(body.begin(), body.end()); }
};

// Why a request failed. A connection error, a dropped transfer and a time-out are all IoError;
// a reply whose status is not a success (see HttpClient) is HttpStatus (with the code); a TLS peer
// that fails verification (or a CA file that cannot be used) is SecurityError; a body that breaks
// the request's limits (longer than allowed, or of another length than the one expected) is
// BodyRefused.
enum class HttpFailure { IoError, HttpStatus, SecurityError, BodyRefused };

struct HttpError {
    HttpFailure kind { HttpFailure::IoError };
    long status { 0 };
    std::string message;
};

const char* httpFailureName(HttpFailure kind);
// "IO_ERROR: message", "HTTP_STATUS 404: message", ... for the debug log.
std::string httpErrorText(const HttpError& error);

// The notices of one request, all on the main thread. Progress carries the bytes received and
// the bytes expected (expected <= 0 when the reply gives no length). Exactly one of onComplete
// and onFailed runs, unless the request is closed first.
struct HttpHandlers {
    std::function<void(int64_t received, int64_t expected)> onProgress;
    std::function<void(const HttpResponse& response)> onComplete;
    std::function<void(const HttpError& error)> onFailed;
};

// What a GET's reply body may be, and where it goes.
struct HttpGetOptions {
    // > 0: a body longer than this, or a Content-Length above it, fails the request (0: the
    // client's default limit for bodies kept in memory).
    int64_t maxBytes { 0 };
    // >= 0: the body must be exactly this long; a Content-Length of another value fails at once.
    int64_t exactBytes { -1 };
    // Set: the body is handed over here piece by piece as it arrives, on the network thread, and
    // never kept in HttpResponse::body. Returning false fails the request with the message given.
    std::function<bool(const uint8_t* data, size_t size, std::string& error)> sink;
    // Set: runs on the thread that moves the transfers once the whole body has come within the
    // limits, right after the completion notice is posted (never for a request that fails): the
    // sink's owner can finish with the body there, before the main thread takes the notice.
    std::function<void()> whenWhole;
    // Non-zero (HttpClient::newLine): the requests of one line go one at a time, in the order they
    // were made, each starting as soon as the one before has ended, without a turn of the main
    // thread between them. Their notices come in that order.
    uint64_t line { 0 };
};

// One request in flight, owned by whoever started it. close() cancels it: no notice runs after,
// also for results already on their way. Dropping the last owner closes it.
class HttpRequest final : public Closeable {
public:
    ~HttpRequest() override;
    void close() override;

    bool isClosed() const { return m_state->closed; }
    bool isSettled() const { return m_state->settled; }
    const std::string& url() const { return m_state->url; }

    // Main-thread state shared with the notices posted by the transfer thread.
    struct State {
        uint64_t id { 0 };
        std::string url;
        HttpHandlers handlers;
        bool closed { false };
        bool settled { false };
        std::atomic<bool> progressPosted { false };
        std::atomic<int64_t> received { 0 };
        std::atomic<int64_t> expected { -1 };
    };

private:
    friend class HttpClient;
    HttpRequest(std::shared_ptr<State> state, std::weak_ptr<void> client, std::function<void(uint64_t)> cancel)
        : m_state(std::move(state)), m_client(std::move(client)), m_cancel(std::move(cancel)) {}

    std::shared_ptr<State> m_state;
    std::weak_ptr<void> m_client;
    std::function<void(uint64_t)> m_cancel;
};

using HttpRequestPtr = std::shared_ptr<HttpRequest>;

} // namespace velunta
