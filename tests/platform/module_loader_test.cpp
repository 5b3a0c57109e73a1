/*
 * Takes small fixture modules through loading, running and unloading, and watches them through a
 * probe struct whose counters the module code updates. Two kinds of time are kept apart: workers
 * open files in real time while the stage clock stands still, and the clock moves only when a test
 * advances it. A typical test therefore opens a module, settles the pending work, runs some
 * frames, unloads, and compares the counters before and after. The ModuleScope tests at the end
 * use a scope directly, with no library behind it.
 */
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/module/ModuleContext.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Platform.h"
#include "platform/display/Stage.h"
#include "platform/module/ModuleLoader.h"
#include "platform/tween/TweenEngine.h"
#include "tests/fixtures/modules/FixtureProbe.h"

using namespace velunta;

namespace {

const std::filesystem::path TEST_INSTALL = std::filesystem::path(VELUNTA_BUILD_INSTALL_DIR) / ".." / "test-install";

// Opened once per process and never closed, so the pointer stays good for every test. RTLD_GLOBAL
// offers the library's symbols to the modules opened after it. A failed open is remembered as
// null, which SetUp() turns into a test failure.
FixtureProbe* openProbe() {
    static FixtureProbe* probe = [] {
        auto path = TEST_INSTALL / "lib" / "libvelunta_fixture_probe.so";
        void* lib = dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (!lib)
            return static_cast<FixtureProbe*>(nullptr);
        auto fn = reinterpret_cast<FixtureProbe* (*)()>(dlsym(lib, "velunta_fixture_probe"));
        return fn ? fn() : nullptr;
    }();
    return probe;
}

// Declaration order matters: the loop holds the clock and the tween engine takes the loop, so each
// must be built after what it uses and destroyed before it.
struct ModuleTest : ::testing::Test {
    ManualClock clock;
    EventLoop loop { clock };
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    TweenEngine tweens { loop };
    std::optional<ModuleLoader> loader;
    FixtureProbe* probe = nullptr;
    // The host's side: the slot the module's root sits in.
    std::shared_ptr<Container> slot = std::make_shared<Container>();

    void SetUp() override {
        probe = openProbe();
        ASSERT_NE(probe, nullptr) << "fixture probe missing under " << TEST_INSTALL;
        *probe = FixtureProbe {};
        // These are plain pointers to members of this fixture, so they must not outlive the test;
        // TearDown() clears them.
        Platform::get().loop = &loop;
        Platform::get().stage = stage.get();
        Platform::get().tweens = &tweens;
        loader.emplace(loop, stage.get(), TEST_INSTALL);
        stage->addChild(slot);
    }
    void TearDown() override {
        // The loader goes first, while the Platform pointers still lead to live objects.
        loader.reset();
        Platform::get() = Platform {};
    }

    // One frame of 1000/30 ms.
    void frame() {
        // 1000/30 is not a whole number of milliseconds, so three frames share 100 ms as 33 + 33 +
        // 34. Thirty frames then make exactly 1000 ms, with no drift.
        static const int64_t steps[3] = { 33, 33, 34 };
        clock.advance(steps[loop.turnCount() % 3]);
        loop.runTurn();
    }
    // Runs whole frames, so it can pass the end a little: 500 ms is exactly 15 frames, but 50 ms
    // takes two frames and 66 or 67 ms.
    void runMs(int64_t ms) {
        int64_t end = clock.nowMs() + ms;
        while (clock.nowMs() < end)
            frame();
    }
    // Turns until the worker has answered and its completion has run (the clock held meanwhile).
    void settle() {
        // The limit on tries makes a stuck worker fail the assertion below instead of hanging the
        // test. That assertion leaves only settle(), not the test that called it.
        for (int i = 0; i < 2000 && loop.pendingAsync() > 0; ++i) {
            loop.waitForPost(5);
            loop.runTurn();
        }
        ASSERT_EQ(loop.pendingAsync(), 0);
        // One more turn, because the loaded notice comes a turn after the one that starts the
        // module.
        loop.runTurn();
    }
    // The fixtures need nothing of the run but their root and scope.
    ModuleHandlePtr open(const std::string& key, bool withContext = true) {
        // The root is on the display before load() is called, and the handle comes back before any
        // module code runs, so callers can still attach callbacks and listeners. Without a context
        // the factory stays empty, which is how the last failure row makes "busy" fail.
        auto root = std::make_shared<Container>();
        slot->addChild(root);
        ModuleContextFactory makeContext;
        if (withContext)
            makeContext = [this](Container& r, ModuleScope& s) {
                return std::make_shared<ModuleContext>(r, s, services);
            };
        return loader->load(key, root, makeContext);
    }
    ModuleServices services;
    bool libraryMapped(const std::string& key) {
        // RTLD_NOLOAD gives a handle only if the library is already mapped, but it also adds a
        // reference. Without the dlclose() the check itself would keep the library open.
        void* lib = dlopen(loader->pathOf(key).c_str(), RTLD_NOW | RTLD_NOLOAD);
        if (lib)
            dlclose(lib);
        return lib != nullptr;
    }
    void click() {
        stage->pointerDown(5, 5);
        stage->pointerUp(5, 5);
    }
};

} // namespace

