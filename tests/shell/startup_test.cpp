/*
 * Runs whole start-ups of Main against a served content pack and a store folder on disk, and
 * checks what the server was asked for, what ended up in the store and what the screen showed. A
 * test prepares the pack and the store, builds a ShellRun, and turns frames until the first screen
 * is up or the downloads have settled. ShellRun installs its own loop, stage, files and HTTP
 * client in the shared Platform and puts the previous values back when it ends. The store and the
 * pack outlive a run, so a second ShellRun in the same test acts as a restart of the shell.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/core/Platform.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/fs/Files.h"
#include "platform/net/HttpClient.h"
#include "platform/text/TextField.h"
#include "shell/startup/Main.h"
#include "tests/shell/stand_in_pack.h"

using namespace velunta;
namespace fs = std::filesystem;
using Strings = std::vector<std::string>;

using velunta::testing::StandInPack;
using velunta::testing::freshDir;
using velunta::testing::manifestOf;
using velunta::testing::readFile;
using velunta::testing::writeFile;

namespace {

// One run of the shell, headless, on the manual clock, against a store folder that outlives it.
class ShellRun {
public:
    // stallMs and lowSpeedSeconds shorten the client's no-data and low-speed limits.
    ShellRun(const fs::path& storage, const std::string& serverHost, bool introModule = false, int64_t stallMs = 0,
             int lowSpeedSeconds = 0)
        : m_install(freshDir("install")) {
        fs::create_directories(m_install / "modules");
        // An empty file is enough here: with it present the first screen is the intro, without it
        // the main menu.
        if (introModule)
            writeFile(m_install / "modules/intro.so", "");
        m_files = std::make_unique<Files>(m_loop, storage.string(), m_install.string());
        m_http = std::make_unique<HttpClient>(m_loop);
        // Zero leaves the client's own limit in place, and the same holds for lowSpeedSeconds
        // below.
        if (stallMs > 0)
            m_http->setStallTimeoutMs(stallMs);
        if (lowSpeedSeconds > 0)
            m_http->setLowSpeedLimit(HttpClient::LOW_SPEED_BYTES_PER_SECOND, lowSpeedSeconds);
        Platform& p = Platform::get();
        // The whole Platform is copied before any field is overwritten, so the destructor can
        // restore it in one assignment.
        m_saved = p;
        p.loop = &m_loop;
        p.stage = &m_stage;
        p.files = m_files.get();
        p.http = m_http.get();
        p.window = nullptr;
        p.serverHost = serverHost;
        // Main is created only after the platform is filled in, so it never meets the previous
        // run's loop, files or server host.
        m_main = std::make_shared<Main>();
        m_stage.addChild(m_main);
        // Samples the state before the first frame, so a text that this frame replaces is still
        // recorded.
        record();
    }
    ~ShellRun() {
        // The order matters: Main leaves the stage and is released while the HTTP client and the
        // files it was given still exist, and the client goes next.
        m_stage.removeChildren();
        m_main.reset();
        m_http.reset();
        // File work still under way is finished and its completions are run while m_files is
        // alive; freeing it first could leave completions that refer to a dead object.
        m_files->waitIdle();
        m_loop.runCompletions();
        m_files.reset();
        Platform::get() = m_saved;
        std::error_code ec;
        fs::remove_all(m_install, ec);
    }

    Main& main() { return *m_main; }
    Stage& stage() { return m_stage; }
    ManualClock& clock() { return m_clock; }

    // One frame: the clock moves 33 ms; real time passes only while work is in flight.
    void frame() {
        m_clock.advance(33);
        m_loop.runTurn();
        record();
    }
    // Frames until `done` holds, letting real time pass for the network; false after 20 s.
    bool runUntil(const std::function<bool()>& done) {
        // The limit is measured in real time, because the manual clock moves 33 ms a frame however
        // long the network takes.
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before the first frame, so nothing runs when it already holds,
        // and it is tested before the deadline, so success on the last turn still counts.
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            m_loop.waitForPost(5);
            frame();
        }
        return true;
    }
    // The indicator object exists once the first screen is up, even in an offline start, where it
    // is never made visible. That is why this tests the pointer and indicatorEverVisible tests the
    // visibility.
    bool firstScreenShown() const { return m_main->downloadIndicator() != nullptr; }
    // False while there is no downloader yet. A stopped start-up counts as settled too, so a test
    // has to check separately whether the first screen appeared.
    bool settled() const {
        auto* d = m_main->downloader();
        return d && (d->phase() == ContentDownloader::Phase::Stopped ||
                     (d->bootFinished() && !d->backgroundDownloading()));
    }

    // What the student saw, one entry per change.
    Strings statuses;
    // Horizontal scale of the progress bar, from 0 for empty to 1 for full.
    std::vector<float> bars;
    Strings indicator;
    bool indicatorEverVisible { false };

private:
    // Runs once at the start and once after each frame, and adds a value only when it differs from
    // the last one kept. Values that come and go within one turn are not seen. The pointers are
    // null while their part of the screen does not exist, so the lists simply stop growing when
    // the loading screen closes.
    void record() {
        if (auto* t = m_main->statusTxt(); t && (statuses.empty() || statuses.back() != t->text()))
            statuses.push_back(t->text());
        // The exact float comparison is intended: the smallest movement of the bar is a change
        // worth keeping.
        if (auto* b = m_main->progressBar(); b && (bars.empty() || bars.back() != b->scaleX()))
            bars.push_back(b->scaleX());
        if (auto* i = m_main->downloadIndicator(); i && i->visible()) {
            indicatorEverVisible = true;
            std::string t = m_main->downloadIndicatorText()->text();
            if (indicator.empty() || indicator.back() != t)
                indicator.push_back(t);
        }
    }

    ManualClock m_clock;
    // Holds a reference to m_clock, so the clock is declared first and destroyed last.
    EventLoop m_loop { m_clock };
    Stage m_stage;
    fs::path m_install;
    std::unique_ptr<Files> m_files;
    std::unique_ptr<HttpClient> m_http;
    Platform m_saved;
    std::shared_ptr<Main> m_main;
};

// Gives each test an empty store and a pack of its own. ShellRun objects are locals of the test
// body, so they are gone before TearDown deletes the store they write to.
struct StartupTest : ::testing::Test {
    fs::path storage { freshDir("store") };
    StandInPack pack;
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(storage, ec);
    }
    std::string host() { return pack.host(); }
    fs::path stored(const std::string& p) { return storage / "content" / p; }
    // One byte is enough by default, because a file that is present counts as content whatever it
    // holds.
    void putInStore(const std::string& p, const std::string& bytes = "x") { writeFile(stored(p), bytes); }
    // Every file left in the storage folder, relative to it.
    Strings storageFiles() {
        Strings out;
        for (auto& e : fs::recursive_directory_iterator(storage))
            if (e.is_regular_file())
                out.push_back(fs::relative(e.path(), storage).generic_string());
        // Directory iteration has no fixed order, so the list is sorted before tests compare it.
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The main menu's background. The first screen opens only if this file is in the store, both
// offline and after an online boot, so tests about something else often put it there beforehand.
const char* const MARKER = "image/menu/bg_menu_clean.png";

} // namespace

TEST_F(StartupTest, EmptyStoreFetchesBootThenBackgroundAndEndsReady) {
    const Strings files { "image/menu/bg_menu_clean.png", "audio/klik_button.mp3", "image/menu_materi/a.png",
                          "audio/materi1.mp3", "video/pedaq_api.mp4" };
    pack.addAll(files);
    ShellRun run(storage, host());
    ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));

    // Only two of the five files belong to the boot, hence "/ 2"; the other three arrive in the
    // background after the loading screen has closed.
    EXPECT_EQ(run.statuses, (Strings { "Memeriksa konten pembelajaran...", "Menyiapkan konten awal 1 / 2",
                                       "Menyiapkan konten awal 2 / 2" }));
    // The bar itself is gone by now, as checked below; this reads the last value recorded while it
    // existed.
    EXPECT_EQ(run.bars.back(), 1.0f);
    EXPECT_TRUE(run.firstScreenShown());
    EXPECT_EQ(run.main().statusTxt(), nullptr);
    EXPECT_EQ(run.main().progressBar(), nullptr);
    EXPECT_EQ(run.main().firstScreen(), Main::FirstScreen::MainMenu);
    EXPECT_EQ(run.indicator.back(), "\u2713 Semua materi siap");
    for (const auto& f : files)
        EXPECT_EQ(readFile(stored(f)), pack.bytesOf(f)) << f;

    // The indicator: at (STAGE_W - 305, 18), hidden 1500 ms after the finish notice.
    auto* indicator = run.main().downloadIndicator();
    EXPECT_EQ(indicator->x(), 1280 - 305);
    EXPECT_EQ(indicator->y(), 18);
    EXPECT_TRUE(indicator->visible());
    for (int i = 0; i < 44; ++i) // 44 frames of 33 ms: 1452 ms
        run.frame();
    EXPECT_TRUE(indicator->visible());
    // Two more frames make 46 x 33 = 1518 ms, just past the 1500.
    for (int i = 0; i < 2; ++i)
        run.frame();
    EXPECT_FALSE(indicator->visible());
}

TEST_F(StartupTest, ServerSeesBootInTextOrderThenBackgroundByPriority) {
    const Strings shuffled { "image/bg_materi1.png",      "audio/asesmen_formatif_1.mp3", "image/materi10/t.png",
                             "audio/klik_button.mp3",     "image/menu/bg_menu_clean.png", "video/pedaq_api.mp4",
                             "image/materi1/t.png",       "audio/materi1.mp3",            "image/menu_materi/b.png",
                             "image/materi7/t.png",       "audio/bg_materi.mp3",          "image/menu/Logo.png",
                             "image/pengantar_quiz/a.png" };
    pack.addAll(shuffled);
    // A missing path listed twice is fetched once, at boot as in the background.
    Strings listed = shuffled;
    listed.push_back("image/menu/Logo.png");
    listed.push_back("image/materi7/t.png");
    // Replaces the manifest written by addAll() with one that repeats a boot file and a background
    // file; the files on disk stay the same.
    pack.setManifest(manifestOf(listed));
    ShellRun run(storage, host());
    ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));
    // Text order is by byte value, so the capital L puts Logo.png before bg_menu_clean.png. Among
    // the numbered folders the number counts instead: materi7 comes before materi10, although as
    // text "10" would come first.
    EXPECT_EQ(pack.requests(),
              (Strings { "", "audio/klik_button.mp3", "image/menu/Logo.png", "image/menu/bg_menu_clean.png",
                         "image/pengantar_quiz/a.png", "image/menu_materi/b.png", "audio/materi1.mp3",
                         "image/materi1/t.png", "image/materi7/t.png", "image/materi10/t.png", "video/pedaq_api.mp4",
                         "audio/asesmen_formatif_1.mp3", "audio/bg_materi.mp3", "image/bg_materi1.png" }));
}

TEST_F(StartupTest, FailedBootFileIsSkippedAndTheBarHolds) {
    pack.addAll({ "image/menu/a.png", "image/menu/b.png", "image/menu/c.png" });
    pack.fault("image/menu/b.png", FaultMode::NotFound);
    // Lets the first screen open. The file is not in the manifest, so the boot total stays 3.
    putInStore(MARKER);
    ShellRun run(storage, host());
    ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));
    // The counter moves on to 3 / 3 although the second file failed: it counts files started, not
    // files saved.
    EXPECT_EQ(run.statuses, (Strings { "Memeriksa konten pembelajaran...", "Menyiapkan konten awal 1 / 3",
                                       "Menyiapkan konten awal 2 / 3", "Menyiapkan konten awal 3 / 3" }));
    // From 1/3 after the first file the bar next moves with the third file's own progress.
    auto third = std::find_if(run.bars.begin(), run.bars.end(), [](float b) { return b >= 1.0f / 3 - 1e-6f; });
    ASSERT_NE(third, run.bars.end());
    EXPECT_NEAR(*third, 1.0f / 3, 1e-6f);
    for (auto it = third + 1; it != run.bars.end(); ++it)
        EXPECT_GE(*it, 2.0f / 3 - 1e-6f) << "the bar must not move during the failed file";
    EXPECT_TRUE(run.firstScreenShown());
    EXPECT_FALSE(fs::exists(stored("image/menu/b.png")));
    EXPECT_TRUE(fs::exists(stored("image/menu/c.png")));
}

TEST_F(StartupTest, UnusableManifestStopsWithItsTextEvenWithACompleteStore) {
    struct Case {
        std::string variant; // the manifest text
        const char* status;
    };
    // Three outcomes are told apart. Text that does not parse, is nested too deeply or is too
    // large, has a root that is a bare value, or lists an entry such as a string or true is an
    // invalid manifest. A root without a list, including a root array and "files": null, has no
    // content list. A "files" value of another type is an invalid list. The long variants are
    // well-formed JSON: 65000 nested arrays, and a string of 17 << 20 = 17,825,792 spaces.
    const Case cases[] = {
        { "<html>not json</html>", "Manifest tidak valid." },
        { R"({"files": [], "version": )" + std::string(65000, '[') + std::string(65000, ']') + "}",
          "Manifest tidak valid." },
        { R"({"files": [], "padding": ")" + std::string(17 << 20, ' ') + "\"}", "Manifest tidak valid." },
        { Fault::manifestVariant("many_entries")->rewrite(manifestOf({ MARKER })), "Manifest tidak valid." },
        { "null", "Manifest tidak valid." },
        { "42", "Manifest tidak valid." },
        { R"({"files": ["image/menu/bg_menu_clean.png"]})", "Manifest tidak valid." },
        { R"({"files": [{"path": "image/menu/a.png"}, true]})", "Manifest tidak valid." },
        { R"([{"path": "image/menu/a.png"}])", "Daftar konten tidak ditemukan." },
        { R"({"version": 2})", "Daftar konten tidak ditemukan." },
        { R"({"files": null})", "Daftar konten tidak ditemukan." },
        { R"({"files": {"path": "image/menu/a.png"}})", "Daftar konten tidak valid." },
        { R"({"files": "image/menu/a.png"})", "Daftar konten tidak valid." },
    };
    // With the background present an unreachable server would lead to an offline start, so
    // stopping here shows that a bad manifest is treated differently from no manifest.
    putInStore(MARKER);
    for (const auto& c : cases) {
        // Cut to 60 characters, since some variants run to megabytes.
        SCOPED_TRACE(c.variant.substr(0, 60));
        pack.setManifest(c.variant);
        // All cases share one pack, so the log is emptied for the exact comparison below.
        pack.clearRequests();
        ShellRun run(storage, host());
        ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));
        EXPECT_EQ(run.statuses.back(), c.status);
        EXPECT_FALSE(run.firstScreenShown());
        // A single entry means that the bar was seen at zero and never moved.
        EXPECT_EQ(run.bars, std::vector<float> { 0.0f });
        EXPECT_EQ(pack.requests(), Strings { "" });
    }
}

TEST_F(StartupTest, UnreachableServerStartsOfflineOnlyWithTheMarker) {
    pack.faultManifest(FaultMode::ServerError);
    putInStore(MARKER);
    {
        ShellRun run(storage, host());
        ASSERT_TRUE(run.runUntil([&] { return run.firstScreenShown(); }));
        // 90 frames are 2970 ms on the manual clock, which gives a late indicator or a retry time
        // to show itself.
        for (int i = 0; i < 90; ++i)
            run.frame();
        EXPECT_FALSE(run.indicatorEverVisible);
        EXPECT_EQ(pack.requests(), Strings { "" });
    }
    // The manifest fault is still set, so the missing background is the only difference from the
    // run above.
    fs::remove(stored(MARKER));
    {
        ShellRun run(storage, host());
        ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));
        EXPECT_EQ(run.statuses.back(), "Konten awal belum tersedia.\nPeriksa koneksi internet.");
        EXPECT_EQ(run.main().progressBar()->scaleX(), 0.0f);
        EXPECT_FALSE(run.firstScreenShown());
    }
    // Nobody listening at all: the same.
    pack.stop();
    putInStore(MARKER);
    ShellRun run(storage, host());
    ASSERT_TRUE(run.runUntil([&] { return run.firstScreenShown(); }));
}

TEST_F(StartupTest, ServerThatNeverAnswersTimesOutIntoTheOfflineStart) {
    pack.faultManifest(FaultMode::Hang);
    putInStore(MARKER);
    // The client's no-data limit (30 s by default) shortened for the test.
    ShellRun run(storage, host(), false, 300);
    ASSERT_TRUE(run.runUntil([&] { return run.firstScreenShown(); }));
    EXPECT_FALSE(run.indicatorEverVisible);
}

TEST_F(StartupTest, CompleteStoreClosesTheLoadingScreenRightAfterTheManifest) {
    pack.addAll({ MARKER, "audio/materi1.mp3" });
    // Unlike the bytes the pack serves, so a repeated download would be noticed.
    putInStore(MARKER, "old");
    putInStore("audio/materi1.mp3", "old");
    ShellRun run(storage, host(), /*introModule=*/true);
    ASSERT_TRUE(run.runUntil([&] { return run.firstScreenShown(); }));
    EXPECT_EQ(run.main().firstScreen(), Main::FirstScreen::Intro);
    EXPECT_EQ(run.statuses, Strings { "Memeriksa konten pembelajaran..." });
    // The empty string is the manifest; no content file was asked for.
    EXPECT_EQ(pack.requests(), Strings { "" });
    EXPECT_EQ(readFile(stored(MARKER)), "old"); // present files are never fetched again
    // With nothing to download the indicator goes straight to the finish notice, without a
    // percentage.
    EXPECT_EQ(run.indicator, Strings { "\u2713 Semua materi siap" });
}

