/*
 * Carries requests from the main thread to a libcurl multi handle and their outcome back. start()
 * queues a request under a mutex; pump(), run by the worker thread or a loop poller, turns queued
 * requests into transfers, drives them, and posts each result to the event loop, where the
 * handlers run. Requests sharing a non-zero line wait in lineWaiting until the one before them
 * leaves `running`. The beginAsync() made in start() is matched by one endAsync() wherever the
 * request leaves the pump's books, so a new way out must make that call too.
 */
#include "platform/net/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/net/CurlApi.h"
#include "platform/net/UploadContentType.h"
#include "platform/net/UrlEncoding.h"

namespace velunta {

namespace {

// Steady time does not jump when the system clock is set, so differences between two readings can
// be held against the stall time-out. The value itself has no calendar meaning.
int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool isLoopbackHost(const std::string& host) {
    return host == "localhost" || host.rfind("127.", 0) == 0 || host == "[::1]" || host == "::1";
}

// Empty when the address may be fetched; otherwise why not.
std::string checkAddress(const CurlApi& curl, const std::string& url) {
    CURLU* u = curl.url();
    std::string problem;
    // Without flags libcurl wants a full address: "example.com/a" has no scheme, so it ends here
    // as malformed.
    if (curl.url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        problem = "malformed address";
    } else {
        char* scheme = nullptr;
        char* host = nullptr;
        curl.url_get(u, CURLUPART_SCHEME, &scheme, 0);
        curl.url_get(u, CURLUPART_HOST, &host, 0);
        // Copied into strings because libcurl owns the two buffers until they are freed below; a
        // part that could not be read counts as empty and so fails the scheme test.
        std::string s = scheme ? scheme : "";
        std::string h = host ? host : "";
        if (s == "http") {
            if (!isLoopbackHost(h))
                problem = "plain http is refused for " + h + " (https only)";
        } else if (s != "https") {
            problem = "scheme " + s + " is not http(s)";
        }
        curl.free(scheme);
        curl.free(host);
    }
    curl.url_cleanup(u);
    return problem;
}

// A reply that counts: a success status, and for a GET one that carries the whole resource.
bool isAcceptedStatus(long status, bool isGet) {
    // For example 204 passes for a form POST but not for a GET, and 304 fails for both.
    if (status < 200 || status > 299)
        return false;
    return !(isGet && (status == 204 || status == 205 || status == 206));
}

// Failures that a kept-alive connection left broken by the previous reply can cause.
bool isConnectionBreak(CURLcode code) {
    switch (code) {
    case CURLE_UNSUPPORTED_PROTOCOL: // "Received HTTP/0.9 when not allowed": leftover bytes
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return true;
    default:
        return false;
    }
}

// Certificate trouble is reported as SecurityError by finishTransfer(). Codes outside this list, a
// failed TLS handshake (CURLE_SSL_CONNECT_ERROR) among them, become IoError.
bool isSecurityFailure(CURLcode code) {
    switch (code) {
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
        return true;
    default:
        return false;
    }
}

} // namespace

// What one request needs beyond its address and handlers. With isPost and hasUpload both false it
// is a GET. The client's settings are copied in on the main thread, so the pumping thread never
// reads the client's own fields.
struct HttpClient::Setup {
    HttpGetOptions options;
    std::string postFields;
    bool isPost { false };
    bool hasUpload { false };
    UploadFile file;
    std::string textName;
    std::string textValue;
    // The client's settings when the request was made.
    int64_t connectTimeoutMs { 0 };
    int64_t stallTimeoutMs { 0 };
    int64_t lowSpeedBytesPerSecond { 0 };
    int lowSpeedWindowSeconds { 0 };
    std::string caFile;
};

// A request made on the main thread, set up as a transfer by the thread that pumps.
struct PendingRequest {
    std::shared_ptr<HttpRequest::State> state;
    HttpClient::Setup setup;
};

// One transfer, touched only by the thread that pumps the multi handle once it is queued.
struct Transfer {
    uint64_t id { 0 };
    CURL* easy { nullptr };
    curl_mime* mime { nullptr };
    std::shared_ptr<HttpRequest::State> state;
    HttpGetOptions options;
    bool isGet { true };
    // Stays empty when the options have a sink, which then receives the bytes instead.
    std::vector<uint8_t> body;
    int64_t received { 0 };
    bool headChecked { false };
    bool retried { false };
    // Set when this side stopped the transfer (the reply broke a rule or the sink refused it).
    std::optional<HttpError> refusal;
    // Zero or less turns the stall check in pump() off for this transfer.
    int64_t stallMs { 0 };
    int64_t lastActivityMs { 0 };
    // Bytes received plus bytes sent at the last progress call; a change in the sum counts as
    // activity.
    curl_off_t lastBytes { 0 };
    // libcurl writes into this buffer during the transfer, so it has to live as long as the easy
    // handle does.
    char errorText[CURL_ERROR_SIZE] {};
    struct HttpClient::Core* core { nullptr };
    const CurlApi* curl { nullptr };

