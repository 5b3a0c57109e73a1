#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/core/Platform.h"
#include "shell/startup/ContentDownloader.h"

using namespace velunta;
using Strings = std::vector<std::string>;

namespace {

// A content server and content store in memory. Replies arrive in later loop turns, one notice
// per turn, like the platform's posted completions.
class FakeContent {
public:
    struct Reply {
        std::optional<std::string> body; // none: the server fails the request (404, refused, ...)
        bool withLength { true };
        bool dropMidBody { false };      // half the body, then the connection breaks
        bool hold { false };             // half the body, then nothing more
    };

    explicit FakeContent(EventLoop& loop) : m_loop(loop) {}

    ContentDownloader::Services services() {
        ContentDownloader::Services s;
        s.wallMs = [] { return int64_t { 1700000000000 }; };
        s.exists = [this](const std::string& p) { return store.count(p) > 0; };
        s.save = [this](const std::string& p, std::string bytes, std::function<void(std::string)> done) {
            saves.push_back(p);
            bool fail = failingSaves.count(p) > 0;
            if (!fail)
                store[p] = std::move(bytes);
            m_loop.post([done, fail] { done(fail ? "disk full" : ""); });
        };
        s.get = [this](const std::string& url, ContentDownloader::Request::ProgressFn progress,
                       ContentDownloader::Request::CompleteFn complete, ContentDownloader::Request::FailFn fail) {
            requests.push_back(url.substr(0, url.find('?')));
            auto handle = std::make_shared<Handle>();
            std::string key = requests.back();
            Reply reply = replies.count(key) ? replies[key] : Reply {};
            std::weak_ptr<Handle> weak = handle;
            auto later = [this, weak](std::function<void()> fn) {
                m_loop.post([weak, fn] {
                    if (auto h = weak.lock(); h && !h->closed)
                        fn();
                });
            };
            if (!reply.body) {
                later([fail] { fail("HTTP 404"); });
                return std::shared_ptr<Closeable>(handle);
            }
            const std::string body = *reply.body;
            const int64_t n = static_cast<int64_t>(body.size());
            const int64_t expected = reply.withLength ? n : -1;
            if (progress) {
                later([progress, n, expected] { progress(n / 2, expected); });
            }
            if (reply.hold)
                return std::shared_ptr<Closeable>(handle);
            if (reply.dropMidBody) {
                later([fail] { fail("connection reset"); });
                return std::shared_ptr<Closeable>(handle);
            }
            if (progress)
                later([progress, n, expected] { progress(n, expected); });
            later([complete, body] { complete(body); });
            return std::shared_ptr<Closeable>(handle);
        };
        return s;
    }

    void serve(const std::string& path, std::string body, bool withLength = true) {
        replies["http://127.0.0.1:9/struktur/content/" + path] = Reply { std::move(body), withLength };
    }
    void serveManifest(std::string text) {
        replies["http://127.0.0.1:9/struktur/manifest.json"] = Reply { std::move(text) };
    }
    void serveReply(const std::string& path, Reply r) { replies["http://127.0.0.1:9/struktur/content/" + path] = r; }

    struct Handle : Closeable {
        bool closed { false };
        void close() override { closed = true; }
    };

    std::map<std::string, Reply> replies;
    std::map<std::string, std::string> store;
    std::set<std::string> failingSaves;
    Strings requests;
    Strings saves;

private:
    EventLoop& m_loop;
};

// The screen as a log of what was written to it.
class FakeView : public ContentDownloader::View {
public:
    void setStatusText(const std::string& t) override {
        if (!firstScreen)
            statuses.push_back(t);
    }
    void setBootProgress(double f) override {
        if (!firstScreen)
            bars.push_back(f);
    }
    void openFirstScreen() override { ++firstScreen; }
    void showDownloadIndicator(const std::string& t) override {
        indicatorTexts.push_back(t);
        indicatorShown = true;
    }
    void hideDownloadIndicator() override { indicatorShown = false; }

