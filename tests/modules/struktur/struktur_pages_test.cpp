// Pages 1 and 2 of the structure lesson and the moves between its pages.
#include "StrukturFixture.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

using StrukturPage1 = StrukturFixture;
using StrukturPage2 = StrukturFixture;
using StrukturNavigation = StrukturFixture;

// Bottom to top, in the order of the layer's children: childAt(0) is the lowest, so a changed
// order here means cards covering each other differently.
const char* const PAGE1_CARDS[] = { "m12_dekorBawahKiri", "m12_dekorBawahKanan", "m12_title", "m12_catatanKiri",
                                    "m12_catatanKanan", "m12_tumbuhanTahap1", "m12_kartuUmum", "m12_panah1",
                                    "m12_tumbuhanTahap2", "m12_kartuBagian", "m12_panah2", "m12_tumbuhanTahap3",
                                    "m12_kartuManfaat" };

} // namespace

TEST(StrukturTables, EveryFileThePagesReadIsInTheCatalogue) {
    int files = 0;
    for (int n = 1; n <= struktur::PAGE_COUNT; ++n) {
        LessonPageSpec s = struktur::pageSpec(n);
        std::vector<std::string> paths { s.backsound.file, s.narration.file };
        // A stretched picture is optional, and an empty file name means that the page has none.
        if (!s.stretched.file.empty())
            paths.push_back(s.stretched.file);
        for (auto& c : s.cards)
            paths.push_back(s.cardFolder + c.file);
        // The draggable cards of page 3 are listed by the exercise and not among the page's own
        // cards, so they are added here.
        if (n == 3)
            for (auto& row : struktur::MatchingExercise::cardRows())
                paths.push_back(s.cardFolder + row.file);
        for (auto& p : paths) {
            // Opened anew for each path, so that every search starts at the top of the catalogue.
            std::ifstream catalogue(STRUKTUR_CATALOGUE);
            std::string line;
            bool listed = false;
            while (!listed && std::getline(catalogue, line))
                listed = line.rfind(p + "\t", 0) == 0;
            EXPECT_TRUE(listed) << p;
        }
        files += static_cast<int>(paths.size());
    }
    // 36 pictures, three narrations and the backsound that every page plays.
    EXPECT_EQ(files, 36 + 3 + 3);
}

TEST_F(StrukturPage1, StaysBlankUntilTheThirteenthCardThenFitsPlacesAndCuesAlongTheNarration) {
    TraceCapture trace;
    open();
    Container* content = page().layer(0);
    // In reverse, with the background first and a wide title: nothing before the 13th.
    auto& reqs = rig.pictures.requests;
    // One request for the background and thirteen for the cards.
    ASSERT_EQ(reqs.size(), 14u);
    ASSERT_TRUE(rig.pictures.complete("bg_materi10.png", 1280, 720));
    // Index 0 is the background and index 1 the title, so the loop answers the other twelve cards,
    // last request first. The page must stay unstarted after each of them.
    for (size_t i = reqs.size() - 1; i >= 2; --i) {
        ASSERT_TRUE(rig.pictures.complete(reqs[i].location, 230, 250));
        EXPECT_FALSE(page().isStarted());
    }
    rig.frames(5);
    EXPECT_EQ(content->numChildren(), 0);
    EXPECT_EQ(page().background()->alpha(), 0) << "the background waits for the cards too";
    // Sounds are not even requested before the page starts, so the narration cannot run ahead of
    // cards that are still loading.
    EXPECT_TRUE(rig.sounds.requests.empty());
    EXPECT_NE(reqs[1].location.find("m12_title.png"), std::string::npos) << "the title is requested first";
    ASSERT_TRUE(rig.pictures.complete("m12_title.png", 1520, 200));
    EXPECT_TRUE(page().isStarted());
    EXPECT_TRUE(trace.has("M12 ASSET LOADED : 13/13"));
    ASSERT_EQ(content->numChildren(), 13);
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(content->childAt(i)->name(), PAGE1_CARDS[i]) << "stacked by the table";
    const auto* title = page().target(&card("m12_title"));
    // The title is scaled down to fit its box: 1520 wide at 0.5 draws 760 wide, and x 260 puts its
    // middle at 640, half of the 1280 wide background.
    EXPECT_FLOAT_EQ(title->scaleX, 0.5f);
    EXPECT_FLOAT_EQ(title->x, 260);
    EXPECT_FLOAT_EQ(title->y, 20);

    // The first stage pops in at 1200 ms of narration, not at 1199.
    const int64_t start = rig.clock.nowMs(); // the narration plays from its load
    loadSounds("struktur1.mp3", 11900);
    PictureHolder& tahap1 = card("m12_tumbuhanTahap1");
    rig.frameAtMs(start + 1199);
    EXPECT_FALSE(tahap1.visible());
    EXPECT_TRUE(card("m12_title").visible());
    rig.frameAtMs(start + 1200);
    EXPECT_TRUE(tahap1.visible());
    EXPECT_TRUE(card("m12_kartuUmum").visible());
    const auto* t1 = page().target(&tahap1);
    EXPECT_FLOAT_EQ(tahap1.x(), t1->x) << "a pop grows from its top-left corner";
    // A pop goes from 0.6 to 1 of the fitted scale and covers 0.09 of the remaining way in its
    // first frame: 0.6 + 0.4 * 0.09 = 0.636.
    EXPECT_NEAR(tahap1.scaleX(), t1->scaleX * (0.6f + 0.4f * 0.09f), 1e-5) << "eased in its cue's frame";
    EXPECT_FALSE(card("m12_catatanKiri").visible());
}