    // The easy handle goes first because it still refers to the mime data through
    // CURLOPT_MIMEPOST. It must already be out of the multi handle, which drop() and ~Core() see
    // to.
    ~Transfer() {
        if (easy)
            curl->easy_cleanup(easy);
        if (mime)
            curl->mime_free(mime);
    }
};

// The main thread hands work over through toAdd and toCancel, under the mutex, and otherwise
// touches just the atomics and the wake-up calls. The rest belongs to whoever pumps, until pumping
// has stopped and the destructor runs.
struct HttpClient::Core {
    EventLoop& loop;
    // Made by the thread that pumps, once libcurl is open; read by the main thread to wake it.
    std::atomic<CURLM*> multi { nullptr };
    const CurlApi* curl { nullptr };
    std::string missing; // why libcurl cannot be used, once tried
    bool started { false };
    std::mutex mutex;
    std::condition_variable wake; // before the multi handle exists
    std::deque<PendingRequest> toAdd;
    std::vector<uint64_t> toCancel;
    std::map<uint64_t, std::unique_ptr<Transfer>> running; // pump thread only
    // Requests waiting for the one of their line in `running` to end, and the lines that have
    // one there (pump thread only).
    std::map<uint64_t, std::deque<PendingRequest>> lineWaiting;
    std::set<uint64_t> busyLines;
    std::atomic<bool> stopping { false };
    std::thread thread;

    explicit Core(EventLoop& l) : loop(l) {}

    // Runs after ~HttpClient() has ended the pumping, so no lock is taken. Requests still running,
    // waiting in line or queued get their endAsync() but no notice. Easy handles leave the multi
    // handle before they are cleaned up, and the multi handle goes last.
    ~Core() {
        for (auto& [id, t] : running) {
            curl->multi_remove_handle(multi, t->easy);
            loop.endAsync();
        }
        running.clear();
        for (auto& [line, waiting] : lineWaiting)
            for (size_t i = 0; i < waiting.size(); ++i)
                loop.endAsync();
        lineWaiting.clear();
        for (size_t i = 0; i < toAdd.size(); ++i)
            loop.endAsync();
        toAdd.clear();
        if (multi)
            curl->multi_cleanup(multi);
    }

    // The worker sleeps in multi_poll once the multi handle exists and on the condition variable
    // before that, so both are signalled. curl_multi_wakeup may be called from another thread.
    void wakeUp() {
        if (CURLM* m = multi.load())
            curl->multi_wakeup(m);
        wake.notify_all();
    }

    void submit(PendingRequest request) {
        {
            std::lock_guard lock(mutex);
            toAdd.push_back(std::move(request));
        }
        wakeUp();
    }

    void cancel(uint64_t id) {
        {
            std::lock_guard lock(mutex);
            toCancel.push_back(id);
        }
        wakeUp();
    }

    void runThread() {
        while (!stopping) {
            EventLoop::guard([this] { pump(); }, "HTTP WORKER"); // nothing thrown leaves the thread
            if (CURLM* m = multi.load()) {
                // The 50 ms cap brings pump() back to check for stalled transfers even when no
                // socket stirs.
                curl->multi_poll(m, nullptr, 0, 50, nullptr);
            } else {
                std::unique_lock lock(mutex);
                wake.wait_for(lock, std::chrono::milliseconds(50),
                              [this] { return stopping || !toAdd.empty() || !toCancel.empty(); });
            }
        }
    }

    // Opens libcurl on the first request: true once the multi handle is there.
    bool ready() {
        if (!started) {
            // Set before the attempt, so a failed start is not tried again: later requests fail
            // with the text kept in `missing`.
            started = true;
            curl = CurlApi::get(&missing);
            if (curl)
                multi = curl->multi_init();
            if (curl && !multi)
                missing = "the network library did not start";
        }
        return multi.load() != nullptr;
    }

