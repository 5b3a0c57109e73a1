#pragma once
#include <cstdio>
// The stand-in server on loopback. It serves the content pack under /struktur/ (DevServer's own
// routes) and any further route sets added before start (the school-data endpoints add theirs
// through addRoutes). Every reply can be replaced by an injected fault, per request path, and
// every request is logged (method, path, form fields, file parts; see RequestLog.h) as it is
// answered.
//
// Thread-safe: faults and the log may be changed and read while the server runs.

#include "Fault.h"
#include "RequestLog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
}

namespace velunta {

class DevServer {
public:
    static constexpr const char* HOST = "127.0.0.1";
    static constexpr const char* MANIFEST_PATH = "/struktur/manifest.json";
    static constexpr const char* CONTENT_PREFIX = "/struktur/content/";
    // Says what answers on the port: "velunta-devserver", a line break, "pack " and the pack
    // folder's canonical path, a line break. Scripts check it before they use a server they find.
    static constexpr const char* IDENTITY_PATH = "/velunta-devserver";
    // A request body above this is refused with 413 without being kept.
    static constexpr size_t MAX_REQUEST_BODY = 8 * 1024 * 1024;
    // The records kept in memory are the latest that fit in this (the log file keeps them all).
    static constexpr size_t MAX_LOG_MEMORY = 64 * 1024 * 1024;

    // Installs a set of handlers on the server; called once, from start().
    using Routes = std::function<void(httplib::Server&, DevServer&)>;

    explicit DevServer(std::filesystem::path pack_dir);
    ~DevServer();
    DevServer(const DevServer&) = delete;
    DevServer& operator=(const DevServer&) = delete;

    // Serve over TLS with this certificate chain and key (PEM files). Before start().
    void setTls(std::filesystem::path cert_file, std::filesystem::path key_file);
    void addRoutes(Routes routes);

    // Listens on 127.0.0.1:port (0 picks a free port). Returns false with error() set when the
    // port cannot be bound or the certificate cannot be read.
    bool start(int port);
    // Closes every connection, wakes hanging replies and joins the server thread. Idempotent.
    void stop();
    bool isRunning() const { return m_running; }
    int port() const { return m_port; }
    const std::string& error() const { return m_error; }
    std::string baseUrl() const;

    // path is a request path without query, e.g. MANIFEST_PATH or contentPath("audio/x.mp3").
    void setFault(const std::string& path, Fault fault);
    void clearFault(const std::string& path);
    void clearFaults();
    std::optional<Fault> faultFor(const std::string& path) const;
    static std::string contentPath(const std::string& relative) { return CONTENT_PREFIX + relative; }

    // The paths of the requests, and the whole records, in the order they were answered.
    std::vector<std::string> requestLog() const;
    std::vector<LoggedRequest> requests() const;
    // Also appends every record to a file as it is answered (for scripts; RequestLog reads it).
    bool setLogFile(const std::string& path);
    void clearRequestLog();

    // Replies with the given bytes unless a fault is set for the request's path; routes use it
    // so that every endpoint can be faulted alike. bytes empty and found false: 404.
    void reply(const httplib::Request& request, httplib::Response& response, std::optional<std::string> bytes,
        const std::string& content_type);

    // The file under the pack's folder for a content path, or nothing when the path is unsafe or
    // names no regular file inside the pack.
    std::optional<std::filesystem::path> resolveContent(const std::string& relative) const;

    // The whole file, or nothing when it cannot be read.
    static std::optional<std::string> readFile(const std::filesystem::path& file);

private:
    void installContentRoutes(httplib::Server& server);
    void logRequest(const httplib::Request& request);
    // One request has had a fault that answers a few only.
    void consumeFault(const std::string& path);
    void waitUntilStopped();
    // Waits, or less once the server stops; true when it stops.
    bool pause(std::chrono::milliseconds time);
    void replyHostile(const httplib::Request& request, httplib::Response& response, const Fault& fault,
        std::shared_ptr<std::string> body, const std::string& content_type);
    void replyGenerated(httplib::Response& response, const Fault& fault, const std::string& content_type);

    std::filesystem::path m_pack_dir;
    std::filesystem::path m_cert_file;
    std::filesystem::path m_key_file;
    std::vector<Routes> m_routes;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    std::atomic<bool> m_running { false };
    int m_port { 0 };
    std::string m_error;

    mutable std::mutex m_mutex;
    std::condition_variable m_stopped_cv;
    bool m_stopping { false };
    std::map<std::string, Fault> m_faults;
    std::deque<LoggedRequest> m_log;
    size_t m_log_bytes{0};
    FILE* m_log_file { nullptr };
};

}