TEST_F(ModuleTest, FailuresCarryTheirKindAndText) {
    struct Row {
        const char* key;
        ModuleError::Kind kind;
        const char* textHas;
        bool withContext { true };
    };
    const Row rows[] = {
        { "belum_ada", ModuleError::Kind::Missing, "file missing: modules/belum_ada.so" },
        { "../lib/libvelunta_fixture_probe", ModuleError::Kind::BadKey, "invalid module key" },
        { "busy.so", ModuleError::Kind::BadKey, "invalid module key" },
        { "", ModuleError::Kind::BadKey, "invalid module key" },
        { "notlib", ModuleError::Kind::LoadFailed, "notlib.so" },
        { "truncated", ModuleError::Kind::LoadFailed, "truncated.so" },
        { "noentry", ModuleError::Kind::NoEntry, "velunta_module_entry" },
        { "oldabi", ModuleError::Kind::VersionMismatch, "module ABI version 3, host expects 2" },
        { "thrower", ModuleError::Kind::StartFailed, "fixture refused to start" },
        { "busy", ModuleError::Kind::StartFailed, "no module context", false },
    };
    // The probe is not reset between rows, so the counts checked after the loop are totals over
    // all ten.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.key);
        auto h = open(r.key, r.withContext);
        std::optional<ModuleError> error;
        bool loaded = false;
        // Attached after load() has returned, which works only because even an invalid key is
        // reported in a later turn.
        h->setOnError([&](const ModuleError& e) { error = e; });
        h->setOnLoaded([&] { loaded = true; });
        EXPECT_FALSE(error); // never in the same turn as load()
        settle();
        // Fifteen more frames, in which a tick left behind by a failed start would show up in
        // frameCalls.
        runMs(500);
        ASSERT_TRUE(error);
        EXPECT_EQ(error->kind, r.kind);
        EXPECT_NE(error->text.find(r.textHas), std::string::npos) << error->text;
        EXPECT_FALSE(loaded);
        EXPECT_EQ(h->state(), ModuleHandle::State::Failed);
        EXPECT_TRUE(h->isReleased());
        EXPECT_EQ(h->root()->parent(), nullptr);
        EXPECT_EQ(h->root()->numChildren(), 0);
    }
    // The thrower's tick never ran after its failed start, the old module was never started, and
    // every library that did open is closed again.
    EXPECT_EQ(probe->entries, 1);
    EXPECT_EQ(probe->frameCalls, 0);
    EXPECT_FALSE(libraryMapped("thrower"));
    EXPECT_FALSE(libraryMapped("oldabi"));
    EXPECT_FALSE(libraryMapped("noentry"));
    EXPECT_FALSE(libraryMapped("busy"));
}