TEST_F(StrukturPage1, TenSecondsAfterTheNarrationThePageShrinksAndPage2Follows) {
    open();
    loadPictures();
    loadSounds("struktur1.mp3", 11900);
    rig.runFor(11900);
    // The run above may stop just short of the narration's end, so single frames take it over the
    // edge.
    while (!page().narrationEnded())
        rig.frame();
    const int64_t ended = page().endedAtMs();
    EXPECT_TRUE(card("m12_catatanKanan").visible()) << "every cue lies inside the narration";
    while (!page().isExiting())
        rig.frame();
    EXPECT_GE(rig.clock.nowMs() - ended, struktur::M12_DELAY_AKHIR);
    // The delay is checked once a frame, so the exit may begin up to one frame late, and a frame
    // lasts at most 34 ms.
    EXPECT_LT(rig.clock.nowMs() - ended, struktur::M12_DELAY_AKHIR + 34);
    // Starts at 1 because the frame in which the exit began is counted as part of the transition.
    int frames = 1;
    while (lesson->currentFrame() == 1) {
        rig.frame();
        ++frames;
    }
    EXPECT_EQ(frames, 28);
    // The page has changed by now, so page() is page 2 and this reads its spec, not that of the
    // page just left.
    EXPECT_NEAR(page().spec().exit.targetScale, 0.965f, 1e-6) << "page 2's own exit";
}

TEST_F(StrukturPage1, AMissingCardKeepsThePageBlankAndSilentButTheNextButtonWorks) {
    open();
    loadPictures({ "m12_kartu_umum.png" });
    // Far longer than the page would need, so a start by timeout in place of the missing card
    // would show.
    rig.runFor(30000);
    EXPECT_FALSE(page().isStarted());
    EXPECT_EQ(page().layer(0)->numChildren(), 0);
    EXPECT_EQ(page().background()->alpha(), 0);
    EXPECT_TRUE(rig.sounds.requests.empty());
    EXPECT_EQ(lesson->currentFrame(), 1);
    // The buttons belong to the lesson and not to the page, so they work although the page has
    // never started.
    clickButton(lesson->continueButton());
    EXPECT_EQ(lesson->currentFrame(), 2);
}

TEST_F(StrukturPage1, ANarrationShorterThanItsLastCuesLeavesThoseCardsOut) {
    open();
    loadPictures();
    // Cut to 9000 ms, before the cues of the two notes but after that of the last card, which
    // therefore still appears.
    loadSounds("struktur1.mp3", 9000);
    rig.runFor(12000);
    EXPECT_TRUE(page().narrationEnded());
    EXPECT_TRUE(card("m12_kartuManfaat").visible());
    EXPECT_FALSE(card("m12_catatanKiri").visible()) << "no pin: the clock reads 0 after the end";
    EXPECT_FALSE(card("m12_catatanKanan").visible());
}

