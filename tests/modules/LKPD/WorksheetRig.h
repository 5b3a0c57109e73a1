#pragma once
// The worksheet module on a real module context, headless: the platform's widgets, pictures and
// HTTP client against the stand-in school-data server in this process, the driver's scripted file
// picker and recording browser, and carried sounds on fake channels that end when the test says.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <thread>

#include "CoverPicture.h"
#include "DevServer.h"
#include "LessonRig.h"
#include "LoopWait.h"
#include "SchoolApi.h"
#include "SchoolStore.h"
#include "app/drive/ScriptedDesktop.h"
#include "common/module/ModuleContext.h"
#include "common/widgets/PlatformPictures.h"
#include "common/widgets/PlatformWidgets.h"
#include "modules/LKPD/DetailPage.h"
#include "modules/LKPD/FormPage.h"
#include "modules/LKPD/GalleryPage.h"
#include "modules/LKPD/Lkpd.h"
#include "modules/LKPD/PopupKirim.h"
#include "modules/LKPD/Worksheet.h"
#include "platform/core/Platform.h"
#include "platform/display/Stage.h"
#include "platform/fs/Files.h"
#include "platform/image/ImageLoader.h"
#include "platform/module/ModuleScope.h"
#include "platform/net/HttpClient.h"

namespace velunta::testing {

namespace fs = std::filesystem;

// Carried sounds by name, each playing on fake channels of its own; a sound named in `refused`
// gets no channel.
class NamedSounds final : public SoundSource {
public:
    explicit NamedSounds(const Clock& clock) : m_clock(clock) {}
    std::shared_ptr<Closeable> loadSound(const std::string&, Done, Failed) override { return nullptr; }
    std::shared_ptr<ContentSound> fromSamples(std::span<const int16_t> mono, int rate) override {
        return fromSamples(mono, rate, "pcm");
    }
    std::shared_ptr<ContentSound> fromSamples(std::span<const int16_t> mono, int rate, const std::string& name) override {
        const int64_t ms = static_cast<int64_t>(mono.size()) * 1000 / rate;
        return std::make_shared<FakeSound>(m_clock, ms, refused.count(name) > 0, channels[name]);
    }
    // The channel of that carried sound now playing, or null.
    FakeChannel* playing(const std::string& name) {
        for (auto& c : channels["carried:" + name])
            if (!c->stopped && !c->ended)
                return c.get();
        return nullptr;
    }
    // Ends every channel played once that has reached its length.
    void deliverEnds() {
        for (auto& [name, list] : channels)
            for (size_t i = 0; i < list.size(); ++i) {
                auto c = list[i];
                if (!c->stopped && !c->ended && c->loops <= 1 && m_clock.nowMs() - c->start >= c->length) {
                    c->ended = true;
                    if (auto fn = c->onEnd)
                        fn();
                }
            }
    }
    std::map<std::string, std::vector<std::shared_ptr<FakeChannel>>> channels;
    std::set<std::string> refused;

private:
    const Clock& m_clock;
};

struct WorksheetRig : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("lkpd-test-" + std::to_string(::getpid()));
    ManualClock clock;
    EventLoop loop { clock };
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::optional<Files> files;
    std::optional<ImageLoader> images;
    std::optional<PlatformPictures> pictures;
    PlatformWidgets widgets;
    NamedSounds sounds { clock };
    std::optional<HttpClient> http;
    std::optional<drive::ScriptedFilePicker> picker;
    drive::RecordingUrlOpener browser;
    std::unique_ptr<SchoolStore> store;
    std::unique_ptr<SchoolApi> api;
    std::unique_ptr<DevServer> server;
    std::optional<ModuleScope> scope;
    std::shared_ptr<Container> root = std::make_shared<Container>();
    std::unique_ptr<ModuleContext> context;
    lkpd::Lkpd* module { nullptr };

    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir / "pack" / "struktur");
        std::ofstream(dir / "pack" / "struktur" / "manifest.json") << "{\"files\": []}";
        files.emplace(loop, (dir / "storage").string(), (dir / "install").string());
        images.emplace(loop, *files);
        pictures.emplace(*images);
        http.emplace(loop);
        picker.emplace(loop, *files);
        std::string error;
        store = SchoolStore::open(dir / "data", error);
        ASSERT_TRUE(store) << error;
        api = std::make_unique<SchoolApi>(*store, SchoolApi::Options {});
        server = std::make_unique<DevServer>(dir / "pack");
        server->addRoutes(api->routes());
        ASSERT_TRUE(server->start(0)) << server->error();
        Platform& p = Platform::get();
        p.loop = &loop;
        p.stage = stage.get();
        stage->addChild(root);
        freshContext();
    }
    // A new scope and context, as the host makes for each opening.
    void freshContext() {
        context.reset();
        scope.emplace(loop, stage.get());
        ModuleServices services;
        services.pictures = &*pictures;
        services.decoder = &*pictures;
        services.sounds = &sounds;
        services.widgets = &widgets;
        services.http = &*http;
        services.serverHost = server->baseUrl();
        services.picker = &*picker;
        services.urlOpener = &browser;
        context = std::make_unique<ModuleContext>(*root, *scope, services);
    }
    void TearDown() override {
        unload();
        context.reset();
        scope.reset();
        http.reset(); // its kept-alive connection goes before the server
        server.reset();
        api.reset();
        store.reset();
        stage->removeChildren();
        picker.reset();
        pictures.reset();
        images.reset();
        files.reset();
        Platform::get() = Platform {};
        fs::remove_all(dir);
        CoverPicture::releaseFonts(); // the stand-in covers' captions
    }

    // Opens the module, as the host does.
    void open() {
        if (scope->isStopped())
            freshContext();
        module = lkpd::startLkpd(*context).get(); // the scope keeps it
        ASSERT_NE(module, nullptr);
    }
    // Unloads it, as the host does: everything stops, then the objects go.
    void unload() {
        if (!scope || scope->isStopped())
            return;
        scope->stopAll();
        root->removeChildren();
        scope->releaseAll();
        module = nullptr;
    }
    // Opens the module and goes on to the worksheet's form.
    void openForm() {
        open();
        module->buttonlkpd2lanjut();
        ASSERT_EQ(sheet().frame(), lkpd::Worksheet::FORM);
    }

    lkpd::Worksheet& sheet() { return module->worksheet(); }
    lkpd::FormPage& form() { return sheet().form(); }
    lkpd::GalleryPage& gallery() { return sheet().gallery(); }
    lkpd::DetailPage& detail() { return sheet().detail(); }
    std::string popupTitle() { return form().popup() ? form().popup()->title() : ""; }
    std::string popupMessage() { return form().popup() ? form().popup()->message() : ""; }

    // Frames of the manual clock; the carried sounds end as their time comes.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            clock.advance(33);
            sounds.deliverEnds();
            loop.runTurn();
        }
    }
    // Turns with real time passing for the server and the workers, until `done` (false after 10 s).
    bool settleUntil(const std::function<bool()>& done) { return waitFor(loop, done); }
    // Until nothing is in flight, nor started by what came back, for a few turns.
    void settle() {
        for (int quiet = 0; quiet < 3;) {
            loop.waitForIdle(10000);
            loop.runTurn();
            quiet = loop.pendingAsync() == 0 ? quiet + 1 : 0;
        }
    }

    void click(DisplayObject& target) {
        Rect b = target.getBounds(nullptr);
        click(b.x + b.width / 2, b.y + b.height / 2);
    }
    void click(float x, float y) {
        stage->pointerMove(x, y);
        stage->pointerDown(x, y);
        stage->pointerUp(x, y);
    }
    void drag(float x1, float y1, float x2, float y2) {
        stage->pointerDown(x1, y1);
        for (int i = 1; i <= 4; ++i)
            stage->pointerMove(x1 + (x2 - x1) * i / 4, y1 + (y2 - y1) * i / 4);
        stage->pointerUp(x2, y2);
    }

    // A stand-in cover in the test's folder.
    std::string cover(const std::string& name, int w, int h, uint64_t bytes = 0) {
        fs::path p = dir / "files" / name;
        fs::create_directories(p.parent_path());
        const std::string png = CoverPicture::make(w, h, bytes);
        std::ofstream(p, std::ios::binary).write(png.data(), static_cast<std::streamsize>(png.size()));
        return p.string();
    }
    void writeFile(const std::string& name, const std::string& bytes) {
        fs::create_directories(dir / "files");
        std::ofstream(dir / "files" / name, std::ios::binary) << bytes;
    }
    // Picks the file through the form's cover button and lets it be read and decoded.
    void pick(const std::string& path) {
        picker->answer({ drive::PickAnswer::Kind::File, path.front() == '/' ? path : (dir / "files" / path).string() });
        form().pickCover();
        settle();
    }
    void fillTexts(const lkpd::FormTexts& texts) {
        for (size_t i = 0; i < texts.size(); ++i)
            form().textField(i).setText(texts[i]);
    }
    static lkpd::FormTexts someTexts() {
        return { "Siti", "SMA Negeri 1", "Kelompok 3", "Siti, Budi", "Kupu-kupu", "Isi teks laporan." };
    }
    // Requests the server received for a path.
    int received(const std::string& path) {
        int n = 0;
        for (const auto& r : server->requests())
            n += r.path == path;
        return n;
    }
};

} // namespace velunta::testing
