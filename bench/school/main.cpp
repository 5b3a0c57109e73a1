// What a quiz waits for when it sends a score: the stand-in school-data server storing score posts
// (form decoding, checks, one SQLite transaction each in WAL mode, the JSON reply), against the
// same server sending a small static file, the same number of times, each side over one
// kept-alive connection of one libcurl handle, in the same run.
//   bench-school [--posts N] [--rounds N]
#include "DevServer.h"
#include "SchoolApi.h"
#include "SchoolStore.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <curl/curl.h>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/net/UrlEncoding.h"

using namespace velunta;
namespace fs = std::filesystem;

namespace {

// Only printed beside the measured ratio; missing it does not change the exit status.
constexpr double TARGET_RATIO = 2.0;
constexpr const char* STATIC_FILE = "image/kecil.txt";

// libcurl may deliver one reply in several pieces, hence the append. Returning anything other than
// the full byte count would make it abort the transfer.
size_t collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// One handle, so one connection kept alive from the first request to the last.
class Side {
  public:
    // These options stay on the handle from one request to the next, so send sets only what
    // changes.
    Side() {
        m_curl = curl_easy_init();
        curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, &m_body);
        // Keeps libcurl from using signals, which do not mix well with several threads.
        curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    }
    ~Side() { curl_easy_cleanup(m_curl); }
    // A copy would clean up the same handle twice, and its replies would still be written to the
    // first object's m_body.
    Side(const Side&) = delete;
    Side& operator=(const Side&) = delete;

    // A GET when body is null. False when the request fails or the reply is not the expected one.
    bool send(const std::string& url, const std::string* body, const std::string& expectedPart) {
        // collect only appends, so an old reply left here could satisfy the check for the new one.
        m_body.clear();
        curl_easy_setopt(m_curl, CURLOPT_URL, url.c_str());
        if (body) {
            // Also turns the request into a POST. libcurl keeps the pointer and does not copy the
            // text, so the body must live until curl_easy_perform returns.
            curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, body->c_str());
            curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE, long(body->size()));
        } else {
            // Switches the handle back to GET, in case an earlier request on it was a POST.
            curl_easy_setopt(m_curl, CURLOPT_HTTPGET, 1L);
        }
        long status = 0, connects = 0;
        if (curl_easy_perform(m_curl) != CURLE_OK)
            return false;
        curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &status);
        curl_easy_getinfo(m_curl, CURLINFO_NUM_CONNECTS, &connects);
        // libcurl reports the new connections made for the last transfer, which is 0 when the old
        // one was reused. A sum of 1 after all requests therefore shows that the connection was
        // kept alive.
        m_connections += connects;
        return status == 200 && m_body.find(expectedPart) != std::string::npos;
    }
    long connections() const { return m_connections; }

  private:
    CURL* m_curl{nullptr};
    std::string m_body;
    long m_connections{0};
};

// With the default five rounds this is the third smallest time. It needs at least one value, which
// the limit on rounds provides.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    int posts = 1000, rounds = 5;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--posts" && i + 1 < argc)
            posts = std::max(1, std::atoi(argv[++i]));
        else if (arg == "--rounds" && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: bench-school [--posts N] [--rounds N]\n");
            return 2;
        }
    }
    // Comes before the server starts, as libcurl's global set-up should be done while no other
    // thread is running.
    curl_global_init(CURL_GLOBAL_DEFAULT);
    fs::path root = fs::temp_directory_path() / ("velunta-bench-school-" + std::to_string(getpid()));
    // A leftover folder from an earlier process with the same id would bring old scores into the
    // store.
    fs::remove_all(root);
    fs::create_directories(root / "pack/struktur/content/image");
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before the server is asked for it.
    std::ofstream(root / "pack/struktur/manifest.json") << "{\"files\": []}";
    // Holds the word "approved" that the GET check looks for. Its space after the colon sets it
    // apart from the "success":true expected from a stored post.
    const std::string small = "{\"success\": true, \"id\": 1234, \"status\": \"approved\"}\n";
    std::ofstream(root / "pack/struktur/content" / STATIC_FILE) << small;

    std::string error;
    auto store = SchoolStore::open(root / "data", error);
    if (!store) {
        std::fprintf(stderr, "bench-school: %s\n", error.c_str());
        return 1;
    }
    // The store and the API are declared before the server, so they outlive it and its routes.
    SchoolApi api(*store, {});
    DevServer server(root / "pack");
    server.addRoutes(api.routes());
    if (!server.start(0)) {
        std::fprintf(stderr, "bench-school: %s\n", server.error().c_str());
        return 1;
    }
    const std::string postUrl = server.baseUrl() + SchoolApi::SAVE_DIAGNOSTIK;
    const std::string getUrl = server.baseUrl() + DevServer::contentPath(STATIC_FILE);
    std::vector<std::string> bodies;
    // Encoded ahead, so that the client's form encoding is not timed. Post 205 carries nis 100205
    // and nilai 205 % 101 = 3, which keeps nilai between 0 and 100. Every round sends the same
    // bodies again.
    for (int i = 0; i < posts; ++i)
        bodies.push_back(UrlEncoding::formEncode({{"nis", std::to_string(100000 + i)},
                                                  {"nama", "Siswa Nomor " + std::to_string(i)},
                                                  {"kelas", "X IPA 2"},
                                                  {"sekolah", "SMA Negeri 1 Contoh"},
                                                  {"nilai", std::to_string(i % 101)}}));

    Side poster, getter;
    std::vector<double> postMs, getMs;
    bool ok = true;
    for (int r = 0; r < rounds + 1 && ok; ++r) { // the first round warms up and is not counted
        auto start = std::chrono::steady_clock::now();
        // Posts and gets take turns within a round, so a slow spell of the machine tends to touch
        // both sides. The first failure clears ok, which ends this loop, skips the gets and stops
        // the rounds.
        for (int i = 0; i < posts && ok; ++i)
            ok = poster.send(postUrl, &bodies[size_t(i)], "\"success\":true");
        double p = msSince(start);
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < posts && ok; ++i)
            ok = getter.send(getUrl, nullptr, "approved");
        double g = msSince(start);
        if (r > 0)
            postMs.push_back(p), getMs.push_back(g);
    }
    const std::string mode = store->journalMode();
    // Stopped before its folder is removed, so that no request is served from files that are
    // disappearing.
    server.stop();
    fs::remove_all(root);
    // Tested only after the clean-up, so a failed run also leaves no folder behind. It also comes
    // before the medians, which may have no values after an early failure.
    if (!ok) {
        std::fprintf(stderr, "bench-school: a request failed or was refused\n");
        return 1;
    }
    double p = median(postMs), g = median(getMs);
    std::printf("posts: %d\n", posts);
    std::printf("journal_mode: %s\n", mode.c_str());
    std::printf("connections_posts: %ld\n", poster.connections());
    std::printf("connections_gets: %ld\n", getter.connections());
    std::printf("posts_ms: %.1f\n", p);
    std::printf("gets_ms: %.1f\n", g);
    // Milliseconds for the whole batch to microseconds for one: 250 ms for 1000 posts is 250.0
    // each.
    std::printf("post_us_each: %.1f\n", p * 1000 / posts);
    std::printf("get_us_each: %.1f\n", g * 1000 / posts);
    std::printf("target_ratio: <= %.1f\n", TARGET_RATIO);
    std::printf("ratio: %.3f\n", p / g);
    curl_global_cleanup();
    return 0;
}
