#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/net/HttpRequest.h"

namespace velunta {

class EventLoop;

// HTTP(S) over one libcurl multi handle, so sequential requests to one host reuse the connection.
// The transfers run on one network thread (Mode::Worker, the default) or are pumped by an event
// loop poller each turn (Mode::Poller); either way every notice runs on the main thread.
// TLS peers are always verified; an optional CA file adds the stand-in server's authority. Plain
// http is refused except to this computer (the loopback stand-in server). A connect that takes
// longer than the connect time-out, or a transfer that receives and sends nothing for the stall
// time-out, fails like a connection error.
class HttpClient {
public:
    enum class Mode { Worker, Poller };
    static constexpr int64_t CONNECT_TIMEOUT_MS { 15000 };
    static constexpr int64_t STALL_TIMEOUT_MS { 30000 };

    struct UploadFile {
        std::string fieldName;
        std::string localPath;            // the file to send; read on the network thread
        std::string fileName;             // the name the server sees; defaults to the local base name
    };
    using Fields = std::vector<std::pair<std::string, std::string>>;

    explicit HttpClient(EventLoop& loop, Mode mode = Mode::Worker);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // GET; the body is kept as bytes (HttpResponse::text() for text).
    HttpRequestPtr get(const std::string& url, HttpHandlers handlers);
    // POST of application/x-www-form-urlencoded fields.
    HttpRequestPtr postForm(const std::string& url, const Fields& fields, HttpHandlers handlers);
    // multipart/form-data POST of one file and one extra text field.
    HttpRequestPtr upload(const std::string& url, const UploadFile& file, const std::string& textName,
        const std::string& textValue, HttpHandlers handlers);

    // Settings apply to requests started afterwards.
    int64_t connectTimeoutMs() const { return m_connect_timeout_ms; }
    void setConnectTimeoutMs(int64_t ms) { m_connect_timeout_ms = ms; }
    int64_t stallTimeoutMs() const { return m_stall_timeout_ms; }
    void setStallTimeoutMs(int64_t ms) { m_stall_timeout_ms = ms; }
    const std::string& caFile() const { return m_ca_file; }
    void setCaFile(std::string path) { m_ca_file = std::move(path); }

    Mode mode() const { return m_mode; }

    struct Core;

private:
    struct Setup;
    HttpRequestPtr start(const std::string& url, Setup setup, HttpHandlers handlers);

    EventLoop& m_loop;
    Mode m_mode { Mode::Worker };
    int64_t m_connect_timeout_ms { CONNECT_TIMEOUT_MS };
    int64_t m_stall_timeout_ms { STALL_TIMEOUT_MS };
    std::string m_ca_file;
    uint64_t m_next_id { 1 };
    uint64_t m_poller { 0 };
    std::shared_ptr<Core> m_core;
};

} // namespace velunta