// Each card and arrow eases toward its window's level at its window's rate: one frame's step
// shows both.
TEST_F(StrukturPage2, EachCardAndArrowFollowsTheWindowThatHoldsTheNarrationPosition) {
    // The alpha that a picture heads for, and the share of the remaining gap that it closes in
    // each frame: from 0.25 toward 1 at 0.14, one frame gives 0.25 + 0.75 * 0.14 = 0.355.
    struct Level {
        float alpha, rate;
    };
    struct Case {
        double atSeconds; // -1: after the narration's end
        Level k1, k2, k3, p1, p2;
    };
    // Rows must be in order of time, since the clock only runs forward and one visit serves them
    // all. Each card in turn is raised to 1 while the others are dim; from 31 s, and after the
    // end, everything is at 1.
    const Case cases[] = {
        { 0.5, { 0.25f, 0.1f }, { 0.25f, 0.1f }, { 0.25f, 0.1f }, { 0.15f, 0.1f }, { 0.15f, 0.1f } },
        { 5, { 1, 0.14f }, { 0.22f, 0.12f }, { 0.22f, 0.12f }, { 0.2f, 0.1f }, { 0.15f, 0.1f } },
        { 15, { 0.25f, 0.12f }, { 1, 0.14f }, { 0.25f, 0.12f }, { 1, 0.12f }, { 0.2f, 0.1f } },
        { 25, { 0.25f, 0.12f }, { 0.25f, 0.12f }, { 1, 0.14f }, { 0.3f, 0.1f }, { 1, 0.12f } },
        { 31, { 1, 0.12f }, { 1, 0.12f }, { 1, 0.12f }, { 1, 0.12f }, { 1, 0.12f } },
        { -1, { 1, 0.12f }, { 1, 0.12f }, { 1, 0.12f }, { 1, 0.12f }, { 1, 0.12f } },
    };
    open(2);
    loadPictures();
    const int64_t start = rig.clock.nowMs();
    loadSounds("struktur2.mp3", 33000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.atSeconds);
        // The narration lasts 33000 ms, so 35000 ms from its start is surely past its end. The
        // time already spent on the earlier rows is subtracted.
        if (c.atSeconds < 0)
            rig.runFor(35000 - (rig.clock.nowMs() - start));
        else
            while (rig.clock.nowMs() - start < c.atSeconds * 1000 - 34)
                rig.frame();
        EXPECT_EQ(page().narrationEnded(), c.atSeconds < 0);
        const std::pair<const char*, Level> rows[] = { { "m17f2_k1", c.k1 }, { "m17f2_k2", c.k2 }, { "m17f2_k3", c.k3 },
                                                       { "m17f2_p1", c.p1 }, { "m17f2_p2", c.p2 } };
        float before[5];
        // The alphas depend on how far the earlier windows got, so the step is checked from the
        // value found here and not from a fixed one.
        for (int i = 0; i < 5; ++i)
            before[i] = card(rows[i].first).alpha();
        rig.frame();
        for (int i = 0; i < 5; ++i) {
            const Level l = rows[i].second;
            EXPECT_NEAR(card(rows[i].first).alpha(), before[i] + (l.alpha - before[i]) * l.rate, 1e-5) << rows[i].first;
        }
    }
    // Ten seconds after the end the page leaves, its pictures holding their alpha.
    EXPECT_TRUE(card("m17f2_title").alpha() > 0.99f);
    while (!page().isExiting())
        rig.frame();
    EXPECT_GE(rig.clock.nowMs() - page().endedAtMs(), struktur::M17F2_DELAY_AKHIR);
    // Taken once the exit has begun: from here the easing must stand still, so the loop expects
    // exactly this value and no tolerance.
    const float k1 = card("m17f2_k1").alpha();
    int frames = 0;
    // The page is asked for its cards only while the lesson is still on frame 2; after that page()
    // is another page without them.
    while (lesson->currentFrame() == 2) {
        EXPECT_EQ(card("m17f2_k1").alpha(), k1);
        rig.frame();
        ++frames;
    }
    // The count starts at 0, after the frame that began the exit, whereas the page 1 test counts
    // that frame too. Page 2 thus takes one frame more after it.
    EXPECT_EQ(frames, 28);
    EXPECT_NE(page().spec().addOn, nullptr) << "page 3";
}

