#pragma once
// Helpers shared by the tools tests: temporary folders, decoding of generated files, and a plain
// libcurl client that reports what any HTTP client would see.

#include <cstdint>
#include <curl/curl.h>
#include <filesystem>
#include <optional>
#include <string>

namespace velunta::test {

std::filesystem::path makeTempDir(const std::string& name);
std::string readBytes(const std::filesystem::path& file);
void writeBytes(const std::filesystem::path& file, const std::string& bytes);

struct DecodedSound {
    bool ok { false };
    long rate { 0 };
    int channels { 0 };
    int64_t ms { 0 };
};
// Decodes the whole MP3 with libmpg123 and measures its length.
DecodedSound decodeMp3(const std::filesystem::path& file);

struct Fetched {
    CURLcode code { CURLE_OK };
    long status { 0 };
    std::string body;
    std::optional<std::string> content_length; // the header as sent, if any
    std::string content_type;
    bool had_location { false };
    long new_connections { 0 };
};

// One easy handle reused across fetches, like the app's downloader.
class TestClient {
public:
    TestClient();
    ~TestClient();
    TestClient(const TestClient&) = delete;
    TestClient& operator=(const TestClient&) = delete;

    Fetched get(const std::string& url, long timeout_ms = 10000, const std::string& ca_file = "");
    // A POST of the body as it stands, with this Content-Type (none when empty).
    Fetched post(const std::string& url, const std::string& content_type, const std::string& body,
                 long timeout_ms = 10000);
    // Any method, with an empty body but for GET.
    Fetched send(const std::string& method, const std::string& url);

  private:
    Fetched perform(const std::string& url, long timeout_ms, const std::string& ca_file);

    CURL* m_curl { nullptr };
    curl_slist* m_headers{nullptr};
};

}
