// What a module's context hands out is closed with its scope, and nothing is handed out after;
// content by relative path, requests to the school-data server, and the exit events.
#include <gtest/gtest.h>
#include <httplib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "LessonRig.h"
#include "LoopWait.h"
#include "common/module/CarriedSounds.h"
#include "common/module/ContentFolderFiles.h"
#include "platform/desktop/FilePicker.h"
#include "platform/desktop/UrlOpener.h"
#include "platform/fs/Files.h"
#include "platform/net/HttpClient.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

// A loopback school-data server that records the paths and bodies it is sent.
struct SchoolServer {
    httplib::Server server;
    std::thread thread;
    int port { 0 };
    std::mutex mutex;
    std::vector<std::string> received;

    SchoolServer() {
        auto record = [this](const httplib::Request& req, httplib::Response& res) {
            // Handlers run on the server's side of the thread boundary while the test reads the
            // list from its own, so both take this lock.
            std::lock_guard lock(mutex);
            received.push_back(req.method + " " + req.path + (req.body.empty() ? "" : " " + req.body));
            res.set_content("{\"success\":true}", "application/json");
        };
        server.Get("/server_api/lho/get_lho.php", record);
        server.Get("/server_api/lho/uploads/cover/cover_1.png", [](const httplib::Request&, httplib::Response& res) {
            // The escape ends at the P, which is no hex digit, so the length is 1 + 3 + 1 + 5 + 1
            // + 5 = 16 bytes.
            res.set_content(std::string("\x89PNG cover bytes", 16), "image/png");
        });
        server.Post("/server_api/nilai_lho/save_diagnostik.php", record);
        // The port is bound here, before the thread starts, so host() has the real number as soon
        // as the constructor returns.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // A stop before the server runs is lost, and the join would wait for ever.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~SchoolServer() {
        // Stopping comes first: listen_after_bind returns only once the server is stopped, and the
        // join waits for that return.
        server.stop();
        thread.join();
    }
    std::string host() const { return "http://127.0.0.1:" + std::to_string(port); }
};

} // namespace

TEST(ModuleContext, WhatItHandsOutClosesWithTheScopeAndNothingIsHandedOutAfter) {
    LessonRig rig;
    ModuleContext& ctx = rig.context;
    int pictures = 0, sounds = 0, failures = 0;
    auto picture = ctx.loadPicture(
        "image/a.png", [&](DisplayObjectPtr) { ++pictures; }, [&](auto&) { ++failures; });
    std::shared_ptr<ContentSound> sound;
    // The handle is kept in a variable because dropping it would cancel the load before it could
    // be answered.
    auto soundLoad = ctx.loadSound(
        "audio/a.mp3",
        [&](std::shared_ptr<ContentSound> s) {
            ++sounds;
            sound = std::move(s);
        },
        [&](auto&) { ++failures; });
    ASSERT_TRUE(rig.sounds.complete("audio/a.mp3"));
    auto channel = sound->play(0, 0, 1);
    ASSERT_NE(channel, nullptr);
    auto& playing = *rig.sounds.channels.back();
    // Left unanswered on purpose, so that the scope closes with one picture load and one sound
    // load still running.
    auto waiting = ctx.loadSound(
        "audio/b.mp3", [&](auto) { ++sounds; }, [&](auto&) { ++failures; });

    rig.scope.stopAll();
    EXPECT_TRUE(ctx.isClosed());
    EXPECT_TRUE(playing.stopped) << "a channel it played stops with the scope";
    EXPECT_FALSE(rig.pictures.complete("image/a.png")) << "a load still running is cancelled";
    EXPECT_FALSE(rig.sounds.complete("audio/b.mp3"));
    EXPECT_EQ(sound->play(0, 0, 1), nullptr) << "a sound it loaded plays no more";

    auto late = ctx.loadPicture(
        "image/c.png", [&](DisplayObjectPtr) { ++pictures; }, [&](auto&) { ++failures; });
    // Gives a notice put off to a later turn the chance to arrive; without these frames the zero
    // below would prove little.
    rig.frames(3);
    EXPECT_FALSE(rig.pictures.requested("image/c.png"));
    EXPECT_EQ(pictures + failures, 0) << "refused without a notice";
    // The one sound is the load answered before the scope closed.
    EXPECT_EQ(sounds, 1);
}

