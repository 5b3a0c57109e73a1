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
// loop poller each turn (Mode::Poller); either way every notice runs on the main thread. The GETs
// of one line (newLine) go one after the other in the order they were made, each started where the
// transfers move as soon as the one before ends, so a queue of downloads does not wait for turns of
// the main thread.
// TLS peers are always verified; an optional CA file adds the stand-in server's authority. Plain
// http is refused except to this computer (the loopback stand-in server). A connect that takes
// longer than the connect time-out, a transfer that receives and sends nothing for the stall
// time-out, or one that moves fewer bytes a second than the low-speed limit for the low-speed
// window (a trickle), fails like a connection error.
//
// Only a success counts as a reply: a status from 200 to 299, and for a GET none of 204, 205 and
// 206, which carry no whole resource. Redirects are never followed, so a 3xx reply (304 too) fails
// like an error status. A GET that fails on a kept-alive connection before any byte of its body
// has arrived (the server left the connection broken) is tried once more on a fresh connection.
// A body kept in memory is limited (DEFAULT_MAX_BODY_BYTES unless the request sets its own).
class HttpClient {
public:
    enum class Mode { Worker, Poller };
    static constexpr int64_t CONNECT_TIMEOUT_MS { 15000 };
    static constexpr int64_t STALL_TIMEOUT_MS { 30000 };
    static constexpr int64_t LOW_SPEED_BYTES_PER_SECOND { 1024 };
    static constexpr int LOW_SPEED_WINDOW_SECONDS { 30 };
    static constexpr int64_t DEFAULT_MAX_BODY_BYTES { 64LL * 1024 * 1024 };

    struct UploadFile {
        std::string fieldName;
        std::string localPath;            // the file to send; read on the network thread
        std::string fileName;             // the name the server sees; defaults to the local base name
        // Set: these bytes are sent (under fileName) and localPath is not read.
        std::shared_ptr<const std::vector<uint8_t>> bytes {};
    };
    using Fields = std::vector<std::pair<std::string, std::string>>;

    explicit HttpClient(EventLoop& loop, Mode mode = Mode::Worker);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // GET; the body is kept as bytes (HttpResponse::text() for text), or handed to the options'
    // sink as it arrives.
    HttpRequestPtr get(const std::string& url, HttpHandlers handlers, HttpGetOptions options = {});
    // POST of application/x-www-form-urlencoded fields.
    HttpRequestPtr postForm(const std::string& url, const Fields& fields, HttpHandlers handlers);
    // multipart/form-data POST of one file and one extra text field.
    HttpRequestPtr upload(const std::string& url, const UploadFile& file, const std::string& textName,
        const std::string& textValue, HttpHandlers handlers);
    // A fresh line for HttpGetOptions::line.
    uint64_t newLine() { return m_next_line++; }

    // Settings apply to requests started afterwards.
    int64_t connectTimeoutMs() const { return m_connect_timeout_ms; }
    void setConnectTimeoutMs(int64_t ms) { m_connect_timeout_ms = ms; }
    int64_t stallTimeoutMs() const { return m_stall_timeout_ms; }
    void setStallTimeoutMs(int64_t ms) { m_stall_timeout_ms = ms; }
    int64_t lowSpeedBytesPerSecond() const { return m_low_speed_bytes_per_second; }
    int lowSpeedWindowSeconds() const { return m_low_speed_window_seconds; }
    // 0 bytes a second turns the low-speed limit off.
    void setLowSpeedLimit(int64_t bytesPerSecond, int windowSeconds) {
        m_low_speed_bytes_per_second = bytesPerSecond;
        m_low_speed_window_seconds = windowSeconds;
    }
    const std::string& caFile() const { return m_ca_file; }
    void setCaFile(std::string path) { m_ca_file = std::move(path); }

    Mode mode() const { return m_mode; }

    // The transfer side and a request's set-up, for HttpClient.cpp alone.
    struct Core;
    struct Setup;

private:
    HttpRequestPtr start(const std::string& url, Setup setup, HttpHandlers handlers);

    EventLoop& m_loop;
    Mode m_mode { Mode::Worker };
    int64_t m_connect_timeout_ms { CONNECT_TIMEOUT_MS };
    int64_t m_stall_timeout_ms { STALL_TIMEOUT_MS };
    int64_t m_low_speed_bytes_per_second { LOW_SPEED_BYTES_PER_SECOND };
    int m_low_speed_window_seconds { LOW_SPEED_WINDOW_SECONDS };
    std::string m_ca_file;
    uint64_t m_next_id { 1 };
    uint64_t m_next_line { 1 };
    uint64_t m_poller { 0 };
    std::shared_ptr<Core> m_core;
};

} // namespace velunta