TEST_F(ModuleTest, ModuleCodeRunsBeforeTheLoadedNoticeWhichComesInALaterTurn) {
    auto h = open("busy");
    int loaded = 0;
    int entriesAtLoaded = -1;
    h->setOnLoaded([&] {
        ++loaded;
        entriesAtLoaded = probe->entries;
    });
    EXPECT_EQ(probe->entries, 0); // nothing runs inside load()
    // Turns are run by hand here because settle() adds a turn of its own, which would deliver the
    // notice and hide the Started state.
    for (int i = 0; i < 2000 && probe->entries == 0; ++i) {
        loop.waitForPost(5);
        loop.runTurn();
    }
    ASSERT_EQ(probe->entries, 1);
    EXPECT_EQ(h->state(), ModuleHandle::State::Started);
    EXPECT_EQ(loaded, 0);
    loop.runTurn();
    EXPECT_EQ(loaded, 1);
    EXPECT_EQ(entriesAtLoaded, 1);
    EXPECT_EQ(h->state(), ModuleHandle::State::Loaded);
    EXPECT_NE(h->root()->getChildByName("busy"), nullptr);
    h->unload();
}

TEST_F(ModuleTest, CancelDropsAPendingLoadWithoutCallingIntoIt) {
    auto h = open("busy");
    bool noticed = false;
    h->setOnLoaded([&] { noticed = true; });
    h->setOnError([&](const ModuleError&) { noticed = true; });
    h->unload();
    EXPECT_EQ(h->root()->parent(), nullptr);
    // Any answer from the worker comes in here, after the unload, and must be dropped.
    settle();
    runMs(1000);
    EXPECT_FALSE(noticed);
    EXPECT_EQ(probe->entries, 0);
    EXPECT_FALSE(libraryMapped("busy"));

    // A second open while the first loads: only the second ever runs.
    auto first = open("busy");
    auto second = open("exiter");
    // Far beyond the 9 frames that 300 ms gives, so the module stays open. Zero would make it exit
    // from its entry.
    probe->exitAtFrame = 1000;
    first->unload();
    settle();
    runMs(300);
    EXPECT_EQ(probe->entries, 1);
    EXPECT_EQ(second->state(), ModuleHandle::State::Loaded);
    // "busy" counts timer calls when it runs, so zero shows that the one entry was the second
    // module's.
    EXPECT_EQ(probe->timerCalls, 0);
    second->unload();
}

TEST_F(ModuleTest, UnloadStopsEverythingThenDestroysObjectsThenClosesTheLibrary) {
    auto h = open("busy");
    std::string unloadError;
    h->setOnUnloadError([&](const std::string& e) { unloadError = e; });
    settle();
    runMs(1000);
    click();
    ASSERT_EQ(h->state(), ModuleHandle::State::Loaded);
    // 1000 ms is 30 frames, so the limits of 20 leave some slack for start-up.
    EXPECT_GT(probe->timerCalls, 5);
    EXPECT_GT(probe->frameCalls, 20);
    EXPECT_GT(probe->tweenCalls, 20);
    EXPECT_GT(probe->clipScriptCalls, 20);
    EXPECT_EQ(probe->stageCalls, 1);
    EXPECT_EQ(probe->objectsAlive, 2); // the page object and the clip's placed marker
    EXPECT_EQ(tweens.runningCount(), 1);

    // No turn ends between this call and runCompletions(), so the checks in between see only what
    // unload() does by itself.
    h->unload();
    // At once: the root is off the display and nothing of the module runs any more.
    EXPECT_EQ(h->root()->parent(), nullptr);
    EXPECT_EQ(tweens.runningCount(), 0);
    // A copy, not a reference: the counters must stay at these values through the ten seconds and
    // the click that follow.
    FixtureProbe before = *probe;
    loop.runCompletions(); // the end of a turn: objects destroyed, library closed
    EXPECT_TRUE(h->isReleased());
    EXPECT_EQ(probe->objectsAlive, 0);
    EXPECT_FALSE(libraryMapped("busy"));

    // Long enough for a forgotten timer, tween or frame handler to fire; the click does the same
    // for a stage listener.
    runMs(10000);
    click();
    EXPECT_EQ(probe->timerCalls, before.timerCalls);
    EXPECT_EQ(probe->frameCalls, before.frameCalls);
    EXPECT_EQ(probe->tweenCalls, before.tweenCalls);
    EXPECT_EQ(probe->clipScriptCalls, before.clipScriptCalls);
    EXPECT_EQ(probe->stageCalls, before.stageCalls);
    EXPECT_EQ(h->scope().activeTimers() + h->scope().activeFrameHandlers() + h->scope().activeStageListeners(), 0);
    EXPECT_EQ(unloadError, "");
    h->unload(); // idempotent
}