TEST(ModuleContext, ARunWithoutAServiceFailsInALaterTurnAndDroppingAHandleCancelsIt) {
    ManualClock clock;
    EventLoop loop { clock };
    ModuleScope scope { loop, nullptr };
    auto root = std::make_shared<Container>();
    // Empty services: no pictures, sounds, files or widgets stand behind this context.
    ModuleContext ctx { *root, scope, ModuleServices {} };
    std::vector<std::string> failures;
    auto kept = ctx.loadPicture(
        "image/a.png", [](DisplayObjectPtr) {}, [&](const std::string& m) { failures.push_back(m); });
    // The returned handle is dropped at the end of this statement, which cancels the load along
    // with its failure notice.
    ctx.loadSound(
        "audio/a.mp3", [](auto) {}, [&](const std::string& m) { failures.push_back(m); });
    EXPECT_TRUE(failures.empty()) << "never inside the call";
    loop.runTurn();
    EXPECT_EQ(failures, std::vector<std::string> { "no pictures in this run" })
        << "the dropped one stays silent";
    // Without a file service a path counts as absent, while asking for the widgets throws, so a
    // caller has to expect both kinds of answer.
    EXPECT_FALSE(ctx.fileExists("image/a.png"));
    EXPECT_THROW(ctx.widgets(), std::logic_error);
}

TEST(ModuleContext, FileFactsResolveARelativePathUnderTheContentStore) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time out of each other's folders.
    fs::path storage = fs::temp_directory_path() / ("module_context_files_" + std::to_string(::getpid()));
    fs::path dir = storage / "content";
    fs::create_directories(dir / "image/materi1");
    std::ofstream(dir / "image/materi1/a.png") << "1234567";
    fs::create_symlink(dir / "image/materi1/a.png", dir / "image/materi1/linked.png");
    LessonRig rig;
    // The store is given the storage folder, while content paths resolve inside its "content"
    // subfolder, which is why the files are written there.
    Files store(rig.loop, storage.string());
    ContentFolderFiles files(store);
    // The files service is set before the context below is built from these services, so that
    // context sees the store.
    rig.services.files = &files;
    ModuleContext context(*rig.root, rig.scope, rig.services);
    EXPECT_TRUE(context.fileExists("image/materi1/a.png"));
    EXPECT_EQ(context.fileSize("image/materi1/a.png"), 7);
    EXPECT_EQ(context.nativePath("image/materi1/a.png"), (dir / "image/materi1/a.png").string());
    EXPECT_EQ(context.fileFacts("image/materi1/a.png").url, "file://" + (dir / "image/materi1/a.png").string());
    EXPECT_FALSE(context.fileExists("image/materi1/b.png"));
    EXPECT_EQ(context.fileSize("image/materi1/b.png"), 0);
    // The store's rule: a link is no file of the store, and does not open.
    EXPECT_FALSE(context.fileExists("image/materi1/linked.png"));
    // fileOpener only returns a function; the trailing call is what opens the file. A link is
    // reported as missing, just like a path that is not there.
    OpenedFile linked = context.fileOpener("image/materi1/linked.png")();
    EXPECT_FALSE(linked.file);
    EXPECT_TRUE(linked.missing);
    OpenedFile missing = context.fileOpener("image/materi1/b.png")();
    EXPECT_FALSE(missing.file);
    EXPECT_TRUE(missing.missing);
    OpenedFile opened = context.fileOpener("image/materi1/a.png")();
    ASSERT_TRUE(opened.file);
    // One byte larger than the file, so a read of 7 also shows that nothing follows the seventh
    // byte.
    char bytes[8] = {};
    EXPECT_EQ(::read(opened.file.get(), bytes, sizeof bytes), 7);
    EXPECT_FALSE(context.fileOpener("../outside.png")().file);
    fs::remove_all(storage);
}

