#include "platform/net/HttpClient.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <curl/curl.h>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/net/UploadContentType.h"
#include "platform/net/UrlEncoding.h"

namespace velunta {

namespace {

int64_t steadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

bool isLoopbackHost(const std::string& host) {
    return host == "localhost" || host.rfind("127.", 0) == 0 || host == "[::1]" || host == "::1";
}

// Empty when the address may be fetched; otherwise why not.
std::string checkAddress(const std::string& url) {
    CURLU* u = curl_url();
    std::string problem;
    if (curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        problem = "malformed address";
    } else {
        char* scheme = nullptr;
        char* host = nullptr;
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0);
        curl_url_get(u, CURLUPART_HOST, &host, 0);
        std::string s = scheme ? scheme : "";
        std::string h = host ? host : "";
        if (s == "http") {
            if (!isLoopbackHost(h))
                problem = "plain http is refused for " + h + " (https only)";
        } else if (s != "https") {
            problem = "scheme " + s + " is not http(s)";
        }
        curl_free(scheme);
        curl_free(host);
    }
    curl_url_cleanup(u);
    return problem;
}

// A reply that counts: a success status, and for a GET one that carries the whole resource.
bool isAcceptedStatus(long status, bool isGet) {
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

struct HttpClient::Setup {
    HttpGetOptions options;
    std::string postFields;
    bool isPost { false };
    bool hasUpload { false };
    UploadFile file;
    std::string textName;
    std::string textValue;
};

// One transfer, touched only by the thread that pumps the multi handle once it is queued.
struct Transfer {
    uint64_t id { 0 };
    CURL* easy { nullptr };
    curl_mime* mime { nullptr };
    std::shared_ptr<HttpRequest::State> state;
    HttpGetOptions options;
    bool isGet { true };
    std::vector<uint8_t> body;
    int64_t received { 0 };
    bool headChecked { false };
    bool retried { false };
    // Set when this side stopped the transfer (the reply broke a rule or the sink refused it).
    std::optional<HttpError> refusal;
    int64_t stallMs { 0 };
    int64_t lastActivityMs { 0 };
    curl_off_t lastBytes { 0 };
    char errorText[CURL_ERROR_SIZE] {};
    struct HttpClient::Core* core { nullptr };

    ~Transfer() {
        if (easy)
            curl_easy_cleanup(easy);
        if (mime)
            curl_mime_free(mime);
    }
};

struct HttpClient::Core {
    EventLoop& loop;
    CURLM* multi { nullptr };
    std::mutex mutex;
    std::deque<std::unique_ptr<Transfer>> toAdd;
    std::vector<uint64_t> toCancel;
    std::map<uint64_t, std::unique_ptr<Transfer>> running; // pump thread only
    std::atomic<bool> stopping { false };
    std::thread thread;

    explicit Core(EventLoop& l) : loop(l) {
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
        multi = curl_multi_init();
    }

    ~Core() {
        for (auto& [id, t] : running) {
            curl_multi_remove_handle(multi, t->easy);
            loop.endAsync();
        }
        running.clear();
        for (size_t i = 0; i < toAdd.size(); ++i)
            loop.endAsync();
        toAdd.clear();
        curl_multi_cleanup(multi);
    }

    void submit(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex);
            toAdd.push_back(std::move(t));
        }
        curl_multi_wakeup(multi);
    }

    void cancel(uint64_t id) {
        {
            std::lock_guard lock(mutex);
            toCancel.push_back(id);
        }
        curl_multi_wakeup(multi);
    }

    void runThread() {
        while (!stopping) {
            EventLoop::guard([this] { pump(); }, "HTTP WORKER"); // nothing thrown leaves the thread
            curl_multi_poll(multi, nullptr, 0, 50, nullptr);
        }
    }