    Strings statuses;
    std::vector<double> bars;
    Strings indicatorTexts;
    int firstScreen { 0 };
    bool indicatorShown { false };
};

std::string manifestOf(const Strings& paths) {
    std::string s = R"({"version": "t", "files": [)";
    for (size_t i = 0; i < paths.size(); ++i)
        s += (i ? "," : "") + std::string(R"({"path": ")") + paths[i] + "\"}";
    return s + "]}";
}

struct StartupRun {
    StartupRun() { Platform::get().serverHost = "http://127.0.0.1:9"; }
    ~StartupRun() { Platform::get().serverHost = VELUNTA_SERVER_HOST; }
    ManualClock clock;
    EventLoop loop { clock };
    FakeContent content { loop };
    FakeView view;
    std::unique_ptr<ContentDownloader> downloader;

    void start() {
        downloader = std::make_unique<ContentDownloader>(loop, content.services(), view);
        downloader->loadManifest();
        settle();
    }
    void settle() {
        for (int i = 0; i < 1000; ++i)
            loop.runCompletions();
    }
};

const char* const CONTENT = "http://127.0.0.1:9/struktur/content/";

} // namespace

TEST(ContentDownloader, BootFileFailureIsSkippedAndTheBarHolds) {
    StartupRun run;
    const Strings boot { "image/menu/a.png", "image/menu/b.png", "image/menu/c.png" };
    run.content.serveManifest(manifestOf(boot));
    run.content.serve("image/menu/a.png", "AAAA");
    run.content.serve("image/menu/c.png", "CCCC");
    run.start();

    EXPECT_EQ(run.view.statuses,
              (Strings { "Memeriksa konten pembelajaran...", "Menyiapkan konten awal 1 / 3",
                         "Menyiapkan konten awal 2 / 3",
                         "Gagal mengunduh konten awal:\nimage/menu/b.png\nMencoba konten berikutnya...",
                         "Menyiapkan konten awal 3 / 3" }));
    // a: half, full, done (1/3); b fails: the bar holds; c counts from 2 / 3: half, full, done.
    const double t = 1.0 / 3;
    ASSERT_EQ(run.view.bars.size(), 6u);
    EXPECT_NEAR(run.view.bars[0], t / 2, 1e-9);
    EXPECT_NEAR(run.view.bars[2], t, 1e-9);
    EXPECT_NEAR(run.view.bars[3], 2.5 * t, 1e-9);
    EXPECT_NEAR(run.view.bars[5], 1.0, 1e-9);
    EXPECT_EQ(run.view.firstScreen, 1);
    EXPECT_EQ(run.content.store.count("image/menu/b.png"), 0u);
    EXPECT_EQ(run.content.store["image/menu/c.png"], "CCCC");
    EXPECT_TRUE(run.downloader->bootFinished());
}

TEST(ContentDownloader, EveryBootFileFailingStillOpensTheFirstScreen) {
    StartupRun run;
    run.content.serveManifest(manifestOf({ "image/menu/a.png", "audio/klik_button.mp3" }));
    run.start();
    EXPECT_EQ(run.view.firstScreen, 1);
    EXPECT_TRUE(run.content.store.empty());
    EXPECT_EQ(run.content.requests.size(), 3u);
}

TEST(ContentDownloader, UnusableManifestStopsEvenWithACompleteStore) {
    struct Case {
        const char* manifest;
        const char* status;
    };
    const Case cases[] = {
        { "not json", "Manifest tidak valid." },
        { R"({"files": ["image/menu/bg_menu_clean.png"]})", "Manifest tidak valid." },
        { R"({"version": 1})", "Daftar konten tidak ditemukan." },
        { R"([{"path": "image/menu/bg_menu_clean.png"}])", "Daftar konten tidak ditemukan." },
        { R"({"files": {"path": "x"}})", "Daftar konten tidak valid." },
    };
    for (const auto& c : cases) {
        StartupRun run;
        run.content.store["image/menu/bg_menu_clean.png"] = "png";
        run.content.serveManifest(c.manifest);
        run.start();
        EXPECT_EQ(run.view.statuses.back(), c.status) << c.manifest;
        EXPECT_EQ(run.view.firstScreen, 0) << c.manifest;
        EXPECT_EQ(run.content.requests.size(), 1u) << c.manifest;
        EXPECT_EQ(run.downloader->phase(), ContentDownloader::Phase::Stopped);
    }
}

