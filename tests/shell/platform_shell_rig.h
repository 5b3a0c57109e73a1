/*
 * Builds a complete shell over real platform services and lets a test drive it by hand. Two kinds
 * of time are kept apart: frame, frames and runMs move the manual clock, while waitFor and settle
 * let real time pass with that clock held, so that file, picture and network work can finish. The
 * rig is itself the context the screens are given, and it also fills the global Platform for code
 * that looks services up there. Content files must be written before a screen asks for them, and
 * the destructor takes things down in a fixed order.
 */
#pragma once
// The shell on the real platform, headless: the platform's module loader over the shell's fixture
// modules, the run's module services (real widgets, image loader, sounds) over a content store on
// disk, a mixer on the manual clock and a loopback server for the requests modules make.
#include <cairo.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ShellProbe.h"
#include "common/module/PlatformModuleServices.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Platform.h"
#include "platform/display/Stage.h"
#include "platform/fs/Files.h"
#include "platform/image/ImageLoader.h"
#include "platform/module/ModuleLoader.h"
#include "platform/net/HttpClient.h"
#include "platform/sound/Mixer.h"
#include "platform/tween/TweenEngine.h"
#include "shell/ShellContext.h"
#include "shell/ShellScreens.h"
#include "shell/host/PlatformModuleSource.h"
#include "shell_rig_base.h"

namespace velunta::testing {

inline const std::vector<std::string>& mainMenuPictures() {
    // File names without a folder; addMainMenu puts image/menu/ in front of each. The vector is
    // static, so the returned reference stays valid between calls.
    static const std::vector<std::string> files = {
        "bg_menu_clean.png", "logo_velunta.png", "title_menu_utama.png", "icon_suara.png", "icon_bantuan.png",
        "icon_keluar.png", "btn_pendahuluan.png", "btn_materi_inti.png", "btn_penutup.png", "btn_profil.png",
        "btn_rujukan.png", "karakter_siswa.png", "papan_pesan.png", "speech_bubble.png", "dekorasi_buku.png",
        "dekorasi_tanaman.png", "dekorasi_rumput.png", "dekorasi_daun.png",
    };
    return files;
}

// Answers the busy module's request: at once after a few milliseconds, or held until released.
struct LoopbackServer {
    httplib::Server server;
    std::thread thread;
    int port { 0 };
    // Guards hold, which the test thread writes and the server's worker threads read.
    std::mutex mutex;
    std::condition_variable cv;
    bool hold { false };

    LoopbackServer() {
        // hold is read once, when the request arrives. An unheld request waits about 5 ms on the
        // condition variable, so the reply comes later than the call that made it. A held one
        // waits for setHold(false), but for 5 seconds at most, and then answers "ok" all the same,
        // so a test that forgets to release it cannot hang the server.
        server.Get(FIXTURE_REQUEST_PATH, [this](const httplib::Request&, httplib::Response& res) {
            std::unique_lock lock(mutex);
            if (hold)
                cv.wait_for(lock, std::chrono::seconds(5), [this] { return !hold; });
            else
                cv.wait_for(lock, std::chrono::milliseconds(5));
            res.set_content("ok", "text/plain");
        });
        // Binding happens here and not in the thread, so port is already known when the
        // constructor returns and host() can be used at once.
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        // httplib ignores a stop() that comes before its loop runs: the destructor would wait forever.
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LoopbackServer() {
        // Releasing comes before stopping: a handler still waiting on the condition variable would
        // keep the server's thread, and so the join below, waiting until its 5 seconds are over.
        setHold(false);
        server.stop();
        thread.join();
    }
    void setHold(bool h) {
        {
            // The inner block ends the lock before the notify, so a woken handler can take the
            // mutex straight away.
            std::lock_guard lock(mutex);
            hold = h;
        }
        cv.notify_all();
    }
    std::string host() const { return "http://127.0.0.1:" + std::to_string(port); }
};

class PlatformShell : public ShellRigBase {
public:
    static std::filesystem::path installDir() { return VELUNTA_SHELL_TEST_INSTALL; }

    // The order of these members matters. Each is built from ones above it: the loop from the
    // clock, files from the loop and the storage folder, services from server.host(), which needs
    // the bound port. Destruction runs the other way round, so the users go before what they use.
    // Put a new member below everything it refers to.
    ManualClock clock;
    EventLoop runLoop { clock };
    std::shared_ptr<Stage> stage { std::make_shared<Stage>() };
    ContainerPtr main { std::make_shared<Container>() };
    std::filesystem::path storage { makeStorage() };
    Files files { runLoop, storage.string(), installDir().string() };
    ImageLoader images { runLoop, files };
    Mixer audio { runLoop, MixerOptions { AudioDeviceKind::NullLoopClock } };
    LoopbackServer server;
    HttpClient http { runLoop };
    TweenEngine tweens { runLoop };
    ModuleLoader loader { runLoop, stage.get(), installDir() };
    PlatformModuleServices services { { &files, &images, &audio, &http, server.host() } };
    PlatformModuleSource source { loader, services.contextFactory() };
    std::unique_ptr<ShellScreens> screens;

