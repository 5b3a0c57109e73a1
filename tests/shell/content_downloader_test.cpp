/*
 * Drives ContentDownloader from the manifest request to the finish notice against a server, store
 * and screen kept in memory, then checks what was asked for, saved and shown. A test first fills
 * the replies and the store of a StartupRun, then calls start(), which builds the downloader and
 * turns the event loop until the work settles. FakeContent answers through callbacks posted to
 * that same loop, so the order of events is fixed and needs no threads. To look at a state in
 * between, a test holds back the planning or the saves and lets them go by hand. Some tests copy
 * one run's store into a second run to check what the next start still plans.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "shell/startup/ContentDownloader.h"
#include "shell/startup/DownloadPlan.h"

using namespace velunta;
using Strings = std::vector<std::string>;

namespace {

// A content server and content store in memory. Replies arrive in later loop turns, one notice
// per turn, like the platform's posted completions.
class FakeContent {
public:
    // How the server answers one URL. Tests fill this by position, so the order of the fields
    // matters: { "3333", true, false, true } is a reply with a length that stops after half. A
    // default Reply has no body and therefore fails.
    struct Reply {
        std::optional<std::string> body; // none: the server fails the request (404, refused, ...)
        bool withLength { true };
        bool dropMidBody { false };      // half the body, then the connection breaks
        bool hold { false };             // half the body, then nothing more
    };

    explicit FakeContent(EventLoop& loop) : m_loop(loop) {}

    // Builds the function table that the downloader works through. The functions capture this
    // object and not a copy of its state, so settings changed later still take effect, and the
    // object must outlive a downloader that uses them.
    ContentDownloader::Services services() {
        using Request = ContentDownloader::Request;
        ContentDownloader::Services s;
        s.wallMs = [] { return int64_t { 1700000000000 }; };
        s.requestsAhead = [this] { return ahead; };
        s.exists = [this](const std::string& p) { return store.count(p) > 0; };
        s.runInBackground = [this](std::function<void()> work, std::function<void()> done) {
            // A held job runs when the test calls it: work, then done straight after, inside the
            // test's own call and not through the loop.
            if (holdBackground) {
                heldBackground.push_back([work, done] {
                    work();
                    done();
                });
                return;
            }
            // The work runs at once on the caller's stack, and its completion is posted. The
            // caller therefore returns before done runs, as it would with a real background
            // thread.
            work();
            m_loop.post(done);
        };
        // Fetches a reply as text and ends in either complete or fail. Progress is not reported
        // here. A body of exactly maxBytes still passes; one byte more fails with the second field
        // set, which tells a reply that is too long from a server that gave none.
        s.get = [this](const std::string& url, int64_t maxBytes, Request::ProgressFn, Request::CompleteFn complete,
                       Request::FailFn fail) {
            auto [handle, reply] = begin(url);
            if (!reply.body)
                later(handle, [fail] { fail({ "HTTP 404" }); });
            else if (static_cast<int64_t>(reply.body->size()) > maxBytes)
                later(handle, [fail] { fail({ "body too long", true }); });
            else
                later(handle, [complete, body = *reply.body] { complete(body); });
            // The caller must keep this handle. The posted notice holds only a weak reference, so
            // dropping the handle drops the reply too.
            return std::shared_ptr<Closeable>(handle);
        };
        // Fetches a file into the store. A good reply gives half progress, full progress,
        // received, and then done once the save has ended. The early returns cut that sequence
        // short at the point where the transfer would break.
        s.fetchFile = [this](const std::string& url, const std::string& path, const Request::Limits& limits,
                             Request::ProgressFn progress, Request::ReceivedFn received,
                             Request::FileDoneFn done) {
            auto [handle, reply] = begin(url);
            // Recorded before the outcome is decided, so a request that fails leaves its limits
            // too. The parameter hides the member of the same name, hence the explicit this.
            this->limits[path] = limits;
            if (!reply.body) {
                later(handle, [done] { done({ false, "HTTP 404" }); });
                return std::shared_ptr<Closeable>(handle);
            }
            const std::string body = *reply.body;
            const int64_t n = static_cast<int64_t>(body.size());
            // A length of -1 tells the progress callback that the total is unknown.
            const int64_t expected = reply.withLength ? n : -1;
            // Half is integer division: a body of 4 reports 2 of 4, and an empty one reports 0 of
            // 0.
            if (progress)
                later(handle, [progress, n, expected] { progress(n / 2, expected); });
            // No done is posted, so the file stays in flight until the downloader goes away.
            if (reply.hold)
                return std::shared_ptr<Closeable>(handle);
            // A negative exactBytes means that no exact size is asked for. Otherwise the size must
            // match: an 18-byte error page for an entry of 3 bytes fails here, after its half
            // progress and before anything reaches the store.
            if (reply.dropMidBody || (limits.exactBytes >= 0 && n != limits.exactBytes) || n > limits.maxBytes) {
                later(handle, [done] { done({ false, "connection reset or wrong length" }); });
                return std::shared_ptr<Closeable>(handle);
            }
            if (progress)
                later(handle, [progress, n, expected] { progress(n, expected); });
            if (refusedWrites.count(path)) {
                later(handle, [done] { done({ true, "disk full" }); });
                return std::shared_ptr<Closeable>(handle);
            }
            // The whole reply: the request is over, and the file is saved in a later turn (or
            // when a held save is let go), whatever becomes of the handle.
            later(handle, [this, received, done, path, body] {
                // Told before the save is queued, so the downloader can send its next request
                // while this file is still being saved.
                received();
                // Captures no handle and is posted without the check in later(), so closing the
                // request after this point does not stop the save.
                auto save = [this, done, path, body] {
                    // Lists attempts, so a save that fails is in here as well.
                    saves.push_back(path);
                    bool fail = failingSaves.count(path) > 0;
                    if (!fail)
                        store[path] = body;
                    // The flag is true because the whole reply came. The text alone tells whether
                    // the save worked: empty means the file is in the store.
                    done({ true, fail ? "disk full" : "" });
                };
                if (holdSaves)
                    heldSaves.push_back(save);
                else
                    m_loop.post(save);
            });
            return std::shared_ptr<Closeable>(handle);
        };
        return s;
    }

    // Closing just sets a flag. Notices already posted stay in the loop and check the flag when
    // their turn comes.
    struct Handle : Closeable {
        bool closed { false };
        void close() override { closed = true; }
    };

    std::pair<std::shared_ptr<Handle>, Reply> begin(const std::string& url) {
        // The query is cut off, so replies and expectations are keyed by the plain URL. Without a
        // "?" the find gives npos and the whole URL is kept.
        requests.push_back(url.substr(0, url.find('?')));
        const std::string& key = requests.back();
        // A URL that nobody served gets an empty Reply, which fails. The count() check keeps the
        // lookup from adding an entry to the map.
        return { std::make_shared<Handle>(), replies.count(key) ? replies[key] : Reply {} };
    }
    // Runs `fn` in a later turn unless the request's handle is closed or gone by then.
    void later(const std::shared_ptr<Handle>& handle, std::function<void()> fn) {
        // A strong reference here would keep the handle alive inside the loop, and a downloader
        // that let go of its request would still be called back.
        std::weak_ptr<Handle> weak = handle;
        m_loop.post([weak, fn] {
            if (auto h = weak.lock(); h && !h->closed)
                fn();
        });
    }

    // The key must equal the URL that the downloader builds from the host set in StartupRun; a
    // reply under another key is simply not found and the request fails.
    void serve(const std::string& path, std::string body, bool withLength = true) {
        replies["http://127.0.0.1:9/struktur/content/" + path] = Reply { std::move(body), withLength };
    }
    void serveManifest(std::string text) {
        replies["http://127.0.0.1:9/struktur/manifest.json"] = Reply { std::move(text) };
    }
    void serveReply(const std::string& path, Reply r) { replies["http://127.0.0.1:9/struktur/content/" + path] = r; }

    std::map<std::string, Reply> replies;
    std::map<std::string, ContentDownloader::Request::Limits> limits;
    bool holdBackground { false };
    std::vector<std::function<void()>> heldBackground;
    // The saved files, path to bytes. The downloader's exists() looks here, so a file put in
    // before start() counts as already downloaded.
    std::map<std::string, std::string> store;
    std::set<std::string> failingSaves;
    // The store refuses these files' bytes as they arrive: no notice of a whole reply.
    std::set<std::string> refusedWrites;
    bool holdSaves { false };
    // Files that may be asked for behind the one in flight.
    int ahead { 0 };
    // Entries stay in the list after they have run, so an index keeps meaning the same file. New
    // ones are added from loop turns, not while a held save is being called.
    std::vector<std::function<void()>> heldSaves;
    // URLs in the order the requests began, with the manifest first. A request counts even if it
    // fails.
    Strings requests;
    Strings saves;

private:
    EventLoop& m_loop;
};

// The screen as a log of what was written to it.
class FakeView : public ContentDownloader::View {
public:
    void setStatusText(const std::string& t) override {
        // Texts that arrive after the first screen has opened are not logged, so statuses.back()
        // is the last thing the boot screen said.
        if (!firstScreen)
            statuses.push_back(t);
    }
    void setBootProgress(double f) override {
        if (!firstScreen)
            bars.push_back(f);
    }
    // A counter and not a flag, so that a test expecting 1 also notices a second opening.
    void openFirstScreen() override { ++firstScreen; }
    void showDownloadIndicator(const std::string& t) override {
        // Logged on each call, even when the text repeats, and kept after the indicator is hidden.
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

// Builds a manifest whose entries carry a path and no size. An empty list gives "files": []. Paths
// go in unescaped, so they must hold no quotes or backslashes.
std::string manifestOf(const Strings& paths) {
    std::string s = R"({"version": "t", "files": [)";
    for (size_t i = 0; i < paths.size(); ++i)
        s += (i ? "," : "") + std::string(R"({"path": ")") + paths[i] + "\"}";
    return s + "]}";
}

const char* const MARKER = "image/menu/bg_menu_clean.png";

struct StartupRun {
    // With the main menu's background in the store unless told otherwise: without it no first
    // screen opens.
    explicit StartupRun(bool withMarker = true) {
        // The host is global to the process and must be set before loadManifest(), or the request
        // goes to a URL that the fake has no reply for.
        Platform::get().serverHost = "http://127.0.0.1:9";
        if (withMarker)
            content.store[MARKER] = "png";
    }
    // Puts the build's own host back for later tests. Where two runs overlap in one test, the
    // first to be destroyed does this for both, so neither should start work after that.
    ~StartupRun() { Platform::get().serverHost = VELUNTA_SERVER_HOST; }
    ManualClock clock;
    EventLoop loop { clock };
    FakeContent content { loop };
    FakeView view;
    // Declared last so that it is destroyed first: it holds references to the loop and the view,
    // and its services point into content.
    std::unique_ptr<ContentDownloader> downloader;

    void start() {
        // Replies, store contents and hold flags must be set before this call, because by the time
        // it returns the run has gone as far as it can.
        downloader = std::make_unique<ContentDownloader>(loop, content.services(), view);
        downloader->loadManifest();
        settle();
    }
    // A fixed number of turns, since finished work keeps posting more. The clock does not move
    // meanwhile, so the timed hiding of the indicator is left for indicatorShownFor().
    void settle() {
        for (int i = 0; i < 1000; ++i)
            loop.runCompletions();
    }
    // Whether the indicator, shown now, is still shown 1 ms before `ms` have passed and hidden at `ms`.
    bool indicatorShownFor(int64_t ms) {
        bool shownBefore = view.indicatorShown;
        // For 1500 ms the clock stops at 1499, where the indicator must still show, and then at
        // 1500, where it must be gone. Call this before any other time has passed since the text
        // appeared.
        clock.advance(ms - 1);
        loop.runTurn();
        shownBefore = shownBefore && view.indicatorShown;
        clock.advance(1);
        loop.runTurn();
        return shownBefore && !view.indicatorShown;
    }
};

const char* const CONTENT = "http://127.0.0.1:9/struktur/content/";

// The "SAVED: " and "SAVE ERROR: " lines of the debug trace while it lives.
struct SaveLines {
    // The sink is one global slot, so two of these must not live at the same time.
    SaveLines() { setTraceSink(keep, this); }
    ~SaveLines() { setTraceSink(nullptr, nullptr); }
    static void keep(std::string_view line, void* user) {
        // Other trace lines are ignored. What follows " (" is cut off, leaving the heading and the
        // path to compare; a line without it is kept whole. The view is copied into a string, as
        // it need not outlast the call.
        for (std::string_view head : { "SAVED: ", "SAVE ERROR: " })
            if (line.substr(0, head.size()) == head)
                static_cast<SaveLines*>(user)->lines.emplace_back(line.substr(0, line.find(" (")));
    }
    Strings lines;
};

} // namespace

// b has no reply, so it fails without any progress notice. That is why three files give six bar
// values and not nine.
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
    // The first value is 1/6, and after b the bar goes from 1/3 to 5/6, which is (2 + 0.5) / 3: a
    // failed file adds no step of its own but still counts as dealt with.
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
    EXPECT_EQ(run.content.store.size(), 1u);
    // The manifest and the two files: a file that fails is not asked for a second time in the same
    // run.
    EXPECT_EQ(run.content.requests.size(), 3u);
}

TEST(ContentDownloader, BootEndingWithoutTheMainMenuBackgroundShowsTheOfflineMessage) {
    // Nothing listed, or the background among the boot files that failed: no blank first screen,
    // the two lines of the offline start instead, and no background download.
    for (const Strings& listed : { Strings {}, Strings { MARKER, "image/menu/a.png", "audio/materi5.mp3" } }) {
        // The store starts empty here, because the marker would otherwise be found there and the
        // first screen would open.
        StartupRun run(false);
        run.content.serveManifest(manifestOf(listed));
        run.content.serve("image/menu/a.png", "A");
        run.content.serve("audio/materi5.mp3", "M");
        run.start();
        EXPECT_EQ(run.view.firstScreen, 0);
        EXPECT_EQ(run.view.statuses.back(), "Konten awal belum tersedia.\nPeriksa koneksi internet.");
        EXPECT_EQ(run.downloader->phase(), ContentDownloader::Phase::Stopped);
        EXPECT_TRUE(run.view.indicatorTexts.empty());
        // The server does have this file, so its absence shows that the background download did
        // not begin.
        EXPECT_EQ(run.content.store.count("audio/materi5.mp3"), 0u);
    }
}

TEST(ContentDownloader, UnusableManifestStopsEvenWithACompleteStore) {
    struct Case {
        const char* manifest;
        const char* status;
    };
    // Three different messages. Text that does not parse, or a list of bare strings instead of
    // objects, is an invalid manifest. A missing "files" at the top level, which includes a
    // manifest that is itself an array, is a list not found. A "files" that is not an array is an
    // invalid list.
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
        // The marker is in the store, so a refused request would have opened the first screen. A
        // manifest that arrives but cannot be used stops the start instead.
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
        // Gives a timed retry the chance to show itself; the request count after it proves that
        // there is none.
        run.clock.advance(5000);
        run.loop.runTurn();
        run.settle();
        EXPECT_EQ(run.content.requests.size(), 1u);
        EXPECT_TRUE(run.downloader->bootFinished());
        EXPECT_FALSE(run.downloader->backgroundDownloading());
    }
    {
        StartupRun run(false);
        // Some other menu picture in the store is not enough to start offline.
        run.content.store["image/menu/other.png"] = "png";
        run.start();
        EXPECT_EQ(run.view.firstScreen, 0);
        EXPECT_EQ(run.view.statuses.back(), "Konten awal belum tersedia.\nPeriksa koneksi internet.");
        EXPECT_TRUE(run.view.bars.empty());
    }
}

TEST(ContentDownloader, PathsListedTwiceAreFetchedOnce) {
    StartupRun run;
    run.content.serveManifest(manifestOf({ "audio/materi5.mp3", "image/menu/a.png", "audio/materi5.mp3",
                                           "image/menu/a.png" }));
    run.content.serve("image/menu/a.png", "A");
    run.content.serve("audio/materi5.mp3", "M");
    run.start();
    // The picture is fetched before the narration although the manifest lists it second: boot
    // files go ahead of background files, and duplicates fall away before the total is counted,
    // hence "1 / 1" below.
    EXPECT_EQ(run.content.requests,
              (Strings { "http://127.0.0.1:9/struktur/manifest.json", std::string(CONTENT) + "image/menu/a.png",
                         std::string(CONTENT) + "audio/materi5.mp3" }));
    EXPECT_EQ(run.view.statuses.back(), "Menyiapkan konten awal 1 / 1");
    EXPECT_EQ(run.downloader->backgroundIndex(), 1);
}

TEST(ContentDownloader, EachFileIsHeldToItsEntryBytesOrTheLimitOfItsKind) {
    StartupRun run;
    // a states its true size, b states 3 bytes but is served 18, the narration states none, and
    // the video states 2. So b alone is refused.
    run.content.serveManifest(
        R"({"files": [{"path": "image/menu/a.png", "bytes": 4}, {"path": "image/menu/b.png",
        "bytes": 3}, {"path": "audio/materi5.mp3"}, {"path": "video/pedaq_api.mp4", "bytes": 2}]})");
    run.content.serve("image/menu/a.png", "AAAA");
    run.content.serve("image/menu/b.png", "<html>error</html>");
    run.content.serve("audio/materi5.mp3", "MMMM");
    run.content.serve("video/pedaq_api.mp4", "VV");
    run.start();
    auto& limits = run.content.limits;
    EXPECT_EQ(limits["image/menu/a.png"].exactBytes, 4);
    EXPECT_EQ(limits["image/menu/a.png"].maxBytes, DownloadPlan::PICTURE_MAX_BYTES);
    // Without "bytes" in the entry there is no exact size to check, and the limit for its kind of
    // file is what remains.
    EXPECT_EQ(limits["audio/materi5.mp3"].exactBytes, -1);
    EXPECT_EQ(limits["audio/materi5.mp3"].maxBytes, DownloadPlan::SOUND_MAX_BYTES);
    EXPECT_EQ(limits["video/pedaq_api.mp4"].maxBytes, DownloadPlan::VIDEO_MAX_BYTES);
    EXPECT_EQ(run.content.store.count("image/menu/b.png"), 0u);
    EXPECT_EQ(run.content.store.size(), 4u); // the marker, a, the narration, the video
}

TEST(ContentDownloader, TheManifestIsPlannedOffTheMainThread) {
    StartupRun run;
    run.content.holdBackground = true;
    run.content.serveManifest(manifestOf({ "image/menu/a.png" }));
    run.content.serve("image/menu/a.png", "A");
    run.start();
    // While the plan is made elsewhere, the loop keeps running and nothing else starts.
    ASSERT_EQ(run.content.heldBackground.size(), 1u);
    EXPECT_EQ(run.view.statuses, Strings { "Memeriksa konten pembelajaran..." });
    EXPECT_EQ(run.downloader->phase(), ContentDownloader::Phase::CheckingManifest);
    EXPECT_EQ(run.content.requests.size(), 1u);
    // Runs the planning and its completion right here; settle() then carries out the downloads
    // that the plan started.
    run.content.heldBackground.front()();
    run.settle();
    EXPECT_EQ(run.view.firstScreen, 1);
    EXPECT_EQ(run.content.store["image/menu/a.png"], "A");

    // Gone before its plan comes back: nothing runs.
    StartupRun gone;
    gone.content.holdBackground = true;
    gone.content.serveManifest(manifestOf({ "image/menu/a.png" }));
    gone.start();
    gone.downloader.reset();
    // The held job outlives the downloader that queued it, so neither its work nor its completion
    // may touch the destroyed object.
    gone.content.heldBackground.front()();
    gone.settle();
    EXPECT_EQ(gone.view.firstScreen, 0);
    EXPECT_EQ(gone.content.requests.size(), 1u);
}

TEST(ContentDownloader, AManifestTooLongToReadIsInvalidNotOffline) {
    StartupRun run;
    // The JSON itself is valid and trailing spaces would not harm it, so the length alone gets it
    // refused. Since the marker is in the store, treating this as an unreachable server would have
    // opened the first screen.
    run.content.serveManifest(R"({"files": []})" + std::string(DownloadPlan::MAX_TEXT_BYTES, ' '));
    run.start();
    EXPECT_EQ(run.view.statuses.back(), "Manifest tidak valid.");
    EXPECT_EQ(run.view.firstScreen, 0);
}

TEST(ContentDownloader, IndicatorCountsFilesAndCutsThePercentage) {
    // The share is (files done + part of the current one) / total, cut and not rounded: 2.5 / 3
    // gives 83, and 2.999 / 3 gives 99, so 100 does not appear early. Nothing to download counts
    // as 100. The sum is capped at the end: 1 + 3.0 of 3 would be 133 and shows 100.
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
    // Half of the held file is 2 of 4 bytes, so the text stands at (2 + 0.5) / 3.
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
    // With two background files the starts are at 0 / 2 and 1 / 2. Progress of unknown length adds
    // no steps between them. The second 0% is a repeated call, which the view logs as well.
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
    // With nothing to fetch, the finish notice comes straight away and no percentage is shown
    // before it.
    EXPECT_EQ(run.view.indicatorTexts, (Strings { "\u2713 Semua materi siap" }));
    EXPECT_TRUE(run.indicatorShownFor(ContentDownloader::ALL_READY_MS));
    EXPECT_EQ(run.content.requests.size(), 1u);
}

TEST(ContentDownloader, TheFinishNoticeCountsTheFilesStillMissing) {
    EXPECT_EQ(ContentDownloader::finishText(0), "\u2713 Semua materi siap");
    EXPECT_EQ(ContentDownloader::finishText(1), "\u26A0 1 materi belum terunduh");
    EXPECT_EQ(ContentDownloader::finishText(231), "\u26A0 231 materi belum terunduh");

    // The server gone after the first files: a boot file and two background files fail. The
    // percentage still runs to its end; the last text says what is missing, for the same 1500 ms.
    StartupRun run;
    run.content.serveManifest(
        manifestOf({ "image/menu/a.png", "image/menu/b.png", "audio/x1.mp3", "audio/x2.mp3", "audio/x3.mp3" }));
    run.content.serve("image/menu/a.png", "A");
    run.content.serve("audio/x1.mp3", "11");
    run.start();
    EXPECT_EQ(run.view.firstScreen, 1);
    // b, x2 and x3: boot files and background files are counted together.
    EXPECT_EQ(run.downloader->missingCount(), 3);
    ASSERT_GE(run.view.indicatorTexts.size(), 2u);
    // The start of x3 gives 2 / 3, cut to 66. x3 then fails without progress, so this is the last
    // percentage before the notice.
    EXPECT_EQ(run.view.indicatorTexts[run.view.indicatorTexts.size() - 2], "\u2193 Menyiapkan materi... 66%");
    EXPECT_EQ(run.view.indicatorTexts.back(), "\u26A0 3 materi belum terunduh");
    EXPECT_EQ(std::count(run.view.indicatorTexts.begin(), run.view.indicatorTexts.end(), "\u2713 Semua materi siap"),
              0);
    EXPECT_TRUE(run.indicatorShownFor(ContentDownloader::ALL_READY_MS));

    // The next start plans the three again, and with them all in place ends ready.
    StartupRun next;
    // Carries over the marker, a and x1, as a second start on the same device would find them.
    next.content.store = run.content.store;
    next.content.serveManifest(
        manifestOf({ "image/menu/a.png", "image/menu/b.png", "audio/x1.mp3", "audio/x2.mp3", "audio/x3.mp3" }));
    for (const char* p : { "image/menu/b.png", "audio/x2.mp3", "audio/x3.mp3" })
        next.content.serve(p, "late");
    next.start();
    // The plan leaves out what the store already has and still sorts the rest into boot and
    // background.
    EXPECT_EQ(next.downloader->downloadList(), (Strings { "image/menu/b.png" }));
    EXPECT_EQ(next.downloader->backgroundList(), (Strings { "audio/x2.mp3", "audio/x3.mp3" }));
    EXPECT_EQ(next.view.indicatorTexts.back(), "\u2713 Semua materi siap");
}

TEST(ContentDownloader, BrokenTransferAndFailedSaveLeaveTheFileMissing) {
    StartupRun run;
    run.content.serveManifest(manifestOf({ "audio/x1.mp3", "audio/x2.mp3", "audio/x3.mp3" }));
    // Breaks off after half the body, so the file does not reach the save and is absent from saves
    // below.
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
    // Neither counts as ready.
    EXPECT_EQ(run.view.indicatorTexts.back(), "\u26A0 2 materi belum terunduh");

    // The next start plans the two missing files again.
    StartupRun next;
    next.content.store = run.content.store;
    next.content.serveManifest(manifestOf({ "audio/x1.mp3", "audio/x2.mp3", "audio/x3.mp3" }));
    next.start();
    // Nothing is served in this run, so both fail again; the list keeps the plan and does not
    // shrink with the outcome.
    EXPECT_EQ(next.downloader->backgroundList(), (Strings { "audio/x1.mp3", "audio/x2.mp3" }));
}

TEST(ContentDownloader, NoCallbackAfterDestruction) {
    StartupRun run;
    run.content.serveManifest(manifestOf({ "image/menu/a.png" }));
    run.content.serve("image/menu/a.png", "A");
    // Built by hand because start() would run the loop to the end, and the test needs to stop
    // after a single step.
    run.downloader = std::make_unique<ContentDownloader>(run.loop, run.content.services(), run.view);
    run.downloader->loadManifest();
    run.loop.runCompletions(); // manifest arrives, first boot request starts
    // Destroying the downloader lets go of its request handle, so the reply already waiting in the
    // loop finds it gone and is dropped.
    run.downloader.reset();
    run.settle();
    EXPECT_EQ(run.view.firstScreen, 0);
    EXPECT_TRUE(run.content.saves.empty());
}

TEST(ContentDownloader, FilesAskedForAheadShowAndSaveAsOneAfterTheOther) {
    // The same run with no file asked for ahead, one, and all: the screen, the store and the
    // order of requests and of saves do not change.
    const Strings listed { "image/menu/a.png", "image/menu/b.png", "image/menu/c.png",
                           "audio/x1.mp3",     "audio/x2.mp3",     "audio/x3.mp3" };
    struct Seen {
        Strings statuses, indicator, requests, saveLines;
        std::vector<double> bars;
        std::map<std::string, std::string> store;
        int missing { 0 };
    };
    auto runWith = [&](int ahead) {
        // Declared before the run so that the sink stays in place until the downloader has been
        // destroyed.
        SaveLines trace;
        StartupRun run;
        run.content.ahead = ahead;
        run.content.serveManifest(manifestOf(listed));
        run.content.serve("image/menu/a.png", "AAAA");
        run.content.serve("image/menu/c.png", "CCCC");
        for (const char* p : { "audio/x1.mp3", "audio/x2.mp3", "audio/x3.mp3" })
            run.content.serve(p, "xx");
        run.content.failingSaves.insert("audio/x2.mp3");
        run.start();
        EXPECT_EQ(run.view.firstScreen, 1);
        EXPECT_EQ(run.downloader->filesInFlight(), 0u);
        return Seen { run.view.statuses, run.view.indicatorTexts, run.content.requests, trace.lines,
                      run.view.bars,     run.content.store,       run.downloader->missingCount() };
    };
    const Seen one = runWith(0);
    // b is missing from the list because its request fails and no save is tried. x2 arrives but
    // cannot be saved. Those are the two files counted as missing.
    const Strings saveLines { "SAVED: image/menu/a.png", "SAVED: image/menu/c.png", "SAVED: audio/x1.mp3",
                              "SAVE ERROR: audio/x2.mp3", "SAVED: audio/x3.mp3" };
    EXPECT_EQ(one.saveLines, saveLines);
    EXPECT_EQ(one.indicator.back(), "\u26A0 2 materi belum terunduh");
    EXPECT_EQ(one.missing, 2);
    // 40 is more than the six files listed, so the whole list may be asked for at once.
    for (int ahead : { 1, 40 }) {
        const Seen other = runWith(ahead);
        EXPECT_EQ(other.statuses, one.statuses) << ahead;
        // Exact equality of doubles is meant: the same steps in the same order must give the same
        // values.
        EXPECT_EQ(other.bars, one.bars) << ahead;
        EXPECT_EQ(other.indicator, one.indicator) << ahead;
        EXPECT_EQ(other.requests, one.requests) << ahead;
        EXPECT_EQ(other.saveLines, one.saveLines) << ahead;
        EXPECT_EQ(other.store, one.store) << ahead;
        EXPECT_EQ(other.missing, one.missing) << ahead;
    }
}

TEST(ContentDownloader, TheNextRequestGoesOutWhileTheSaveRunsAndTheBootWaitsForItsSaves) {
    SaveLines trace;
    StartupRun run;
    run.content.holdSaves = true;
    const Strings listed { "image/menu/a.png", "image/menu/b.png", "image/menu/c.png", "audio/x1.mp3" };
    run.content.serveManifest(manifestOf(listed));
    for (const std::string& p : listed)
        run.content.serve(p, "data");
    // The failure shows up when the held save is let go, not when the file arrives.
    run.content.failingSaves.insert("image/menu/a.png");
    run.start();
    // Every boot file asked for while the saves before it still run; no first screen before they end.
    EXPECT_EQ(run.content.requests.size(), 4u);
    ASSERT_EQ(run.content.heldSaves.size(), 3u);
    EXPECT_EQ(run.view.statuses.back(), "Menyiapkan konten awal 3 / 3");
    EXPECT_EQ(run.view.firstScreen, 0);
    EXPECT_EQ(run.downloader->filesInFlight(), 3u);

    // A later save that ends first is reported after the one before it.
    run.content.heldSaves[1]();
    // b is now in the store, but a comes before it and has not ended, so nothing is reported yet.
    run.settle();
    EXPECT_TRUE(trace.lines.empty());
    run.content.heldSaves[0](); // the first file's save fails
    run.settle();
    EXPECT_EQ(trace.lines, (Strings { "SAVE ERROR: image/menu/a.png", "SAVED: image/menu/b.png" }));
    EXPECT_EQ(run.view.firstScreen, 0);
    run.content.heldSaves[2]();
    run.settle();
    EXPECT_EQ(run.view.firstScreen, 1);

    // The background download, then its finish once the last save has ended.
    EXPECT_EQ(run.content.requests.back(), std::string(CONTENT) + "audio/x1.mp3");
    // The three saves already run are still in the list, so the background file is at index 3.
    ASSERT_EQ(run.content.heldSaves.size(), 4u);
    // The bytes are complete, 1 of 1, but the finish notice has to wait for the save, which may
    // still fail.
    EXPECT_EQ(run.view.indicatorTexts.back(), "\u2193 Menyiapkan materi... 100%");
    run.content.heldSaves[3]();
    run.settle();
    EXPECT_EQ(run.view.indicatorTexts.back(), "\u26A0 1 materi belum terunduh");
    EXPECT_EQ(run.content.store.count("image/menu/a.png"), 0u);
    EXPECT_EQ(run.content.store.count("audio/x1.mp3"), 1u);
}

TEST(ContentDownloader, FilesInFlightAreBoundedWhileSavesLag) {
    // The limit must hold both when files are asked for singly and when far more than the limit
    // may be asked for ahead.
    for (int ahead : { 0, 1000 }) {
        StartupRun run;
        run.content.holdSaves = true;
        run.content.ahead = ahead;
        const size_t most = ContentDownloader::MAX_FILES_IN_FLIGHT;
        Strings boot;
        // Eight files more than the limit, so that some must wait for a place.
        for (size_t i = 0; i < most + 8; ++i) {
            boot.push_back("image/menu/f" + std::to_string(i) + ".png");
            run.content.serve(boot.back(), "f");
        }
        run.content.serveManifest(manifestOf(boot));
        run.start();
        EXPECT_EQ(run.downloader->filesInFlight(), most) << ahead;
        EXPECT_EQ(run.content.requests.size(), most + 1) << ahead; // and the manifest
        ASSERT_EQ(run.content.heldSaves.size(), most) << ahead;
        run.content.heldSaves[0]();
        run.settle();
        // One save ending frees one place, so exactly one more request goes out: the manifest, the
        // files up to the limit, and this one.
        EXPECT_EQ(run.content.requests.size(), most + 2) << ahead;
        // The size is read again on each pass, because settle() lets waiting files arrive and adds
        // their saves to the list.
        for (size_t i = 1; i < run.content.heldSaves.size(); ++i) {
            run.content.heldSaves[i]();
            run.settle();
        }
        EXPECT_EQ(run.view.firstScreen, 1) << ahead;
        EXPECT_EQ(run.content.store.size(), boot.size() + 1) << ahead; // and the marker
    }
}

TEST(ContentDownloader, AFileRefusedAtOnceWaitsForTheFilesAskedForBeforeIt) {
    // The store refuses the second path before its request goes out: its failure is posted at once,
    // ahead of the first file's reply, yet the boot still deals with them in order.
    StartupRun run;
    // Enough for the three files to be asked for together, so that b is refused while a is still
    // under way.
    run.content.ahead = 5;
    run.content.serveManifest(manifestOf({ "image/menu/a.png", "image/menu/b.png", "image/menu/c.png" }));
    run.content.serve("image/menu/a.png", "AAAA");
    run.content.serve("image/menu/c.png", "CCCC");
    auto fetch = run.content.services().fetchFile;
    auto services = run.content.services();
    services.fetchFile = [fetch](const std::string& url, const std::string& path,
                                 const ContentDownloader::Request::Limits& limits,
                                 ContentDownloader::Request::ProgressFn progress,
                                 ContentDownloader::Request::ReceivedFn received,
                                 ContentDownloader::Request::FileDoneFn done) -> std::shared_ptr<Closeable> {
        // Thrown out of the call itself, before the fake records a request or hands back a handle.
        // The downloader has to turn this into an ordinary failed file.
        if (path == "image/menu/b.png")
            throw std::runtime_error("refused path");
        return fetch(url, path, limits, progress, received, done);
    };
    // Done without start(), which would pass in the fake's unchanged services.
    run.downloader = std::make_unique<ContentDownloader>(run.loop, services, run.view);
    run.downloader->loadManifest();
    run.settle();
    // The same texts in the same order as when the server itself fails b.
    EXPECT_EQ(run.view.statuses,
              (Strings { "Memeriksa konten pembelajaran...", "Menyiapkan konten awal 1 / 3",
                         "Menyiapkan konten awal 2 / 3",
                         "Gagal mengunduh konten awal:\nimage/menu/b.png\nMencoba konten berikutnya...",
                         "Menyiapkan konten awal 3 / 3" }));
    EXPECT_EQ(run.view.firstScreen, 1);
    EXPECT_EQ(run.content.store["image/menu/c.png"], "CCCC");
}

