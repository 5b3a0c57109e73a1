#include "platform/net/HttpClient.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <curl/curl.h>
#include <deque>
#include <map>
#include <mutex>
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
    std::vector<uint8_t> body;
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
            pump();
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
        if (code == CURLE_OK && status >= 400) {
            postFailure(t.state, HttpError { HttpFailure::HttpStatus, status, "HTTP status " + std::to_string(status) });
        } else if (code != CURLE_OK) {
            std::string text = t.errorText[0] ? t.errorText : curl_easy_strerror(code);
            HttpFailure kind = isSecurityFailure(code) ? HttpFailure::SecurityError : HttpFailure::IoError;
            postFailure(t.state, HttpError { kind, status, text });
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

    static size_t onData(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        size_t n = size * count;
        t->body.insert(t->body.end(), reinterpret_cast<uint8_t*>(data), reinterpret_cast<uint8_t*>(data) + n);
        t->lastActivityMs = steadyMs();
        curl_off_t length = -1;
        curl_easy_getinfo(t->easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        auto& s = *t->state;
        s.received = static_cast<int64_t>(t->body.size());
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

HttpRequestPtr HttpClient::get(const std::string& url, HttpHandlers handlers) { return start(url, Setup {}, std::move(handlers)); }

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