TEST(ContentDownloader, RefusedManifestStartsOfflineOnlyWithTheMarker) {
    {
        StartupRun run;
        run.content.store["image/menu/bg_menu_clean.png"] = "png";
        run.start(); // the server has no manifest: the request fails
        EXPECT_EQ(run.view.firstScreen, 1);
        EXPECT_TRUE(run.view.indicatorTexts.empty());
        run.clock.advance(5000);
        run.loop.runTurn();
        run.settle();
        EXPECT_EQ(run.content.requests.size(), 1u);
        EXPECT_TRUE(run.downloader->bootFinished());
        EXPECT_FALSE(run.downloader->backgroundDownloading());
    }
    {
        StartupRun run;
        run.content.store["image/menu/other.png"] = "png";
        run.start();
        EXPECT_EQ(run.view.firstScreen, 0);
        EXPECT_EQ(run.view.statuses.back(), "Konten awal belum tersedia.\nPeriksa koneksi internet.");
        EXPECT_TRUE(run.view.bars.empty());
    }
}

TEST(ContentDownloader, DuplicatesAreFetchedTwiceAtBootOnceInBackground) {
    StartupRun run;
    run.content.serveManifest(manifestOf({ "audio/materi5.mp3", "image/menu/a.png", "audio/materi5.mp3",
                                           "image/menu/a.png" }));
    run.content.serve("image/menu/a.png", "A");
    run.content.serve("audio/materi5.mp3", "M");
    run.start();
    EXPECT_EQ(run.content.requests, (Strings { "http://127.0.0.1:9/struktur/manifest.json",
                                               std::string(CONTENT) + "image/menu/a.png",
                                               std::string(CONTENT) + "image/menu/a.png",
                                               std::string(CONTENT) + "audio/materi5.mp3" }));
    EXPECT_EQ(run.view.statuses.back(), "Menyiapkan konten awal 2 / 2");
    EXPECT_EQ(run.downloader->backgroundIndex(), 2);
}

TEST(ContentDownloader, IndicatorCountsFilesAndCutsThePercentage) {
    EXPECT_EQ(ContentDownloader::indicatorText(2, 0.5, 3), "\u2193 Menyiapkan materi... 83%");
    EXPECT_EQ(ContentDownloader::indicatorText(2, 0.999, 3), "\u2193 Menyiapkan materi... 99%");
    EXPECT_EQ(ContentDownloader::indicatorText(3, 0, 3), "\u2193 Menyiapkan materi... 100%");
    EXPECT_EQ(ContentDownloader::indicatorText(0, 0, 0), "\u2193 Menyiapkan materi... 100%");
    EXPECT_EQ(ContentDownloader::indicatorText(1, 3.0, 3), "\u2193 Menyiapkan materi... 100%");

    // Two background files done, the third half received and held.
    StartupRun run;
    run.content.serveManifest(manifestOf({ "audio/x1.mp3", "audio/x2.mp3", "audio/x3.mp3" }));
    run.content.serve("audio/x1.mp3", "11");
    run.content.serve("audio/x2.mp3", "22");
    FakeContent::Reply held { std::string("3333"), true, false, true };
    run.content.serveReply("audio/x3.mp3", held);
    run.start();
    EXPECT_EQ(run.view.firstScreen, 1);
    EXPECT_TRUE(run.view.indicatorShown);
    EXPECT_EQ(run.view.indicatorTexts.back(), "\u2193 Menyiapkan materi... 83%");
    EXPECT_TRUE(run.downloader->backgroundDownloading());
}

