#pragma once
// A headless shell for the screen tests: a stage with a Main container, a content store on disk,
// a mixer on the manual clock, stand-in drawing and pictures, and module files simulated in process.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "../common/FakeWidgets.h"
#include "../platform/sound_helpers.h"
#include "common/widgets/PictureSource.h"
#include "platform/display/Stage.h"
#include "platform/sound/Channel.h"
#include "platform/sound/Sound.h"
#include "shell/ShellContext.h"
#include "shell/ShellScreens.h"
#include "shell/host/ModuleSource.h"
#include "shell_rig_base.h"

namespace velunta::testing {

// Stand-in widgets, and pictures of a given size that settle in a later turn (or when released).
class FakeToolkit : public FakeWidgets, public PictureSource {
public:
    explicit FakeToolkit(EventLoop& loop) : m_loop(loop) {}

    // The handle a caller gets for its load. close() just sets a flag, which the posted settle
    // reads before it reports.
    struct Load : Closeable {
        bool closed { false };
        void close() override { closed = true; }
    };
    // Whether a load is held is decided here, at the call. Failure and size are looked up when it
    // settles, so a test can still change them in between. Neither callback runs inside this call.
    std::shared_ptr<Closeable> loadPicture(const std::string& path, Done loaded, Failed failed) override {
        ++loadsStarted;
        auto load = std::make_shared<Load>();
        // The callback holds the handle weakly, so dropping the handle cancels the load just as
        // closing it does.
        std::weak_ptr<Load> weak = load;
        auto settle = [this, path, loaded, failed, weak] {
            auto l = weak.lock();
            if (!l || l->closed)
                return;
            if (failing.count(path)) {
                failed("corrupt PNG");
                return;
            }
            // A path without a size of its own gives a picture of 100 by 50.
            auto size = sizes.count(path) ? sizes[path] : std::pair<int, int> { 100, 50 };
            auto picture = std::make_shared<Box>(float(size.first), float(size.second), "Bitmap");
            picture->m_path = path;
            picture->setMouseEnabled(false);
            loaded(picture);
        };
        if (held.count(path))
            m_held[path] = settle;
        else
            m_loop.post(settle);
        return load;
    }
    // Lets a held picture settle (in a later turn).
    void release(const std::string& path) {
        // The path leaves the held set first, so later loads of it settle by themselves. Releasing
        // a path with no load waiting does just that and posts nothing.
        held.erase(path);
        if (auto it = m_held.find(path); it != m_held.end()) {
            m_loop.post(it->second);
            m_held.erase(it);
        }
    }

    // Paths whose loads wait for release(), paths that report a failure, and sizes by path.
    std::set<std::string> held;
    std::set<std::string> failing;
    std::map<std::string, std::pair<int, int>> sizes;
    int loadsStarted { 0 };

private:
    EventLoop& m_loop;
    std::map<std::string, std::function<void()>> m_held;
};

// A module "file" simulated in process: its entry runs in a later turn than the open, its loaded
// notice in a turn after that. Everything it starts goes through its run, which unload stops.
class FakeModules : public ModuleSource {
public:
    // One opened module. An entry has to register frame handlers through addFrameHandler and put
    // its sounds in channels, because those two lists are what unload goes through.
    struct Run : ModuleRun {
        FakeModules* owner { nullptr };
        ContainerPtr root;
        bool unloaded { false };
        bool entered { false };
        std::vector<EventLoop::Id> frameHandlers;
        std::vector<std::shared_ptr<Channel>> channels;
        void unload() override {
            // A second unload does nothing, so unloads counts runs and not calls.
            if (unloaded)
                return;
            unloaded = true;
            for (auto id : frameHandlers)
                owner->m_loop.removeFrameHandler(id);
            for (auto& c : channels)
                c->close();
            ++owner->unloads;
        }
        void addFrameHandler(std::function<void()> fn) { frameHandlers.push_back(owner->m_loop.addFrameHandler(fn)); }
    };
    using Entry = std::function<void(Container& root, Run& run)>;

    explicit FakeModules(EventLoop& loop) : m_loop(loop) {}