// On the run's store, a path counts as there only as the store would read it: no links, no folders.
TEST(ModuleContext, FileFactsOnTheStoreSeeOnlyFilesTheStoreWouldRead) {
    namespace fs = std::filesystem;
    fs::path storage = fs::temp_directory_path() / ("module_context_store_" + std::to_string(::getpid()));
    fs::path outside = storage / "outside.png";
    fs::create_directories(storage / "content/image/materi1/folder.png");
    std::ofstream(storage / "content/image/materi1/a.png") << "1234567";
    std::ofstream(outside) << "elsewhere";
    // The link's target exists and holds 9 bytes, so a check that followed links would report a
    // file here.
    fs::create_symlink(outside, storage / "content/image/materi1/link.png");
    // Links the folder rather than the file: linked/a.png would reach the real a.png, so the rule
    // has to cover the folders along the path as well as its last part.
    fs::create_directory_symlink(storage / "content/image/materi1", storage / "content/image/linked");
    ManualClock clock;
    EventLoop loop(clock);
    Files store(loop, storage.string());
    ContentFolderFiles files(store);
    LessonRig rig(&files);
    EXPECT_TRUE(rig.context.fileExists("image/materi1/a.png"));
    EXPECT_EQ(rig.context.fileSize("image/materi1/a.png"), 7);
    for (const char* path : { "image/materi1/link.png", "image/linked/a.png", "image/materi1/folder.png",
                              "image/../outside.png" }) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(rig.context.fileExists(path));
        EXPECT_EQ(rig.context.fileSize(path), 0);
    }
    fs::remove_all(storage);
}

TEST(ModuleContext, ExitSendsTheNamedEventFromTheRootAndNothingOnceClosed) {
    LessonRig rig;
    std::vector<std::string> heard;
    for (const char* type : { EXIT_HOME, EXIT_MATERI, EXIT_PAGE_MATERI_MENU })
        rig.root->addEventListener(type,
                                   [&](Event& e) { heard.push_back(e.type + (e.bubbles ? "" : " (flat)")); });
    rig.context.exit(ExitEvent::Home);
    rig.context.exit(ExitEvent::Materi);
    rig.context.exit(ExitEvent::PageMateriMenu);
    rig.scope.stopAll();
    // Home was heard once already, so a second entry in the list would show that a closed context
    // still sends.
    rig.context.exit(ExitEvent::Home);
    EXPECT_EQ(heard, (std::vector<std::string> { "VELUNTA_HOME", "VELUNTA_MATERI", "PAGE_MATERI_MENU" }));
}

TEST(ModuleContext, RequestsGoToTheSchoolDataServerAndCloseWithTheScope) {
    SchoolServer server;
    ManualClock clock;
    EventLoop loop { clock };
    HttpClient http { loop };
    ModuleServices services;
    services.http = &http;
    // Paths are given to the requests without a host; the context puts this one in front, which is
    // how they reach the loopback server.
    services.serverHost = server.host();
    ModuleScope scope { loop, nullptr };
    auto root = std::make_shared<Container>();
    ModuleContext ctx { *root, scope, services };

    std::string reply;
    HttpHandlers get;
    get.onComplete = [&](const HttpResponse& r) { reply = r.text(); };
    auto list = ctx.http().get("server_api/lho/get_lho.php", get);
    HttpHandlers post;
    long status = 0;
    post.onComplete = [&](const HttpResponse& r) { status = r.status; };
    auto save = ctx.http().postForm("server_api/nilai_lho/save_diagnostik.php",
                                    { { "nis", "12" }, { "nilai", "80" } }, post);
    // Turns the loop until both replies are in, because the handlers run on the loop and not on
    // the server's thread.
    ASSERT_TRUE(waitFor(loop, [&] { return !reply.empty() && status != 0; }));
    EXPECT_EQ(reply, "{\"success\":true}");
    EXPECT_EQ(status, 200);
    {
        // The two ran side by side: either may come first.
        std::lock_guard lock(server.mutex);
        // Sorted under the lock, so the comparison does not depend on which request the server
        // handled first.
        std::sort(server.received.begin(), server.received.end());
        EXPECT_EQ(server.received, (std::vector<std::string> {
                                       "GET /server_api/lho/get_lho.php",
                                       "POST /server_api/nilai_lho/save_diagnostik.php nis=12&nilai=80" }));
    }

    // One still in flight when the module goes never answers.
    int late = 0;
    HttpHandlers counted;
    counted.onComplete = [&](const HttpResponse&) { ++late; };
    counted.onFailed = [&](const HttpError&) { ++late; };
    auto pending = ctx.http().get("server_api/lho/get_lho.php", counted);
    scope.stopAll();
    // The handle is still held, so the silence checked below comes from the closed scope and not
    // from a dropped handle.
    EXPECT_TRUE(pending);
    // Waits for the request to finish on its own, then runs one more turn, so that an answer still
    // queued would be counted.
    ASSERT_TRUE(waitFor(loop, [&] { return loop.pendingAsync() == 0; }));
    loop.runTurn();
    EXPECT_EQ(late, 0);
    // Both outcomes share one counter, so a refusal reported as a failure would be caught as well.
    auto refused = ctx.http().get("server_api/lho/get_lho.php", counted);
    loop.runTurn();
    EXPECT_EQ(late, 0);
}

