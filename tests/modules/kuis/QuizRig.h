#pragma once
// A quiz module's surroundings for tests: a stage on the manual clock with the module's root on it,
// a context whose sounds play on fake channels (content-store sounds that play at once while they
// load included), content files that are there unless the test says otherwise, and the real HTTP
// client when a test gives a server.
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "DevServer.h"
#include "LessonRig.h"
#include "LoopWait.h"
#include "SchoolApi.h"
#include "SchoolRows.h"
#include "SchoolStore.h"
#include "common/module/ModuleContext.h"
#include "modules/kuis/QuizEngine.h"
#include "platform/display/Stage.h"
#include "platform/net/HttpClient.h"
#include "platform/text/TextField.h"
#include "platform/timeline/Clip.h"

namespace velunta::testing {

// A sound requested to play at once while it loads: its channels start at once; the test fails
// the load later.
struct OpenRequest {
    std::string path;
    SoundSource::Failed failed;
    std::shared_ptr<bool> closed;
};

// Sounds for a quiz: content-store sounds that play at once, carried sounds by name, each on a
// fake channel that remembers its source.
class QuizSounds final : public SoundSource {
public:
    explicit QuizSounds(const Clock& clock) : clock(clock) {}

    // A sound loaded whole before it plays: answered by the test (completeLoad, failLoad).
    std::shared_ptr<Closeable> loadSound(const std::string& path, Done done, Failed failed) override {
        return loads.add(path, std::move(done), std::move(failed));
    }
    bool completeLoad(const std::string& path, int64_t lengthMs) {
        return loads.answer(path, false, [&](Done done) { done(std::make_shared<Named>(*this, path, lengthMs)); });
    }
    bool failLoad(const std::string& path) { return loads.fail(path); }
    std::shared_ptr<ContentSound> fromSamples(std::span<const int16_t> mono, int rate,
                                              const std::string& name) override {
        return std::make_shared<Named>(*this, name, static_cast<int64_t>(mono.size()) * 1000 / rate);
    }
    std::shared_ptr<OpenSound> openSound(const std::string& path, Failed failed) override {
        auto closed = std::make_shared<bool>(false);
        opened.push_back({ path, std::move(failed), closed });
        return std::make_shared<Open>(*this, path, closed);
    }

    // The latest channel of a source ("carried:suara_benar", "audio/bg_materi.mp3"), or null.
    FakeChannel* latest(const std::string& source) {
        for (size_t i = channels.size(); i-- > 0;)
            if (sources[i] == source)
                return channels[i].get();
        return nullptr;
    }
    int played(const std::string& source) const {
        return static_cast<int>(std::count(sources.begin(), sources.end(), source));
    }
    // Whether any channel of the source plays now.
    bool playing(const std::string& source) const {
        for (size_t i = 0; i < channels.size(); ++i)
            if (sources[i] == source && !channels[i]->stopped && !channels[i]->ended)
                return true;
        return false;
    }
    // Fails the open sound of that path (its channels stop, as the mixer's would).
    bool failOpen(const std::string& path) {
        for (auto& o : opened)
            if (o.path == path && !*o.closed && o.failed) {
                for (size_t i = 0; i < channels.size(); ++i)
                    if (sources[i] == path)
                        channels[i]->stopped = true;
                auto failed = std::move(o.failed);
                failed("I/O error");
                return true;
            }
        return false;
    }
    void deliverEnds() {
        for (auto& c : channels)
            if (!c->stopped && !c->ended && c->loops <= 1 && clock.nowMs() - c->start >= c->length) {
                c->ended = true;
                if (auto fn = c->onEnd)
                    fn();
            }
    }