    // Platform::get() is one object for the whole process, so two of these rigs cannot be alive at
    // the same time: the second would redirect the first one's services.
    PlatformShell() {
        Platform& p = Platform::get();
        // Starting from an empty Platform leaves no field from an earlier test in place.
        p = Platform {};
        p.loop = &runLoop;
        p.stage = stage.get();
        p.files = &files;
        p.images = &images;
        p.mixer = &audio;
        p.http = &http;
        p.tweens = &tweens;
        p.modules = &loader;
        p.serverHost = server.host();
        *velunta_shell_probe() = ShellProbe {};
        stage->addChild(main);
        // The screens come last, because they receive this rig as their context and may call it
        // from then on.
        screens = std::make_unique<ShellScreens>(*this);
    }
    // The screens go first, while all they use still exists. Held requests are then released so
    // that settle can see pending work reach zero; without that it would wait on the server.
    // Platform is emptied before the members it points at are destroyed.
    ~PlatformShell() override {
        screens.reset();
        server.setHold(false);
        settle();
        stage->removeChildren();
        Platform::get() = Platform {};
        std::error_code ec;
        // The error code form keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(storage, ec);
    }

    // Static, because it runs as a member initialiser before the rig is complete. The content
    // folder is made here so that it exists before Files is built on storage.
    static std::filesystem::path makeStorage() {
        auto dir = makeScratchFolder("velunta-shell-platform");
        std::filesystem::create_directories(dir / "content");
        return dir;
    }

    // Content: a picture of the given size, an MP3 tone.
    void addPicture(const std::string& path, int w = 100, int h = 50) {
        // The path is relative to the content folder and may contain folders, which are made as
        // needed.
        auto file = storage / "content" / path;
        std::filesystem::create_directories(file.parent_path());
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 0.2, 0.5, 0.8);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_write_to_png(s, file.c_str());
        cairo_surface_destroy(s);
    }
    void addMainMenu() {
        for (auto& f : mainMenuPictures())
            addPicture("image/menu/" + f);
    }
    void addMp3(const std::string& path, double seconds) { writeToneMp3(storage / "content" / path, seconds); }

    Container& mainContainer() override { return *main; }
    EventLoop& loop() override { return runLoop; }
    Mixer* mixer() override { return &audio; }
    Widgets& widgets() override { return *services.services().widgets; }
    PictureSource& pictures() override { return *services.services().pictures; }
    ModuleSource& modules() override { return source; }
    bool contentExists(const std::string& p) override { return files.contentExists(p); }
    std::string contentFile(const std::string& p) override { return files.contentNativePath(p); }
    void removeLoadingUI() override {}

    ModuleHost& host() { return screens->host(); }

    // One 30 fps frame.
    void frame() {
        // The clock moves before the turn, so whatever runs in this turn sees the new time.
        clock.advance(33);
        runLoop.runTurn();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // Runs whole frames and so may overshoot: runMs(100) takes four frames and moves the clock 132
    // ms. Zero runs none.
    void runMs(int64_t ms) {
        const int64_t end = clock.nowMs() + ms;
        while (clock.nowMs() < end)
            frame();
    }
    // Real time passes with the clock held, turn by turn, until done() (false after 20 s).
    bool waitFor(const std::function<bool()>& done) {
        // The limit uses the steady clock because the manual one stands still here and would never
        // reach it.
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The condition is tested before the first turn, so one that already holds returns true
        // without running anything.
        while (!done()) {
            if (std::chrono::steady_clock::now() > limit)
                return false;
            runLoop.waitForPost(5);
            runLoop.runTurn();
        }
        return true;
    }
    // Until nothing is in flight, then one more turn.
    bool settle() {
        // The last turn runs even after a timeout; the result tells the two apart.
        bool ok = waitFor([&] { return runLoop.pendingAsync() == 0; });
        runLoop.runTurn();
        return ok;
    }
    bool showMainMenu() {
        screens->showMenu();
        return waitFor([&] { return screens->mainMenu().menuReady(); });
    }

    // Channels of a content file held or playing.
    int playing(const std::string& path) {
        // Sources are compared by native path, and a file playing on two channels counts twice.
        auto sources = audio.playingSources();
        return int(std::count(sources.begin(), sources.end(), contentFile(path)));
    }

protected:
    Stage& rigStage() override { return *stage; }
};

} // namespace velunta::testing
