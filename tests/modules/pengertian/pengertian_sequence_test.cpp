/*
 * Runs the definition lesson as a sequence: page after page to the exit event, by the continue
 * button, with files missing, and closed in the middle. Pages are loaded through the fixture and
 * time is moved by frames or by runFor, while the exits list collects the events the lesson sends.
 * The tests count page containers and sound channels to show that a page left behind is gone and
 * silent. Late answers to old requests are delivered on purpose, to show that they have no effect.
 */
#include "LessonFixture.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

// Narration lengths the content pack holds at least (page 4, 7, 9, 10, 11: their pins).
const int64_t NARRATION_MS[12] = { 0, 22600, 25000, 15800, 12454, 15800, 11800, 28394, 18000, 16000, 18000, 33829 };

// Counts direct children whose name ends in the 10 characters of "_container" and has something in
// front of them. "M7_container" has 12 characters, so the comparison starts at 2 and matches.
int pageContainers(const Container& root) {
    int n = 0;
    for (int i = 0; i < root.numChildren(); ++i) {
        const std::string& name = root.childAt(i)->name();
        if (name.size() > 10 && name.compare(name.size() - 10, 10, "_container") == 0)
            ++n;
    }
    return n;
}

} // namespace

using PengertianSequence = LessonFixture;

TEST_F(PengertianSequence, PagesOneToElevenRunAloneAndTheLastSendsOneExitEvent) {
    open();
    for (int n = 1; n <= 11; ++n) {
        SCOPED_TRACE("page " + std::to_string(n));
        ASSERT_EQ(lesson->currentFrame(), n);
        EXPECT_EQ(pageContainers(lesson->top()), 1) << "the last page went before this one was built";
        EXPECT_EQ(lesson->top().childAt(0), page().container()) << "beneath the editor's objects";
        EXPECT_EQ(lesson->continueButton() != nullptr, n >= 7);
        if (n >= 7) {
            EXPECT_EQ(lesson->continueButton()->name(), "btn_lanjut_pengertian");
            EXPECT_EQ(lesson->continueButton()->parent(), &lesson->top());
        }
        // The rig keeps the channels of earlier pages, so this page's music is at index `before`
        // and its narration right after it.
        size_t before = rig.sounds.channels.size();
        runPage(NARRATION_MS[n]);
        ASSERT_EQ(rig.sounds.channels.size(), before + 2);
        auto& bg = *rig.sounds.channels[before];
        EXPECT_EQ(bg.loops, 9999);
        EXPECT_NEAR(bg.volume, 0.2, 1e-6);
        // No frame has run since the sounds were answered, so the start time must equal the clock.
        EXPECT_EQ(bg.start, rig.clock.nowMs()) << "the backsound starts from its beginning";
        for (size_t i = 0; i < before; ++i)
            EXPECT_TRUE(rig.sounds.channels[i]->stopped || rig.sounds.channels[i]->ended) << "earlier pages' sounds stopped";

        for (int i = 0; i < 3000 && !page().narrationEnded(); ++i)
            rig.frame();
        ASSERT_TRUE(page().narrationEnded());
        rig.frame(); // pinned pages bring the rest in on the tick after the end
        // Rows with NO_THRESHOLD are left out, since no narration position brings them in.
        for (auto& row : page().spec().rows)
            if (row.thresholdMs != NO_THRESHOLD) {
                EXPECT_TRUE(page().rowFired(row.name)) << row.name;
            }

        // The frame run above has already used one tick of the delay or exit, hence the -1: 327
        // frames or 27.
        int frames = framesUntilNextPage();
        bool delay = n >= 5 && n <= 10;
        // Exit at once: the 28 frames of the exit; end delay: 10 s (300 frames) before them.
        EXPECT_NEAR(frames, delay ? 300 + 28 - 1 : 28 - 1, 1);
    }
    EXPECT_TRUE(lesson->hasEnded());
    EXPECT_EQ(exits, std::vector<std::string> { "PAGE_MATERI_MENU" });
    EXPECT_EQ(pageContainers(lesson->top()), 0);
    // Two more seconds of frames, in which no second event may follow.
    rig.frames(60);
    EXPECT_EQ(exits.size(), 1u);
}

TEST_F(PengertianSequence, ContinueMovesOnePagePerClickFromAnyMomentAndPage11SendsItsOwnEvent) {
    openAt(7);
    EXPECT_EQ(lesson->currentFrame(), 7);
    clickContinue(); // while page 7 still loads
    EXPECT_EQ(lesson->currentFrame(), 8) << "one page per click";
    runPage(18000);
    rig.runFor(5000);
    clickContinue(); // while narrating
    EXPECT_EQ(lesson->currentFrame(), 9);
    runPage(3000);
    // 3000 of narration and 1000 of the end delay have passed.
    rig.runFor(4000);
    ASSERT_TRUE(page().isWaitingEndDelay());
    clickContinue(); // in the end delay
    EXPECT_EQ(lesson->currentFrame(), 10);
    runPage(1000);
    // Runs 300 ms into the exit, whose 28 frames take about 930 ms.
    rig.runFor(1000 + 10000 + 300);
    ASSERT_TRUE(page().isExiting());
    clickContinue(); // in the exit
    EXPECT_EQ(lesson->currentFrame(), 11);
    EXPECT_EQ(pageContainers(lesson->top()), 1);

    // Late notices of the pages left behind change nothing on page 11.
    auto* title = page().card("m11_title");
    // A closed handle marks a request of a page that was left. Page 11's own requests stay open
    // and are answered further down.
    for (auto& r : rig.pictures.requests)
        if (!r.answered && r.handle->closed) {
            r.answered = true;
            auto done = r.done;
            done(std::make_shared<FakePicture>(10, 10));
        }
    EXPECT_FALSE(title->isLoaded());
    EXPECT_EQ(page().loadedCount(), 0);

    runPage(33829);
    // About 170 ms past the narration's end, so the exit has begun but its event has not been
    // sent.
    rig.runFor(34000);
    ASSERT_TRUE(page().isExiting());
    clickContinue(); // page 11 in its exit: this event only
    EXPECT_EQ(exits, std::vector<std::string> { "VELUNTA_MATERI" });
    rig.frames(60);
    EXPECT_EQ(exits, std::vector<std::string> { "VELUNTA_MATERI" });
    EXPECT_EQ(lesson->currentFrame(), 11);
}

