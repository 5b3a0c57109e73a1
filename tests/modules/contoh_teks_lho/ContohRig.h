/*
 * Writes generated sounds and a video fixture into a temporary content store, starts the lesson on
 * it and drives it with pointer events and counted frames. A test constructs ContohRig, may then
 * alter files or volumes, calls open() and steps time through frame() or the helpers built on it.
 * Exit events are recorded and stop the module scope. TraceLines collects trace output beside the
 * rig, so it has to exist before the step whose lines a test wants.
 */
#pragma once
// The sample-text lesson on the real services of a run (content store, sounds, widgets, video),
// on the manual clock: each frame lets the work in flight settle first, as a headless run does.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/module/ModuleContext.h"
#include "common/module/PlatformModuleServices.h"
#include "modules/contoh_teks_lho/ContohTeksLho.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/fs/Files.h"
#include "platform/image/ImageLoader.h"
#include "platform/module/ModuleScope.h"
#include "platform/sound/Mixer.h"
#include "platform/video/VideoRoster.h"
#include "platform/video/VideoPlayer.h"
#include "video_rig.h"

namespace velunta::testing {

struct TraceLines {
    TraceLines() {
        // The sink keeps this object's address, so the object must stay where it is until its
        // destructor clears the sink.
        setTraceSink([](std::string_view l, void* u) { static_cast<TraceLines*>(u)->lines.emplace_back(l); }, this);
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

struct ContohRig {
    explicit ContohRig(const std::string& video = videoFixture("counter_sound.mp4")) {
        std::filesystem::create_directories(storage / "content/audio");
        std::filesystem::create_directories(storage / "content/video");
        Mp3Spec music;
        music.seconds = 2;
        writeFile(content("audio/bg_motivasi.mp3"), encodeSineMp3(music));
        Mp3Spec narration;
        // Longer than the 3.6 s pulse plus 0.6 s of fade after which the page 1 test still expects
        // the narration. The 2 s music has to repeat to be heard on page 3 at 9.6 s.
        narration.seconds = 8;
        narration.frequency = 660;
        writeFile(content("audio/contoh1.mp3"), encodeSineMp3(narration));
        writeFile(content("audio/contoh2.mp3"), encodeSineMp3(narration));
        // An empty name leaves the store without a video, which is how a test gets the
        // missing-file case.
        if (!video.empty())
            std::filesystem::copy_file(video, content("video/pedaq_api.mp4"));
        files.emplace(loop, storage.string());
        images.emplace(loop, *files);
        services.emplace(PlatformModuleServices::Run { &*files, &*images, &mixer, nullptr, "", &roster });
        stage->addChild(root);
        for (const char* type : { "PAGE_MATERI_MENU", "VELUNTA_MATERI", "VELUNTA_HOME" })
            root->addEventListener(type, [this](Event& e) {
                exits.push_back(e.type);
                scope.stopAll(); // as the host does, inside the dispatch
            });
    }
    ~ContohRig() {
        // The scope closes before the lesson and context go, and waiting completions run while the
        // services still exist. Services, images and files then go in reverse order of
        // construction, since each holds pointers to those after it.
        scope.close();
        lesson.reset();
        context.reset();
        loop.runCompletions();
        services.reset();
        images.reset();
        files.reset();
        std::error_code ec;
        std::filesystem::remove_all(storage, ec);
    }

    std::filesystem::path content(const std::string& rel) const { return storage / "content" / rel; }

    // Separate from the constructor so that a test can first remove a sound file or set the master
    // volume.
    void open() {
        context = std::make_shared<ModuleContext>(*root, scope, services->services());
        lesson = scope.adopt(std::make_shared<contoh::ContohTeksLho>(*context));
        lesson->start();
    }

    void frame() {
        ASSERT_TRUE(loop.waitForIdle(20000)) << "work in flight did not settle";
        ++frames;
        // Time is computed from the frame count, not added up, so rounding never accumulates: at
        // 30 frames a second the first three frames fall at 33, 67 and 100 ms.
        clock.set((frames * 1000 + EventLoop::FPS / 2) / EventLoop::FPS);
        loop.runTurn();
    }
    void framesFor(double seconds) {
        // Rounds to the nearest whole frame: 0.5 s at 30 frames a second is 15 frames.
        const int64_t end = frames + int64_t(seconds * EventLoop::FPS + 0.5);
        while (frames < end)
            frame();
    }
    // Frames until done() holds; false when it did not within maxFrames.
    template <class Done>
    bool frameUntil(Done done, int maxFrames = 900) {
        for (int i = 0; i < maxFrames && !done(); ++i)
            frame();
        // Asked once more so that a condition met by the last allowed frame still counts; done()
        // must therefore bear repeated calls.
        return done();
    }
    double seconds() const { return static_cast<double>(clock.nowMs()) / 1000.0; }

    DisplayObject* named(const std::string& name) const { return root->childByNameDeep(name); }
    std::string textOf(const std::string& name) const {
        DisplayObject* o = named(name);
        return o ? o->textContent() : "(none)";
    }
    // The label of a controller button.
    std::string labelOf(const std::string& button) const {
        auto* c = dynamic_cast<Container*>(named(button));
        for (int i = 0; c && i < c->numChildren(); ++i)
            if (auto t = c->childAt(i)->textContent(); !t.empty())
                return t;
        return "(none)";
    }
    Point centreOf(const std::string& name) const {
        DisplayObject* o = named(name);
        EXPECT_NE(o, nullptr) << name;
        if (!o)
            return {};
        Rect r = o->getBounds(nullptr);
        return { r.x + r.width / 2, r.y + r.height / 2 };
    }
    // No frame runs between the three events, so two clicks in a row happen at the same clock
    // time.
    void clickAt(Point p) {
        stage->pointerMove(p.x, p.y);
        stage->pointerDown(p.x, p.y);
        stage->pointerUp(p.x, p.y);
    }
    void click(const std::string& name) { clickAt(centreOf(name)); }
    // Page 1's start click and the 1.3 s fade: the video page is built.
    void toVideoPage() {
        click("btn_mulai_video");
        ASSERT_TRUE(frameUntil([&] { return lesson->page() == 2; }, 60));
    }
    // Valid only while the lesson has a video page, since the pointer is dereferenced unchecked.
    contoh::VideoPage& video() const { return *lesson->videoPage(); }
    // The video page until its stream plays.
    void toPlaying() {
        toVideoPage();
        // The stream can still be null when the page is first built, hence the test before
        // isRunning().
        ASSERT_TRUE(frameUntil([&] { return video().stream() && video().stream()->isRunning(); }, 120));
    }
    bool playing(const std::string& suffix) const {
        // The length check comes first because the unsigned subtraction would wrap for a source
        // shorter than the suffix.
        for (auto& s : mixer.playingSources())
            if (s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0)
                return true;
        return false;
    }

    // Process id and object address keep the directories of rigs alive at the same time apart.
    std::filesystem::path storage =
        std::filesystem::temp_directory_path() / ("contoh-test-" + std::to_string(::getpid()) + "-" +
                                                 std::to_string(reinterpret_cast<uintptr_t>(this)));
    ManualClock clock;
    EventLoop loop { clock };
    Mixer mixer { loop, MixerOptions { AudioDeviceKind::NullLoopClock } };
    VideoRoster roster;
    std::optional<Files> files;
    std::optional<ImageLoader> images;
    std::optional<PlatformModuleServices> services;
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    // Takes the loop and the raw stage pointer, so both must be declared above it.
    ModuleScope scope { loop, stage.get() };
    std::shared_ptr<Container> root = std::make_shared<Container>();
    std::shared_ptr<ModuleContext> context;
    std::shared_ptr<contoh::ContohTeksLho> lesson;
    std::vector<std::string> exits;
    int64_t frames { 0 };
};

} // namespace velunta::testing
