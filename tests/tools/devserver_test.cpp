/*
 * Runs a DevServer over a small pack made for each test and looks at it through a libcurl client,
 * so the checks are on what goes over the wire. The fixture writes the pack and creates the server
 * but does not start it, because routes and TLS are set up before start(). Faults are set by path
 * on the running server, and the tests compare curl's result code, the status, the headers and the
 * body with what the fault should produce. The last test runs the command-line tool as a separate
 * process.
 */
#include "DevServer.h"
#include "ToolsTestSupport.h"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <httplib.h>
#include <nlohmann/json.hpp>
#include <optional>
#include <sys/wait.h>

namespace fs = std::filesystem;
using namespace velunta;
using namespace velunta::test;

namespace {

// Both paths are relative to the pack's content folder; contentPath() turns them into the path of
// a request.
const char* PICTURE = "image/menu/bg_menu_clean.png";
const char* EMPTY = "audio/empty.mp3";

// The same bytes on each run, from a generator that wraps at 32 bits, so a failure can be
// repeated. The top byte is used because the low bits of such a generator repeat quickly: the
// first state is 7 * 1664525 + 1013904223 = 1025555898, whose top byte is 61. The values cover
// zero and those above 127, so handling the body as text would show.
std::string binaryBytes(size_t size)
{
    std::string bytes(size, '\0');
    uint32_t state = 7;
    for (auto& b : bytes) {
        state = state * 1664525u + 1013904223u;
        b = char(state >> 24);
    }
    return bytes;
}

class DevServerTest : public testing::Test {
protected:
    void SetUp() override
    {
        m_pack = makeTempDir("devserver-pack");
        m_manifest = "{\"version\": 1, \"files\": [{\"path\": \"image/menu/bg_menu_clean.png\"}]}";
        m_picture = binaryBytes(20000);
        writeBytes(m_pack / "struktur" / "manifest.json", m_manifest);
        writeBytes(m_pack / "struktur" / "content" / PICTURE, m_picture);
        writeBytes(m_pack / "struktur" / "content" / EMPTY, "");
        writeBytes(m_pack / "secret.txt", "outside the content folder");
        // The target is resolved from the link's own folder: two levels up from struktur/content
        // is the pack's root, where secret.txt lies. The link is inside the content folder and its
        // target is outside.
        fs::create_symlink("../../secret.txt", m_pack / "struktur" / "content" / "link.png");
        m_server = std::make_unique<DevServer>(m_pack);
    }
    void TearDown() override
    {
        // The server is gone before the pack it serves is deleted.
        m_server.reset();
        fs::remove_all(m_pack);
    }
    // Port 0 takes a free port, so test programs can run side by side. url() and content() are of
    // use after this, once baseUrl() has the port.
    void start() { ASSERT_TRUE(m_server->start(0)) << m_server->error(); }
    std::string url(const std::string& path) { return m_server->baseUrl() + path; }
    std::string content(const std::string& relative) { return url(DevServer::contentPath(relative)); }

    fs::path m_pack;
    std::string m_manifest;
    std::string m_picture;
    std::unique_ptr<DevServer> m_server;
};

}

TEST_F(DevServerTest, ServesExactBytesWithContentLengthOnOneKeptAliveConnection)
{
    start();
    TestClient client;
    struct Case {
        std::string url;
        std::string bytes;
    };
    // The query must not affect which file is found. The empty file must still come with a
    // Content-Length of "0", not without one.
    const Case CASES[] = {
        { url(DevServer::MANIFEST_PATH) + "?t=1735171200000", m_manifest },
        { content(PICTURE) + "?t=1735171200001", m_picture },
        { content(PICTURE) + "?t=1&other=x", m_picture },
        { content(EMPTY) + "?t=2", "" },
    };
    bool first = true;
    for (auto& c : CASES) {
        Fetched f = client.get(c.url);
        EXPECT_EQ(f.code, CURLE_OK) << c.url;
        EXPECT_EQ(f.status, 200) << c.url;
        EXPECT_TRUE(f.body == c.bytes) << c.url;
        EXPECT_EQ(f.content_length, std::to_string(c.bytes.size())) << c.url;
        EXPECT_FALSE(f.had_location);
        // The first fetch has to open the connection; the others must reuse it, which works only
        // if each reply before them ended cleanly at its stated length.
        if (!first) {
            EXPECT_EQ(f.new_connections, 0) << "a new connection for " << c.url;
        }
        first = false;
    }
}