// The host unloads inside the module's own sending of its exit event; the module's code is still
// on the stack, so its objects and library must outlive that call and go at the end of the turn.
TEST_F(ModuleTest, ExitEventFromModuleCodeUnloadsAtOnceAndFreesAfterTheDispatch) {
    struct Row {
        const char* what;
        int exitAtFrame;
        int fromScript;
    };
    const Row rows[] = {
        { "from its tick", 5, 0 },
        { "from a clip's frame script", 5, 1 },
        { "from its entry", 0, 0 },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        *probe = FixtureProbe {};
        probe->exitAtFrame = r.exitAtFrame;
        probe->exitFromScript = r.fromScript;
        auto h = open("exiter");
        int exits = 0;
        bool loaded = false;
        bool releasedDuringDispatch = true;
        h->setOnLoaded([&] { loaded = true; });
        // Attached after open(), yet in time for an exit sent from the entry, since the entry runs
        // in a later turn. The listener only borrows the handle; h owns it until the end of the
        // row.
        h->root()->addEventListener("VELUNTA_HOME", [&, raw = h.get()](Event&) {
            ++exits;
            raw->unload();
            releasedDuringDispatch = raw->isReleased();
        });
        settle();
        runMs(1000);
        EXPECT_EQ(exits, 1);
        EXPECT_FALSE(releasedDuringDispatch);
        EXPECT_EQ(probe->callsAfterExit, 1); // it touched its own objects after the send, safely
        EXPECT_EQ(h->state(), ModuleHandle::State::Unloaded);
        EXPECT_TRUE(h->isReleased());
        EXPECT_EQ(probe->objectsAlive, 0);
        EXPECT_FALSE(libraryMapped("exiter"));
        EXPECT_EQ(loaded, r.exitAtFrame != 0); // an exit during the entry: no loaded notice ever
    }
}

TEST_F(ModuleTest, HundredsOfOpenCloseCyclesLeaveNothingBehind) {
    int loadedNotices = 0;
    for (int cycle = 0; cycle < 300; ++cycle) {
        auto h = open("busy");
        h->setOnLoaded([&] { ++loadedNotices; });
        settle();
        frame();
        frame();
        h->unload();
        // Taken after the unload but before the next turn, so a single late call in either of the
        // two frames below breaks the match.
        FixtureProbe before = *probe;
        frame();
        ASSERT_TRUE(h->isReleased());
        ASSERT_EQ(probe->objectsAlive, 0);
        frame();
        ASSERT_EQ(probe->frameCalls, before.frameCalls);
        ASSERT_EQ(probe->clipScriptCalls, before.clipScriptCalls);
    }
    EXPECT_EQ(loadedNotices, 300);
    // The probe is not reset between cycles, so this is one entry for each of the 300.
    EXPECT_EQ(probe->entries, 300);
    EXPECT_EQ(slot->numChildren(), 0);
    EXPECT_EQ(tweens.runningCount(), 0);
    EXPECT_FALSE(libraryMapped("busy"));
}

