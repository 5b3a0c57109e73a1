// A module that plays video, unloaded while it plays and while it seeks: the video library goes
// with it (this test program does not link it), and nothing of it runs or stays behind.
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <optional>
#include <string>

#include "common/module/ModuleContext.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Platform.h"
#include "platform/display/Stage.h"
#include "platform/module/ModuleLoader.h"
#include "platform/sound/Mixer.h"
#include "tests/fixtures/modules/FixtureProbe.h"

using namespace velunta;

namespace {

const std::filesystem::path TEST_INSTALL =
    std::filesystem::path(VELUNTA_BUILD_INSTALL_DIR) / ".." / "test-install";
const std::string VIDEO = std::string(VELUNTA_VIDEO_FIXTURE_DIR) + "/counter_sound.mp4";

bool videoLibraryLoaded() {
    void* lib = dlopen((std::filesystem::path(VELUNTA_BUILD_INSTALL_DIR) / "lib/libvelunta_video.so").c_str(),
                       RTLD_NOW | RTLD_NOLOAD);
    if (lib)
        dlclose(lib);
    return lib != nullptr;
}

} // namespace

TEST(ModuleVideo, UnloadingMidPlayOrMidSeekLeavesNothing) {
    // The codec libraries (and the many libraries they pull in) stay loaded for the whole test, as
    // they would in an app that played video once: some of those allocate a little at load time
    // and do not give it back when they are unloaded, which is not what this test looks for.
    for (const char* codecs : {VELUNTA_CODEC_LIBRARIES})
        ASSERT_NE(dlopen(codecs, RTLD_NOW | RTLD_NODELETE), nullptr) << codecs;
    void* probeLib =
        dlopen((TEST_INSTALL / "lib/libvelunta_fixture_probe.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
    ASSERT_NE(probeLib, nullptr);
    auto* probe = reinterpret_cast<FixtureProbe* (*)()>(dlsym(probeLib, "velunta_fixture_probe"))();
    ManualClock clock;
    EventLoop loop(clock);
    Mixer mixer(loop, MixerOptions{AudioDeviceKind::NullLoopClock});
    auto stage = std::make_shared<Stage>();
    std::optional<ModuleLoader> loader;
    loader.emplace(loop, stage.get(), TEST_INSTALL);
    ModuleServices services;
    services.mixer = &mixer;
    const ModuleContextFactory makeContext = [&services](Container& r, ModuleScope& s) {
        return std::make_shared<ModuleContext>(r, s, services);
    };
    auto frame = [&] {
        ASSERT_TRUE(loop.waitForIdle(20000));
        clock.advance(33);
        loop.runTurn();
    };
    EXPECT_FALSE(videoLibraryLoaded());
    for (int cycle = 0; cycle < 12; ++cycle) {
        SCOPED_TRACE(cycle);
        *probe = FixtureProbe{};
        probe->videoPath = VIDEO.c_str();
        probe->videoSeekEvery = cycle % 3 == 0 ? 0 : cycle % 3; // plays; seeks every tick or every other
        auto root = std::make_shared<Container>();
        stage->addChild(root);
        auto module = loader->load("video", root, makeContext);
        // From before the file is open to well into playback.
        for (int i = 0; i < 2 + cycle * 3; ++i)
            frame();
        EXPECT_TRUE(videoLibraryLoaded());
        if (cycle >= 4) {
            EXPECT_GT(probe->videoPictures, 0);
        }
        module->unload();
        frame(); // the library closes at the end of the turn
        EXPECT_TRUE(module->isReleased());
        EXPECT_FALSE(videoLibraryLoaded());
        EXPECT_EQ(loop.pendingAsync(), 0);
        EXPECT_TRUE(mixer.playingSources().empty());
        const int notices = probe->videoNotices, pictures = probe->videoPictures;
        for (int i = 0; i < 10; ++i)
            frame();
        EXPECT_EQ(probe->videoNotices, notices);
        EXPECT_EQ(probe->videoPictures, pictures);
    }
    loader.reset();
}
