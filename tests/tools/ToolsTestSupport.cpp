/*
 * Implements the helpers behind the tools tests: files in temporary folders, MP3 measuring through
 * libmpg123, and an HTTP client on one libcurl handle. The client's public methods set up the
 * request and hand over to perform(), whose two callbacks fill the Fetched result while the
 * transfer runs. Options stay on the handle between fetches, so post() and send() undo what the
 * next request must not inherit. Linking this code into a test program also registers a global
 * environment that runs after the tests.
 */
#include "ToolsTestSupport.h"

#include "PictureArt.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mpg123.h>
#include <sstream>
#include <unistd.h>

namespace velunta::test {

namespace fs = std::filesystem;

fs::path makeTempDir(const std::string& name)
{
    // The process id keeps parallel test programs apart and the counter keeps calls within one
    // program apart, as in "velunta-school-4242-0". A folder left by an earlier process with the
    // same id is cleared first.
    static std::atomic<int> counter { 0 };
    fs::path dir = fs::temp_directory_path() / ("velunta-" + name + "-" + std::to_string(getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string readBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void writeBytes(const fs::path& file, const std::string& bytes)
{
    fs::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

DecodedSound decodeMp3(const fs::path& file)
{
    DecodedSound result;
#if MPG123_API_VERSION < 46
    mpg123_init();
#endif
    mpg123_handle* handle = mpg123_new(nullptr, nullptr);
    if (!handle)
        return result;
    if (mpg123_open(handle, file.c_str()) == MPG123_OK) {
        int encoding = 0;
        int channels = 0;
        long rate = 0;
        if (mpg123_getformat(handle, &rate, &channels, &encoding) == MPG123_OK) {
            std::string buffer(65536, '\0');
            int64_t bytes = 0;
            size_t done = 0;
            int err;
            // A change of format is reported in the middle of the stream and is not its end, so
            // reading goes on.
            while ((err = mpg123_read(handle, reinterpret_cast<unsigned char*>(buffer.data()), buffer.size(), &done)) == MPG123_OK
                || err == MPG123_NEW_FORMAT)
                bytes += int64_t(done);
            // The read that ends the loop may still have delivered bytes, which the loop body did
            // not count.
            bytes += int64_t(done);
            // Bytes for one sample across the channels: 16-bit stereo gives 2 * 2 = 4. At 44100
            // Hz, 176400 bytes are then 44100 samples, or 1000 ms; the divisions drop fractions.
            int sampleBytes = mpg123_encsize(encoding) * channels;
            result.ok = err == MPG123_DONE && sampleBytes > 0;
            result.rate = rate;
            result.channels = channels;
            result.ms = sampleBytes > 0 ? bytes / sampleBytes * 1000 / rate : 0;
        }
        mpg123_close(handle);
    }
    mpg123_delete(handle);
    return result;
}

namespace {

// Curl takes a return value other than the number of bytes it passed as a failure and aborts the
// transfer.
size_t collectBody(char* data, size_t size, size_t count, void* user)
{
    static_cast<Fetched*>(user)->body.append(data, size * count);
    return size * count;
}

size_t collectHeader(char* data, size_t size, size_t count, void* user)
{
    std::string line(data, size * count);
    auto* fetched = static_cast<Fetched*>(user);
    std::string lower;
    for (char c : line)
        lower += char(std::tolower(static_cast<unsigned char>(c)));
    if (lower.rfind("content-length:", 0) == 0) {
        // 15 is the length of "content-length:". From "Content-Length: 42\r\n" this leaves "
        // 42\r\n", and trimming both ends gives "42". The value stays text, so a test compares
        // what was sent, and a missing header differs from "0".
        std::string value = line.substr(15);
        while (!value.empty() && (value.back() == '\r' || value.back() == '\n' || value.back() == ' '))
            value.pop_back();
        while (!value.empty() && value.front() == ' ')
            value.erase(0, 1);
        fetched->content_length = value;
    }
    if (lower.rfind("location:", 0) == 0)
        fetched->had_location = true;
    return size * count;
}

}

TestClient::TestClient() { m_curl = curl_easy_init(); }

TestClient::~TestClient() {
    curl_easy_cleanup(m_curl);
    curl_slist_free_all(m_headers);
}

Fetched TestClient::get(const std::string& url, long timeout_ms, const std::string& ca_file) {
    curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
    return perform(url, timeout_ms, ca_file);
}

Fetched TestClient::post(const std::string& url, const std::string& content_type, const std::string& body,
                         long timeout_ms) {
    curl_slist_free_all(m_headers);
    // No "Expect: 100-continue" wait for large bodies, and no Content-Type of curl's own.
    m_headers = curl_slist_append(nullptr, "Expect:");
    // A header name with nothing after its colon tells curl to leave that header out. The list
    // copies the string, so the temporary may go.
    m_headers = curl_slist_append(
        m_headers, content_type.empty() ? "Content-Type:" : ("Content-Type: " + content_type).c_str());
    curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
    // Curl keeps this pointer without copying, so the body must live until perform() returns. The
    // explicit size lets it contain zero bytes.
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, body.data());
    curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(body.size()));
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headers);
    Fetched fetched = perform(url, timeout_ms, "");
    // Detaches the list, so that a later get() on this handle does not send these headers. The
    // list itself is freed by the next post() or the destructor.
    curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, nullptr);
    return fetched;
}

Fetched TestClient::send(const std::string& method, const std::string& url) {
    if (method == "GET") {
        curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
    } else { // with an empty body, so that the server need not wait for one
        curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, "");
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(0));
    }
    // Replaces just the method word; whether a body is sent still follows from the options above.
    // It is cleared after the fetch, or later requests would carry this method too.
    curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, method.c_str());
    Fetched fetched = perform(url, 10000, "");
    curl_easy_setopt(m_curl, CURLOPT_CUSTOMREQUEST, nullptr);
    return fetched;
}

Fetched TestClient::perform(const std::string& url, long timeout_ms, const std::string& ca_file) {
    Fetched fetched;
    curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, collectBody);
    // The result is a local, so the handle must be pointed at the new one on each call.
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &fetched);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, collectHeader);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, &fetched);
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, timeout_ms);
    // A redirect is reported as the reply it is, with its own status and had_location, and not
    // followed.
    curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 0L);
    // Keeps curl's timeouts from using signals, which matters when a test fetches on a second
    // thread.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    // Without this curl would collapse "/../" before sending, and the server would not see such a
    // path.
    curl_easy_setopt(m_curl, CURLOPT_PATH_AS_IS, 1L);
    if (!ca_file.empty())
        curl_easy_setopt(m_curl, CURLOPT_CAINFO, ca_file.c_str());
    // The curl code and the HTTP status are separate findings: a transfer that breaks off can have
    // status 200 and an error code, and one without a reply keeps status 0.
    fetched.code = curl_easy_perform(m_curl);
    curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &fetched.status);
    char* type = nullptr;
    if (curl_easy_getinfo(m_curl, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type)
        fetched.content_type = type;
    // Zero means that the fetch reused a kept-alive connection.
    curl_easy_getinfo(m_curl, CURLINFO_NUM_CONNECTS, &fetched.new_connections);
    return fetched;
}

namespace {

// Frees the drawing libraries' font caches once every test has run, so leak checks see only our own.
class ReleaseFonts : public testing::Environment {
public:
    void TearDown() override { PictureArt::releaseFonts(); }
};

// Registered while globals are initialised, before main() runs the tests. GoogleTest takes
// ownership of the object.
[[maybe_unused]] testing::Environment* const RELEASE_FONTS = testing::AddGlobalTestEnvironment(new ReleaseFonts);

}

}
