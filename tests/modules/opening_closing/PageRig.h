#pragma once
// The opening and closing pages on stand-ins: sounds answered by the test (content-store music and
// the carried kind), file facts the test chooses, fake widgets, a real scope and loop on the manual
// clock, one frame per turn. The pages' art is the real one (shapes and text fields).
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "LessonRig.h"
#include "common/ExitEvents.h"
#include "modules/opening_closing/AnimatedPage.h"
#include "modules/opening_closing/ProfilPages.h"
#include "platform/display/Stage.h"

namespace velunta::testing {

// File facts: every file is there but those the test names missing.
class ChosenFiles final : public ContentFiles {
  public:
    ContentFacts describe(const std::string& relativePath) const override {
        asked.insert(relativePath);
        return {"/store/content/" + relativePath, missing.count(relativePath) == 0, 1, {}};
    }
    std::set<std::string> missing;
    mutable std::set<std::string> asked;
};

// Content-store sounds as FakeSounds answers them, and carried ones played on fake channels.
class PageSounds final : public SoundSource {
  public:
    explicit PageSounds(const Clock& clock) : store(clock) {}
    std::shared_ptr<Closeable> loadSound(const std::string& path, Done done, Failed failed) override {
        return store.loadSound(path, std::move(done), std::move(failed));
    }
    std::shared_ptr<ContentSound> fromSamples(std::span<const int16_t> mono, int rate) override {
        ++carriedMade;
        const int64_t ms = static_cast<int64_t>(mono.size()) * 1000 / rate;
        return std::make_shared<FakeSound>(store.clock, ms, false, store.channels);
    }
    // Channels that have not been stopped.
    int playing() const {
        int n = 0;
        for (auto& c : store.channels)
            n += !c->stopped;
        return n;
    }
    FakeSounds store;
    int carriedMade{0};
};

using opening::AnimatedPage;

struct PageRig {
    PageRig() {
        root->setName("module");
        stage->addChild(root);
        root->addEventListener(EXIT_HOME, [this](Event&) {
            exits.push_back(frame);
            stoppedAtExit = !sounds.store.channels.empty() && sounds.store.channels.back()->stopped;
            // The shell closes the module inside the event, as its host does.
            scope.stopAll();
        });
    }
    ~PageRig() { scope.close(); }

    void start(const AnimatedPage& page) {
        opening::startAnimatedPage(context, page);
        clip = dynamic_cast<Clip*>(root->getChildByName(page.name));
        ASSERT_NE(clip, nullptr);
    }
    void startProfile(std::span<const int16_t> music) {
        opening::startProfil(context, music);
        clip = dynamic_cast<Clip*>(root->getChildByName("profil"));
        ASSERT_NE(clip, nullptr);
    }
    // One stage frame: 1000/30 ms on the manual clock, then the loop's turn.
    void tick() {
        ++frame;
        clock.set((frame * 1000 + 15) / 30);
        sounds.store.deliverEnds();
        loop.runTurn();
    }
    void ticks(int n) {
        for (int i = 0; i < n; ++i)
            tick();
    }

    struct Look {
        std::string name;
        float x, y, sx, sy, r, a;
        bool operator==(const Look&) const = default;
    };
    // Every placed object of the timeline as it stands.
    std::vector<Look> look() const {
        std::vector<Look> out;
        for (auto& o : clip->children())
            out.push_back({o->name(), o->x(), o->y(), o->scaleX(), o->scaleY(), o->rotation(), o->alpha()});
        return out;
    }

    ManualClock clock;
    EventLoop loop{clock};
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    ModuleScope scope{loop, stage.get()};
    FakePictures pictures;
    PageSounds sounds{clock};
    ChosenFiles files;
    FakeWidgets widgets;
    ModuleServices services{fakeServices(&pictures, &sounds, &files, &widgets)};
    std::shared_ptr<Container> root = std::make_shared<Container>();
    ModuleContext context{*root, scope, services};
    Clip* clip{nullptr};
    int64_t frame{0};
    std::vector<int64_t> exits; // the frames (ticks after the start) each exit event came in
    bool stoppedAtExit{false};
};

} // namespace velunta::testing
