#pragma once
// A built module file as the shell runs it: opened by the module loader into a stage on the manual
// clock, over a content store the test makes (content()), with the platform's own pictures, sounds
// and files. Exit events close the module inside their dispatch, as the host does.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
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
#include "sound_mp3_fixture.h"

namespace velunta::testing {

// Captures the trace while it lives.
struct TraceLines {
    TraceLines() {
        setTraceSink([](std::string_view l, void* u) { static_cast<TraceLines*>(u)->lines.emplace_back(l); },
                     this);
    }
    ~TraceLines() { setTraceSink(nullptr, nullptr); }
    bool has(const std::string& part) const {
        for (auto& l : lines)
            if (l.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> lines;
};

class ModuleRunFixture : public ::testing::Test {
  protected:
    explicit ModuleRunFixture(std::string installDir) : m_install_dir(std::move(installDir)) {}

    void SetUp() override {
        std::filesystem::remove_all(storage);
        std::filesystem::create_directories(storage / "content");
        files.emplace(loop, storage.string(), m_install_dir);
        images.emplace(loop, *files);
        mixer.emplace(loop, MixerOptions{AudioDeviceKind::NullLoopClock});
        services.emplace(PlatformModuleServices::Run{&*files, &*images, &*mixer, nullptr, ""});
        loader.emplace(loop, stage.get(), m_install_dir);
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
        Platform::get() = Platform{};
        std::filesystem::remove_all(storage);
    }

    std::filesystem::path content(const std::string& rel) { return storage / "content" / rel; }
    void writeMp3(const std::string& rel, double seconds) {
        std::filesystem::create_directories(content(rel).parent_path());
        Mp3Spec spec;
        spec.seconds = seconds;
        writeFile(content(rel), encodeSineMp3(spec));
    }

    // Opens the module; each exit event of `exitTypes` is recorded (with `onExit` run first) and
    // closes the module inside its dispatch.
    void open(const std::string& key, std::initializer_list<const char*> exitTypes) {
        auto root = std::make_shared<Container>();
        slot->addChild(root);
        handle = loader->load(key, root, services->contextFactory());
        for (const char* type : exitTypes)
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
    // One stage frame: what is in flight settles, then 1000/30 ms pass (30 frames make a second).
    void frame() {
        settle();
        ++m_frames;
        clock.set((m_frames * 1000 + 15) / 30);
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

    std::filesystem::path storage =
        std::filesystem::temp_directory_path() / ("module-run-test-" + std::to_string(getpid()));
    ManualClock clock;
    EventLoop loop{clock};
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    std::optional<Files> files;
    std::optional<ImageLoader> images;
    std::optional<Mixer> mixer;
    std::optional<PlatformModuleServices> services;
    std::optional<ModuleLoader> loader;
    std::shared_ptr<Container> slot = std::make_shared<Container>();
    ModuleHandlePtr handle;
    std::vector<std::string> exits;
    std::function<void()> onExit;

  private:
    std::string m_install_dir;
    int64_t m_frames{0};
};

} // namespace velunta::testing