TEST_F(DevServerTest, SaysWhatItIsAndWhichPackItServes)
{
    start();
    Fetched f = TestClient().get(url(DevServer::IDENTITY_PATH));
    EXPECT_EQ(f.status, 200);
    // The temporary folder may itself be reached through a link, so the expected path is made
    // canonical as well.
    EXPECT_EQ(f.body, "velunta-devserver\npack " + fs::canonical(m_pack).string() + "\n");
}

TEST_F(DevServerTest, AbsentAndEscapingPathsGet404)
{
    start();
    TestClient client;
    // The paths with ".." arrive as written because the client sends them unnormalised. %2e, %2f
    // and %5c are an encoded dot, slash and backslash, so the check has to hold after decoding
    // too.
    const char* PATHS[] = {
        "/struktur/content/image/missing.png",
        "/struktur/content/image/menu",          // a folder
        "/struktur/content/../manifest.json",
        "/struktur/content/%2e%2e/%2e%2e/secret.txt",
        "/struktur/content/image/..%2f..%2f..%2fsecret.txt",
        "/struktur/content/image//menu/bg_menu_clean.png",
        "/struktur/content/image%5cmenu%5cbg_menu_clean.png",
        "/struktur/content//etc/passwd",
        "/struktur/content/link.png",            // a link leading out of the pack
        "/struktur/secret.txt",
        "/secret.txt",
    };
    for (const char* path : PATHS) {
        Fetched f = client.get(url(path));
        EXPECT_EQ(f.status, 404) << path;
        // The word stands in the text of secret.txt, so finding it would mean that the file's
        // content came along with the error.
        EXPECT_EQ(f.body.find("outside"), std::string::npos) << path;
    }
}

TEST_F(DevServerTest, FaultModesAsAPlainClientSeesThem)
{
    start();
    struct Case {
        const char* name;
        CURLcode code;
        long status;
        bool full_body;
        bool content_length;
    };
    // With "drop" the client has a status and a stated length but too few bytes, hence the
    // partial-file code. With "hang" no header arrives before the timeout, so the status stays 0.
    const Case CASES[] = {
        { "404", CURLE_OK, 404, false, true },
        { "500", CURLE_OK, 500, false, true },
        { "chunked", CURLE_OK, 200, true, false },
        { "drop", CURLE_PARTIAL_FILE, 200, false, true },
        { "slow", CURLE_OK, 200, true, true },
        { "hang", CURLE_OPERATION_TIMEDOUT, 0, false, false },
    };
    for (auto& c : CASES) {
        SCOPED_TRACE(c.name);
        Fault fault = *Fault::parse(c.name);
        // At 100000 bytes a second the 20000-byte picture takes about 0.2 seconds, well within the
        // 1500 ms allowed, so "slow" still ends in a full body.
        fault.bytes_per_second = 100000;
        m_server->setFault(DevServer::contentPath(PICTURE), fault);
        // A new client for each case, so a connection broken by one fault cannot affect the next.
        TestClient client;
        Fetched f = client.get(content(PICTURE) + "?t=5", 1500);
        EXPECT_EQ(f.code, c.code) << curl_easy_strerror(f.code);
        EXPECT_EQ(f.status, c.status);
        EXPECT_EQ(f.body == m_picture, c.full_body);
        EXPECT_EQ(f.content_length.has_value(), c.content_length);
        // The transfer ends after half of the picture, 10000 of 20000 bytes.
        if (c.code == CURLE_PARTIAL_FILE) {
            EXPECT_EQ(f.body.size(), m_picture.size() / 2);
        }
        // Only the faulted path is affected.
        EXPECT_EQ(client.get(url(DevServer::MANIFEST_PATH)).body, m_manifest);
    }
    m_server->clearFaults();
    EXPECT_TRUE(TestClient().get(content(PICTURE)).body == m_picture);
}

