/*
 * Lays out a temporary folder with a manifest and content files, lets DevServer answer requests
 * from it, and removes it again. A test adds files, sets a manifest and optionally faults single
 * paths, runs the shell against host(), then reads requests() to see what was asked for. Faults
 * and the request log live in the server and carry over from one shell run to the next until they
 * are cleared. The free functions also serve tests that need a folder or a file outside the pack.
 */
#pragma once
// A small content pack on disk, served by the stand-in server on 127.0.0.1, for the start-up tests.
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "DevServer.h"

namespace velunta::testing {

// The generator is seeded once per process and its number goes into the name, so folders with the
// same tag stay apart, also between test processes running together. The caller removes the
// folder.
inline std::filesystem::path freshDir(const std::string& tag) {
    static std::mt19937_64 rng { std::random_device {}() };
    auto dir = std::filesystem::temp_directory_path() / ("velunta-" + tag + "-" + std::to_string(rng()));
    std::filesystem::create_directories(dir);
    return dir;
}

inline void writeFile(const std::filesystem::path& file, const std::string& bytes) {
    std::filesystem::create_directories(file.parent_path());
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be read straight away.
    std::ofstream(file, std::ios::binary) << bytes;
}

inline std::string readFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Paths go in unescaped, so they must hold no quotes or backslashes. For "a" and "b" the list
// becomes [{"path": "a"},{"path": "b"}], and an empty vector gives an empty list.
inline std::string manifestOf(const std::vector<std::string>& paths) {
    std::string s = R"({"version": "test", "files": [)";
    for (size_t i = 0; i < paths.size(); ++i)
        s += (i ? "," : "") + std::string(R"({"path": ")") + paths[i] + "\"}";
    return s + "]}";
}

class StandInPack {
public:
    StandInPack() : m_dir(freshDir("pack")), m_server(m_dir) {
        // An empty manifest is in place before the server starts, so the first request already
        // finds one.
        setManifest(manifestOf({}));
        if (!m_server.start(0))
            throw std::runtime_error("stand-in server: " + m_server.error());
    }
    ~StandInPack() {
        // The server stops before its folder goes. A test may have called stop() already, so this
        // can be the second call.
        m_server.stop();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    void stop() { m_server.stop(); }
    std::string host() const { return m_server.baseUrl(); }

    void add(const std::string& path, const std::string& bytes) { writeFile(content() / path, bytes); }
    void setManifest(const std::string& text) { writeFile(m_dir / "struktur/manifest.json", text); }
    // Every file of the list with bytes of its own, and a manifest of exactly that list (giving
    // each entry's `bytes` when asked to).
    void addAll(const std::vector<std::string>& paths, bool withBytes = false) {
        // Files of an earlier list stay on disk; only the manifest is replaced.
        std::string manifest = R"({"version": "test", "files": [)";
        for (size_t i = 0; i < paths.size(); ++i) {
            // The path in the body makes each file's bytes differ, so a mix-up shows. For
            // "image/menu/a.png" the size is 9 + 16 + 30000 = 30025.
            const std::string bytes = "bytes of " + paths[i] + std::string(30000, 'x');
            add(paths[i], bytes);
            manifest += (i ? "," : "") + std::string(R"({"path": ")") + paths[i] + "\"" +
                        (withBytes ? ", \"bytes\": " + std::to_string(bytes.size()) : "") + "}";
        }
        setManifest(manifest + "]}");
    }
    std::string bytesOf(const std::string& path) const { return readFile(content() / path); }

    void fault(const std::string& contentPath, FaultMode mode) { m_server.setFault(DevServer::contentPath(contentPath), of(mode)); }
    void fault(const std::string& contentPath, Fault fault) {
        m_server.setFault(DevServer::contentPath(contentPath), fault);
    }
    void faultManifest(FaultMode mode) { m_server.setFault(DevServer::MANIFEST_PATH, of(mode)); }
    void clearFaults() { m_server.clearFaults(); }

    // Requests in arrival order as content paths; "" stands for the manifest.
    std::vector<std::string> requests() const {
        std::vector<std::string> out;
        const std::string prefix = DevServer::CONTENT_PREFIX;
        // A path that is neither the manifest nor under the content prefix is kept whole, so an
        // unexpected request shows up in a comparison.
        for (const auto& p : m_server.requestLog())
            out.push_back(p == DevServer::MANIFEST_PATH ? "" : p.rfind(prefix, 0) == 0 ? p.substr(prefix.size()) : p);
        return out;
    }
    void clearRequests() { m_server.clearRequestLog(); }

private:
    static Fault of(FaultMode mode) {
        Fault f;
        f.mode = mode;
        return f;
    }
    std::filesystem::path content() const { return m_dir / "struktur/content"; }
    // Declared before m_server, which is constructed from it.
    std::filesystem::path m_dir;
    DevServer m_server;
};

} // namespace velunta::testing