    const Clock& clock;
    FakeRequests<Done> loads;
    int64_t openLengthMs { 8000 };
    std::vector<std::shared_ptr<FakeChannel>> channels;
    std::vector<std::string> sources;
    std::vector<OpenRequest> opened;

private:
    std::shared_ptr<SoundChannel> start(const std::string& source, int64_t length, int loops, double volume) {
        auto c = std::make_shared<FakeChannel>(clock, length, loops, volume);
        channels.push_back(c);
        sources.push_back(source);
        return c;
    }
    struct Named final : ContentSound {
        Named(QuizSounds& owner, std::string name, int64_t length) : owner(owner), name(std::move(name)), length(length) {}
        std::shared_ptr<SoundChannel> play(double, int loops, double volume) override {
            return owner.start(name, length, loops, volume);
        }
        QuizSounds& owner;
        std::string name;
        int64_t length;
    };
    struct Open final : OpenSound {
        Open(QuizSounds& owner, std::string path, std::shared_ptr<bool> closed)
            : owner(owner), path(std::move(path)), closed(std::move(closed)) {}
        std::shared_ptr<SoundChannel> play(double, int loops, double volume) override {
            return *closed ? nullptr : owner.start(path, owner.openLengthMs, loops, volume);
        }
        void close() override { *closed = true; }
        QuizSounds& owner;
        std::string path;
        std::shared_ptr<bool> closed;
    };
};

// Content files that are all there but the ones named missing.
class SomeFiles final : public ContentFiles {
public:
    ContentFacts describe(const std::string& relativePath) const override {
        return { "/store/content/" + relativePath, !missing.count(relativePath), 1000, {} };
    }
    std::set<std::string> missing;
};

// The stand-in school-data server over a fresh data folder, plain or over TLS, with its faults.
struct SchoolServer {
    explicit SchoolServer(bool tls = false) {
        static int made = 0;
        root = std::filesystem::temp_directory_path() /
               ("kuis-school-" + std::to_string(getpid()) + "-" + std::to_string(++made));
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "pack" / "struktur");
        std::ofstream(root / "pack" / "struktur" / "manifest.json") << "{\"files\": []}";
        std::string error;
        store = SchoolStore::open(root / "data", error);
        EXPECT_TRUE(store) << error;
        api = std::make_unique<SchoolApi>(*store, SchoolApi::Options {});
        server = std::make_unique<DevServer>(root / "pack");
        if (tls)
            server->setTls(std::filesystem::path(VELUNTA_DEVSERVER_CERT_DIR) / "server.pem",
                           std::filesystem::path(VELUNTA_DEVSERVER_CERT_DIR) / "server.key");
        server->addRoutes(api->routes());
        EXPECT_TRUE(server->start(0)) << server->error();
    }
    ~SchoolServer() {
        server.reset();
        api.reset();
        store.reset();
        std::filesystem::remove_all(root);
    }
    std::string host() const { return server->baseUrl(); }
    // The score requests the server took, as it logged them.
    std::vector<LoggedRequest> scores(const std::string& path) const {
        std::vector<LoggedRequest> out;
        for (const LoggedRequest& r : server->requests())
            if (r.path == path)
                out.push_back(r);
        return out;
    }

    // The score rows stored.
    int64_t storedScores() const { return test::schoolRows(root / "data", "scores"); }

    std::filesystem::path root;
    std::unique_ptr<SchoolStore> store;
    std::unique_ptr<SchoolApi> api;
    std::unique_ptr<DevServer> server;
};

struct QuizRig {
    QuizRig() {
        services.sounds = &sounds;
        services.files = &files;
        services.pictures = &pictures;
        stage->addChild(root);
        root->setName("module");
        context = std::make_unique<ModuleContext>(*root, scope, services);
    }
    ~QuizRig() {
        scope.close();
        context.reset();
    }
    // The real client against a server at `host` (its notices need real time: see settle()).
    void useServer(const std::string& host) {
        http = std::make_unique<HttpClient>(loop);
        services.http = http.get();
        services.serverHost = host;
        context = std::make_unique<ModuleContext>(*root, scope, services);
    }

    // One frame of 1000/30 ms on the manual clock: sound ends first, then the loop's turn.
    void frame() {
        ++m_frames;
        clock.set((m_frames * 1000 + 15) / 30);
        sounds.deliverEnds();
        loop.runTurn();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Turns with real time passing (for network notices) until done(), 10 s at most.
    bool settle(const std::function<bool()>& done) { return waitFor(loop, done); }

    DisplayObject* find(const std::string& name) const { return root->childByNameDeep(name); }
    std::string textOf(const std::string& name) const {
        auto* o = find(name);
        return o ? o->textContent() : "<no " + name + ">";
    }
    // A pointer click at the centre of the object on stage, as a student's.
    void click(DisplayObject& o) {
        const Rect r = o.getBounds(nullptr);
        clickAt(r.x + r.width / 2, r.y + r.height / 2);
    }
    bool click(const std::string& name) {
        DisplayObject* o = find(name);
        if (!o)
            return false;
        click(*o);
        return true;
    }
    void clickAt(float x, float y) {
        stage->pointerMove(x, y);
        stage->pointerDown(x, y);
        stage->pointerUp(x, y);
    }
    // Clicks the button on `screen` that shows the engine's current question's right option, or
    // its wrong option number `wrong` (2 to 5).
    void answer(Clip& screen, const kuis::QuizEngine& engine, bool right, int wrong = 2) {
        const kuis::QuestionRow& row = *engine.tempSoal()[static_cast<size_t>(engine.noSoal())];
        const std::string option = row[static_cast<size_t>(right ? 1 : wrong)];
        for (int k = 1; k <= kuis::OPTION_COUNT; ++k) {
            auto* b = dynamic_cast<Clip*>(screen.getChildByName("jawaban_" + std::to_string(k)));
            if (b && b->getChildByName("jawaban_txt")->textContent() == option) {
                click(*b);
                return;
            }
        }
        FAIL() << "not shown: " << option;
    }
    // Clicks the field and types into it.
    void type(const std::string& field, const std::string& text) {
        ASSERT_TRUE(click(field)) << field;
        stage->textInput(text);
    }

    ManualClock clock;
    EventLoop loop { clock };
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    ModuleScope scope { loop, stage.get() };
    QuizSounds sounds { clock };
    FakePictures pictures;
    SomeFiles files;
    std::unique_ptr<HttpClient> http;
    ModuleServices services;
    std::shared_ptr<Container> root = std::make_shared<Container>();
    std::unique_ptr<ModuleContext> context;

private:
    int64_t m_frames { 0 };
};

} // namespace velunta::testing
