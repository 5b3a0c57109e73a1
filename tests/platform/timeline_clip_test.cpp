/*
 * Pins down how a Clip plays its timeline: the order its frame scripts run in, its pace on the
 * loop clock, when placed children are made and dropped, and how keys set their poses.
 * TimelineBuilder collects labels, scripts, placements and keys, and build() gives a timeline that
 * several clips can share. A new clip has entered no frame until its first tick, go-to or run()
 * moves the playhead. Scripts write to logs, so the checks cover order and repeats as well as the
 * final frame. ModuleLibrary is tested as a source of clips by class name.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/timeline/Clip.h"
#include "platform/timeline/ModuleLibrary.h"
#include "platform/timeline/TimelineBuilder.h"

using namespace velunta;

namespace {

// A clip whose frame scripts follow tiny programs: each script logs "<frame>", runs its steps
// ("stop", "play", "stop:N", "play:N", "stop:label", "next", "prev") and logs "<frame>." when it
// returns, so nesting shows in the log.
struct ScriptedClip {
    std::vector<std::string> log;
    ClipPtr clip;

    // The frame scripts capture this, so the object must stay where it was built for as long as
    // its clip can run. The "middle" label is left out of short clips because the builder refuses
    // a label past the last frame.
    ScriptedClip(int frames, std::map<int, std::string> programs) {
        TimelineBuilder b(frames);
        b.label(1, "start");
        if (frames >= 3)
            b.label(3, "middle");
        for (int f = 1; f <= frames; ++f) {
            // Frames without a program still get a script, so each arrival shows in the log.
            // Asking count() first keeps the lookup from adding empty entries to the map.
            std::string prog = programs.count(f) ? programs[f] : "";
            b.script(f, [this, f, prog](Clip& c) {
                log.push_back(std::to_string(f));
                std::istringstream in(prog);
                std::string step;
                while (in >> step)
                    perform(c, step);
                // Written only after the steps have returned. Scripts run by a go-to inside them
                // therefore appear between "1" and "1.", as in "1 4 4. 1.".
                log.push_back(std::to_string(f) + ".");
            });
        }
        clip = std::make_shared<Clip>(b.build());
    }

    // Serves both scripts and the outside actions of a test row, so the two use the same step
    // words. A word it does not know does nothing.
    static void perform(Clip& c, const std::string& step) {
        auto colon = step.find(':');
        std::string verb = step.substr(0, colon);
        std::string arg = colon == std::string::npos ? "" : step.substr(colon + 1);
        // The first character decides: "stop:4" goes to a frame number and "stop:middle" to a
        // label. A label that starts with a digit could not be reached this way. The cast is
        // needed because isdigit is undefined for negative char values.
        bool number = !arg.empty() && std::isdigit(static_cast<unsigned char>(arg[0]));
        if (verb == "stop" && arg.empty())
            c.stop();
        else if (verb == "play" && arg.empty())
            c.play();
        else if (verb == "stop")
            number ? c.gotoAndStop(std::stoi(arg)) : c.gotoAndStop(arg);
        else if (verb == "play")
            number ? c.gotoAndPlay(std::stoi(arg)) : c.gotoAndPlay(arg);
        else if (verb == "next")
            c.nextFrame();
        else if (verb == "prev")
            c.prevFrame();
    }

    std::string joined() const {
        std::string s;
        for (auto& e : log)
            s += (s.empty() ? "" : " ") + e;
        return s;
    }
};

} // namespace

// The order in which frame scripts run: pages are built and torn down by them.
TEST(ClipScripts, GoToAndScriptOrder) {
    struct Row {
        const char* what;
        int frames;
        std::map<int, std::string> programs;
        const char* actions; // "tick" or a script step performed from outside, space separated
        const char* log;
        int frame;
        bool playing;
    };
    // Take the row with "play:3" on frame 1 of 4. Entering 1 jumps to 3 inside the script and logs
    // "1 3 3. 1."; the next tick enters 4; the last wraps to 1, which jumps to 3 again, so the
    // clip ends on 3 and still plays. In the label row the second "stop:middle" logs nothing
    // because the clip is already there, and the unknown label leaves it on 3.
    const Row rows[] = {
        { "plays on and wraps to frame 1", 3, {}, "tick tick tick", "1 1. 2 2. 3 3. 1 1.", 1, true },
        { "stop in a script halts on its frame", 3, { { 2, "stop" } }, "tick tick tick", "1 1. 2 2.", 2, false },
        { "go-to-and-stop in a script runs the target's script right then, once", 4, { { 1, "stop:4" } },
          "tick tick", "1 4 4. 1.", 4, false },
        { "nested go-tos run each script once, innermost last", 4, { { 1, "stop:2" }, { 2, "stop:3" } },
          "tick", "1 2 3 3. 2. 1.", 3, false },
        { "go-to the current frame from its own script runs nothing again", 3, { { 2, "stop:2" } },
          "tick tick", "1 1. 2 2.", 2, false },
        { "go-to-and-play in a script plays on from the target", 4, { { 1, "play:3" } }, "tick tick",
          "1 3 3. 1. 4 4. 1 3 3. 1.", 3, true },
        { "a stop after a go-to in the same script stops on the target", 3, { { 1, "play:3 stop" } }, "tick",
          "1 3 3. 1.", 3, false },
        { "go-to by label from outside", 3, { { 1, "stop" } }, "stop:middle stop:middle stop:nope", "1 1. 3 3.", 3,
          false },
        { "frame numbers are clamped", 3, { { 1, "stop" } }, "stop:99 stop:0", "1 1. 3 3. 1 1.", 1, false },
        { "next and prev stop at the ends", 3, { { 1, "stop" } }, "prev next next next prev", "1 1. 2 2. 3 3. 2 2.",
          2, false },
        { "a go-to back from a later script re-enters (pages are rebuilt)", 3, { { 1, "stop" }, { 2, "stop:1" } },
          "stop:2", "1 1. 2 1 1. 2.", 1, false },
        { "a one-frame clip never re-enters its frame", 1, {}, "tick tick", "1 1.", 1, true },
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        ScriptedClip s(r.frames, r.programs);
        // This comes on top of the row's own actions, so "tick tick tick" on three frames makes
        // four moves: 1, 2, 3 and back to 1.
        s.clip->tick(); // enters frame 1
        std::istringstream in(r.actions);
        std::string a;
        while (in >> a) {
            if (a == "tick")
                s.clip->tick();
            else
                ScriptedClip::perform(*s.clip, a);
        }
        EXPECT_EQ(s.joined(), r.log);
        EXPECT_EQ(s.clip->currentFrame(), r.frame);
        EXPECT_EQ(s.clip->isPlaying(), r.playing);
    }
}

TEST(ClipScripts, InstanceScriptsReplaceTimelineScriptsAndCloseSilencesAll) {
    ScriptedClip s(3, {});
    std::vector<std::string> mine;
    // Takes the place of the timeline's script for frame 2 on this clip, which is why the log
    // below has no "2".
    s.clip->addFrameScript(2, [&] { mine.push_back("mine 2"); });
    s.clip->addFrameScript(4, [&] { mine.push_back("out of range"); }); // not folded onto frame 3
    s.clip->tick();
    s.clip->tick();
    EXPECT_EQ(s.joined(), "1 1.");
    EXPECT_EQ(mine, std::vector<std::string> { "mine 2" });
    s.clip->gotoAndStop(3);
    // Still one entry after frame 3: the script asked for on frame 4 has not run there.
    EXPECT_EQ(mine.size(), 1u);
    s.clip->gotoAndStop(2);
    EXPECT_EQ(s.clip->currentLabel(), "start"); // nearest label before frame 2

    // From here on tick, go-to and play must all be without effect: the clip stays on frame 2,
    // stopped, and the log does not grow.
    s.clip->close();
    s.clip->tick();
    s.clip->gotoAndStop(1);
    s.clip->play();
    EXPECT_EQ(s.joined(), "1 1. 3 3.");
    EXPECT_EQ(s.clip->currentFrame(), 2);
    EXPECT_FALSE(s.clip->isPlaying());
}

TEST(ClipScripts, AThrowingScriptIsAbsorbed) {
    TimelineBuilder b(2);
    b.script(1, [](Clip&) { throw std::runtime_error("authored bug"); });
    auto clip = std::make_shared<Clip>(b.build());
    EXPECT_NO_THROW(clip->tick());
    // The exception must not leave the clip stuck either: the next tick moves on to frame 2 as
    // usual.
    clip->tick();
    EXPECT_EQ(clip->currentFrame(), 2);
}

// Runs at the stage rate: one frame per turn in which 1000/30 ms have passed, never more.
TEST(ClipScripts, AdvancesAtTheStageRateOnTheLoopClock) {
    ManualClock clock;
    EventLoop loop(clock);
    ScriptedClip s(100, {});
    s.clip->run(loop);
    EXPECT_EQ(s.clip->currentFrame(), 1); // frame 1 entered at once
    // The six steps add up to 200 ms, six frames at 30 a second, so the clip goes from 1 to 7. As
    // a turn moves one frame at most, each of the six must have moved one, including those of only
    // 33 ms.
    for (int64_t step : { 33, 33, 34, 33, 33, 34 }) {
        clock.advance(step);
        loop.runTurn();
    }
    EXPECT_EQ(s.clip->currentFrame(), 7);
    clock.advance(10);
    loop.runTurn(); // not a frame's time yet
    EXPECT_EQ(s.clip->currentFrame(), 7);
    clock.advance(500); // a long stall moves one frame, not fifteen
    loop.runTurn();
    EXPECT_EQ(s.clip->currentFrame(), 8);
    clock.advance(32); // and counts the rate afresh from there
    loop.runTurn();
    EXPECT_EQ(s.clip->currentFrame(), 8);
    // 32 + 1 = 33 ms since the last move is enough for a frame, just as the 33 ms steps above
    // were.
    clock.advance(1);
    loop.runTurn();
    EXPECT_EQ(s.clip->currentFrame(), 9);
    // Closing also ends the playing that run() began, so a full second on the clock moves nothing.
    s.clip->close();
    clock.advance(1000);
    loop.runTurn();
    EXPECT_EQ(s.clip->currentFrame(), 9);
}

TEST(ClipSpans, ObjectsLiveOverTheirSpanAndAreFoundByName) {
    TimelineBuilder b(6);
    int made = 0;
    auto factory = [&made] {
        ++made;
        return std::make_shared<Container>();
    };
    // Both ends of a span are included: "btn_lanjut" exists on frames 3 and 4 and is gone on 5.
    b.place("back", 1, 6, factory);
    b.place("btn_lanjut", 3, 4, factory);
    b.place("front", 2, 6, factory);
    DisplayObject* seenByScript = nullptr;
    b.script(3, [&](Clip& c) { seenByScript = c.getChildByName("btn_lanjut"); });
    auto clip = std::make_shared<Clip>(b.build());
    auto names = [&] {
        std::string s;
        for (auto& c : clip->children())
            s += c->name() + " ";
        return s;
    };

    clip->tick();
    EXPECT_EQ(names(), "back ");
    clip->tick();
    // On frame 3 now. "front" was made on frame 2, before "btn_lanjut", and yet must come after it
    // in the child list.
    clip->tick();
    EXPECT_EQ(names(), "back btn_lanjut front "); // z order as placed, not as made
    EXPECT_EQ(seenByScript, clip->getChildByName("btn_lanjut")); // made before the script ran
    DisplayObject* btn = clip->getChildByName("btn_lanjut");
    clip->tick();
    EXPECT_EQ(clip->getChildByName("btn_lanjut"), btn); // same object inside its span
    clip->tick();
    EXPECT_EQ(names(), "back front ");
    // One each so far: "back" on frame 1, "front" on 2 and "btn_lanjut" on 3.
    EXPECT_EQ(made, 3);
    clip->gotoAndStop(4); // re-entering the span makes it again
    EXPECT_EQ(names(), "back btn_lanjut front ");
    // Only the button is made anew. Frame 4 lies within the spans of "back" and "front", so they
    // keep their objects.
    EXPECT_EQ(made, 4);
    clip->gotoAndStop(1);
    EXPECT_EQ(names(), "back ");
}

TEST(ClipSpans, KeyframesInterpolateLinearOrEased) {
    TimelineBuilder b(21);
    // A key sets only the values it names, and its ease shapes the stretch that leaves it. The
    // first stretch, from 1 to 11, is therefore linear, and StrongIn applies from 11 to 21.
    b.place("box", 1, 21, [] { return std::make_shared<DisplayObject>(); })
        .key(1, { .x = 0, .alpha = 0 })
        .key(11, { .x = 100, .scaleX = 2, .scaleY = 2, .rotation = 90 }, Ease::StrongIn)
        .key(21, { .x = 200, .alpha = 0.5f });
    auto clip = std::make_shared<Clip>(b.build());
    clip->tick();
    DisplayObject* box = clip->getChildByName("box");
    ASSERT_TRUE(box);
    EXPECT_FLOAT_EQ(box->x(), 0);
    // Half way, as (6 - 1) / (11 - 1) = 0.5.
    clip->gotoAndStop(6);
    EXPECT_FLOAT_EQ(box->x(), 50);      // linear half way
    EXPECT_FLOAT_EQ(box->alpha(), 0);   // carried: the second key sets no alpha
    EXPECT_FLOAT_EQ(box->scaleX(), 2);  // the first key set no scale: the later key's value holds
    clip->gotoAndStop(16);
    // Strong-in is a fifth power and 0.5 to the fifth is 0.03125, so x is 103.125. Alpha climbs
    // from the carried 0 towards 0.5 by the same share.
    EXPECT_FLOAT_EQ(box->x(), 100 + 100 * 0.03125f); // strong-in half way
    EXPECT_NEAR(box->alpha(), 0.5 * 0.03125, 1e-6);
    EXPECT_FLOAT_EQ(box->rotation(), 90);
    clip->gotoAndStop(21);
    EXPECT_FLOAT_EQ(box->x(), 200);
}

TEST(ClipSpans, NestedClipsEnterWithTheirSpanAndAdvanceWithTheirParent) {
    std::vector<std::string> log;
    TimelineBuilder inner(3);
    inner.script(1, [&](Clip&) { log.push_back("inner 1"); });
    inner.script(3, [&](Clip& c) {
        log.push_back("inner 3");
        c.stop();
    });
    // Built once and shared; the factory below makes a new clip on it for each entry into the
    // span.
    auto innerTimeline = inner.build();
    TimelineBuilder outer(5);
    outer.place("anim", 2, 5, [&] { return std::make_shared<Clip>(innerTimeline); });
    outer.script(2, [&](Clip&) { log.push_back("outer 2"); });
    auto clip = std::make_shared<Clip>(outer.build());

    clip->tick();
    clip->tick(); // outer enters 2: the nested clip is made and enters its frame 1 first
    EXPECT_EQ(log, (std::vector<std::string> { "inner 1", "outer 2" }));
    auto* anim = static_cast<Clip*>(clip->getChildByName("anim"));
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->currentFrame(), 1);
    clip->tick();
    // The outer clip is on 4 now and the nested one, which started on outer frame 2, is on its own
    // frame 3.
    clip->tick();
    EXPECT_EQ(anim->currentFrame(), 3);
    EXPECT_EQ(log.back(), "inner 3");
    clip->stop();
    // Closing the parent closes the clips inside it. The check through the raw pointer also relies
    // on close() leaving the children in place.
    clip->close();
    EXPECT_TRUE(anim->isClosed());
}

// An authored scene's poses and depth order are a function of the frame alone: playing there,
// jumping there from before or after, and starting there all show the same thing.
TEST(ClipSpans, AFrameLooksTheSameHoweverThePlayheadCameThere) {
    TimelineBuilder b(60);
    auto obj = [] { return std::make_shared<DisplayObject>(); };
    b.place("kartu", 10, 50, obj)
        .layer(2)
        .key(10, { .x = 900, .alpha = 0 }, Ease::StrongOut)
        .key(25, { .x = 600, .alpha = 1 })
        .key(40, { .rotation = 10 }, Ease::BackOut) // rotation is first keyed here: 10 before it too
        .key(50, { .rotation = -10, .alpha = 0 })
        .key(40, { .y = 20 }); // adds to the key on 40, whose ease stays
    b.place("langit", 1, 60, obj).layer(0).key(1, { .alpha = 0 }).key(30, { .alpha = 1 });
    b.place("daun", 5, 60, obj).layer(1);
    // With tracks() a property runs between just the keys that name it, so y goes straight from 5
    // to 50 past the rotation keys at 20 and 35. Without it a key that leaves a property out
    // carries the value on, as alpha does at the second key of the box test.
    b.place("daun_ayun", 5, 60, obj)
        .layer(1)
        .tracks() // the sway and the slow fall overlap
        .key(5, { .y = 0, .rotation = -5 }, Ease::SineInOut)
        .key(20, { .rotation = 5 }, Ease::SineInOut)
        .key(35, { .rotation = -5 }, Ease::SineInOut)
        .key(50, { .y = 30, .rotation = 5 })
        .key(5, { .x = 0 }, Ease::Linear) // its own ease: y and the rotation keep theirs
        .key(50, { .x = 90 });
    {
        TimelineBuilder h(60);
        // The hold keeps x at 90 up to frame 52, and the move to 0 takes only 52 to 58, which puts
        // frame 55 half way at 45. Without the hold x would start sliding at 20 and be near 43 on
        // frame 40.
        h.place("turun", 1, 60, obj)
            .tracks()
            .key(1, { .x = 0, .alpha = 1 })
            .key(20, { .x = 90 })
            .hold(52, { &Pose::x })
            .key(58, { .x = 0 });
        auto held = std::make_shared<Clip>(h.build());
        held->gotoAndStop(40);
        EXPECT_FLOAT_EQ(held->getChildByName("turun")->x(), 90) << "held until 52";
        held->gotoAndStop(55);
        EXPECT_FLOAT_EQ(held->getChildByName("turun")->x(), 45);
        EXPECT_FLOAT_EQ(held->getChildByName("turun")->alpha(), 1);
    }
    b.place("judul", 2, 30, obj).layer(2).key(2, { .scaleX = 0.2f, .scaleY = 0.2f }, Ease::BackOut).key(12, { .scaleX = 1, .scaleY = 1 });
    auto timeline = b.build();

    // All that is compared of a child. The comparison is exact, with no tolerance, so a pose has
    // to come from the frame number; adding up steps while playing could differ in the last bits.
    struct Look {
        std::string name;
        float x, y, sx, sy, r, a;
        bool operator==(const Look&) const = default;
    };
    auto look = [](const Clip& c) {
        std::vector<Look> out;
        for (auto& o : c.children())
            out.push_back({ o->name(), o->x(), o->y(), o->scaleX(), o->scaleY(), o->rotation(), o->alpha() });
        return out;
    };
    auto played = std::make_shared<Clip>(timeline);
    auto jumper = std::make_shared<Clip>(timeline);
    jumper->gotoAndStop(60);
    for (int n = 1; n <= 60; ++n) {
        SCOPED_TRACE("frame " + std::to_string(n));
        played->tick();
        ASSERT_EQ(played->currentFrame(), n);
        auto fresh = std::make_shared<Clip>(timeline);
        fresh->gotoAndStop(n);
        // The detour is never n itself and visits each of the 60 frames once over the loop, so n
        // is reached both from before and from after: n = 1 comes from 38, n = 2 from 15 and n =
        // 60 from 1.
        jumper->gotoAndStop((n * 37) % 60 + 1); // from somewhere else...
        jumper->gotoAndStop(n);                // ...to n
        EXPECT_TRUE(look(*played) == look(*fresh));
        EXPECT_TRUE(look(*jumper) == look(*fresh));
    }
    auto fresh = std::make_shared<Clip>(timeline);
    // By frame 45 "judul" has left, its span ending on 30, so four children remain.
    fresh->gotoAndStop(45);
    std::string order;
    for (auto& o : fresh->children())
        order += o->name() + " ";
    EXPECT_EQ(order, "langit daun daun_ayun kartu ") << "by layer, then as placed";
    auto* ayun = fresh->getChildByName("daun_ayun");
    EXPECT_NEAR(ayun->y(), 30 * easeProgress(Ease::SineInOut, 40.0 / 45), 1e-4)
        << "y moves between the keys that set it, whatever lies between";
    // Between the rotation keys at 35 and 50 the playhead has done 10 of 15 frames, on the way
    // from -5 to 5.
    EXPECT_NEAR(ayun->rotation(), -5 + 10 * easeProgress(Ease::SineInOut, 10.0 / 15), 1e-4);
    // Linear from 0 to 90 over frames 5 to 50: 90 * 40 / 45 = 80.
    EXPECT_FLOAT_EQ(ayun->x(), 80);
    // Past the last key, at 50, a value simply holds.
    fresh->gotoAndStop(55);
    EXPECT_FLOAT_EQ(ayun->y(), 30);
    fresh->gotoAndStop(45);
    // Looked up only now because frame 55 lies past the end of its span, so coming back to 45 made
    // a new object.
    auto* kartu = fresh->getChildByName("kartu");
    EXPECT_FLOAT_EQ(kartu->x(), 600);
    EXPECT_FLOAT_EQ(kartu->y(), 20);
    // Back-out overshoots: half way from 40 to 50 it has covered 1.0876975 of the turn from 10 to
    // -10, which gives about -11.75, beyond the final key.
    EXPECT_NEAR(kartu->rotation(), 10 - 20 * 1.0876975, 1e-4);
    fresh->gotoAndStop(12);
    EXPECT_FLOAT_EQ(kartu->rotation(), 10);
    EXPECT_FLOAT_EQ(kartu->y(), 20);
    EXPECT_EQ(fresh->getChildIndex(fresh->getChildByName("judul")), 4) << "placed after kartu on its layer";
    EXPECT_EQ(fresh->getChildIndex(fresh->getChildByName("kartu")), 3);
}

// Each mistake must throw from the call that makes it, without waiting for build(). Frame numbers
// out of range are refused here, while a playing clip clamps them in its go-tos.
TEST(TimelineBuilder, RefusesMistakesAtOnce) {
    auto obj = [] { return std::make_shared<DisplayObject>(); };
    EXPECT_THROW(TimelineBuilder(0), std::invalid_argument);
    TimelineBuilder b(5);
    EXPECT_THROW(b.label(6, "x"), std::invalid_argument);
    EXPECT_THROW(b.label(1, ""), std::invalid_argument);
    EXPECT_THROW(b.script(0, [](Clip&) {}), std::invalid_argument);
    EXPECT_THROW(b.place("a", 4, 2, obj), std::invalid_argument);
    EXPECT_THROW(b.place("a", 1, 2, nullptr), std::invalid_argument);
    // Frame 4 exists in this timeline but lies outside the object's span of 2 to 3, and the span
    // is what limits its keys.
    EXPECT_THROW(b.place("a", 2, 3, obj).key(4, {}), std::invalid_argument);
}

TEST(ModuleLibrary, MakesClipsByClassName) {
    ModuleLibrary lib;
    TimelineBuilder b(4);
    b.label(4, "akhir");
    lib.addClip("PopupItem", b.build());
    auto a = lib.createClip("PopupItem");
    auto c = lib.createClip("PopupItem");
    ASSERT_TRUE(a && c);
    // Each call makes a clip of its own, so moving one popup does not move another.
    EXPECT_NE(a, c);
    EXPECT_EQ(a->totalFrames(), 4);
    EXPECT_EQ(lib.createClip("Missing"), nullptr);
    // A class can also be registered with a factory in place of a timeline. If the factory throws,
    // the caller gets null, the same as for an unknown name.
    lib.addClip("Broken", [] () -> ClipPtr { throw std::runtime_error("no"); });
    EXPECT_EQ(lib.createClip("Broken"), nullptr);
    EXPECT_EQ(lib.createSound("Nothing"), nullptr);
}

// A form in the manner of the quizzes': a library clip placed on one frame of the module's
// timeline, resting stopped on frame 1, sent to a frame of its own by the parent's script, whose
// click handler (running inside the clip) moves the parent to a label whose frame drops the form.
// Every script runs once per arrival, and the clip lives until its handler has returned.
TEST(ClipSpans, ANestedFormMovesItsParentFromItsOwnClickHandler) {
    std::vector<std::string> log;
    ModuleLibrary lib;
    TimelineBuilder form(12);
    form.script(1, [&](Clip& c) {
        log.push_back("form rests");
        c.stop();
    });
    form.place("startBtn", 12, 12, [] { return std::make_shared<Container>(); });
    form.script(10, [&](Clip& c) {
        log.push_back("form closed");
        c.stop();
    });
    // Logs whether the clip is playing, which shows that gotoAndStop has already stopped it when
    // the frame's script runs.
    form.script(12, [&](Clip& c) { log.push_back("form open " + std::string(c.isPlaying() ? "playing" : "stopped")); });
    lib.addClip("loginMC_3", form.build());

    ClipPtr root;
    TimelineBuilder b(4);
    b.label(3, "soal").label(4, "ending");
    // A span of the single frame 2, so the parent's move to "soal" on frame 3 is what drops the
    // form.
    b.place("loginMC", 2, 2, [&]() -> DisplayObjectPtr { return lib.createClip("loginMC_3"); });
    b.place("jawaban", 3, 4, [] { return std::make_shared<Clip>(); });
    b.script(2, [&](Clip& c) {
        c.stop();
        log.push_back("identity");
        // The form was made and has run its own frame 1 before this script, so the log reads "form
        // rests", "identity", "form closed".
        static_cast<Clip*>(c.getChildByName("loginMC"))->gotoAndStop(10);
    });
    b.script(3, [&](Clip& c) {
        log.push_back("soal " + std::string(c.isPlaying() ? "playing" : "stopped"));
        c.stop();
    });
    b.script(4, [&](Clip&) { log.push_back("ending"); });
    root = std::make_shared<Clip>(b.build());
    root->tick();
    root->tick();
    auto* login = static_cast<Clip*>(root->getChildByName("loginMC"));
    ASSERT_NE(login, nullptr);
    EXPECT_EQ(login->currentFrame(), 10);
    login->gotoAndStop(12);
    // Watches the form's lifetime without prolonging it, so the test can tell when the clip has
    // really gone.
    std::weak_ptr<DisplayObject> alive = login->weak_from_this();
    DisplayObject* start = login->getChildByName("startBtn");
    ASSERT_NE(start, nullptr);
    bool stillThere = false;
    start->addEventListener(events::CLICK, [&](Event&) {
        // Frame 11 is outside the button's span, so this drops the button whose handler is
        // running. Frame 11 has no script and adds nothing to the log.
        login->gotoAndStop(11);
        root->gotoAndPlay("soal"); // the move plays on; the frame's script stops it
        // Read after both moves. The expired() test comes first so that login is not touched if
        // the clip has already gone.
        stillThere = !alive.expired() && login->currentFrame() == 11;
    });
    start->dispatchEvent(events::CLICK);
    EXPECT_TRUE(stillThere);
    EXPECT_TRUE(alive.expired()) << "the form goes with its frame once its handler has returned";
    EXPECT_EQ(root->currentFrame(), 3);
    EXPECT_FALSE(root->isPlaying());
    // The answer clip on frames 3 and 4 stays the same object across the move to "ending".
    DisplayObject* jawaban = root->getChildByName("jawaban");
    root->gotoAndStop("ending");
    EXPECT_EQ(root->getChildByName("jawaban"), jawaban);
    // Already on that frame, so its script does not run a second time and "ending" stands in the
    // log once.
    root->gotoAndStop("ending");
    EXPECT_EQ(log, (std::vector<std::string> { "form rests", "identity", "form closed", "form open stopped",
                                               "soal playing", "ending" }));
}
