#pragma once
// A module as the shell runs it: the built module file opened by the module loader into a stage
// on the manual clock, reading pictures and narrations that the test writes into a content store
// of its own.
#include <gtest/gtest.h>

#include <cairo.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "common/module/PlatformModuleServices.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/display/Stage.h"
#include "platform/fs/Files.h"
#include "platform/image/ImageLoader.h"
#include "platform/module/ModuleHandle.h"
#include "platform/module/ModuleLoader.h"
#include "platform/sound/Mixer.h"
#include "platform/timeline/Clip.h"
#include "sound_mp3_fixture.h"

namespace velunta::testing {

namespace fs = std::filesystem;

inline void writePng(const fs::path& path, int w, int h) {
    fs::create_directories(path.parent_path());
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(s);
    cairo_set_source_rgba(cr, 0.2, 0.6, 0.4, 1);
    cairo_paint(cr);
    cairo_destroy(cr);
    ASSERT_EQ(cairo_surface_write_to_png(s, path.c_str()), CAIRO_STATUS_SUCCESS);
    cairo_surface_destroy(s);
}

inline void writeMp3(const fs::path& path, double seconds) {
    fs::create_directories(path.parent_path());
    Mp3Spec spec;
    spec.seconds = seconds;
    writeFile(path, encodeSineMp3(spec));
}

struct TraceLines {
    TraceLines() { setTraceSink([](std::string_view l, void* u) { static_cast<TraceLines*>(u)->lines.emplace_back(l); }, this); }
    ~TraceLines() { setTraceSink(nullptr, nullptr); }
    bool has(const std::string& part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;
};

struct ModuleFileTest : ::testing::Test {
    ModuleFileTest(std::string key, std::string installDir) : key(std::move(key)), installDir(std::move(installDir)) {}

    std::string key;
    std::string installDir;
    fs::path storage = fs::temp_directory_path() / (key + "-test-" + std::to_string(getpid()));
    ManualClock clock;
    EventLoop loop { clock };
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::optional<Files> files;
    std::optional<ImageLoader> images;
    std::optional<Mixer> mixer;
    std::optional<PlatformModuleServices> services;
    std::optional<ModuleLoader> loader;
    std::shared_ptr<Container> slot = std::make_shared<Container>();
    ModuleHandlePtr handle;
    std::vector<std::string> exits;
    // The exit events that close the module (each recorded, with onExit run first, if set).
    std::vector<std::string> exitTypes { "PAGE_MATERI_MENU", "VELUNTA_MATERI" };
    std::function<void()> onExit;

    void SetUp() override {
        fs::remove_all(storage);
        fs::create_directories(storage / "content");
        files.emplace(loop, storage.string(), installDir);
        images.emplace(loop, *files);
        mixer.emplace(loop, MixerOptions { AudioDeviceKind::NullLoopClock });
        services.emplace(PlatformModuleServices::Run { &*files, &*images, &*mixer, nullptr, "" });
        loader.emplace(loop, stage.get(), installDir);
        Platform& p = Platform::get();
        p.loop = &loop;
        p.stage = stage.get();
        p.files = &*files;
        p.images = &*images;
        p.mixer = &*mixer;
        p.modules = &*loader;
        stage->addChild(slot);
    }
    void TearDown() override {
        handle.reset();
        loader.reset();
        services.reset();
        mixer.reset();
        images.reset();
        files.reset();
        Platform::get() = Platform {};
        fs::remove_all(storage);
    }

    fs::path content(const std::string& rel) { return storage / "content" / rel; }

    // Opens the module the way the host does: its exit events close it from inside the dispatch.
    void open() {
        auto root = std::make_shared<Container>();
        slot->addChild(root);
        handle = loader->load(key, root, services->contextFactory());
        for (const std::string& type : exitTypes)
            root->addEventListener(type, [this](Event& e) {
                if (onExit)
                    onExit();
                exits.push_back(e.type);
                handle->unload();
            });
        // Only until the module has started: its own loads may still be running.
        for (int i = 0; i < 4000 && handle->state() != ModuleHandle::State::Loaded; ++i) {
            loop.waitForPost(5);
            loop.runTurn();
        }
        ASSERT_EQ(handle->state(), ModuleHandle::State::Loaded);
    }
    // Real time passes while workers decode; the stage clock stands still.
    void settle() {
        for (int i = 0; i < 4000 && loop.pendingAsync() > 0; ++i) {
            loop.waitForPost(5);
            loop.runTurn();
        }
        loop.runTurn();
    }
    void frame() {
        settle();
        clock.advance(loop.turnCount() % 3 == 2 ? 34 : 33);
        loop.runTurn();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    void runMs(int64_t ms) {
        int64_t end = clock.nowMs() + ms;
        while (clock.nowMs() < end)
            frame();
    }
    // Closes the module as the shell's button does; nothing of it may run or trace a line beginning
    // with `prefix` afterwards, and its file is released.
    void closeAndExpectSilence(const std::string& prefix) {
        TraceLines trace;
        handle->unload();
        frame();
        EXPECT_TRUE(handle->isReleased());
        runMs(4000);
        for (auto& l : trace.lines)
            EXPECT_EQ(l.rfind(prefix, 0), std::string::npos) << l;
        EXPECT_TRUE(exits.empty());
    }
    // The module's timeline, the top-level object named after its key.
    Clip* lessonClip() { return dynamic_cast<Clip*>(handle->root()->getChildByName(key)); }
};

} // namespace velunta::testing
