/*
 * Runs a real HTTP server on its own thread, so a client under test meets genuine status codes,
 * chunked bodies and broken connections. Both routes end in reply(), which logs the request, looks
 * up its fault and then reads the file from disk, so tests can change files and faults between
 * requests. The fault map and the log are shared by the test and the server's threads under one
 * mutex. The constructor returns once the server is running; the destructor stops it before
 * deleting the folder.
 */
#pragma once
// A small content server on 127.0.0.1 for the start-up tests: serves a pack folder under
// /struktur/, replaces a reply by a fault per request path, and logs every request path.
#include <httplib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace velunta::testing {

// Chunked still delivers the complete body, just without a length up front. DropMidBody announces
// the full length and sends half.
enum class Fault { None, NotFound, ServerError, Chunked, DropMidBody };

// The generator is seeded once per process, and later calls draw further numbers from it, so
// folders with the same tag get different names. The caller removes the folder.
inline std::filesystem::path freshDir(const std::string& tag) {
    static std::mt19937_64 rng { std::random_device {}() };
    auto dir = std::filesystem::temp_directory_path() / ("velunta-" + tag + "-" + std::to_string(rng()));
    std::filesystem::create_directories(dir);
    return dir;
}

// The temporary stream closes at the end of its statement, so the bytes are written out before the
// function returns. An existing file is replaced.
inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string.
inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Two paths a.png and b.png give two objects parted by a comma; an empty list gives "files": [].
// Paths are inserted unescaped, so they must hold no quotes or backslashes.
inline std::string manifestOf(const std::vector<std::string>& paths) {
    std::string s = R"({"version": "test", "files": [)";
    for (size_t i = 0; i < paths.size(); ++i)
        s += (i ? "," : "") + std::string(R"({"path": ")") + paths[i] + "\"}";
    return s + "]}";
}

class LoopbackContent {
public:
    static constexpr const char* MANIFEST = "/struktur/manifest.json";
    static constexpr const char* PREFIX = "/struktur/content/";

    LoopbackContent() : m_dir(freshDir("pack")) {
        m_server.Get(MANIFEST, [this](const httplib::Request& q, httplib::Response& r) {
            reply(q, r, m_dir / "manifest.json");
        });
        m_server.Get(R"(/struktur/content/(.*))", [this](const httplib::Request& q, httplib::Response& r) {
            std::string rel = q.path.substr(std::string(PREFIX).size());
            // Refused before reply(), so such a request gets a 404 and leaves no entry in the log.
            if (rel.find("..") != std::string::npos) {
                r.status = 404;
                return;
            }
            reply(q, r, m_dir / "content" / rel);
        });
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        // Waiting here means that a request or a stop() straight after construction finds the
        // server already running.
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackContent() {
        stop();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // The joinable check lets a test stop the server early and the destructor call this again.
    void stop() {
        m_server.stop();
        if (m_thread.joinable())
            m_thread.join();
    }

    std::string host() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    void add(const std::string& path, const std::string& bytes) { writeFile(m_dir / "content" / path, bytes); }
    void setManifest(const std::string& text) { writeFile(m_dir / "manifest.json", text); }
    // Every file of the list with bytes of its own, and a manifest of exactly that list.
    void addAll(const std::vector<std::string>& paths) {
        // The padding makes bodies span several writes: "image/a.png" gets 9 + 11 + 30000 = 30020
        // bytes, which is eight chunks of at most 4096, or 15010 bytes before a drop.
        for (const auto& p : paths)
            add(p, "bytes of " + p + std::string(30000, 'x'));
        setManifest(manifestOf(paths));
    }
    std::string bytesOf(const std::string& path) const { return readFile(m_dir / "content" / path); }

    // Takes a path relative to the content folder. For the manifest, call faultPath() with
    // MANIFEST. A fault stays in force until replaced or cleared.
    void fault(const std::string& contentPath, Fault f) { faultPath(PREFIX + contentPath, f); }
    void faultPath(const std::string& requestPath, Fault f) {
        std::lock_guard lock(m_mutex);
        m_faults[requestPath] = f;
    }
    void clearFaults() {
        std::lock_guard lock(m_mutex);
        m_faults.clear();
    }
    // Content requests in arrival order as relative paths; "" stands for the manifest.
    std::vector<std::string> requests() const {
        std::lock_guard lock(m_mutex);
        return m_log;
    }
    void clearRequests() {
        std::lock_guard lock(m_mutex);
        m_log.clear();
    }

private:
    void reply(const httplib::Request& q, httplib::Response& r, const std::filesystem::path& file) {
        Fault f = Fault::None;
        {
            std::lock_guard lock(m_mutex);
            // Logged before the fault is applied, so failed requests show up too.
            m_log.push_back(q.path == MANIFEST ? "" : q.path.substr(std::string(PREFIX).size()));
            if (auto it = m_faults.find(q.path); it != m_faults.end())
                f = it->second;
        }
        std::error_code ec;
        // A missing file gives 404 even when ServerError is set for its path.
        if (f == Fault::NotFound || !std::filesystem::is_regular_file(file, ec)) {
            r.status = 404;
            return;
        }
        if (f == Fault::ServerError) {
            r.status = 500;
            return;
        }
        // The providers below run after this function has returned; their shared pointer keeps the
        // body alive until then.
        auto body = std::make_shared<std::string>(readFile(file));
        if (f == Fault::Chunked) {
            r.set_chunked_content_provider("application/octet-stream", [body](size_t offset, httplib::DataSink& sink) {
                if (offset < body->size())
                    sink.write(body->data() + offset, std::min<size_t>(4096, body->size() - offset));
                else
                    sink.done();
                return true;
            });
        } else if (f == Fault::DropMidBody) {
            r.set_content_provider(body->size(), "application/octet-stream",
                                   [body](size_t offset, size_t, httplib::DataSink& sink) {
                                       // The first call sends the first half; the next starts at
                                       // that offset and returns false, which aborts the reply.
                                       if (offset >= body->size() / 2)
                                           return false; // the connection closes with the rest missing
                                       sink.write(body->data() + offset, body->size() / 2 - offset);
                                       return true;
                                   });
        } else {
            r.set_content(*body, "application/octet-stream");
        }
    }

    std::filesystem::path m_dir;
    httplib::Server m_server;
    int m_port { 0 };
    std::thread m_thread;
    mutable std::mutex m_mutex;
    std::map<std::string, Fault> m_faults;
    std::vector<std::string> m_log;
};

} // namespace velunta::testing