TEST_F(DevServerTest, ManifestVariantsReplaceTheManifestBody)
{
    start();
    TestClient client;
    for (auto& name : Fault::manifestVariantNames()) {
        SCOPED_TRACE(name);
        Fault fault = *Fault::manifestVariant(name);
        m_server->setFault(DevServer::MANIFEST_PATH, fault);
        Fetched f = client.get(url(DevServer::MANIFEST_PATH) + "?t=9");
        // The variants made from the pack's manifest keep its files.
        const std::string expected = fault.rewrite ? fault.rewrite(m_manifest) : fault.body;
        EXPECT_EQ(f.status, 200);
        EXPECT_TRUE(f.body == expected);
        EXPECT_EQ(f.content_length, std::to_string(expected.size()));
        // "deep" is also made by a rewrite, but is exempt from having to contain the picture's
        // path.
        if (fault.rewrite && name != "deep") {
            EXPECT_NE(f.body.find(PICTURE), std::string::npos);
        }
        // Apart from "not_json" the variants are well-formed JSON, so what is odd about them lies
        // in their content.
        bool parses = nlohmann::json::accept(f.body);
        EXPECT_EQ(parses, name != "not_json");
    }
    EXPECT_FALSE(Fault::manifestVariant("no_such_variant"));
}

TEST_F(DevServerTest, HostileRepliesAsAPlainClientSeesThem)
{
    start();
    const std::string size = std::to_string(m_picture.size());
    const std::string half = std::to_string(m_picture.size() / 2);
    struct Case {
        const char* name;
        CURLcode code;
        long status;
        std::optional<std::string> content_length;
        std::function<bool(const std::string& body)> body_is;
    };
    auto empty = [](const std::string& b) { return b.empty(); };
    auto html = [](const std::string& b) { return b.rfind("<", 0) == 0; };
    // A nullopt length means that the header is not compared, not that it must be absent. "short"
    // lacks one byte, 19999 of 20000, and still ends without a curl error. For "length-small" the
    // client stops at the 10000 bytes stated. The gzip body is seen raw, by its first two bytes,
    // because this client does not ask curl to decode.
    const Case CASES[] = {
        { "301", CURLE_OK, 301, std::nullopt, html },
        { "308", CURLE_OK, 308, std::nullopt, html },
        { "204", CURLE_OK, 204, std::nullopt, empty },
        { "304", CURLE_OK, 304, std::nullopt, empty },
        { "206", CURLE_OK, 206, half,
            [&](const std::string& b) { return b == m_picture.substr(0, m_picture.size() / 2); } },
        { "html", CURLE_OK, 200, std::nullopt, html },
        { "empty", CURLE_OK, 200, "0", empty },
        { "short", CURLE_OK, 200, std::nullopt,
            [&](const std::string& b) { return b == m_picture.substr(0, m_picture.size() - 1); } },
        { "length-small", CURLE_OK, 200, half,
            [&](const std::string& b) { return b == m_picture.substr(0, m_picture.size() / 2); } },
        { "overlong", CURLE_OK, 200, size, [&](const std::string& b) { return b == m_picture; } },
        { "gzip", CURLE_OK, 200, std::nullopt, [](const std::string& b) { return b.rfind("\x1f\x8b", 0) == 0; } },
        { "huge:3000000", CURLE_OK, 200, "3000000", [](const std::string& b) { return b.size() == 3000000; } },
        { "huge-chunked:3000000", CURLE_OK, 200, std::nullopt,
            [](const std::string& b) { return b.size() == 3000000; } },
        // A byte every 50 ms: still coming when the client gives up.
        { "trickle:50", CURLE_OPERATION_TIMEDOUT, 200, size,
            [](const std::string& b) { return !b.empty() && b.size() < 30; } },
    };
    for (auto& c : CASES) {
        SCOPED_TRACE(c.name);
        m_server->setFault(DevServer::contentPath(PICTURE), *Fault::parse(c.name));
        TestClient client;
        // The short timeout is what ends "trickle:50": one byte every 50 ms makes about 16 in 800
        // ms, under the 30 that its check allows.
        Fetched f = client.get(content(PICTURE) + "?t=5", 800);
        EXPECT_EQ(f.code, c.code) << curl_easy_strerror(f.code);
        EXPECT_EQ(f.status, c.status);
        if (c.content_length) {
            EXPECT_EQ(f.content_length, c.content_length);
        }
        EXPECT_TRUE(c.body_is(f.body)) << f.body.size() << " bytes";
        // Of these replies, the two redirects alone may carry a Location header.
        EXPECT_EQ(f.had_location, c.status == 301 || c.status == 308);
    }
    // A huge body is made up even for a path the pack does not have.
    m_server->setFault(DevServer::contentPath("image/none.png"), *Fault::parse("huge:1000"));
    EXPECT_EQ(TestClient().get(content("image/none.png")).body, std::string(1000, 'x'));
    // In turn: a missing number, one that is not a number, a zero delay, an argument to a fault
    // that takes none, and an unknown name. Parsing gives an empty result for them.
    for (const char* bad : { "huge:", "huge:x", "trickle:0", "404:5", "nonsense" })
        EXPECT_FALSE(Fault::parse(bad)) << bad;
}