TEST_F(StartupTest, BrokenTransferLeavesNothingAndIsPlannedAgain) {
    pack.addAll({ MARKER, "image/menu/a.png", "audio/materi1.mp3", "audio/materi2.mp3" });
    // One fault hits a background file and the next a boot file, so both stages have to carry on
    // after a broken transfer.
    pack.fault("audio/materi1.mp3", FaultMode::DropMidBody);
    pack.fault("image/menu/a.png", FaultMode::DropMidBody);
    {
        ShellRun run(storage, host());
        ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));
        EXPECT_TRUE(run.firstScreenShown());
    }
    // Lists the whole storage folder, not just content/, so a leftover partial file anywhere in it
    // would fail the comparison. The second audio file is there because the failure before it did
    // not end the background.
    EXPECT_EQ(storageFiles(), (Strings { "content/audio/materi2.mp3", "content/image/menu/bg_menu_clean.png" }));
    pack.clearFaults();
    pack.clearRequests();
    {
        ShellRun run(storage, host());
        ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));
    }
    // The second run asks only for the two files that are missing, the boot file first.
    EXPECT_EQ(pack.requests(), (Strings { "", "image/menu/a.png", "audio/materi1.mp3" }));
    EXPECT_EQ(readFile(stored("audio/materi1.mp3")), pack.bytesOf("audio/materi1.mp3"));
}