    bool exists(const std::string& path) override { return files.count(path) > 0; }
    // Outcomes in order: a path in startThrows throws from the call itself, one in failures
    // reports through failed in a later turn without running its entry, and otherwise the entry
    // runs and loaded follows. The entry and the failure text are copied here, so later changes
    // affect the next load.
    ModuleRunPtr load(const std::string& path, ContainerPtr root, Notices notices) override {
        // Recorded before the throw below, so opened also lists modules that could not start.
        opened.push_back(path);
        if (startThrows.count(path))
            throw std::runtime_error("cannot start");
        auto run = std::make_shared<Run>();
        run->owner = this;
        run->root = root;
        std::weak_ptr<Run> weak = run;
        Entry entry = files[path];
        std::string failText = failures.count(path) ? failures[path] : "";
        m_loop.post([this, weak, entry, notices, failText] {
            auto r = weak.lock();
            // A run unloaded before its turn comes neither enters nor reports.
            if (!r || r->unloaded)
                return;
            if (!failText.empty()) {
                notices.failed(failText);
                return;
            }
            r->entered = true;
            if (entry)
                entry(*r->root, *r);
            // The entry may have unloaded its own run; then no loaded notice is posted.
            if (r->unloaded)
                return;
            m_loop.post([weak, notices] {
                auto r2 = weak.lock();
                if (r2 && !r2->unloaded)
                    notices.loaded();
            });
        });
        // This keeps the newest run alive even when the shell drops its pointer, so a test can
        // still look at its flags.
        last = run;
        return run;
    }

    std::map<std::string, Entry> files;
    std::map<std::string, std::string> failures;
    std::set<std::string> startThrows;
    std::vector<std::string> opened;
    std::shared_ptr<Run> last;
    int unloads { 0 };

private:
    EventLoop& m_loop;
};

class TestShell : public ShellRigBase {
public:
    SoundRig rig;
    Stage stage;
    ContainerPtr main { std::make_shared<Container>() };
    FakeToolkit kit { rig.loop };
    FakeModules modulesSource { rig.loop };
    std::filesystem::path store;
    // contentExists looks in this set and not at the disk. A path listed here without a file
    // therefore acts as content that exists but cannot be loaded.
    std::set<std::string> present;
    int loadingRemovals { 0 };
    std::unique_ptr<ShellScreens> screens;

    TestShell() {
        store = makeScratchFolder("velunta-shell-test");
        stage.addChild(main);
        screens = std::make_unique<ShellScreens>(*this);
    }
    ~TestShell() override {
        screens.reset();
        rig.loop.runTurn();
        std::error_code ec;
        std::filesystem::remove_all(store, ec);
    }
    // Content: a picture present in name only, or a real MP3 on disk.
    void addContent(const std::string& path) { present.insert(path); }
    void addAllMenuPictures(const std::vector<std::string>& paths) {
        for (auto& p : paths)
            present.insert(p);
    }
    void addMp3(const std::string& path, double seconds) {
        writeToneMp3(store / path, seconds);
        present.insert(path);
    }

    Container& mainContainer() override { return *main; }
    EventLoop& loop() override { return rig.loop; }
    Mixer* mixer() override { return &rig.mixer; }
    Widgets& widgets() override { return kit; }
    PictureSource& pictures() override { return kit; }
    ModuleSource& modules() override { return modulesSource; }
    bool contentExists(const std::string& p) override { return present.count(p) > 0; }
    std::string contentFile(const std::string& p) override { return (store / p).string(); }
    void removeLoadingUI() override { ++loadingRemovals; }

    // Runs turns (one 33 ms frame each) until nothing is posted any more.
    void turns(int n = 4) {
        // Runs exactly n turns and does not look at what is still posted. The default of four
        // moves the clock 132 ms and covers a module's entry and its loaded notice, which take a
        // turn each.
        for (int i = 0; i < n; ++i) {
            rig.clock.advance(33);
            rig.loop.runTurn();
        }
    }
    void settleSounds() { rig.settle(); }

protected:
    Stage& rigStage() override { return stage; }
};

} // namespace velunta::testing