TEST(ModuleScope, RefusesWorkAfterCloseAndClosesLateAdoptions) {
    ManualClock clock;
    EventLoop loop(clock);
    Stage stage;
    ModuleScope scope(loop, &stage);
    struct Thing : Closeable {
        int closes = 0;
        void close() override { ++closes; }
    };
    struct Failing : Closeable {
        // One resource that throws must not keep the others from closing, and its text has to come
        // back in the string from close().
        void close() override { throw std::runtime_error("stuck channel"); }
    };
    int ran = 0;
    auto a = scope.adopt(std::make_shared<Thing>());
    scope.adopt(std::make_shared<Failing>());
    auto timer = scope.setTimeout(0, [&] { ++ran; });
    scope.clearTimeout(timer);
    // Still pending when the scope closes, unlike the timer above, which is cleared by its id.
    scope.setTimeout(10, [&] { ++ran; });
    std::string errors = scope.close();
    EXPECT_NE(errors.find("stuck channel"), std::string::npos); // reported, not thrown
    EXPECT_EQ(a->closes, 1);
    // Id 0 means the work was refused.
    EXPECT_EQ(scope.setTimeout(0, [&] { ++ran; }), 0u);
    EXPECT_EQ(scope.addFrameHandler([&] { ++ran; }), 0u);
    EXPECT_EQ(scope.addStageListener("click", [&](Event&) { ++ran; }), 0u);
    // A closed scope still hands the object back, but closes it at once, so a late resource is not
    // left open.
    auto late = scope.adopt(std::make_shared<Thing>());
    EXPECT_EQ(late->closes, 1);
    // Well past the 0 and 10 ms delays, so a timer that survived would run in this turn.
    clock.advance(100);
    loop.runTurn();
    EXPECT_EQ(ran, 0);
}

// Many handlers, each removing itself from inside its own call after its own number of turns (a
// page's pictures each fading in on a handler of its own): the others keep their turns and their
// order, and every callback is released once it has gone.
TEST(ModuleScope, HandlersRemoveThemselvesDuringTheDispatch) {
    ManualClock clock;
    EventLoop loop(clock);
    ModuleScope scope(loop, nullptr);
    constexpr int N = 40;
    std::vector<int> runs(N, 0);
    std::vector<int> order;
    // Each handler keeps a copy, so the use count is 41 with all 40 registered and returns to 1
    // only when every callback has been destroyed.
    auto alive = std::make_shared<int>(0);
    // Sized in advance because the handlers capture it by reference and look up their own id when
    // they run, after the loop has filled it.
    std::vector<ModuleScope::Id> ids(N);
    for (int i = 0; i < N; ++i)
        ids[i] = scope.addFrameHandler([&, i, keep = alive] {
            order.push_back(i);
            if (++runs[i] == 1 + i % 5)
                scope.removeFrameHandler(ids[i]);
        });
    // Handler i lives for 1 + i % 5 turns: handler 7 runs in turns 1 to 3. Turn 3 expects the 24
    // handlers whose i % 5 is at least 2, and turn 6 expects none.
    for (int turn = 1; turn <= 6; ++turn) {
        order.clear();
        loop.runTurn();
        std::vector<int> expected;
        for (int i = 0; i < N; ++i)
            if (turn <= 1 + i % 5)
                expected.push_back(i);
        EXPECT_EQ(order, expected) << "turn " << turn;
    }
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(runs[i], 1 + i % 5) << i;
    EXPECT_EQ(scope.activeFrameHandlers(), 0);
    EXPECT_EQ(alive.use_count(), 1) << "a removed handler's captures are released";
}

TEST_F(ModuleTest, AHandleDroppedFromInsideModuleCodeStillFreesAfterTheDispatch) {
    probe->exitAtFrame = 3;
    auto h = open("exiter");
    // Held separately because the listener empties h, and the root is still checked afterwards.
    auto root = h->root();
    root->addEventListener("VELUNTA_HOME", [&](Event&) { h.reset(); }); // no unload() call
    settle();
    runMs(500);
    EXPECT_FALSE(h);
    EXPECT_EQ(probe->callsAfterExit, 1);
    EXPECT_EQ(probe->objectsAlive, 0);
    EXPECT_EQ(root->parent(), nullptr);
    EXPECT_FALSE(libraryMapped("exiter"));
    // The exit came in the third tick, and none of the later frames reached the module.
    EXPECT_EQ(probe->frameCalls, 3);
}
