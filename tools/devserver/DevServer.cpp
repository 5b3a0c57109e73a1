/*
 * Serves a content pack over HTTP or HTTPS from a background thread and can spoil the reply to a
 * chosen path on request. The content routes gather their bytes and pass them to reply(), which
 * logs the request, looks up a fault for the path and sends either the plain answer or a damaged
 * one. The faults, the log and the stop flag are shared between the server's threads and the
 * caller, and m_mutex guards them. Set the TLS files and extra routes before start(), which builds
 * the server from them. stop() wakes waiting replies before it joins the thread.
 */
#include "DevServer.h"

#include "DropConnection.h"
#include "RequestRecord.h"

#include <cstdio>

#include <chrono>
#include <fstream>
#include <httplib.h>
#include <sstream>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <zlib.h>

namespace velunta {

namespace fs = std::filesystem;

namespace {

// Goes by the end of the path and is case-sensitive: "a.png" gives image/png, but "a.PNG" falls
// through to application/octet-stream.
std::string contentTypeOf(const std::string& path)
{
    auto ends = [&](const char* ext) {
        std::string e(ext);
        // The length test comes first because the subtraction would wrap around for a path shorter
        // than the extension.
        return path.size() >= e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
    };
    if (ends(".png"))
        return "image/png";
    if (ends(".jpg") || ends(".jpeg"))
        return "image/jpeg";
    if (ends(".mp3"))
        return "audio/mpeg";
    if (ends(".mp4"))
        return "video/mp4";
    if (ends(".json"))
        return "application/json";
    return "application/octet-stream";
}

// An estimate of what a record occupies in the log. logRequest() adds it on entry and subtracts it
// on removal, so a record must not change while it is in the log or m_log_bytes would drift.
size_t sizeOf(const LoggedRequest& record) {
    size_t bytes = sizeof record + record.path.size();
    for (auto& [name, value] : record.fields)
        bytes += name.size() + value.size();
    return bytes + record.files.size() * sizeof(LoggedPart);
}

// Whether the request that this server thread is handling is in the log already.
thread_local bool t_request_logged = false;

std::string gzipped(const std::string& in)
{
    z_stream z {};
    deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY); // 16: a gzip wrapper
    // deflateBound() is asked after deflateInit2() so that it allows for the gzip wrapper. With
    // room for the worst case, the single Z_FINISH call below can compress everything without a
    // loop.
    std::string out(deflateBound(&z, uLong(in.size())) + 32, '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    z.avail_in = uInt(in.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = uInt(out.size());
    deflate(&z, Z_FINISH);
    out.resize(z.total_out);
    deflateEnd(&z);
    return out;
}

// Checks the text of a path, segment by segment, without touching the disk. "a/b.png" passes;
// "/a", "a//b", "a/" and "a/../b" do not, the middle two because they contain an empty segment.
// Links are left to resolveContent().
bool isSafeRelative(const std::string& path)
{
    if (path.empty() || path.front() == '/')
        return false;
    size_t start = 0;
    while (true) {
        size_t slash = path.find('/', start);
        std::string segment = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        // A NUL byte would end the path early once it reaches the system as a C string, so the
        // file opened would differ from the one checked.
        if (segment.empty() || segment == "." || segment == ".." || segment.find('\\') != std::string::npos
            || segment.find('\0') != std::string::npos)
            return false;
        if (slash == std::string::npos)
            return true;
        start = slash + 1;
    }
}

}

// Returns nullopt only when the file cannot be opened. An empty file gives an empty string, and
// reply() treats the two differently: 404 for the first, 200 for the second.
std::optional<std::string> DevServer::readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

DevServer::DevServer(fs::path pack_dir)
    : m_pack_dir(std::move(pack_dir))
{
}

DevServer::~DevServer()
{
    // Stop first: until the server's thread is joined, requests may still be writing to the log
    // file closed below.
    stop();
    if (m_log_file)
        std::fclose(m_log_file);
}

// An empty certificate path is what selects plain HTTP, both in start() and in baseUrl(). The
// files are read at the next start().
void DevServer::setTls(fs::path cert_file, fs::path key_file)
{
    m_cert_file = std::move(cert_file);
    m_key_file = std::move(key_file);
}

void DevServer::addRoutes(Routes routes) { m_routes.push_back(std::move(routes)); }

std::string DevServer::baseUrl() const
{
    return std::string(m_cert_file.empty() ? "http" : "https") + "://" + HOST + ":" + std::to_string(m_port);
}

// Returns true at once if the server is running, whatever port is asked for. On failure it returns
// false, leaves the reason in m_error and can be called again.
bool DevServer::start(int port)
{
    if (m_running)
        return true;
    if (m_cert_file.empty()) {
        m_server = std::make_unique<httplib::Server>();
    } else {
        auto tls = std::make_unique<httplib::SSLServer>(m_cert_file.c_str(), m_key_file.c_str());
        if (!tls->is_valid()) {
            m_error = "cannot read TLS certificate " + m_cert_file.string() + " or key " + m_key_file.string();
            return false;
        }
        m_server = std::move(tls);
    }
    {
        // An earlier stop() leaves the flag set. Without this reset, pause() would return true
        // immediately after a restart and cut off slow replies.
        std::lock_guard lock(m_mutex);
        m_stopping = false;
    }
    // One client fetches the whole pack over one connection; do not cut it after a few requests.
    m_server->set_keep_alive_max_count(1000000);
    // Address reuse lets a restarted server bind at once; port sharing is off, so a second server
    // on a busy port fails instead of silently taking half the connections. No Nagle delay: a
    // reply's header and body go out as separate writes, and waiting for the client's delayed
    // acknowledgement would add about 40 ms to every small file.
    m_server->set_socket_options([](socket_t sock) {
        int yes = 1;
        setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        setsockopt(sock, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
    });
    m_server->set_keep_alive_timeout(30);
    m_server->set_payload_max_length(MAX_REQUEST_BODY);
    // The server keeps what it reads of a body and checks only a length it is told first, so a
    // body of unknown length (chunked, or until the client closes) is refused before it is read.
    m_server->set_pre_routing_handler([](const httplib::Request& request, httplib::Response& response) {
        const bool mayHaveBody =
            request.method == "POST" || request.method == "PUT" || request.method == "PATCH";
        if (mayHaveBody &&
            (request.has_header("Transfer-Encoding") || !request.has_header("Content-Length"))) {
            response.status = 411;
            // The refused body may still be arriving on this connection, where it would stand in
            // front of the next request, so the connection is not to be reused.
            response.set_header("Connection", "close");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // A request is logged once its body is read: by reply() when a route takes it (before any
    // wait, so a hanging request is in the log), else as its answer goes out (404, 405, 413).
    m_server->set_post_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        // One thread handles many requests in turn, so the flag must be cleared after each answer;
        // otherwise the next request that no route takes would be missing from the log.
        if (!t_request_logged)
            logRequest(request);
        t_request_logged = false;
    });
    installContentRoutes(*m_server);
    for (auto& routes : m_routes)
        routes(*m_server, *this);

    // Port 0 lets the system choose a free port, and the chosen number goes into m_port for
    // baseUrl(). A given port is stored only once the bind has succeeded.
    bool bound = port == 0 ? (m_port = m_server->bind_to_any_port(HOST)) > 0 : m_server->bind_to_port(HOST, port);
    if (!bound) {
        m_error = "cannot listen on " + std::string(HOST) + ":" + std::to_string(port);
        m_server.reset();
        return false;
    }
    if (port != 0)
        m_port = port;
    m_running = true;
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // httplib ignores a stop() that comes before its loop runs; wait for the loop.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

void DevServer::stop()
{
    if (!m_running)
        return;
    {
        // Set under the lock so that a waiter cannot test the flag, find it false and then miss
        // the notification.
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    // Wake hanging and slow replies before the join, which would otherwise wait for a Hang reply
    // that has no other way to end.
    m_stopped_cv.notify_all();
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
    m_server.reset();
    m_running = false;
}

// Replaces any fault already set for the path, and mode None removes it. The key must equal the
// request's path exactly, leading slash included.
void DevServer::setFault(const std::string& path, Fault fault)
{
    std::lock_guard lock(m_mutex);
    if (fault.mode == FaultMode::None)
        m_faults.erase(path);
    else
        m_faults[path] = std::move(fault);
}

void DevServer::clearFault(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    m_faults.erase(path);
}

void DevServer::clearFaults()
{
    std::lock_guard lock(m_mutex);
    m_faults.clear();
}

// Appends to an existing file. The old file is closed first, so if the new one cannot be opened,
// logging goes on in memory only.
bool DevServer::setLogFile(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    if (m_log_file)
        std::fclose(m_log_file);
    m_log_file = std::fopen(path.c_str(), "a");
    return m_log_file != nullptr;
}

std::vector<std::string> DevServer::requestLog() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> paths;
    for (auto& record : m_log)
        paths.push_back(record.path);
    return paths;
}

std::vector<LoggedRequest> DevServer::requests() const {
    std::lock_guard lock(m_mutex);
    return {m_log.begin(), m_log.end()};
}

void DevServer::logRequest(const httplib::Request& request) {
    if (request.path.empty())
        return; // not even a request line could be read
    LoggedRequest record = recordRequest(request);
    std::lock_guard lock(m_mutex);
    if (m_log_file) {
        std::string text = RequestLog::format(record);
        std::fwrite(text.data(), 1, text.size(), m_log_file);
        // Flushed for each request, so another process can read the entry while the server is
        // still running.
        std::fflush(m_log_file);
    }
    m_log_bytes += sizeOf(record);
    m_log.push_back(std::move(record));
    // Drops the oldest records until the log fits, but keeps the newest even if it exceeds the
    // limit by itself.
    while (m_log_bytes > MAX_LOG_MEMORY && m_log.size() > 1) {
        m_log_bytes -= sizeOf(m_log.front());
        m_log.pop_front();
    }
}

void DevServer::clearRequestLog()
{
    std::lock_guard lock(m_mutex);
    m_log.clear();
    m_log_bytes = 0;
}

// Returns a copy, because another thread may replace or clear the fault while the reply is still
// being built.
std::optional<Fault> DevServer::faultFor(const std::string& path) const
{
    std::lock_guard lock(m_mutex);
    auto it = m_faults.find(path);
    if (it == m_faults.end())
        return std::nullopt;
    return it->second;
}

void DevServer::consumeFault(const std::string& path)
{
    std::lock_guard lock(m_mutex);
    auto it = m_faults.find(path);
    // With times at 2, the first reply lowers it to 1, the second to 0, which removes the fault,
    // and the third is normal. A fault whose times is 0 from the start stays until it is cleared.
    if (it != m_faults.end() && it->second.times > 0 && --it->second.times == 0)
        m_faults.erase(it);
}

void DevServer::waitUntilStopped()
{
    std::unique_lock lock(m_mutex);
    m_stopped_cv.wait(lock, [this] { return m_stopping; });
}

std::optional<fs::path> DevServer::resolveContent(const std::string& relative) const
{
    if (!isSafeRelative(relative))
        return std::nullopt;
    std::error_code ec;
    // The root is resolved as well, since the pack directory may itself be reached through a link
    // and the comparison below needs both paths in the same form.
    fs::path root = fs::canonical(m_pack_dir / "struktur" / "content", ec);
    if (ec)
        return std::nullopt;
    // Resolve links too: a link inside the pack must not lead out of it.
    fs::path file = fs::canonical(root / relative, ec);
    if (ec || !fs::is_regular_file(file, ec))
        return std::nullopt;
    // Compares whole path components, not characters: for the root /p/content, the file
    // /p/content2/a differs at "content2" and is refused, though its text begins with the root's.
    auto [rootEnd, fileIt] = std::mismatch(root.begin(), root.end(), file.begin(), file.end());
    if (rootEnd != root.end())
        return std::nullopt;
    return file;
}

// Returns true if the server is stopping and false if the time simply ran out, so callers give up
// on true.
bool DevServer::pause(std::chrono::milliseconds time)
{
    std::unique_lock lock(m_mutex);
    return m_stopped_cv.wait_for(lock, time, [this] { return m_stopping; });
}

// The common exit of the content routes. Without bytes the answer is 404, unless a fault supplies
// something else. The order of the tests matters: faults that need no file come before the 404
// test, and after the 500 test the bytes are known to exist.
void DevServer::reply(const httplib::Request& request, httplib::Response& response, std::optional<std::string> bytes,
    const std::string& contentType)
{
    if (!t_request_logged) {
        logRequest(request);
        t_request_logged = true;
    }
    std::optional<Fault> fault = faultFor(request.path);
    if (fault && fault->times > 0)
        consumeFault(request.path);
    FaultMode mode = fault ? fault->mode : FaultMode::None;
    if (mode == FaultMode::Body) {
        // A rewrite gets an empty string when the path has no file. Either way there are bytes
        // from here on, so a missing file can be answered with 200.
        bytes = fault->rewrite ? fault->rewrite(bytes.value_or("")) : fault->body;
        mode = FaultMode::None;
        if (!fault->content_type.empty()) { // a body of its own kind (an HTML page for a JSON route)
            response.status = 200;
            response.set_content(*bytes, fault->content_type);
            return;
        }
    }
    if (mode == FaultMode::DropBeforeReply) {
        dropConnection(request);
        response.status = 500;
        return;
    }
    if (mode == FaultMode::Hang) {
        waitUntilStopped();
        response.status = 503;
        return;
    }
    // These make their body up, so they answer even for a path the pack does not have.
    if (mode == FaultMode::Huge || mode == FaultMode::HugeChunked) {
        replyGenerated(response, *fault, contentType);
        return;
    }
    if (mode == FaultMode::NotFound || (!bytes && mode != FaultMode::ServerError)) {
        response.status = 404;
        response.set_content("Not Found", "text/plain");
        return;
    }
    if (mode == FaultMode::ServerError) {
        response.status = 500;
        response.set_content("Internal Server Error", "text/plain");
        return;
    }
    // The providers below run after reply() has returned, so each holds a share of the body
    // instead of a reference to a local.
    auto body = std::make_shared<std::string>(std::move(*bytes));
    response.status = 200;
    switch (mode) {
    case FaultMode::Chunked:
        // Called again with a higher offset until done(). A body of 10000 bytes goes out from
        // offsets 0, 4096 and 8192; the last call sends 1808 bytes and finishes.
        response.set_chunked_content_provider(contentType, [body](size_t offset, httplib::DataSink& sink) {
            const size_t CHUNK = 4096;
            if (offset < body->size())
                sink.write(body->data() + offset, std::min(CHUNK, body->size() - offset));
            if (offset + CHUNK >= body->size())
                sink.done();
            return true;
        });
        break;
    case FaultMode::DropMidBody:
        response.set_content_provider(body->size(), contentType, [body](size_t offset, size_t, httplib::DataSink& sink) {
            size_t half = body->size() / 2;
            if (offset < half) {
                sink.write(body->data() + offset, half - offset);
                return true;
            }
            return false; // the connection is closed with the rest of the body missing
        });
        break;
    case FaultMode::Slow: {
        size_t rate = std::max<size_t>(fault->bytes_per_second, 10);
        response.set_content_provider(body->size(), contentType, [this, body, rate](size_t offset, size_t, httplib::DataSink& sink) {
            // A tenth of the rate every 100 ms: at 1000 bytes per second, 100 bytes after each
            // pause. The minimum rate of 10 keeps the slice from being empty.
            size_t slice = std::max<size_t>(rate / 10, 1);
            if (pause(std::chrono::milliseconds(100)))
                return false;
            sink.write(body->data() + offset, std::min(slice, body->size() - offset));
            return true;
        });
        break;
    }
    // One byte per interval, so 20 bytes at 500 ms take about 10 s.
    case FaultMode::Trickle: {
        auto interval = std::chrono::milliseconds(fault->interval_ms);
        response.set_content_provider(body->size(), contentType,
            [this, body, interval](size_t offset, size_t, httplib::DataSink& sink) {
                if (pause(interval))
                    return false;
                return sink.write(body->data() + offset, 1);
            });
        break;
    }
    case FaultMode::None:
        response.set_content(*body, contentType);
        break;
    default:
        replyHostile(request, response, *fault, body, contentType);
        break;
    }
}

// Handles the modes that reply() does not send itself. The status is already 200 on entry, and
// only the modes that need another one change it.
void DevServer::replyHostile(const httplib::Request& request, httplib::Response& response, const Fault& fault,
    std::shared_ptr<std::string> body, const std::string& contentType)
{
    switch (fault.mode) {
    case FaultMode::Redirect:
        response.status = fault.status;
        response.set_header("Location", "https://mirror.invalid" + request.path);
        response.set_content("<html><body><a href=\"https://mirror.invalid/\">Moved</a></body></html>", "text/html");
        break;
    case FaultMode::NoContent:
        response.status = 204;
        break;
    case FaultMode::NotModified:
        response.status = 304;
        break;
    case FaultMode::Partial: {
        // Sent even if the client asked for no range. A body of 1001 bytes gives half = 500 and
        // "bytes 0-499/1001"; the test for 0 keeps half - 1 from wrapping around.
        size_t half = body->size() / 2;
        response.status = 206;
        response.set_header("Content-Range",
            "bytes 0-" + std::to_string(half == 0 ? 0 : half - 1) + "/" + std::to_string(body->size()));
        response.set_content(body->substr(0, half), contentType);
        break;
    }
    case FaultMode::Empty:
        response.set_content("", contentType);
        break;
    case FaultMode::Short:
        // Ends as a proper chunked reply with the last byte missing. No length is announced, so a
        // client can notice only if it knows the size or content from elsewhere.
        response.set_chunked_content_provider(contentType, [body](size_t offset, httplib::DataSink& sink) {
            size_t end = body->empty() ? 0 : body->size() - 1;
            if (offset < end)
                sink.write(body->data() + offset, end - offset);
            sink.done();
            return true;
        });
        break;
    case FaultMode::LengthSmall:
        // The whole body goes out although only half was announced.
        response.set_content_provider(body->size() / 2, contentType, [body](size_t, size_t, httplib::DataSink& sink) {
            return sink.write(body->data(), body->size());
        });
        break;
    case FaultMode::Overlong:
        // The body as announced, then, a moment later, bytes nobody asked for: the client has
        // finished this reply by then and keeps the connection for its next request.
        response.set_content_provider(body->size(), contentType, [this, body](size_t, size_t, httplib::DataSink& sink) {
            if (!sink.write(body->data(), body->size()))
                return false;
            if (pause(std::chrono::milliseconds(100)))
                return false;
            static const std::string STRAY = "<!-- stray bytes after the body -->\r\n";
            sink.write(STRAY.data(), STRAY.size());
            return true;
        });
        break;
    // The body is complete but compressed, whether or not the client said it accepts gzip.
    case FaultMode::Gzip:
        response.set_header("Content-Encoding", "gzip");
        response.set_content(gzipped(*body), contentType);
        break;
    default:
        response.set_content(*body, contentType);
        break;
    }
}

void DevServer::replyGenerated(httplib::Response& response, const Fault& fault, const std::string& contentType)
{
    // Made on the fly, a slice at a time: the server never holds the body.
    static const std::string SLICE(256 * 1024, 'x');
    const uint64_t size = fault.size;
    response.status = 200;
    if (fault.mode == FaultMode::Huge) {
        response.set_content_provider(size, contentType, [size](size_t offset, size_t, httplib::DataSink& sink) {
            // The last slice is cut to what remains: a size of 600 KiB goes out as 256, 256 and 88
            // KiB.
            return sink.write(SLICE.data(), std::min<uint64_t>(SLICE.size(), size - offset));
        });
        return;
    }
    response.set_chunked_content_provider(contentType, [size](size_t offset, httplib::DataSink& sink) {
        if (offset >= size) {
            sink.done();
            return true;
        }
        return sink.write(SLICE.data(), std::min<uint64_t>(SLICE.size(), size - offset));
    });
}

void DevServer::installContentRoutes(httplib::Server& server)
{
    // Names the pack directory, so a caller can tell which pack the server on this port is
    // serving.
    server.Get(IDENTITY_PATH, [this](const httplib::Request& request, httplib::Response& response) {
        std::error_code ec;
        fs::path pack = fs::weakly_canonical(m_pack_dir, ec);
        reply(request, response, "velunta-devserver\npack " + (ec ? m_pack_dir : pack).string() + "\n", "text/plain");
    });
    server.Get(MANIFEST_PATH, [this](const httplib::Request& request, httplib::Response& response) {
        // Read from disk for each request, so a changed manifest is served without a restart.
        reply(request, response, readFile(m_pack_dir / "struktur" / "manifest.json"), "application/json");
    });
    server.Get(R"(/struktur/content/(.*))", [this](const httplib::Request& request, httplib::Response& response) {
        std::string relative = request.path.substr(std::string(CONTENT_PREFIX).size());
        std::optional<std::string> bytes;
        // A path that does not resolve leaves bytes empty, and reply() turns that into a 404 or
        // the fault set for the path.
        if (auto file = resolveContent(relative))
            bytes = readFile(*file);
        reply(request, response, std::move(bytes), contentTypeOf(relative));
    });
}

}
