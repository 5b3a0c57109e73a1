// The built module file as the shell opens it: left by the shell's button mid-play, mid-seek and
// in its last fade, many times over, it leaves nothing running and sends no exit event, and every
// opening starts at page 1.
#include <gtest/gtest.h>

#include "ContohRig.h"
#include "platform/module/ModuleHandle.h"
#include "platform/module/ModuleLoader.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

// Clicks the middle of the named object's bounds, found at any depth under root, so the press goes
// through the stage's own hit test. A missing name fails the test but returns only from this
// helper, not from its caller.
void clickOn(ContohRig& rig, Container& root, const char* name) {
    DisplayObject* o = root.childByNameDeep(name);
    ASSERT_NE(o, nullptr) << name;
    const Rect r = o->getBounds(nullptr);
    rig.clickAt({ r.x + r.width / 2, r.y + r.height / 2 });
}

} // namespace

// One rig, loader and context serve all twelve openings, so anything an earlier cycle left behind
// would meet the next one. The root, the exit list and the trace are new in each.
TEST(ContohModule, LeftAtAnyMomentItLeavesNothingAndOpensAfreshAtPage1) {
    ContohRig rig;
    ModuleLoader loader(rig.loop, rig.stage.get(), CONTOH_INSTALL_DIR);
    auto context = rig.services->contextFactory();
    enum class Where { Page1, Video, Seeking, LastFade };
    // Where each opening is left, and how long after it got there.
    const struct {
        Where where;
        double seconds;
    } cycles[] = { { Where::Page1, 0.1 },   { Where::Page1, 1.0 },  { Where::Video, 0 },
                   { Where::Video, 0.1 },   { Where::Video, 1.5 },  { Where::Seeking, 0.03 },
                   { Where::Seeking, 0.4 }, { Where::Video, 3.9 },  { Where::LastFade, 0.1 },
                   { Where::LastFade, 1.0 }, { Where::Seeking, 1.2 }, { Where::Video, 2.5 } };
    for (const auto& cycle : cycles) {
        // Place and delay in one number for the failure message: Seeking left after 0.4 s reads
        // 200.4.
        SCOPED_TRACE(static_cast<int>(cycle.where) * 100 + cycle.seconds);
        auto root = std::make_shared<Container>();
        rig.stage->addChild(root);
        std::vector<std::string> exits;
        // Listening starts before the load, so an exit event sent at any point of the cycle is
        // caught.
        for (const char* type : { "PAGE_MATERI_MENU", "VELUNTA_MATERI", "VELUNTA_HOME" })
            root->addEventListener(type, [&](Event& e) { exits.push_back(e.type); });
        TraceLines trace;
        auto module = loader.load("contoh_teks_lho", root, context);
        ASSERT_TRUE(rig.frameUntil([&] { return module->state() == ModuleHandle::State::Loaded; }, 100));
        ASSERT_NE(root->childByNameDeep("btn_mulai_video"), nullptr) << "page 1 at every opening";
        if (cycle.where != Where::Page1) {
            clickOn(rig, *root, "btn_mulai_video");
            ASSERT_TRUE(rig.frameUntil([&] { return root->childByNameDeep("btnLewati") != nullptr; }, 60));
        }
        if (cycle.where == Where::LastFade) {
            clickOn(rig, *root, "btnLewati");
            ASSERT_TRUE(rig.frameUntil([&] { return trace.has("CONTOH TOMBOL AKHIR"); }, 600));
            rig.frame();
            clickOn(rig, *root, "btn_mulai_observasi");
        }
        if (cycle.where == Where::Seeking) {
            rig.framesFor(0.5); // the metadata is in
            // The press is held through the unload, so the module is left in the middle of a drag.
            rig.stage->pointerDown(400, 680);
            rig.frame();
            rig.stage->pointerMove(700, 690);
        }
        rig.framesFor(cycle.seconds);
        // No frame runs between this move and the unload, so the module goes with its newest drag
        // step just delivered.
        if (cycle.where == Where::Seeking)
            rig.stage->pointerMove(900, 300);
        module->unload();
        // Sound and video must be gone when unload() returns; the release is checked one frame
        // later.
        EXPECT_TRUE(rig.mixer.playingSources().empty()) << "silent in the same step";
        EXPECT_TRUE(rig.roster.videos().empty());
        rig.frame();
        EXPECT_TRUE(module->isReleased());
        EXPECT_EQ(rig.loop.pendingAsync(), 0);
        // Ends the drag after the module has gone, so the next cycle does not begin with the
        // pointer down.
        rig.stage->pointerUp(900, 300);
        const size_t seen = trace.lines.size();
        rig.framesFor(1.5);
        EXPECT_EQ(trace.lines.size(), seen) << "nothing of the module runs after its unload";
        // Covers the time before the unload too: a last fade left after 1.0 s must not have sent
        // its event yet.
        EXPECT_TRUE(exits.empty());
        rig.stage->removeChild(root.get());
    }
}