    // Takes new and cancelled requests, moves every transfer on, and posts what finished.
    void pump() {
        std::deque<PendingRequest> adds;
        std::vector<uint64_t> cancels;
        {
            // Swapping keeps the lock short: the main thread is never held up by libcurl's work or
            // by a sink that writes slowly.
            std::lock_guard lock(mutex);
            adds.swap(toAdd);
            cancels.swap(toCancel);
        }
        // Until a request comes nothing is loaded, and a cancellation has nothing it could match.
        if (adds.empty() && !started)
            return;
        if (!ready()) {
            for (auto& r : adds) {
                postFailure(r.state, HttpError { HttpFailure::IoError, 0, missing });
                loop.endAsync();
            }
            return;
        }
        for (auto& r : adds) {
            const uint64_t line = r.setup.options.line;
            if (line && !busyLines.insert(line).second)
                lineWaiting[line].push_back(std::move(r));
            else
                begin(std::move(r));
        }
        // Cancellations come after the additions, so a request made and cancelled between two
        // pumps is found in `running` or in its line instead of slipping through and running on.
        for (uint64_t id : cancels) {
            auto it = running.find(id);
            if (it == running.end()) {
                dropWaiting(id); // still in line, or already finished (its notice is dropped)
                continue;
            }
            trace("HTTP CANCELLED: ", it->second->state->url);
            drop(it);
        }
        int still = 0;
        curl->multi_perform(multi, &still);

        int queued = 0;
        while (CURLMsg* msg = curl->multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            uint64_t id = 0;
            char* priv = nullptr;
            curl->easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
            // The pointer set as CURLOPT_PRIVATE in makeTransfer(). It is valid here because a
            // Transfer is destroyed only after its handle has left the multi handle.
            id = reinterpret_cast<Transfer*>(priv)->id;
            auto it = running.find(id);
            // The result is passed by value: libcurl's message does not outlive the removal of its
            // handle, which finishTransfer() leads to.
            if (it != running.end())
                finishTransfer(it, msg->data.result);
        }

        const int64_t now = steadyMs();
        for (auto it = running.begin(); it != running.end();) {
            // Taken first because drop() erases the current entry. A transfer that drop() adds for
            // the same line leaves other map iterators valid.
            auto next = std::next(it);
            Transfer& t = *it->second;
            // With a limit of 30000 ms and the last activity at 5000, the transfer survives a
            // check at 35000 and fails at 35001. Time spent connecting counts too, since begin()
            // sets the first mark.
            if (t.stallMs > 0 && now - t.lastActivityMs > t.stallMs) {
                HttpError e { HttpFailure::IoError, 0, "no data for " + std::to_string(t.stallMs) + " ms" };
                postFailure(t.state, std::move(e));
                drop(it);
            }
            it = next;
        }
    }