    // Takes new and cancelled requests, moves every transfer on, and posts what finished.
    void pump() {
        std::deque<std::unique_ptr<Transfer>> adds;
        std::vector<uint64_t> cancels;
        {
            std::lock_guard lock(mutex);
            adds.swap(toAdd);
            cancels.swap(toCancel);
        }
        for (auto& t : adds) {
            t->lastActivityMs = steadyMs();
            curl_multi_add_handle(multi, t->easy);
            running[t->id] = std::move(t);
        }
        for (uint64_t id : cancels) {
            auto it = running.find(id);
            if (it == running.end())
                continue; // already finished; its notice is dropped on the main thread
            trace("HTTP CANCELLED: ", it->second->state->url);
            drop(it);
        }
        int still = 0;
        curl_multi_perform(multi, &still);

        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            uint64_t id = 0;
            char* priv = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
            id = reinterpret_cast<Transfer*>(priv)->id;
            auto it = running.find(id);
            if (it != running.end())
                finishTransfer(it, msg->data.result);
        }

        const int64_t now = steadyMs();
        for (auto it = running.begin(); it != running.end();) {
            auto next = std::next(it);
            Transfer& t = *it->second;
            if (t.stallMs > 0 && now - t.lastActivityMs > t.stallMs) {
                HttpError e { HttpFailure::IoError, 0, "no data for " + std::to_string(t.stallMs) + " ms" };
                postFailure(t.state, std::move(e));
                drop(it);
            }
            it = next;
        }
    }

    void drop(std::map<uint64_t, std::unique_ptr<Transfer>>::iterator it) {
        curl_multi_remove_handle(multi, it->second->easy);
        running.erase(it);
        loop.endAsync();
    }

    void finishTransfer(std::map<uint64_t, std::unique_ptr<Transfer>>::iterator it, CURLcode code) {
        Transfer& t = *it->second;
        long status = 0;
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (code != CURLE_OK && !t.refusal && retryOnFreshConnection(t, code))
            return;
        if (t.refusal && code == CURLE_WRITE_ERROR) {
            postFailure(t.state, *t.refusal);
        } else if (code == CURLE_OK && !isAcceptedStatus(status, t.isGet)) {
            postFailure(t.state, HttpError { HttpFailure::HttpStatus, status, "HTTP status " + std::to_string(status) });
        } else if (code != CURLE_OK) {
            std::string text = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
            HttpFailure kind = isSecurityFailure(code) ? HttpFailure::SecurityError : HttpFailure::IoError;
            postFailure(t.state, HttpError { kind, status, text });
        } else if (t.options.exactBytes >= 0 && t.received != t.options.exactBytes) {
            postFailure(t.state, HttpError { HttpFailure::BodyRefused, status,
                                             "body of " + std::to_string(t.received) + " bytes, expected " +
                                                 std::to_string(t.options.exactBytes) });
        } else {
            auto response = std::make_shared<HttpResponse>();
            response->status = status;
            response->body = std::move(t.body);
            auto state = t.state;
            loop.post([state, response] {
                if (state->closed || state->settled)
                    return;
                state->settled = true;
                trace("HTTP COMPLETE: ", state->url);
                auto done = std::move(state->handlers.onComplete);
                state->handlers = {};
                if (done)
                    EventLoop::guard([&] { done(*response); }, "HTTP COMPLETE");
            });
        }
        drop(it);
    }

    // A GET that broke on a reused connection before its body began goes once more, on a new
    // connection: the connection, not the request, was at fault.
    bool retryOnFreshConnection(Transfer& t, CURLcode code) {
        long newConnections = -1;
        curl_easy_getinfo(t.easy, CURLINFO_NUM_CONNECTS, &newConnections);
        if (!t.isGet || t.retried || t.received > 0 || newConnections != 0 || !isConnectionBreak(code))
            return false;
        trace("HTTP RETRY ON A FRESH CONNECTION: ", t.state->url + " (" + curl_easy_strerror(code) + ")");
        curl_multi_remove_handle(multi, t.easy);
        t.retried = true;
        t.headChecked = false;
        t.errorText[0] = 0;
        t.lastBytes = 0;
        t.lastActivityMs = steadyMs();
        curl_easy_setopt(t.easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_multi_add_handle(multi, t.easy);
        return true;
    }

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
        curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
        if (!isAcceptedStatus(status, t.isGet))
            return HttpError { HttpFailure::HttpStatus, status, "HTTP status " + std::to_string(status) };
        curl_off_t length = -1;
        curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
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
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        auto& s = *t->state;
        s.received = total;
        s.expected = static_cast<int64_t>(length);
        // One progress notice in the queue at a time; it reads the latest counts when it runs.
        if (!s.progressPosted.exchange(true)) {
            t->core->loop.post([state = t->state] {
                state->progressPosted = false;
                if (state->closed || state->settled || !state->handlers.onProgress)
                    return;
                auto progress = state->handlers.onProgress;
                EventLoop::guard([&] { progress(state->received.load(), state->expected.load()); }, "HTTP PROGRESS");
            });
        }
        return n;
    }

    static int onTransferInfo(void* user, curl_off_t, curl_off_t dlnow, curl_off_t, curl_off_t ulnow) {
        auto* t = static_cast<Transfer*>(user);
        if (dlnow + ulnow != t->lastBytes) {
            t->lastBytes = dlnow + ulnow;
            t->lastActivityMs = steadyMs();
        }
        return 0;
    }
};