TEST_F(StrukturPage2, WithoutItsNarrationTheCardsStayDimAndThePageNeverEnds) {
    open(2);
    loadPictures();
    ASSERT_TRUE(rig.sounds.complete("bg_materi.mp3"));
    ASSERT_TRUE(rig.sounds.fail("struktur2.mp3"));
    // Long enough for the easing to settle, so the alphas below are the resting levels. They equal
    // those of the table's 0.5 s row, so the cards behave as if the narration were still at its
    // opening.
    rig.runFor(60000);
    EXPECT_EQ(lesson->currentFrame(), 2);
    EXPECT_NEAR(card("m17f2_k2").alpha(), 0.25f, 1e-3);
    EXPECT_NEAR(card("m17f2_p1").alpha(), 0.15f, 1e-3);
    EXPECT_GT(card("m17f2_pedak").alpha(), 0.99f);
    EXPECT_GT(page().background()->alpha(), 0.99f);
    EXPECT_FALSE(page().container()->mouseChildren()) << "the page takes no pointer input";
}

// Back and next act at once in every state of page 2, the exit transition included; each visit
// builds its page afresh and nothing of the page left keeps running.
TEST_F(StrukturNavigation, BackAndNextActAtOnceInEveryStateAndNothingOfTheLeftPageSurvives) {
    enum class When { Loading, Narrating, Leaving };
    for (When when : { When::Loading, When::Narrating, When::Leaving })
        for (bool back : { true, false }) {
            SCOPED_TRACE(std::to_string(static_cast<int>(when)) + (back ? " back" : " next"));
            open(2);
            // In the Loading state no picture is answered, so the page is left before it has
            // started.
            if (when != When::Loading) {
                loadPictures();
                loadSounds("struktur2.mp3", when == When::Leaving ? 1000 : 30000);
                // With a 1000 ms narration and the ten second delay the exit begins at about 11000
                // ms, so 11100 ms is inside the transition. The 30000 ms narration is still
                // playing after 3000 ms.
                rig.runFor(when == When::Leaving ? 11100 : 3000);
                ASSERT_EQ(page().isExiting(), when == When::Leaving);
            }
            // Holding the left page keeps it readable after the click and keeps its address from
            // being reused, so the comparison with the new page means something.
            std::shared_ptr<LessonPage> left = page().shared_from_this();
            // A copy made before the click, so the check below covers the channels of the page
            // being left and no later ones.
            auto channels = rig.sounds.channels;
            clickButton(back ? lesson->backButton() : lesson->continueButton());
            EXPECT_EQ(lesson->currentFrame(), back ? 1 : 3);
            EXPECT_NE(&page(), left.get());
            EXPECT_FALSE(left->isAlive());
            for (auto& c : channels)
                EXPECT_TRUE(c->stopped || c->ended);
            EXPECT_EQ(left->container()->parent(), nullptr);
            // Page 1 has not started (its pictures wait), page 3 has: one frame handler at most.
            EXPECT_EQ(rig.scope.activeFrameHandlers(), back ? 0 : 1);
            // Longer than a whole transition, so one that was cut short by the click would have
            // had time to move the lesson on again.
            rig.runFor(3000);
            EXPECT_EQ(lesson->currentFrame(), back ? 1 : 3) << "the transition does not finish later";
            lesson->close();
            rig.root->removeChild(&lesson->top());
            // The next round asks for the same files, so old requests and channels are dropped and
            // cannot be taken for its own.
            rig.pictures.requests.clear();
            rig.sounds.requests.clear();
            rig.sounds.channels.clear();
        }
}