TEST_F(DevServerTest, RequestLogKeepsArrivalOrderWithoutTheQuery)
{
    start();
    TestClient client;
    client.get(url(DevServer::MANIFEST_PATH) + "?t=1");
    client.get(content(PICTURE) + "?t=2");
    client.get(content("image/missing.png") + "?t=3");
    // A request that ends in 404 is logged like the others, and the entries are plain paths
    // without the host.
    EXPECT_EQ(m_server->requestLog(), (std::vector<std::string> { DevServer::MANIFEST_PATH, DevServer::contentPath(PICTURE),
                                          DevServer::contentPath("image/missing.png") }));
    m_server->clearRequestLog();
    EXPECT_TRUE(m_server->requestLog().empty());
}

TEST_F(DevServerTest, StopReleasesHangingRepliesAndThenRefusesConnections)
{
    start();
    // Built before the thread starts, and used again after the server has stopped.
    std::string address = content(PICTURE);
    m_server->setFault(DevServer::contentPath(PICTURE), *Fault::parse("hang"));
    Fetched hanging;
    // The client would wait for a minute, so an early end comes from stop() and not from its own
    // timeout.
    std::thread waiting([&] { hanging = TestClient().get(address, 60000); });
    // Stopping before the request has arrived would test nothing; the log entry shows that the
    // server has it.
    while (m_server->requestLog().empty())
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    m_server->stop();
    // The other thread writes the result, so it may be read only after the join.
    waiting.join();
    EXPECT_NE(hanging.status, 200);
    EXPECT_FALSE(m_server->isRunning());
    // Once stopped, the port no longer accepts connections, which differs from a server that
    // accepts and stays silent.
    EXPECT_EQ(TestClient().get(address, 2000).code, CURLE_COULDNT_CONNECT);
}

TEST_F(DevServerTest, BusyPortIsAClearError)
{
    start();
    DevServer second(m_pack);
    EXPECT_FALSE(second.start(m_server->port()));
    // The message must name the port, so that the user can see which one is taken.
    EXPECT_NE(second.error().find(std::to_string(m_server->port())), std::string::npos);
}

TEST_F(DevServerTest, AddedRoutesAreServedLoggedAndFaultable)
{
    m_server->addRoutes([](httplib::Server& server, DevServer& dev) {
        server.Get("/server_api/ping.php", [&dev](const httplib::Request& request, httplib::Response& response) {
            // Answering through reply() instead of writing the response directly is how this
            // handler takes part in the faults tested below.
            dev.reply(request, response, std::string("{\"success\": true}"), "application/json");
        });
    });
    start();
    TestClient client;
    EXPECT_EQ(client.get(url("/server_api/ping.php")).body, "{\"success\": true}");
    m_server->setFault("/server_api/ping.php", *Fault::parse("500"));
    EXPECT_EQ(client.get(url("/server_api/ping.php")).status, 500);
    EXPECT_EQ(m_server->requestLog().back(), "/server_api/ping.php");
}