namespace {

// Records the carried sounds it is asked for and plays each on a fake channel.
struct SampleSounds final : SoundSource {
    explicit SampleSounds(const Clock& clock) : fake(clock) {}
    std::shared_ptr<Closeable> loadSound(const std::string& path, Done done, Failed failed) override {
        return fake.loadSound(path, std::move(done), std::move(failed));
    }
    std::shared_ptr<ContentSound> fromSamples(std::span<const int16_t> mono, int rate) override {
        asked.push_back({ mono.size(), rate });
        // The length follows from the sample count: two seconds' worth at any rate is 2 * rate *
        // 1000 / rate = 2000 ms. The rate must not be zero.
        const int64_t ms = static_cast<int64_t>(mono.size()) * 1000 / rate;
        return std::make_shared<FakeSound>(fake.clock, ms, false, fake.channels);
    }
    std::shared_ptr<ContentSound> fromSamples(std::span<const int16_t> mono, int rate,
                                              const std::string& name) override {
        // Passes on to the version without a name, so a named sound is recorded in both lists.
        names.push_back(name);
        return fromSamples(mono, rate);
    }
    // A sound that plays at once: it is its own load handle.
    struct Open final : OpenSound {
        explicit Open(SampleSounds& owner) : owner(owner) {}
        std::shared_ptr<SoundChannel> play(double at, int loops, double volume) override {
            // The FakeSound is a temporary, but its channel is recorded in the shared list, where
            // the test can still look at it after the sound is gone.
            return FakeSound(owner.fake.clock, 1000, false, owner.fake.channels).play(at, loops, volume);
        }
        void close() override { closed = true; }
        SampleSounds& owner;
        bool closed { false };
    };
    std::shared_ptr<OpenSound> openSound(const std::string& path, Failed failed) override {
        opened.push_back(path);
        lastFailed = std::move(failed);
        // Keeps a second owner, so the test can ask whether the sound was closed whatever the
        // context does with its own handle.
        return lastOpen = std::make_shared<Open>(*this);
    }
    FakeSounds fake;
    std::vector<std::pair<size_t, int>> asked;
    std::vector<std::string> names;
    std::vector<std::string> opened;
    Failed lastFailed;
    std::shared_ptr<Open> lastOpen;
};

} // namespace