    // The transfer of a request, its options set.
    std::unique_ptr<Transfer> makeTransfer(PendingRequest r) {
        HttpClient::Setup& setup = r.setup;
        const std::string& url = r.state->url;
        auto t = std::make_unique<Transfer>();
        t->id = r.state->id;
        t->state = r.state;
        t->core = this;
        t->curl = curl;
        t->stallMs = setup.stallTimeoutMs;
        t->isGet = !setup.isPost && !setup.hasUpload;
        t->options = std::move(setup.options);
        if (t->options.maxBytes <= 0)
            t->options.maxBytes = DEFAULT_MAX_BODY_BYTES;
        t->easy = curl->easy_init();
        CURL* e = t->easy;
        // libcurl copies string options, so the address and the CA path need not outlive this
        // call. Pointers such as the Transfer itself and its errorText are kept as they are and
        // must stay put, hence the heap allocation.
        curl->easy_setopt(e, CURLOPT_URL, url.c_str());
        curl->easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(t.get()));
        // Keeps libcurl from using signals for its time-outs, which would not suit a process with
        // several threads.
        curl->easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl->easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        curl->easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl->easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        // The value 2 demands that the certificate names the host being contacted.
        curl->easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!setup.caFile.empty())
            curl->easy_setopt(e, CURLOPT_CAINFO, setup.caFile.c_str());
        curl->easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(setup.connectTimeoutMs));
        // Both values must be positive, or the limit is left unset. When it strikes, libcurl ends
        // with a time-out code, which isConnectionBreak() does not list, so there is no second
        // try.
        if (setup.lowSpeedBytesPerSecond > 0 && setup.lowSpeedWindowSeconds > 0) {
            curl->easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(setup.lowSpeedBytesPerSecond));
            curl->easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(setup.lowSpeedWindowSeconds));
        }
        curl->easy_setopt(e, CURLOPT_USERAGENT, "VELUNTA");
        curl->easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
        curl->easy_setopt(e, CURLOPT_WRITEFUNCTION, &Core::onData);
        curl->easy_setopt(e, CURLOPT_WRITEDATA, t.get());
        curl->easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Core::onTransferInfo);
        curl->easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
        // libcurl leaves progress calls off by default; without this onTransferInfo() would never
        // run, and a long upload would look stalled.
        curl->easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        if (setup.isPost) {
            // The size has to be set before COPYPOSTFIELDS, which copies that many bytes. The copy
            // is needed because setup ends with this function.
            curl->easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(setup.postFields.size()));
            curl->easy_setopt(e, CURLOPT_COPYPOSTFIELDS, setup.postFields.c_str());
        }
        if (setup.hasUpload) {
            t->mime = curl->mime_init(e);
            curl_mimepart* part = curl->mime_addpart(t->mime);
            curl->mime_name(part, setup.file.fieldName.c_str());
            // Bytes from memory are copied by libcurl, while a local path is only noted here and
            // the file is read as the body is sent.
            if (setup.file.bytes)
                curl->mime_data(part, reinterpret_cast<const char*>(setup.file.bytes->data()),
                                setup.file.bytes->size());
            else
                curl->mime_filedata(part, setup.file.localPath.c_str());
            // Set after mime_filedata, which fills in the base name of the path itself; an
            // explicit name replaces it.
            if (!setup.file.fileName.empty())
                curl->mime_filename(part, setup.file.fileName.c_str());
            const std::string& shownName = setup.file.fileName.empty() ? setup.file.localPath : setup.file.fileName;
            curl->mime_type(part, UploadContentType::forFileName(shownName));
            part = curl->mime_addpart(t->mime);
            curl->mime_name(part, setup.textName.c_str());
            curl->mime_data(part, setup.textValue.c_str(), setup.textValue.size());
            curl->easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
        }
        return t;
    }

    // Starts the request's transfer, or fails it at once for an address that may not be fetched
    // (then the next of its line follows).
    void begin(PendingRequest r) {
        // A loop instead of recursion, so a long line of refused addresses does not deepen the
        // stack. It ends at the first request that starts, or when the line is empty.
        for (;;) {
            const uint64_t line = r.setup.options.line;
            std::string problem = checkAddress(*curl, r.state->url);
            if (problem.empty()) {
                std::unique_ptr<Transfer> t = makeTransfer(std::move(r));
                // Starts the stall clock, which would otherwise read 0 and make the new transfer
                // look stalled at the next check.
                t->lastActivityMs = steadyMs();
                curl->multi_add_handle(multi, t->easy);
                running[t->id] = std::move(t);
                return;
            }
            postFailure(r.state, HttpError { HttpFailure::SecurityError, 0, problem });
            std::optional<PendingRequest> next = line ? takeNextInLine(line) : std::nullopt;
            loop.endAsync();
            if (!next)
                return;
            r = std::move(*next);
        }
    }

    void drop(std::map<uint64_t, std::unique_ptr<Transfer>>::iterator it) {
        // Read before the erase destroys the Transfer. After drop() the iterator and references
        // into the transfer are dead, so callers post their notice first.
        const uint64_t line = it->second->options.line;
        curl->multi_remove_handle(multi, it->second->easy);
        running.erase(it);
        // The next of its line is under way before this one counts as ended: work in flight never
        // drops to none in between.
        std::optional<PendingRequest> next = line ? takeNextInLine(line) : std::nullopt;
        if (next)
            begin(std::move(*next));
        loop.endAsync();
    }

    // The request waiting first in the line, or none (the line is then free).
    std::optional<PendingRequest> takeNextInLine(uint64_t line) {
        auto waiting = lineWaiting.find(line);
        if (waiting == lineWaiting.end() || waiting->second.empty()) {
            lineWaiting.erase(line);
            busyLines.erase(line);
            return std::nullopt;
        }
        // The line stays in busyLines while it passes on. With B and C waiting behind A, A's end
        // yields B, B's end yields C, and C's end finds nothing and frees the line.
        PendingRequest next = std::move(waiting->second.front());
        waiting->second.pop_front();
        return next;
    }

    // Ids are unique, so the first match ends the search. The line stays busy, since another of
    // its requests is still running; a deque left empty here is cleared by takeNextInLine(). An
    // unknown id changes nothing, as a finished request has already made its endAsync().
    void dropWaiting(uint64_t id) {
        for (auto& [line, waiting] : lineWaiting) {
            auto matches = [id](const PendingRequest& r) { return r.state->id == id; };
            auto it = std::find_if(waiting.begin(), waiting.end(), matches);
            if (it != waiting.end()) {
                trace("HTTP CANCELLED: ", it->state->url);
                waiting.erase(it);
                loop.endAsync();
                return;
            }
        }
    }

    // Settles one finished transfer: retry, own refusal, bad status, libcurl error, wrong length,
    // success, in that order. Whatever the outcome, apart from a retry, one notice is posted and
    // the transfer dropped.
    void finishTransfer(std::map<uint64_t, std::unique_ptr<Transfer>>::iterator it, CURLcode code) {
        Transfer& t = *it->second;
        long status = 0;
        curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        // On a retry the entry stays in `running` under the same id, so its line stays busy and no
        // endAsync() is made yet.
        if (code != CURLE_OK && !t.refusal && retryOnFreshConnection(t, code))
            return;
        if (t.refusal && code == CURLE_WRITE_ERROR) {
            // A callback that refuses data makes libcurl report a mere write error; the stored
            // refusal holds the real reason.
            postFailure(t.state, *t.refusal);
        } else if (code == CURLE_OK && !isAcceptedStatus(status, t.isGet)) {
            // checkHead() runs with the first body bytes, so a reply without a body, such as a 204
            // or an empty 404, is judged here.
            postFailure(t.state, HttpError { HttpFailure::HttpStatus, status, "HTTP status " + std::to_string(status) });
        } else if (code != CURLE_OK) {
            // The buffer holds the details of this failure; it can be empty, and then the general
            // text for the code serves.
            std::string text = t.errorText[0] ? t.errorText : curl->easy_strerror(code);
            HttpFailure kind = isSecurityFailure(code) ? HttpFailure::SecurityError : HttpFailure::IoError;
            postFailure(t.state, HttpError { kind, status, text });
        } else if (t.options.exactBytes >= 0 && t.received != t.options.exactBytes) {
            // Catches a body that ended short without an announced length, say 80 bytes where 100
            // were expected. Longer ones are already stopped in onData().
            postFailure(t.state, HttpError { HttpFailure::BodyRefused, status,
                                             "body of " + std::to_string(t.received) + " bytes, expected " +
                                                 std::to_string(t.options.exactBytes) });
        } else {
            auto response = std::make_shared<HttpResponse>();
            response->status = status;
            response->body = std::move(t.body);
            // The notice needs its own share of the state, because the Transfer is gone after
            // drop(), possibly before the notice runs.
            auto state = t.state;
            loop.post([state, response] {
                if (state->closed || state->settled)
                    return;
                state->settled = true;
                trace("HTTP COMPLETE: ", state->url);
                // Moved out and the rest cleared before the call, so the handlers' captures are
                // released after this one notice, and the handler does not depend on the state's
                // copy while it runs.
                auto done = std::move(state->handlers.onComplete);
                state->handlers = {};
                if (done)
                    EventLoop::guard([&] { done(*response); }, "HTTP COMPLETE");
            });
            // Called on the pumping thread, after the completion notice is queued and before
            // drop() starts the next request of the line.
            if (t.options.whenWhole)
                EventLoop::guard(t.options.whenWhole, "HTTP WHOLE");
        }
        drop(it);
    }

    // A GET that broke on a reused connection before its body began goes once more, on a new
    // connection: the connection, not the request, was at fault.
    bool retryOnFreshConnection(Transfer& t, CURLcode code) {
        // libcurl reports 0 new connections when an existing one was reused. Starting from -1
        // means an unanswered query is not taken for reuse.
        long newConnections = -1;
        curl->easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &newConnections);
        // POSTs are not repeated, since the server may have acted on the first. Nor is a GET with
        // body bytes received: the sink or the body already holds them, and a repeat would add
        // them twice.
        if (!t.isGet || t.retried || t.received > 0 || newConnections != 0 || !isConnectionBreak(code))
            return false;
        trace("HTTP RETRY ON A FRESH CONNECTION: ", t.state->url + " (" + curl->easy_strerror(code) + ")");
        // A finished easy handle has to be removed and added again before libcurl will run it once
        // more.
        curl->multi_remove_handle(multi, t.easy);
        t.retried = true;
        // The second reply has its own head to check, and its byte counts start from zero again.
        t.headChecked = false;
        t.errorText[0] = 0;
        t.lastBytes = 0;
        t.lastActivityMs = steadyMs();
        curl->easy_setopt(t.easy, CURLOPT_FRESH_CONNECT, 1L);
        curl->multi_add_handle(multi, t.easy);
        return true;
    }

    // Called where the transfers move, while the handlers are touched only inside the posted
    // function. The settled flag lets the first outcome win, and a closed request hears nothing.
    void postFailure(std::shared_ptr<HttpRequest::State> state, HttpError error) {
        loop.post([state = std::move(state), error = std::move(error)] {
            if (state->closed || state->settled)
                return;
            state->settled = true;
            trace("HTTP ERROR: ", state->url + " " + httpFailureName(error.kind) + " " + error.message);
            auto failed = std::move(state->handlers.onFailed);
            state->handlers = {};
            if (failed)
                EventLoop::guard([&] { failed(error); }, "HTTP ERROR");
        });
    }

    // The status and the announced length, checked once the reply's head has arrived: a reply
    // that cannot count is stopped before its body is taken.
    static std::optional<HttpError> checkHead(Transfer& t) {
        long status = 0;
        t.curl->easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (!isAcceptedStatus(status, t.isGet))
            return HttpError { HttpFailure::HttpStatus, status, "HTTP status " + std::to_string(status) };
        // libcurl gives -1 when the reply announces no length; both checks are then skipped, and
        // onData() counts the bytes as they come.
        curl_off_t length = -1;
        t.curl->easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        const HttpGetOptions& o = t.options;
        if (length >= 0 && o.exactBytes >= 0 && length != o.exactBytes)
            return HttpError { HttpFailure::BodyRefused, status,
                               "announced " + std::to_string(length) + " bytes, expected " +
                                   std::to_string(o.exactBytes) };
        if (length >= 0 && length > o.maxBytes)
            return HttpError { HttpFailure::BodyRefused, status,
                               "announced " + std::to_string(length) + " bytes, above the limit of " +
                                   std::to_string(o.maxBytes) };
        return std::nullopt;
    }

    // libcurl's body callback. Returning anything but the number of bytes offered stops the
    // transfer with CURLE_WRITE_ERROR, so each refusal is stored before returning 0.
    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t n = size * count;
        t->lastActivityMs = steadyMs();
        if (!t->headChecked) {
            t->headChecked = true;
            if ((t->refusal = checkHead(*t)))
                return 0; // stops the transfer; finishTransfer reports the refusal
        }
        const int64_t total = t->received + static_cast<int64_t>(n);
        const HttpGetOptions& o = t->options;
        // With exactBytes 100 and maxBytes 64 MiB the limit is 100: after 90 bytes, a piece of 20
        // makes 110 and is refused whole. A negative exactBytes leaves maxBytes alone in force.
        const int64_t limit = o.exactBytes >= 0 ? std::min(o.exactBytes, o.maxBytes) : o.maxBytes;
        if (total > limit) {
            t->refusal =
                HttpError { HttpFailure::BodyRefused, 0, "body longer than " + std::to_string(limit) + " bytes" };
            return 0;
        }
        const auto* bytes = reinterpret_cast<const uint8_t*>(data);
        if (o.sink) {
            std::string error;
            bool taken = false;
            // A standard exception becomes a refusal here, because it must not unwind through
            // libcurl's C code.
            try {
                taken = o.sink(bytes, n, error);
            } catch (const std::exception& e) {
                error = e.what();
            }
            if (!taken) {
                t->refusal = HttpError { HttpFailure::IoError, 0, error.empty() ? "body not taken" : error };
                return 0;
            }
        } else {
            try {
                t->body.insert(t->body.end(), bytes, bytes + n);
            } catch (const std::exception& e) {
                t->refusal = HttpError { HttpFailure::IoError, 0, std::string("body not kept: ") + e.what() };
                return 0;
            }
        }
        t->received = total;
        curl_off_t length = -1;
        t->curl->easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        auto& s = *t->state;
        s.received = total;
        s.expected = static_cast<int64_t>(length);
        // One progress notice in the queue at a time; it reads the latest counts when it runs.
        if (!s.progressPosted.exchange(true)) {
            t->core->loop.post([state = t->state] {
                // Cleared before the counts are read: bytes arriving from now on post a new
                // notice, so the latest count is not lost.
                state->progressPosted = false;
                if (state->closed || state->settled || !state->handlers.onProgress)
                    return;
                // Copied, not moved, since progress is told repeatedly; the copy also stays alive
                // if the handler's own call clears the handlers.
                auto progress = state->handlers.onProgress;
                EventLoop::guard([&] { progress(state->received.load(), state->expected.load()); }, "HTTP PROGRESS");
            });
        }
        return n;
    }

    // libcurl calls this even when nothing moves, so only a changed byte sum counts as activity.
    // It covers sending, when onData() is silent. A non-zero return would abort the transfer.
    static int onTransferInfo(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
        auto* t = static_cast<Transfer*>(user);
        if (dlnow + ulnow != t->lastBytes) {
            t->lastBytes = dlnow + ulnow;
            t->lastActivityMs = steadyMs();
        }
        return 0;
    }
};