// "FAULT*N" answers the next N requests of its path with the fault, and then the path is served
// again: a server down for one request.
TEST_F(DevServerTest, ACountedFaultAnswersThatManyRequestsOnly)
{
    start();
    m_server->setFault(DevServer::contentPath(PICTURE), *Fault::parse("500*2"));
    TestClient client;
    EXPECT_EQ(client.get(content(PICTURE)).status, 500);
    EXPECT_EQ(client.get(content(PICTURE)).status, 500);
    Fetched served = client.get(content(PICTURE));
    EXPECT_EQ(served.status, 200);
    EXPECT_TRUE(served.body == m_picture);
    // The second faulted reply uses up the count, and the fault is then removed altogether, not
    // just passed over.
    EXPECT_FALSE(m_server->faultFor(DevServer::contentPath(PICTURE)));
    EXPECT_EQ(Fault::parse("drop-before*1")->times, 1);
    EXPECT_EQ(Fault::parse("html*3")->mode, FaultMode::Body);
    // Without a "*N" the count is 0, which stands for a fault that stays until it is cleared or
    // replaced.
    EXPECT_EQ(Fault::parse("hang")->times, 0);
    for (const char* bad : { "500*", "500*0", "500*x", "*2", "nonsense*1" })
        EXPECT_FALSE(Fault::parse(bad)) << bad;
}

TEST_F(DevServerTest, TlsVerifiesWithTheCaAndFailsWithoutIt)
{
    fs::path certs = VELUNTA_DEVSERVER_CERT_DIR;
    // Has to come before start(). From then on baseUrl() begins with https, so url() and content()
    // need no change.
    m_server->setTls(certs / "server.pem", certs / "server.key");
    start();
    ASSERT_EQ(m_server->baseUrl().rfind("https://", 0), 0u);

    Fetched trusted = TestClient().get(content(PICTURE) + "?t=1", 5000, (certs / "ca.pem").string());
    EXPECT_EQ(trusted.code, CURLE_OK) << curl_easy_strerror(trusted.code);
    EXPECT_TRUE(trusted.body == m_picture);

    // A fresh client, because a CA file once given stays set on its curl handle. Verification
    // fails during the handshake, before an HTTP request is sent, hence the empty body.
    Fetched untrusted = TestClient().get(content(PICTURE) + "?t=1", 5000);
    EXPECT_EQ(untrusted.code, CURLE_PEER_FAILED_VERIFICATION) << curl_easy_strerror(untrusted.code);
    EXPECT_TRUE(untrusted.body.empty());
}

TEST_F(DevServerTest, MissingCertificateIsAClearError)
{
    m_server->setTls(m_pack / "none.pem", m_pack / "none.key");
    // The missing file shows up at the start, and the error must name it.
    EXPECT_FALSE(m_server->start(0));
    EXPECT_NE(m_server->error().find("none.pem"), std::string::npos);
}

TEST(DevServerTool, BadArgumentsGiveAUsage)
{
    fs::path log = makeTempDir("devserver-usage") / "out.txt";
    // Among them are no arguments, a port above 65535, unknown fault, variant and option names, a
    // reply without "=FILE", and a reply whose file does not exist.
    for (const char* args :
         {"", "--port 80000 --pack x", "--pack x --fault manifest=teapot", "--pack x --manifest nope",
          "--bogus", "--pack x --reply server_api/lho/get_lho.php",
          "--pack x --reply server_api/lho/get_lho.php=/nonexistent"}) {
        // The arguments are left unquoted so that the shell splits them, while the tool and the
        // log path are quoted. Error output joins the log, so the usage is found on either stream.
        int status = std::system((std::string("'") + VELUNTA_DEVSERVER_TOOL + "' " + args + " >'" + log.string() + "' 2>&1").c_str());
        // The status from system() is packed: WIFEXITED rules out an end by a signal before the
        // exit code is compared with 2.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << args;
        EXPECT_NE(readBytes(log).find("usage: velunta-devserver --pack DIR"), std::string::npos) << args;
    }
    fs::remove_all(log.parent_path());
}
