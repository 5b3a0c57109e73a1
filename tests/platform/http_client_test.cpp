/*
 * Runs the HTTP client against real servers on the loopback address, both plain and TLS, and
 * checks what its handlers are told. A test starts requests, turns the EventLoop until nothing is
 * pending, and then looks at a Result that the handlers filled in during those turns. The
 * fixture's routes misbehave in set ways: they cut a reply short, hold it back, trickle it or send
 * too much. The server answers on threads of its own, so the state it shares with the test is
 * either guarded by one mutex or atomic. Handles returned by the client must be kept, because
 * dropping one cancels its request.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <httplib.h>
#include <mutex>
#include <openssl/pem.h>
#include <openssl/x509v3.h>
#include <thread>

#include "platform/core/EventLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/UrlEncoding.h"

using namespace velunta;
namespace fs = std::filesystem;

namespace {

// Counts instead of flags, so a notice sent twice, or a success together with a failure, shows up.
struct Result {
    int completes { 0 };
    int failures { 0 };
    HttpResponse response;
    HttpError error;
    std::vector<std::pair<int64_t, int64_t>> progress;
};

// The handlers write through a reference, so r has to stay in place until the request has ended or
// been closed.
HttpHandlers handlersFor(Result& r) {
    return {
        [&r](int64_t got, int64_t expected) { r.progress.emplace_back(got, expected); },
        [&r](const HttpResponse& resp) {
            ++r.completes;
            r.response = resp;
        },
        [&r](const HttpError& e) {
            ++r.failures;
            r.error = e;
        },
    };
}

const std::string BIG(200000, 'b');

// A loopback server with one route per behaviour under test.
struct HttpFixture : ::testing::Test {
    httplib::Server server;
    int port { 0 };
    std::thread thread;

    std::mutex mutex;
    std::condition_variable cv;
    bool release { false };
    // Tells the test that the server has the /hold request. Atomic, because it is polled without
    // the mutex that guards release and lastRequest.
    std::atomic<bool> holding { false };
    httplib::Request lastRequest;

    ManualClock clock;
    EventLoop loop { clock };
    // Held by pointer so that the destructor can end it before the server, and a test can put one
    // of another mode in its place.
    std::unique_ptr<HttpClient> client = std::make_unique<HttpClient>(loop);

    HttpFixture() {
        server.Get("/text", [](const httplib::Request&, httplib::Response& res) { res.set_content("hello, kelas", "text/plain"); });
        server.Get("/big", [](const httplib::Request&, httplib::Response& res) { res.set_content(BIG, "application/octet-stream"); });
        server.Get(R"(/status/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.status = std::stoi(req.matches[1]);
            if (res.status != 204) // a 204 reply has no body
                res.set_content("reply " + std::string(req.matches[1]), "text/plain");
        });
        server.Get("/chunked", [](const httplib::Request&, httplib::Response& res) {
            // offset is the number of bytes sent so far, so the three parts are filled with a, b
            // and c. No total is announced, and done() at 30000 ends the body.
            res.set_chunked_content_provider("application/octet-stream", [](size_t offset, httplib::DataSink& sink) {
                if (offset >= 30000) {
                    sink.done();
                    return true;
                }
                std::string part(10000, static_cast<char>('a' + offset / 10000));
                sink.write(part.data(), part.size());
                return true;
            });
        });
        server.Get("/drop", [](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(10000, "application/octet-stream", [](size_t offset, size_t, httplib::DataSink& sink) {
                if (offset >= 4000)
                    return false; // the connection is cut with 6000 bytes still owed
                std::string part(4000, 'd');
                sink.write(part.data(), part.size());
                return true;
            });
        });
        server.Get("/hold", [this](const httplib::Request&, httplib::Response& res) {
            holding = true;
            std::unique_lock lock(mutex);
            // The time limit frees the server's thread even if release is not set.
            cv.wait_for(lock, std::chrono::seconds(10), [&] { return release; });
            res.set_content("late", "text/plain");
        });
        // The body as announced, then stray bytes on the kept-alive connection once the client has
        // finished with the reply.
        server.Get("/overlong", [](const httplib::Request&, httplib::Response& res) {
            // 5 is the announced length, so the 13 bytes sent later do not belong to this reply.
            res.set_content_provider(5, "text/plain", [](size_t, size_t, httplib::DataSink& sink) {
                sink.write("right", 5);
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                sink.write("stray bytes\r\n", 13);
                return true;
            });
        });
        // One byte every 300 ms: data keeps coming, far below 1 KB/s.
        server.Get("/trickle", [this](const httplib::Request&, httplib::Response& res) {
            res.set_content_provider(100, "text/plain", [this](size_t, size_t, httplib::DataSink& sink) {
                std::unique_lock lock(mutex);
                // A release ends the reply early; otherwise 100 bytes at 300 ms apiece would keep
                // the server's thread busy for 30 seconds.
                if (cv.wait_for(lock, std::chrono::milliseconds(300), [&] { return release; }))
                    return false;
                return sink.write("t", 1);
            });
        });
        server.Get("/port", [](const httplib::Request& req, httplib::Response& res) {
            // The client's port tells connections apart: two equal answers come from one
            // connection.
            res.set_content(std::to_string(req.remote_port), "text/plain");
        });
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            std::lock_guard lock(mutex);
            // Copied on a server thread, so the tests take the same mutex before they read it.
            lastRequest = req;
            res.set_content(R"({"success":true})", "application/json");
        };
        server.Post("/form", record);
        server.Post("/upload", record);
        // Binding before the thread starts means port is set before anything uses it.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // httplib ignores a stop() that comes before its loop runs: the destructor would wait forever.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

    // The order matters. Releasing first lets handlers that wait in /hold or /trickle return, so
    // that join() does not wait out their timers. The client goes before the server it talks to,
    // and the thread has to be joined because destroying a joinable std::thread ends the program.
    ~HttpFixture() override {
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        cv.notify_all();
        client.reset();
        server.stop();
        thread.join();
    }

    std::string url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

    // Runs the loop until nothing is in flight and every notice has run.
    void settle() {
        for (int i = 0; i < 400 && loop.pendingAsync() > 0; ++i)
            loop.waitForPost(50), loop.runCompletions();
        // One more turn for the case where nothing was pending at the start and the body above did
        // not run.
        loop.runCompletions();
    }
    Result fetch(const std::string& path) {
        Result r;
        // Held until settle() returns, because letting go of the handle cancels the request.
        auto request = client->get(url(path), handlersFor(r));
        settle();
        return r;
    }
    // Fetches `second` from the notice of `first`'s reply (after a pause there), so that it may
    // reuse the first one's connection.
    std::pair<Result, Result> fetchInTurn(const std::string& first, const std::string& second, int pauseMs = 0) {
        Result a, b;
        // Lives outside the notice, since a handle local to it would cancel the second request on
        // return.
        HttpRequestPtr next;
        auto request = client->get(url(first), { nullptr,
                                                 [&](const HttpResponse& resp) {
                                                     a.response = resp;
                                                     ++a.completes;
                                                     std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
                                                     next = client->get(url(second), handlersFor(b));
                                                 },
                                                 [&](const HttpError& e) { a.error = e; } });
        // The first notice may run in settle's closing turn and start the second request there, so
        // a second settle waits for that one.
        settle();
        settle();
        return { a, b };
    }
};

} // namespace

TEST(UrlEncoding, EncodesEachSegmentAndFormFields) {
    // A path keeps its slashes as separators, but ? and # are escaped, as they would otherwise
    // begin a query or a fragment and shorten the file name.
    const std::pair<std::string, std::string> paths[] = {
        { "image/menu/bg_menu_clean.png", "image/menu/bg_menu_clean.png" },
        { "audio/materi-1.mp3", "audio/materi-1.mp3" },
        { "image/a b.png", "image/a%20b.png" },
        { "image/x.png?t=1#frag", "image/x.png%3Ft%3D1%23frag" },
        { "image/100%.png", "image/100%25.png" },
        { "image/caf\xc3\xa9~+.png", "image/caf%C3%A9%7E%2B.png" },
    };
    for (const auto& [in, out] : paths)
        EXPECT_EQ(UrlEncoding::encodePath(in), out) << in;
    // & and = inside a value are escaped so that they cannot split the field, a space becomes %20
    // and not +, and an empty value keeps its "=".
    EXPECT_EQ(UrlEncoding::formEncode({ { "nama", "Budi Santoso" }, { "kelas", "X&Y=1" }, { "nilai", "" } }),
        "nama=Budi%20Santoso&kelas=X%26Y%3D1&nilai=");
}

TEST_F(HttpFixture, GetDeliversBodyWithProgressThenCompletes) {
    Result r = fetch("/big");
    ASSERT_EQ(r.completes, 1) << r.error.message;
    EXPECT_EQ(r.failures, 0);
    EXPECT_EQ(r.response.status, 200);
    EXPECT_EQ(r.response.text(), BIG);
    ASSERT_FALSE(r.progress.empty());
    for (size_t i = 1; i < r.progress.size(); ++i)
        EXPECT_LE(r.progress[i - 1].first, r.progress[i].first);
    EXPECT_EQ(r.progress.back(), (std::pair<int64_t, int64_t>(BIG.size(), BIG.size())));

    Result text = fetch("/text");
    EXPECT_EQ(text.response.text(), "hello, kelas");
}

TEST_F(HttpFixture, OnlyASuccessWithTheWholeResourceCountsForAGet) {
    // Redirects are never followed, and 204, 205 and 206 carry no whole resource.
    const std::pair<int, bool> cases[] = { { 200, true },  { 203, true },  { 204, false }, { 205, false },
                                           { 206, false }, { 301, false }, { 302, false }, { 303, false },
                                           { 304, false }, { 307, false }, { 308, false }, { 399, false },
                                           { 400, false }, { 403, false }, { 404, false }, { 500, false },
                                           { 503, false } };
    for (auto [code, ok] : cases) {
        SCOPED_TRACE(code);
        Result r = fetch("/status/" + std::to_string(code));
        EXPECT_EQ(r.completes, ok ? 1 : 0);
        EXPECT_EQ(r.failures, ok ? 0 : 1);
        if (ok) {
            EXPECT_EQ(r.response.status, code);
        } else {
            // An unwanted status is a failure of its own kind, apart from broken connections, and
            // keeps its code for the caller.
            EXPECT_EQ(r.error.kind, HttpFailure::HttpStatus);
            EXPECT_EQ(r.error.status, code);
        }
    }
}

TEST_F(HttpFixture, BodiesAreHeldToTheirExpectedLengthAndLimit) {
    struct Case {
        const char* path;
        int64_t exactBytes;
        int64_t maxBytes;
        bool ok;
    };
    // exactBytes of -1 leaves the length open, so maxBytes decides. 0 is a real expectation:
    // /status/200 sends "reply 200", 9 bytes, and is refused. /chunked announces no length, so its
    // excess can be found only as the body arrives.
    const Case cases[] = {
        { "/big", 200000, 0, true },     { "/big", 199999, 0, false },    { "/big", 200001, 0, false },
        { "/big", -1, 200000, true },    { "/big", -1, 199999, false },   { "/chunked", 30000, 0, true },
        { "/chunked", 29999, 0, false }, { "/chunked", 30001, 0, false }, { "/chunked", -1, 20000, false },
        { "/status/200", 0, 0, false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.exactBytes) + " " + std::to_string(c.maxBytes));
        Result r;
        HttpGetOptions options;
        options.exactBytes = c.exactBytes;
        options.maxBytes = c.maxBytes;
        int64_t sunk = 0;
        options.sink = [&](const uint8_t*, size_t n, std::string&) {
            sunk += static_cast<int64_t>(n);
            return true;
        };
        auto request = client->get(url(c.path), handlersFor(r), options);
        settle();
        EXPECT_EQ(r.completes, c.ok ? 1 : 0);
        ASSERT_EQ(r.failures, c.ok ? 0 : 1);
        if (!c.ok) {
            EXPECT_EQ(r.error.kind, HttpFailure::BodyRefused) << r.error.message;
        }
        // Never more than allowed reaches the sink.
        EXPECT_LE(sunk, c.exactBytes >= 0 ? c.exactBytes : c.maxBytes > 0 ? c.maxBytes : INT64_MAX);
    }
}

TEST_F(HttpFixture, ASinkTakesTheBodyPieceByPieceAndCanRefuseIt) {
    std::string taken;
    HttpGetOptions options;
    options.sink = [&](const uint8_t* data, size_t n, std::string&) {
        taken.append(reinterpret_cast<const char*>(data), n);
        return true;
    };
    Result r;
    auto a = client->get(url("/big"), handlersFor(r), options);
    settle();
    ASSERT_EQ(r.completes, 1) << r.error.message;
    // With a sink the body goes there alone and the response holds none of it.
    EXPECT_TRUE(r.response.body.empty());
    EXPECT_EQ(taken, BIG);
    EXPECT_EQ(r.progress.back(), (std::pair<int64_t, int64_t>(BIG.size(), BIG.size())));

    Result refused;
    options.sink = [](const uint8_t*, size_t, std::string& error) {
        // A sink that returns false fails the request, and its text becomes the error message. The
        // kind is IoError, not BodyRefused, which the length and limit checks give.
        error = "disk full";
        return false;
    };
    auto b = client->get(url("/big"), handlersFor(refused), options);
    settle();
    ASSERT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.error.kind, HttpFailure::IoError);
    EXPECT_EQ(refused.error.message, "disk full");

    // Kept in memory, a body is limited all the same.
    EXPECT_EQ(HttpClient::DEFAULT_MAX_BODY_BYTES, 64LL << 20);
}

// The first notice pauses for 300 ms, longer than the 100 ms after which the route sends its extra
// bytes.
TEST_F(HttpFixture, StrayBytesAfterAReplyFailNeitherItNorTheNextRequest) {
    // The second request starts once the stray bytes are on the kept connection.
    auto [first, second] = fetchInTurn("/overlong", "/text", 300);
    EXPECT_EQ(first.response.text(), "right");
    ASSERT_EQ(second.completes, 1) << second.error.message;
    EXPECT_EQ(second.response.text(), "hello, kelas");
}

TEST_F(HttpFixture, ATrickleBelowTheLowSpeedLimitFailsLikeAConnectionError) {
    // Bytes keep coming, so the no-data limit never fires; the low-speed one does.
    client->setLowSpeedLimit(1024, 1);
    // About 3 bytes a second come in against the 1024 set above.
    Result r = fetch("/trickle");
    EXPECT_EQ(r.completes, 0);
    ASSERT_EQ(r.failures, 1);
    EXPECT_EQ(r.error.kind, HttpFailure::IoError);
}

TEST_F(HttpFixture, ReplyWithoutLengthReportsUnknownTotal) {
    Result r = fetch("/chunked");
    ASSERT_EQ(r.completes, 1) << r.error.message;
    EXPECT_EQ(r.response.body.size(), 30000u);
    EXPECT_EQ(r.response.body[25000], 'c');
    ASSERT_FALSE(r.progress.empty());
    // No total is known for a chunked reply, and 0 or less stands for that, so a handler must not
    // divide by it.
    for (auto& [got, expected] : r.progress)
        EXPECT_LE(expected, 0);
}

TEST_F(HttpFixture, ConnectionErrorsAreIoErrorsAndRefusedAddressesNeverConnect) {
    Result dropped = fetch("/drop");
    EXPECT_EQ(dropped.completes, 0);
    ASSERT_EQ(dropped.failures, 1);
    EXPECT_EQ(dropped.error.kind, HttpFailure::IoError);

    Result refused;
    // Plain http to this computer is allowed, so this one is tried and fails on connecting:
    // IoError, where the remote address below gives SecurityError.
    auto a = client->get("http://127.0.0.1:1/x", handlersFor(refused));
    // Plain http beyond this computer and other schemes are refused before any connection.
    Result remote, ftp;
    auto b = client->get("http://example.com/x", handlersFor(remote));
    auto c = client->get("ftp://127.0.0.1/x", handlersFor(ftp));
    settle();
    ASSERT_EQ(refused.failures, 1);
    EXPECT_EQ(refused.error.kind, HttpFailure::IoError);
    ASSERT_EQ(remote.failures, 1);
    EXPECT_EQ(remote.error.kind, HttpFailure::SecurityError);
    EXPECT_EQ(ftp.failures, 1);
}

TEST_F(HttpFixture, StallTimeOutFailsLikeAConnectionError) {
    client->setStallTimeoutMs(300);
    Result r = fetch("/hold");
    EXPECT_EQ(r.completes, 0);
    ASSERT_EQ(r.failures, 1);
    EXPECT_EQ(r.error.kind, HttpFailure::IoError);
    // The text tells this limit from other I/O errors: /hold sends nothing while it waits, whereas
    // /trickle keeps sending a little.
    EXPECT_NE(r.error.message.find("no data"), std::string::npos) << r.error.message;
}

TEST_F(HttpFixture, CancelledRequestsGiveNoFurtherNotice) {
    Result held;
    auto a = client->get(url("/hold"), handlersFor(held));
    // close() has to meet a request that the server is already holding, so wait for it to arrive.
    for (int i = 0; i < 400 && !holding; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    a->close();

    Result dropped;
    client->get(url("/text"), handlersFor(dropped)); // owner lets go at once

    Result closedInProgress;
    // Declared ahead of the request so that its own progress handler can close it. The handler
    // runs in settle(), by which time c is set.
    HttpRequestPtr c;
    c = client->get(url("/big"), { [&](int64_t, int64_t) {
                                      ++closedInProgress.failures; // counts progress notices
                                      c->close();
                                  },
                                     [&](const HttpResponse&) { ++closedInProgress.completes; }, nullptr });
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    settle();
    EXPECT_EQ(held.completes + held.failures + static_cast<int>(held.progress.size()), 0);
    EXPECT_EQ(dropped.completes + dropped.failures, 0);
    // One notice and no second, because close() took effect from within the first.
    EXPECT_EQ(closedInProgress.failures, 1);
    EXPECT_EQ(closedInProgress.completes, 0);
    // Cancelled requests must also leave the loop's count, or settle() would keep waiting for
    // them.
    EXPECT_EQ(loop.pendingAsync(), 0);
}

TEST_F(HttpFixture, SequentialRequestsReuseTheConnection) {
    auto [first, second] = fetchInTurn("/port", "/port");
    ASSERT_EQ(second.completes, 1);
    // Rules out two empty replies that would compare equal.
    EXPECT_FALSE(first.response.text().empty());
    EXPECT_EQ(first.response.text(), second.response.text());
}

TEST_F(HttpFixture, FormPostSendsEncodedFields) {
    Result r;
    auto req = client->postForm(url("/form"), { { "nis", "123" }, { "nama", "Budi Santoso" }, { "kelas", "X & Y=1" } }, handlersFor(r));
    settle();
    ASSERT_EQ(r.completes, 1) << r.error.message;
    EXPECT_EQ(r.response.text(), R"({"success":true})");
    std::lock_guard lock(mutex);
    EXPECT_EQ(lastRequest.get_header_value("Content-Type"), "application/x-www-form-urlencoded");
    EXPECT_EQ(lastRequest.body, "nis=123&nama=Budi%20Santoso&kelas=X%20%26%20Y%3D1");
    // The server's parser gives back the original value, so the escaped & and = did not split it.
    EXPECT_EQ(lastRequest.get_param_value("kelas"), "X & Y=1");
}

TEST_F(HttpFixture, MultipartUploadSendsTheFileAndOneTextField) {
    fs::path local = fs::temp_directory_path() / ("velunta-upload-" + std::to_string(::getpid()) + ".png");
    // The length of 16 is given because the bytes include nulls, at which a plain literal would be
    // cut: 8 for the PNG signature, 2 nulls and 6 for "binary".
    const std::string bytes = std::string("\x89PNG\r\n\x1a\n\0\0binary", 16) + std::string(5000, '\xff');
    std::ofstream(local, std::ios::binary) << bytes;

    Result r;
    auto req = client->upload(url("/upload"), { "file", local.string(), "cover kelompok.png" }, "filename", "lho_7.png", handlersFor(r));
    settle();
    fs::remove(local);
    ASSERT_EQ(r.completes, 1) << r.error.message;
    {
        std::lock_guard lock(mutex);
        ASSERT_TRUE(lastRequest.has_file("file"));
        auto file = lastRequest.get_file_value("file");
        EXPECT_EQ(file.filename, "cover kelompok.png");
        EXPECT_EQ(file.content, bytes);
        ASSERT_TRUE(lastRequest.has_file("filename"));
        EXPECT_EQ(lastRequest.get_file_value("filename").content, "lho_7.png");
        // A text field is a part without a file name, which sets it apart from an upload.
        EXPECT_EQ(lastRequest.get_file_value("filename").filename, "");
    }

    Result missing;
    // A file that is not there is reported through onFailed, so a caller handles it like a broken
    // connection.
    auto req2 = client->upload(url("/upload"), { "file", "/nonexistent/velunta.png", "" }, "filename", "x", handlersFor(missing));
    settle();
    EXPECT_EQ(missing.completes, 0);
    ASSERT_EQ(missing.failures, 1);
    EXPECT_EQ(missing.error.kind, HttpFailure::IoError);
}

TEST_F(HttpFixture, PolledModeBehavesTheSame) {
    // Replaces the client before a request is made, so the old one has nothing in flight.
    client = std::make_unique<HttpClient>(loop, HttpClient::Mode::Poller);
    Result ok = fetch("/chunked");
    EXPECT_EQ(ok.response.body.size(), 30000u);
    Result missing = fetch("/status/404");
    EXPECT_EQ(missing.error.status, 404);
    Result cut = fetch("/drop");
    EXPECT_EQ(cut.error.kind, HttpFailure::IoError);
}

namespace {

// A self-signed certificate for 127.0.0.1, written as PEM files.
void makeCertificate(const std::string& certPath, const std::string& keyPath) {
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // Version numbers start at zero, so 2 means version 3, the one that allows extensions.
    X509_set_version(cert, 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert), 86400);
    X509_set_pubkey(cert, key);
    X509_NAME* name = X509_get_subject_name(cert);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("velunta test"), -1, -1, 0);
    // Issuer and subject are the same name, and the certificate is signed with its own key.
    X509_set_issuer_name(cert, name);
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    for (auto [nid, value] : { std::pair { NID_subject_alt_name, "IP:127.0.0.1" }, std::pair { NID_basic_constraints, "critical,CA:TRUE" } }) {
        X509_EXTENSION* ext = X509V3_EXT_conf_nid(nullptr, &ctx, nid, value);
        X509_add_ext(cert, ext, -1);
        // X509_add_ext stores a copy, so the original is freed here.
        X509_EXTENSION_free(ext);
    }
    // Signed last, because the signature covers the names, dates and extensions set above.
    X509_sign(cert, key, EVP_sha256());
    FILE* f = fopen(certPath.c_str(), "w");
    PEM_write_X509(f, cert);
    fclose(f);
    f = fopen(keyPath.c_str(), "w");
    PEM_write_PrivateKey(f, key, nullptr, nullptr, 0, nullptr, nullptr);
    fclose(f);
    X509_free(cert);
    EVP_PKEY_free(key);
}

} // namespace

TEST(HttpsClient, PeerIsAlwaysVerifiedAndTheCaFileIsHonoured) {
    std::string base = (fs::temp_directory_path() / ("velunta-tls-" + std::to_string(::getpid()))).string();
    makeCertificate(base + ".crt", base + ".key");
    httplib::SSLServer server((base + ".crt").c_str(), (base + ".key").c_str());
    ASSERT_TRUE(server.is_valid());
    server.Get("/x", [](const httplib::Request&, httplib::Response& res) { res.set_content("secure", "text/plain"); });
    int port = server.bind_to_any_port("127.0.0.1");
    std::thread t([&] { server.listen_after_bind(); });
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    ManualClock clock;
    EventLoop loop(clock);
    {
        // The inner scope ends the client before the server is stopped.
        HttpClient client(loop);
        auto run = [&](const std::string& host) {
            Result r;
            auto req = client.get("https://" + host + ":" + std::to_string(port) + "/x", handlersFor(r));
            for (int i = 0; i < 400 && loop.pendingAsync() > 0; ++i)
                loop.waitForPost(50), loop.runCompletions();
            loop.runCompletions();
            return r;
        };
        // No CA file is set yet, so a self-signed certificate must be refused.
        Result untrusted = run("127.0.0.1");
        ASSERT_EQ(untrusted.failures, 1);
        EXPECT_EQ(untrusted.error.kind, HttpFailure::SecurityError) << untrusted.error.message;

        client.setCaFile(base + ".crt");
        Result trusted = run("127.0.0.1");
        ASSERT_EQ(trusted.completes, 1) << trusted.error.message;
        EXPECT_EQ(trusted.response.text(), "secure");

        // Trusted authority, but the name does not match the certificate.
        Result wrongName = run("localhost");
        ASSERT_EQ(wrongName.failures, 1);
        EXPECT_EQ(wrongName.error.kind, HttpFailure::SecurityError) << wrongName.error.message;

        // A CA file that is missing must fail the request, even though the same address was
        // accepted a moment ago; neither skipping the check nor relying on the earlier trust is
        // acceptable.
        client.setCaFile(base + ".missing");
        Result badCa = run("127.0.0.1");
        ASSERT_EQ(badCa.failures, 1);
        EXPECT_EQ(badCa.error.kind, HttpFailure::SecurityError) << badCa.error.message;
    }
    server.stop();
    t.join();
    fs::remove(base + ".crt");
    fs::remove(base + ".key");
}

TEST_F(HttpFixture, ALineFetchesOneAtATimeInOrderWithoutTheMainThread) {
    // Behind a held reply nothing of its line goes out. Once it is let go, the rest follow one after
    // the other on the network thread alone, without a turn of the loop, on the one connection; a
    // request closed while in line never goes out, and one refused keeps its place in the order.
    const uint64_t line = client->newLine();
    std::vector<std::string> notices;
    // Raised on the network thread, hence atomic; notices needs no lock because handlers run on
    // the test's thread as it turns the loop.
    std::atomic<int> whole { 0 };
    auto get = [&](const std::string& address, const std::string& name) {
        HttpGetOptions options;
        options.line = line;
        options.whenWhole = [&whole] { ++whole; };
        HttpHandlers handlers;
        handlers.onComplete = [&notices, name](const HttpResponse& r) {
            notices.push_back(name + " " + r.text());
        };
        handlers.onFailed = [&notices, name](const HttpError&) { notices.push_back(name + " failed"); };
        return client->get(address, std::move(handlers), std::move(options));
    };
    auto a = get(url("/hold"), "a");
    auto b = get(url("/port"), "b");
    auto c = get(url("/text"), "c");
    auto d = get("http://example.com/text", "d"); // plain http away from this computer
    auto e = get(url("/port"), "e");
    for (int i = 0; i < 400 && !holding; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(holding);
    // Gives the requests in line time to go out wrongly ahead of the held one; whole would then
    // not be 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(whole, 0);
    c->close();
    loop.runCompletions(); // nothing has ended: no notice yet
    {
        std::lock_guard lock(mutex);
        release = true;
    }
    cv.notify_all();
    // Sleeps without turning the loop, so progress here can come from the network thread alone.
    for (int i = 0; i < 400 && whole < 3; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(whole, 3); // a, b and e, with no turn of the loop in between
    EXPECT_TRUE(notices.empty());
    settle();
    // Four and not five: the request closed while in line gives no notice.
    ASSERT_EQ(notices.size(), 4u);
    EXPECT_EQ(notices[0], "a late");
    EXPECT_EQ(notices[1].substr(0, 2), "b ");
    EXPECT_EQ(notices[2], "d failed");
    // The same port as in the second notice, so both went over one connection; the number is not
    // known beforehand.
    EXPECT_EQ(notices[3], "e " + notices[1].substr(2));
    EXPECT_EQ(loop.pendingAsync(), 0);
}