// The thread or poller holds a bare pointer to the core, which is sound because the destructor
// ends either one before m_core is released.
HttpClient::HttpClient(EventLoop& loop, Mode mode) : m_loop(loop), m_mode(mode), m_core(std::make_shared<Core>(loop)) {
    if (m_mode == Mode::Worker) {
        m_core->thread = std::thread([core = m_core.get()] { core->runThread(); });
    } else {
        m_poller = m_loop.addPoller([core = m_core.get()] { core->pump(); });
    }
}

HttpClient::~HttpClient() {
    if (m_mode == Mode::Worker) {
        // The flag is set before the wake-up, so a woken worker sees it and leaves its loop; the
        // join then waits out the pump in progress.
        m_core->stopping = true;
        m_core->wakeUp();
        if (m_core->thread.joinable())
            m_core->thread.join();
    } else {
        m_loop.removePoller(m_poller);
    }
}

HttpRequestPtr HttpClient::get(const std::string& url, HttpHandlers handlers, HttpGetOptions options) {
    Setup setup;
    setup.options = std::move(options);
    return start(url, std::move(setup), std::move(handlers));
}

HttpRequestPtr HttpClient::postForm(const std::string& url, const Fields& fields, HttpHandlers handlers) {
    Setup setup;
    setup.isPost = true;
    setup.postFields = UrlEncoding::formEncode(fields);
    return start(url, std::move(setup), std::move(handlers));
}