// The sounds a module carries are made at build time from its table and linked into its file: this
// test program carries the three of tests/common/carried_sounds.tsv.
TEST(ModuleContext, CarriedSoundsComeFromTheModulesOwnFileAndStopWithTheScope) {
    // Sizes are counted in samples, so multiplying the rate by seconds gives the length to compare
    // with: 1500 ms is rate * 1500 / 1000 samples.
    const int rate = carried::CARRIED_SOUND_RATE;
    EXPECT_GE(carried::sound("kata").size(), size_t(rate) * 1500 / 1000); // padded to its least length
    EXPECT_EQ(carried::sound("lagu").size(), size_t(rate) * 2);            // a loop of exactly 2 s
    EXPECT_GT(carried::sound("tring").size(), size_t(rate) / 10);
    // An unknown name gives an empty span and not an error, and carriedSound turns an empty span
    // into null.
    EXPECT_TRUE(carried::sound("nothing").empty());
    const auto lagu = carried::sound("lagu");
    EXPECT_TRUE(std::any_of(lagu.begin(), lagu.end(), [](int16_t s) { return std::abs(s) > 1000; })); // audible

    ManualClock clock;
    EventLoop loop(clock);
    ModuleScope scope(loop, nullptr);
    SampleSounds sounds(clock);
    Container root;
    ModuleServices services;
    services.sounds = &sounds;
    ModuleContext context(root, scope, services);
    auto song = context.carriedSound(lagu);
    ASSERT_NE(song, nullptr);
    ASSERT_EQ(sounds.asked.size(), 1u);
    // The context hands on the samples whole and at the table's rate; a different rate would
    // change both pitch and length.
    EXPECT_EQ(sounds.asked[0], std::make_pair(lagu.size(), rate));
    auto channel = song->play(0, 999, 0.2);
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(context.carriedSound({}), nullptr);
    EXPECT_NE(context.carriedSound(lagu, "lagu"), nullptr);
    // Only the named call adds to this list, and the context puts "carried:" in front of the name.
    EXPECT_EQ(sounds.names, std::vector<std::string> { "carried:lagu" });

    // A content-store sound that plays at once: its channel and its load close with the scope.
    auto open = context.openSound("audio/bg_materi.mp3", [](const std::string&) {});
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(sounds.opened, std::vector<std::string> { "audio/bg_materi.mp3" });
    auto openChannel = open->play(0, 9999, 0.2);
    ASSERT_NE(openChannel, nullptr);
    scope.close();
    // The song's channel was the first one made and the opened sound's the last, hence at(0) and
    // back().
    EXPECT_TRUE(sounds.fake.channels.at(0)->stopped);
    EXPECT_TRUE(sounds.fake.channels.back()->stopped);
    EXPECT_TRUE(sounds.lastOpen->closed);
    EXPECT_EQ(context.carriedSound(lagu), nullptr);
    // Both objects were handed out before the close and are still held; playing them now gives
    // null instead of a new channel.
    EXPECT_EQ(song->play(0, 1, 1), nullptr);
    EXPECT_EQ(open->play(0, 1, 1), nullptr);
    EXPECT_EQ(context.openSound("audio/bg_materi.mp3", [](const std::string&) {}), nullptr);
    // Still one: the call after the close was refused by the context and did not reach the sound
    // source.
    EXPECT_EQ(sounds.opened.size(), 1u);
}

namespace {

// Decodes nothing: records the bytes it is given and answers with a picture of 120 x 90.
struct RecordingDecoder final : PictureDecoder {
    std::shared_ptr<Closeable> decodePicture(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                             const std::string& sourceName, PictureSource::Done done,
                                             PictureSource::Failed) override {
        // Joins the name and the bytes into one string, so a single comparison checks that the
        // right reply was decoded under the right path.
        decoded.push_back(sourceName + " " + std::string(bytes->begin(), bytes->end()));
        // Answers inside the call, so the picture is there as soon as the bytes have been handed
        // over.
        done(std::make_shared<FakePicture>(120, 90));
        return std::make_shared<Handle>();
    }
    std::vector<std::string> decoded;
};

struct FakePicker final : FilePicker {
    std::shared_ptr<Closeable> pick(const FilePickRequest& request, FilePickHandlers handlers) override {
        titles.push_back(request.title);
        // The handlers are stored and not called, so a pick stays open until the scope closes it.
        picks.push_back(std::move(handlers));
        auto h = std::make_shared<Handle>();
        // Picks and reads share one list in the order they were asked for; the test counts on 0
        // being the pick and 1 the read.
        handles.push_back(h);
        return h;
    }
    std::shared_ptr<Closeable> read(const PickedFile& file, int64_t, FileReadHandlers) override {
        reads.push_back(file.nativePath);
        auto h = std::make_shared<Handle>();
        handles.push_back(h);
        return h;
    }
    std::vector<std::string> titles, reads;
    std::vector<FilePickHandlers> picks;
    std::vector<std::shared_ptr<Handle>> handles;
};

struct FakeBrowser final : UrlOpener {
    // Accepts whatever it is given, so a false from the context means that the call did not get
    // this far.
    bool open(const std::string& url) override {
        opened.push_back(url);
        return true;
    }
    std::vector<std::string> opened;
};

} // namespace