HttpClient::HttpClient(EventLoop& loop, Mode mode) : m_loop(loop), m_mode(mode), m_core(std::make_shared<Core>(loop)) {
    if (m_mode == Mode::Worker) {
        m_core->thread = std::thread([core = m_core.get()] { core->runThread(); });
    } else {
        m_poller = m_loop.addPoller([core = m_core.get()] { core->pump(); });
    }
}

HttpClient::~HttpClient() {
    if (m_mode == Mode::Worker) {
        m_core->stopping = true;
        curl_multi_wakeup(m_core->multi);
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
    std::weak_ptr<Core> weak = m_core;
    auto request = HttpRequestPtr(new HttpRequest(state, std::weak_ptr<void>(m_core), [weak](uint64_t id) {
        if (auto core = weak.lock())
            core->cancel(id);
    }));
    trace("HTTP REQUEST: ", url);

    m_loop.beginAsync();
    std::string problem = checkAddress(url);
    if (!problem.empty()) {
        m_core->postFailure(state, HttpError { HttpFailure::SecurityError, 0, problem });
        m_loop.endAsync();
        return request;
    }

    auto t = std::make_unique<Transfer>();
    t->id = state->id;
    t->state = state;
    t->core = m_core.get();
    t->stallMs = m_stall_timeout_ms;
    t->isGet = !setup.isPost && !setup.hasUpload;
    t->options = std::move(setup.options);
    if (t->options.maxBytes <= 0)
        t->options.maxBytes = DEFAULT_MAX_BODY_BYTES;
    t->easy = curl_easy_init();
    CURL* e = t->easy;
    curl_easy_setopt(e, CURLOPT_URL, url.c_str());
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<char*>(t.get()));
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_ca_file.empty())
        curl_easy_setopt(e, CURLOPT_CAINFO, m_ca_file.c_str());
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(m_connect_timeout_ms));
    if (m_low_speed_bytes_per_second > 0 && m_low_speed_window_seconds > 0) {
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(m_low_speed_bytes_per_second));
        curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_low_speed_window_seconds));
    }
    curl_easy_setopt(e, CURLOPT_USERAGENT, "VELUNTA");
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorText);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Core::onData);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &Core::onTransferInfo);
    curl_easy_setopt(e, CURLOPT_XFERINFODATA, t.get());
    curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
    if (setup.isPost) {
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE, static_cast<long>(setup.postFields.size()));
        curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, setup.postFields.c_str());
    }
    if (setup.hasUpload) {
        t->mime = curl_mime_init(e);
        curl_mimepart* part = curl_mime_addpart(t->mime);
        curl_mime_name(part, setup.file.fieldName.c_str());
        if (setup.file.bytes)
            curl_mime_data(part, reinterpret_cast<const char*>(setup.file.bytes->data()), setup.file.bytes->size());
        else
            curl_mime_filedata(part, setup.file.localPath.c_str());
        if (!setup.file.fileName.empty())
            curl_mime_filename(part, setup.file.fileName.c_str());
        const std::string& shownName =
            setup.file.fileName.empty() ? setup.file.localPath : setup.file.fileName;
        curl_mime_type(part, UploadContentType::forFileName(shownName));
        part = curl_mime_addpart(t->mime);
        curl_mime_name(part, setup.textName.c_str());
        curl_mime_data(part, setup.textValue.c_str(), setup.textValue.size());
        curl_easy_setopt(e, CURLOPT_MIMEPOST, t->mime);
    }
    m_core->submit(std::move(t));
    return request;
}

} // namespace velunta