TEST_F(StartupTest, PathsLeavingTheStoreAreNeitherFetchedNorWritten) {
    // These files exist on the server, so a path missing from the store was left out by the plan
    // and not by a failed request.
    pack.add("x", "outside");
    pack.add("a/b.png", "ok");
    pack.add("c.png", "file");
    // The last two cannot both be stored: neither is fetched.
    pack.setManifest(R"({"files": [{"path": "../x"}, {"path": "/etc/x"}, {"path": "a\\b"}, {"path": ""},
        {"path": null}, null, {"path": "a/b.png"}, {"path": "a/./b.png"}, {"path": "a//b.png"},
        {"path": "c.png"}, {"path": "c.png/d.png"}]})");
    putInStore(MARKER);
    ShellRun run(storage, host());
    ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));
    // Of the three spellings of a/b.png only the plain one is requested, and only once. The null
    // entry is passed over, unlike true, which makes the whole manifest invalid.
    EXPECT_EQ(pack.requests(), (Strings { "", "a/b.png" }));
    EXPECT_EQ(storageFiles(), (Strings { "content/a/b.png", "content/" + std::string(MARKER) }));
}

TEST_F(StartupTest, IndicatorWithoutLengthMovesAtFileStartsAndTakesNoClicks) {
    pack.addAll({ MARKER, "audio/x1.mp3", "audio/x2.mp3", "audio/x3.mp3" });
    // A chunked reply announces no length, so progress within a file is unknown and the percentage
    // can only step from file to file.
    for (auto p : { "audio/x1.mp3", "audio/x2.mp3", "audio/x3.mp3" })
        pack.fault(p, FaultMode::Chunked);
    ShellRun run(storage, host());
    // Something clickable under the indicator's place.
    auto under = std::make_shared<Shape>();
    under->graphics().beginFill(0x336699);
    under->graphics().drawRect(1280 - 305, 18, 285, 40);
    under->graphics().endFill();
    int clicks = 0;
    under->addEventListener(events::CLICK, [&](Event&) { ++clicks; });
    ASSERT_TRUE(run.runUntil([&] { return run.firstScreenShown(); }));
    // Index 0 puts the shape beneath everything else in Main, the indicator included.
    run.main().addChildAt(under, 0);
    ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));
    // Three files give 0/3, 1/3 and 2/3. The percentage is cut and not rounded, so 66.67 shows as
    // 66. Not every step has to be seen, but no other text may appear.
    for (const auto& t : run.indicator) {
        static const Strings allowed { "\u2193 Menyiapkan materi... 0%", "\u2193 Menyiapkan materi... 33%",
                                       "\u2193 Menyiapkan materi... 66%", "\u2713 Semua materi siap" };
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), t), allowed.end()) << t;
    }
    // Without a visible indicator on top the click below would prove nothing. No frame runs after
    // settling, so its 1500 ms have not passed.
    ASSERT_TRUE(run.main().downloadIndicator()->visible());
    // The point (1130, 38) lies inside the shape, which spans x 975 to 1260 and y 18 to 58.
    run.stage().pointerMove(1280 - 150, 38);
    run.stage().pointerDown(1280 - 150, 38);
    run.stage().pointerUp(1280 - 150, 38);
    EXPECT_EQ(clicks, 1);
}