HttpRequestPtr HttpClient::upload(const std::string& url, const UploadFile& file, const std::string& textName,
    const std::string& textValue, HttpHandlers handlers) {
    Setup setup;
    setup.hasUpload = true;
    // A copy of the description; bytes held in memory are shared, not duplicated.
    setup.file = file;
    setup.textName = textName;
    setup.textValue = textValue;
    return start(url, std::move(setup), std::move(handlers));
}

HttpRequestPtr HttpClient::start(const std::string& url, Setup setup, HttpHandlers handlers) {
    auto state = std::make_shared<HttpRequest::State>();
    state->id = m_next_id++;
    state->url = url;
    state->handlers = std::move(handlers);
    // A request may outlive the client: the lock then fails and cancelling does nothing.
    std::weak_ptr<Core> weak = m_core;
    auto request = HttpRequestPtr(new HttpRequest(state, std::weak_ptr<void>(m_core), [weak](uint64_t id) {
        if (auto core = weak.lock())
            core->cancel(id);
    }));
    trace("HTTP REQUEST: ", url);
    setup.connectTimeoutMs = m_connect_timeout_ms;
    setup.stallTimeoutMs = m_stall_timeout_ms;
    setup.lowSpeedBytesPerSecond = m_low_speed_bytes_per_second;
    setup.lowSpeedWindowSeconds = m_low_speed_window_seconds;
    setup.caFile = m_ca_file;
    // Counted before the hand-over, since the worker may finish the request and call endAsync()
    // before submit() returns.
    m_loop.beginAsync();
    m_core->submit(PendingRequest { std::move(state), std::move(setup) });
    return request;
}

} // namespace velunta