// A server picture is fetched from the school-data server by its path and decoded from the reply's
// bytes under that path; a missing one fails with the request's error.
TEST(ModuleContext, ServerPicturesAreFetchedThenDecoded) {
    SchoolServer server;
    ManualClock clock;
    EventLoop loop { clock };
    HttpClient http { loop };
    RecordingDecoder decoder;
    ModuleServices services;
    services.http = &http;
    services.decoder = &decoder;
    services.serverHost = server.host();
    ModuleScope scope { loop, nullptr };
    auto root = std::make_shared<Container>();
    ModuleContext ctx { *root, scope, services };

    DisplayObjectPtr shown;
    std::string failure;
    auto cover = ctx.serverPictures().loadPicture(
        "server_api/lho/uploads/cover/cover_1.png", [&](DisplayObjectPtr p) { shown = p; },
        [&](const std::string& e) { failure = e; });
    // The server has no route for this path, so httplib answers 404, and that number has to appear
    // in the failure text.
    auto missing = ctx.serverPictures().loadPicture(
        "server_api/lho/uploads/cover/none.png", [&](DisplayObjectPtr p) { shown = p; },
        [&](const std::string& e) { failure = e; });
    ASSERT_TRUE(waitFor(loop, [&] { return shown && !failure.empty(); }));
    EXPECT_EQ(decoder.decoded, std::vector<std::string> { "server_api/lho/uploads/cover/cover_1.png \x89PNG cover bytes" });
    EXPECT_NE(failure.find("404"), std::string::npos) << failure;

    // One still on its way when the module goes never shows.
    shown.reset();
    auto late = ctx.serverPictures().loadPicture(
        "server_api/lho/uploads/cover/cover_1.png", [&](DisplayObjectPtr p) { shown = p; },
        [&](const std::string& e) { failure = e; });
    // Closing the scope while the request is on its way must stop the chain before decoding; the
    // decoder's count staying at 1 shows that the bytes were not even handed on.
    scope.stopAll();
    ASSERT_TRUE(waitFor(loop, [&] { return loop.pendingAsync() == 0; }));
    loop.runTurn();
    EXPECT_EQ(shown, nullptr);
    EXPECT_EQ(decoder.decoded.size(), 1u);
}

// The picker, the picked file's read and the browser go to the run's desktop; what is open closes
// with the scope, and nothing is asked of the desktop after. Without a picker the pick fails in a
// later turn.
TEST(ModuleContext, ThePickerAndTheBrowserAreTheRunsAndCloseWithTheScope) {
    ManualClock clock;
    EventLoop loop { clock };
    FakePicker picker;
    FakeBrowser browser;
    ModuleServices services;
    services.picker = &picker;
    services.urlOpener = &browser;
    ModuleScope scope { loop, nullptr };
    auto root = std::make_shared<Container>();
    ModuleContext ctx { *root, scope, services };
    auto pick = ctx.pickFile({ "Pilih Cover LKPD", { "Gambar", "*.png" } }, {});
    auto read = ctx.readPickedFile({ "a.png", 3, "/tmp/a.png", "file:///tmp/a.png" }, 10, {});
    EXPECT_TRUE(ctx.openUrl("http://127.0.0.1:8787/#karya"));
    EXPECT_EQ(picker.titles, std::vector<std::string> { "Pilih Cover LKPD" });
    EXPECT_EQ(picker.reads, std::vector<std::string> { "/tmp/a.png" });
    EXPECT_EQ(browser.opened, std::vector<std::string> { "http://127.0.0.1:8787/#karya" });
    scope.stopAll();
    EXPECT_TRUE(picker.handles.at(0)->closed && picker.handles.at(1)->closed);
    // The returned handle is ignored here: the titles still numbering one shows that the picker
    // was not asked again.
    ctx.pickFile({}, {});
    EXPECT_FALSE(ctx.openUrl("http://127.0.0.1:8787/#karya"));
    EXPECT_EQ(picker.titles.size(), 1u);
    EXPECT_EQ(browser.opened.size(), 1u);

    // A second scope is needed because the first is closed; a refusal there would come from the
    // closing and not from the missing picker.
    ModuleScope bare { loop, nullptr };
    ModuleContext none { *root, bare, ModuleServices {} };
    std::optional<FilePickError> error;
    // The third handler is the failure one. The handle is kept, since dropping it could silence
    // the notice this test waits for.
    auto refused = none.pickFile({}, { nullptr, nullptr, [&](const FilePickError& e) { error = e; } });
    // Still unset right after the call: the failure comes with the next turn, so a caller can
    // finish its own setup before its handler runs.
    EXPECT_FALSE(error);
    loop.runTurn();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->message, "no file picker in this run");
    EXPECT_FALSE(none.openUrl("http://127.0.0.1:8787/"));
}