namespace {

// Throws on an unknown name, so a misspelt case fails its test instead of reading an empty
// optional.
Fault faultNamed(const std::string& spec) {
    auto fault = Fault::parse(spec);
    if (!fault)
        throw std::invalid_argument("no fault mode " + spec);
    return *fault;
}

} // namespace

TEST_F(StartupTest, OnlyAWholeReplyIsSavedAndTheNextFileStillArrives) {
    struct Case {
        const char* fault;
        bool withBytes; // the manifest gives each entry's `bytes`
        bool saved;
    };
    // The first group are replies with a status other than a plain 200. The second group is judged
    // against the length in the manifest, and the third shows what is still refused when the
    // manifest gives none. The reply "empty" appears twice, because only a known length can tell
    // that something is missing.
    const Case cases[] = {
        { "301", false, false },
        { "302", false, false },
        { "303", false, false },
        { "307", false, false },
        { "308", false, false },
        { "204", false, false },
        { "304", false, false },
        { "206", false, false },
        { "html", true, false },
        { "empty", true, false },
        { "short", true, false },
        { "length-small", true, false },
        { "gzip", true, false },
        { "huge", true, false },
        { "huge-chunked", true, false },
        // Without `bytes`, the limit of its kind: 3 GB announced, or 80 MB streamed for a picture.
        { "huge", false, false },
        { "huge-chunked:80000000", false, false },
        // An empty reply where no length is known is an empty file, present from then on.
        { "empty", false, true },
    };
    putInStore(MARKER);
    const std::string bad = "image/menu_materi/a.png", next = "image/menu_materi/b.png";
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.fault) + (c.withBytes ? " with bytes" : ""));
        // Removes what the previous case saved; files still present would not be planned, and
        // neither the fault nor the good file would be exercised.
        fs::remove_all(stored("image/menu_materi"));
        pack.addAll({ bad, next }, c.withBytes);
        pack.clearFaults();
        pack.fault(bad, faultNamed(c.fault));
        ShellRun run(storage, host());
        ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));
        EXPECT_EQ(fs::exists(stored(bad)), c.saved);
        if (c.saved) {
            EXPECT_EQ(fs::file_size(stored(bad)), 0u);
        }
        EXPECT_EQ(readFile(stored(next)), pack.bytesOf(next));
        // The notice counts the failed file, so a partial result is not reported as complete.
        EXPECT_EQ(run.indicator.back(), c.saved ? "\u2713 Semua materi siap" : "\u26A0 1 materi belum terunduh");
    }
}