TEST_F(PengertianSequence, Page11EndsOnceByWhicheverComesFirst) {
    openAt(11);
    clickContinue(); // before any card has loaded
    // The second click must not send the event again.
    clickContinue();
    EXPECT_EQ(exits, std::vector<std::string> { "VELUNTA_MATERI" });

    exits.clear();
    lesson.reset();
    openAt(11);
    runPage(3000);
    rig.runFor(3000);
    int frames = framesUntilNextPage();
    // The tolerance covers the ticks between the end of the narration and the point where runFor
    // stops.
    EXPECT_NEAR(frames, 28, 2);
    EXPECT_EQ(exits, std::vector<std::string> { "PAGE_MATERI_MENU" });
    clickContinue(); // the button's handler went with the cleanup
    EXPECT_EQ(exits.size(), 1u);
}

TEST_F(PengertianSequence, MissingFilesLeaveABlankOrBackgroundOnlyPageThatOnlyItsWayOutLeaves) {
    struct Case {
        int page;
        const char* missing;
        bool backgroundShows; // the page starts without cues
    };
    const Case cases[] = {
        { 1, "m1_step4.png", false },   { 1, "bg_materi1.png", false }, { 1, "materi1.mp3", true },
        { 4, "m4_footer.png", false },  { 7, "m7_popup_air.png", false }, { 7, "materi7.mp3", true },
        { 11, "m11_rumus.png", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("page ") + std::to_string(c.page) + " without " + c.missing);
        // Pages 1, 4 and 7 share file names across cases, and requests are found by name, so old
        // ones must not be left to match.
        rig.pictures.requests.clear();
        rig.sounds.requests.clear();
        exits.clear();
        openAt(c.page);
        std::string missing = c.missing;
        bool sound = missing.find(".mp3") != std::string::npos;
        // A missing picture is skipped here and failed below; with a missing sound all pictures
        // arrive.
        loadPictures(400, 200, {}, sound ? "" : missing);
        if (!sound) {
            ASSERT_TRUE(rig.pictures.fail(missing));
        }
        if (sound) {
            ASSERT_TRUE(rig.sounds.complete("bg_materi.mp3"));
            ASSERT_TRUE(rig.sounds.fail(missing));
        }
        // Longer than the longest narration plus the end delay, 33829 + 10000, so a page that
        // could end by itself would have done so.
        rig.runFor(60000);
        EXPECT_EQ(lesson->currentFrame(), c.page) << "no end";
        EXPECT_EQ(page().isStarted(), c.backgroundShows);
        for (auto& row : page().spec().rows)
            EXPECT_FALSE(page().rowFired(row.name)) << row.name;
        if (c.page <= 6) {
            auto* bg = page().background();
            // A background that was never put on the page counts as alpha 0.
            float bgAlpha = bg && bg->parent() ? bg->alpha() : 0;
            EXPECT_EQ(bgAlpha > 0.99f, c.backgroundShows);
        }
        if (c.page >= 7) {
            clickContinue();
            // Page 11 has no next page: there the click shows in the exit event instead of the
            // frame number.
            EXPECT_EQ(lesson->currentFrame() == c.page + 1 || !exits.empty(), true) << "continue still leaves";
        }
        lesson.reset(); // the shell's "Kembali"
    }
}

TEST_F(PengertianSequence, NothingOfTheLessonRunsAfterItIsClosedAtAnyMoment) {
    // Loading, narrating, waiting, exiting: close, then deliver everything still outstanding.
    for (int moment = 0; moment < 4; ++moment) {
        SCOPED_TRACE("moment " + std::to_string(moment));
        // Page 5 serves the last two moments because it has an end delay to be closed in.
        openAt(moment < 2 ? 1 : 5);
        if (moment > 0) {
            runPage(moment < 2 ? 22600 : 15800);
            // Page 5 narrates 15800 and waits until 25800, so 17000 falls in the wait and 26000 in
            // the exit.
            rig.runFor(moment == 1 ? 5000 : moment == 2 ? 17000 : 26000);
        }
        EXPECT_EQ(page().isExiting(), moment == 3);
        lesson->close();
        // Starts after the close, so lines written by the close itself do not count.
        TraceCapture trace;
        for (auto& r : rig.pictures.requests)
            if (!r.answered) {
                r.answered = true;
                auto done = r.done;
                done(std::make_shared<FakePicture>(10, 10));
            }
        // Repeats until no sound request is left to complete.
        while (rig.sounds.complete(".mp3", 1000, false, true)) {
        }
        rig.runFor(40000);
        lesson.reset();
        rig.frames(3);
        // The message is evaluated only when the check fails, so front() is not called on an empty
        // list.
        EXPECT_TRUE(trace.lines.empty()) << trace.lines.front();
        EXPECT_TRUE(exits.empty());
        for (auto& ch : rig.sounds.channels)
            EXPECT_TRUE(ch->stopped || ch->ended);
    }
}
