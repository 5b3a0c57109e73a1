#pragma once
// The closing modules on the real services of a run (content store, pictures, sounds, widgets,
// tweens), on the manual clock, with every picture of the panel pages and their narrations made in
// a content store of the test's own. Each frame lets the work in flight settle first, as a headless
// run does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ModuleFileRig.h"
#include "common/module/ModuleContext.h"
#include "common/module/PlatformModuleServices.h"
#include "modules/opening_closing/PanelModules.h"
#include "platform/display/Filter.h"
#include "platform/module/ModuleScope.h"

namespace velunta::testing {

// Every picture of the panel pages at its row's width (a quarter as high), the check mark, the four
// narrations and the click sound; `except` is left out.
inline void makePanelContent(const std::function<fs::path(const std::string&)>& content,
                             const std::vector<std::string>& except = {}) {
    auto wanted = [&](const std::string& rel) {
        return std::find(except.begin(), except.end(), rel) == except.end() && !fs::exists(content(rel));
    };
    auto pages = std::vector<const panel::PanelPageSpec*> { &panel::combinedReflectionPage() };
    for (int n = 2; n <= 5; ++n)
        pages.push_back(&panel::panelPage(n));
    for (const panel::PanelPageSpec* page : pages)
        for (const panel::PanelRow& row : page->rows) {
            std::string rel = std::string(row.folder ? row.folder : page->folder) + row.file;
            int w = static_cast<int>(row.width);
            if (wanted(rel))
                writePng(content(rel), w, w == 1280 ? 720 : w / 4);
        }
    if (wanted(panel::SimpulanRefleksi::CHECK_MARK))
        writePng(content(panel::SimpulanRefleksi::CHECK_MARK), 90, 90);
    for (const char* n : { "audio/penutup2.mp3", "audio/penutup3.mp3", "audio/penutup4.mp3", "audio/penutup5.mp3" })
        if (wanted(n))
            writeMp3(content(n), 30);
    if (wanted(panel::SimpulanRefleksi::CLICK_SOUND))
        writeMp3(content(panel::SimpulanRefleksi::CLICK_SOUND), 1);
}

struct PanelRig : ::testing::Test {
    void SetUp() override {
        fs::remove_all(storage);
        fs::create_directories(storage / "content");
        files.emplace(loop, storage.string());
        images.emplace(loop, *files);
        services.emplace(PlatformModuleServices::Run { &*files, &*images, &mixer, nullptr, "" });
        stage->addChild(root);
        context = std::make_shared<ModuleContext>(*root, scope, services->services());
    }
    void TearDown() override {
        scope.close();
        module.reset();
        context.reset();
        loop.runCompletions();
        services.reset();
        images.reset();
        files.reset();
        std::error_code ec;
        fs::remove_all(storage, ec);
    }

    fs::path content(const std::string& rel) const { return storage / "content" / rel; }
    void makeContent(const std::vector<std::string>& except = {}) {
        makePanelContent([this](const std::string& rel) { return content(rel); }, except);
    }

    template <class M> M& open() {
        auto m = scope.adopt(std::make_shared<M>(*context));
        module = m;
        m->start();
        settle();
        return *m;
    }

    // Real time passes while workers decode; the stage clock stands still.
    void settle() { ASSERT_TRUE(loop.waitForIdle(20000)) << "work in flight did not settle"; }
    void frame() {
        settle();
        clock.advance(++frames % 3 == 0 ? 34 : 33);
        loop.runTurn();
    }
    // Frames until the clock has run `ms` since `fromMs`.
    void runUntil(int64_t fromMs, int64_t ms) {
        while (clock.nowMs() - fromMs < ms)
            frame();
    }
    void runMs(int64_t ms) { runUntil(clock.nowMs(), ms); }

    Clip& clip() { return module->clip(); }
    panel::PanelKit& kit() { return module->kit(); }
    // The holder of the picture of that content path, top-most first; null when none is on stage.
    PictureHolder* holderOf(const std::string& rel) const {
        PictureHolder* found = nullptr;
        walk(root.get(), [&](DisplayObject& o) {
            if (o.contentPath() == rel)
                found = dynamic_cast<PictureHolder*>(o.parent());
        });
        return found;
    }
    // Page containers on the module's timeline, bottom first.
    std::vector<Container*> pages() const {
        std::vector<Container*> out;
        for (auto& c : module->clip().children())
            if (c->name() == "pnRoot")
                out.push_back(static_cast<Container*>(c.get()));
        return out;
    }
    int playingCount(const std::string& suffix) const {
        int n = 0;
        for (auto& s : mixer.playingSources())
            n += s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
        return n;
    }
    bool playing(const std::string& suffix) const { return playingCount(suffix) > 0; }
    void clickAt(float x, float y) {
        stage->pointerMove(x, y);
        stage->pointerDown(x, y);
        stage->pointerUp(x, y);
    }
    void clickCentre(const DisplayObject& o) {
        Rect r = o.getBounds(nullptr);
        clickAt(r.x + r.width / 2, r.y + r.height / 2);
    }
    static bool glows(const DisplayObject& o) {
        return !o.filters().empty() && dynamic_cast<const GlowFilter*>(o.filters().front().get());
    }
    static bool shadowOnly(const DisplayObject& o) {
        return o.filters().size() == 1 && dynamic_cast<const DropShadowFilter*>(o.filters().front().get());
    }

    template <class F> static void walk(DisplayObject* o, const F& fn) {
        fn(*o);
        if (o->isContainer())
            for (auto& k : static_cast<Container*>(o)->children())
                walk(k.get(), fn);
    }

    fs::path storage = fs::temp_directory_path() / ("panel-test-" + std::to_string(::getpid()) + "-" +
                                                    std::to_string(reinterpret_cast<uintptr_t>(this)));
    ManualClock clock;
    EventLoop loop { clock };
    Mixer mixer { loop, MixerOptions { AudioDeviceKind::NullLoopClock } };
    std::optional<Files> files;
    std::optional<ImageLoader> images;
    std::optional<PlatformModuleServices> services;
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    ModuleScope scope { loop, stage.get() };
    std::shared_ptr<Container> root = std::make_shared<Container>();
    std::shared_ptr<ModuleContext> context;
    std::shared_ptr<panel::PanelModule> module;
    int64_t frames { 0 };
};

} // namespace velunta::testing