TEST_F(StartupTest, StrayBytesAfterAReplyLeaveTheNextDownloadWhole) {
    pack.addAll({ MARKER, "image/menu/a.png", "image/menu/b.png" }, true);
    // The boot goes in text order, so b.png is requested right after a.png. If the extra bytes
    // stayed on a reused connection, they would be taken for the start of b.png's reply.
    pack.fault("image/menu/a.png", faultNamed("overlong"));
    ShellRun run(storage, host());
    ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));
    for (const char* p : { MARKER, "image/menu/a.png", "image/menu/b.png" })
        EXPECT_EQ(readFile(stored(p)), pack.bytesOf(p)) << p;
}

TEST_F(StartupTest, ATrickleFailsLikeALostConnection) {
    // The manifest trickled in: the offline start with the store's content.
    pack.faultManifest(FaultMode::Trickle);
    putInStore(MARKER);
    {
        // Only the low-speed limit is shortened, to one second. A trickle keeps delivering bytes,
        // so the no-data limit, left at its default by the 0, would not end it.
        ShellRun run(storage, host(), false, 0, 1);
        ASSERT_TRUE(run.runUntil([&] { return run.firstScreenShown(); }));
        EXPECT_FALSE(run.indicatorEverVisible);
    }
    // A boot file trickled in: skipped, and the boot goes on.
    pack.clearFaults();
    // Writes the manifest anew; the background is already in the store, so only a.png and b.png
    // are downloaded.
    pack.addAll({ MARKER, "image/menu/a.png", "image/menu/b.png" });
    pack.fault("image/menu/a.png", FaultMode::Trickle);
    ShellRun run(storage, host(), false, 0, 1);
    ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));
    EXPECT_TRUE(run.firstScreenShown());
    EXPECT_FALSE(fs::exists(stored("image/menu/a.png")));
    EXPECT_EQ(readFile(stored("image/menu/b.png")), pack.bytesOf("image/menu/b.png"));
}