TEST(ContentDownloader, WithoutLengthTheIndicatorMovesOnlyAtFileStarts) {
    StartupRun run;
    run.content.serveManifest(manifestOf({ "audio/x1.mp3", "audio/x2.mp3", "image/menu/m.png" }));
    run.content.serve("audio/x1.mp3", "1111", false);
    run.content.serve("audio/x2.mp3", "2222", false);
    run.content.serve("image/menu/m.png", "mmmm", false);
    run.start();
    // Boot bar: only whole files.
    EXPECT_EQ(run.view.bars, (std::vector<double> { 1.0 }));
    EXPECT_EQ(run.view.indicatorTexts,
              (Strings { "\u2193 Menyiapkan materi... 0%", "\u2193 Menyiapkan materi... 0%",
                         "\u2193 Menyiapkan materi... 50%", "\u2713 Semua materi siap" }));
}

TEST(ContentDownloader, AllReadyShowsFor1500MsThenHides) {
    StartupRun run;
    run.content.store["image/menu/a.png"] = "a";
    run.content.serveManifest(manifestOf({ "image/menu/a.png" }));
    run.start();
    EXPECT_EQ(run.view.firstScreen, 1);
    EXPECT_EQ(run.view.indicatorTexts, (Strings { "\u2713 Semua materi siap" }));
    EXPECT_TRUE(run.view.indicatorShown);
    run.clock.advance(1499);
    run.loop.runTurn();
    EXPECT_TRUE(run.view.indicatorShown);
    run.clock.advance(1);
    run.loop.runTurn();
    EXPECT_FALSE(run.view.indicatorShown);
    EXPECT_EQ(run.content.requests.size(), 1u);
}

TEST(ContentDownloader, BrokenTransferAndFailedSaveLeaveTheFileMissing) {
    StartupRun run;
    run.content.serveManifest(manifestOf({ "audio/x1.mp3", "audio/x2.mp3", "audio/x3.mp3" }));
    FakeContent::Reply dropped { std::string("1111"), true, true, false };
    run.content.serveReply("audio/x1.mp3", dropped);
    run.content.serve("audio/x2.mp3", "2222");
    run.content.serve("audio/x3.mp3", "");
    run.content.failingSaves.insert("audio/x2.mp3");
    run.start();
    EXPECT_EQ(run.content.saves, (Strings { "audio/x2.mp3", "audio/x3.mp3" }));
    EXPECT_EQ(run.content.store.count("audio/x1.mp3"), 0u);
    EXPECT_EQ(run.content.store.count("audio/x2.mp3"), 0u);
    // An empty body is a file like any other.
    EXPECT_EQ(run.content.store.count("audio/x3.mp3"), 1u);
    EXPECT_EQ(run.view.indicatorTexts.back(), "\u2713 Semua materi siap");

    // The next start plans the two missing files again.
    StartupRun next;
    next.content.store = run.content.store;
    next.content.serveManifest(manifestOf({ "audio/x1.mp3", "audio/x2.mp3", "audio/x3.mp3" }));
    next.start();
    EXPECT_EQ(next.downloader->backgroundList(), (Strings { "audio/x1.mp3", "audio/x2.mp3" }));
}

TEST(ContentDownloader, NoCallbackAfterDestruction) {
    StartupRun run;
    run.content.serveManifest(manifestOf({ "image/menu/a.png" }));
    run.content.serve("image/menu/a.png", "A");
    run.downloader = std::make_unique<ContentDownloader>(run.loop, run.content.services(), run.view);
    run.downloader->loadManifest();
    run.loop.runCompletions(); // manifest arrives, first boot request starts
    run.downloader.reset();
    run.settle();
    EXPECT_EQ(run.view.firstScreen, 0);
    EXPECT_TRUE(run.content.saves.empty());
}
