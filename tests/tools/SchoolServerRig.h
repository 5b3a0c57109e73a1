/*
 * Builds form and multipart bodies by hand, and joins a store, an API and a DevServer in one
 * fixture that a test drives over real HTTP. A post goes from the field or part helpers through
 * the client to the server's base URL, and the reply comes back as parsed JSON, while rows() looks
 * into the same data folder from the side. The API is built from the store and the server from the
 * API's routes, so they go up in that order and come down in reverse. A test may call stopServer()
 * and then startServer() to reopen the same data with other options.
 */
#pragma once
// A stand-in server with the school-data routes over a fresh data folder, for the tests of the
// school-data server and of the app's client against it.

#include "DevServer.h"
#include "SchoolApi.h"
#include "SchoolRows.h"
#include "SchoolStore.h"
#include "ToolsTestSupport.h"
#include "platform/net/UrlEncoding.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <sqlite3.h>

namespace velunta::test {

// The type counts for a file part alone, where an empty one is sent as image/png; a plain field
// carries no Content-Type line.
struct FormPart {
    std::string name{};
    std::string content{};
    std::string fileName{}; // a file part when not empty
    std::string type{};
};

inline const std::string BOUNDARY = "----velunta-test-boundary";
inline const std::string MULTIPART = "multipart/form-data; boundary=" + BOUNDARY;
inline const std::string FORM = "application/x-www-form-urlencoded";

// Names and contents go in as they are, without escaping. With closed set to false the final
// "--boundary--" is left off, so the body reads as one cut off on its way.
inline std::string multipartBody(const std::vector<FormPart>& parts, bool closed = true) {
    std::string body;
    for (const auto& p : parts) {
        body += "--" + BOUNDARY + "\r\nContent-Disposition: form-data; name=\"" + p.name + "\"";
        if (!p.fileName.empty())
            body += "; filename=\"" + p.fileName +
                    "\"\r\nContent-Type: " + (p.type.empty() ? "image/png" : p.type);
        body += "\r\n\r\n" + p.content + "\r\n";
    }
    return closed ? body + "--" + BOUNDARY + "--\r\n" : body;
}

// The eight signature bytes, then 'p' as filler: enough to be recognised by its start, but not a
// picture that decodes. A size below 8 cuts the signature itself, so 3 gives just "\x89PN".
inline std::string pngBytes(size_t size = 64) {
    std::string bytes("\x89PNG\r\n\x1a\n", 8);
    bytes.resize(std::max<size_t>(size, 8), 'p');
    return bytes.substr(0, size);
}

inline std::string formEncode(const std::vector<std::pair<std::string, std::string>>& fields) {
    return UrlEncoding::formEncode(fields);
}

inline std::vector<std::pair<std::string, std::string>> scoreFields(const std::string& nilai) {
    return {{"nis", "12345"},
            {"nama", "Budi Santoso"},
            {"kelas", "X IPA 1"},
            {"sekolah", "SMA Negeri 1"},
            {"nilai", nilai}};
}

// The story text holds a line break and the member list holds commas, so both must come through
// the form encoding unchanged.
inline std::vector<std::pair<std::string, std::string>> workFields(const std::string& cover) {
    return {{"user", "Siti"},
            {"nama_sekolah", "SMA Negeri 1"},
            {"nama_kelompok", "Kelompok 3"},
            {"nama_anggota", "Siti, Budi, Ani"},
            {"judul_cerita", "Kupu-kupu di Taman Sekolah"},
            {"isi_cerita", "Paragraf satu.\nParagraf dua."},
            {"cover_url", cover}};
}

class SchoolServerRig : public testing::Test {
  protected:
    void SetUp() override {
        m_root = makeTempDir("school");
        writeBytes(m_root / "pack" / "struktur" / "manifest.json", "{\"files\": []}");
        writeBytes(m_root / "pack" / "struktur" / "content" / "small.txt", "a small static file\n");
        startServer({});
    }
    void TearDown() override {
        stopServer();
        std::filesystem::remove_all(m_root);
    }

    // Returns nothing because ASSERT_TRUE needs a void function. The routes are added before the
    // start, and port 0 lets the system pick a free port, which url() then reads from baseUrl().
    void startServer(SchoolApi::Options options) {
        std::string error;
        m_store = SchoolStore::open(dataDir(), error);
        ASSERT_TRUE(m_store) << error;
        m_api = std::make_unique<SchoolApi>(*m_store, options);
        m_server = std::make_unique<DevServer>(m_root / "pack");
        m_server->addRoutes(m_api->routes());
        ASSERT_TRUE(m_server->start(0)) << m_server->error();
    }
    // The test's client lets go of its kept-alive connection first: the server would otherwise
    // wait for it to time out.
    void stopServer() {
        // Replacing the client destroys the old curl handle and closes its connection, and leaves
        // a new one ready for a restart. The server goes before the API and the store that its
        // routes were made from.
        m_client = std::make_unique<TestClient>();
        m_server.reset();
        m_api.reset();
        m_store.reset();
    }
    std::filesystem::path dataDir() const { return m_root / "data"; }
    std::string url(const std::string& path) const { return m_server->baseUrl() + path; }

    Fetched postForm(const std::string& path,
                     const std::vector<std::pair<std::string, std::string>>& fields) {
        return m_client->post(url(path), FORM, formEncode(fields));
    }
    Fetched postParts(const std::vector<FormPart>& parts) {
        return m_client->post(url(SchoolApi::UPLOAD_COVER), MULTIPART, multipartBody(parts));
    }
    // Uploads a PNG cover and returns its stored name.
    std::string uploadCover() {
        // The second part has no fileName, so it is sent as a plain field called "filename".
        Fetched f = postParts({{"file", pngBytes(), "sampul.png", "image/png"}, {"filename", "sampul.png"}});
        return parsed(f).value("filename", "");
    }
    // A body that is not JSON becomes a JSON string quoting it, so a failed comparison shows the
    // reply instead of ending in a parse exception.
    static nlohmann::json parsed(const Fetched& f) {
        return nlohmann::json::accept(f.body) ? nlohmann::json::parse(f.body)
                                              : nlohmann::json("not json: " + f.body);
    }
    static nlohmann::json refusal(const std::string& error) { return {{"success", false}, {"error", error}}; }

    // Rows of a table, read beside the server as any SQLite client would.
    int64_t rows(const std::string& table) { return schoolRows(dataDir(), table); }

    std::filesystem::path m_root;
    std::unique_ptr<SchoolStore> m_store;
    std::unique_ptr<SchoolApi> m_api;
    std::unique_ptr<DevServer> m_server;
    std::unique_ptr<TestClient> m_client = std::make_unique<TestClient>();
};

} // namespace velunta::test