TEST_F(StartupTest, AnOnlineBootWithoutTheMainMenuBackgroundSaysSo) {
    const std::string offline = "Konten awal belum tersedia.\nPeriksa koneksi internet.";
    // The run is local to the lambda and ends before it returns, so the store can be changed
    // between the cases.
    auto expectStopped = [&](const char* what) {
        SCOPED_TRACE(what);
        ShellRun run(storage, host());
        ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));
        EXPECT_EQ(run.statuses.back(), offline);
        EXPECT_FALSE(run.firstScreenShown());
        // The loading screen stays, since the message is shown in its text field.
        EXPECT_NE(run.main().statusTxt(), nullptr);
    };
    pack.setManifest(R"({"files": []})");
    expectStopped("nothing listed");

    pack.addAll({ MARKER, "image/menu/a.png" });
    pack.fault(MARKER, FaultMode::NotFound);
    expectStopped("the background fails");
    pack.clearFaults();

    fs::remove_all(storage / "content");
    // The server works normally here, so only the store itself keeps the background from being
    // saved.
    writeFile(storage / "content", "a file where the store's folder belongs");
    expectStopped("content/ is a file");
    fs::remove(storage / "content");
}

TEST_F(StartupTest, LinksInTheStoreAreNeverWrittenThrough) {
    const fs::path outside = freshDir("outside");
    writeFile(outside / "secret.png", "secret");
    pack.addAll({ MARKER, "image/menu/a.png" });
    for (const char* linked : { "content", "content/image", "content/image/menu" }) {
        SCOPED_TRACE(linked);
        fs::remove_all(storage / "content");
        // Creates the folder together with its parents, then removes just the last one so that the
        // link can take its place. This puts the link at three depths of the path.
        fs::create_directories(storage / linked);
        fs::remove(storage / linked);
        fs::create_symlink(outside, storage / linked);
        ShellRun run(storage, host());
        ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));
        // Nothing could be saved, so the background is missing and the start-up says so.
        EXPECT_EQ(run.statuses.back(), "Konten awal belum tersedia.\nPeriksa koneksi internet.");
        Strings left;
        // Folders are listed as well as files, so even a directory created through the link would
        // be noticed.
        for (auto& e : fs::recursive_directory_iterator(outside))
            left.push_back(fs::relative(e.path(), outside).generic_string());
        EXPECT_EQ(left, Strings { "secret.png" });
    }
    // A file link pointing outside is not content: it is fetched, and the link itself replaced.
    fs::remove_all(storage / "content");
    fs::create_directories(stored("image/menu"));
    fs::create_symlink(outside / "secret.png", stored(MARKER));
    {
        // The link exists under the background's name but does not count as present, so the file
        // is downloaded in this run.
        ShellRun run(storage, host());
        ASSERT_TRUE(run.runUntil([&] { return run.settled(); }));
        EXPECT_TRUE(run.firstScreenShown());
    }
    EXPECT_FALSE(fs::is_symlink(stored(MARKER)));
    EXPECT_EQ(readFile(stored(MARKER)), pack.bytesOf(MARKER));
    // The link's target keeps its bytes: the new file took the link's place and was not written
    // through it.
    EXPECT_EQ(readFile(outside / "secret.png"), "secret");
    fs::remove_all(outside);
}
