// The animated opening and closing pages on stand-ins: their length and end, their music, the
// instances of the closing pages, and a scene that never stands still before its end and never
// moves after its halt.
#include <algorithm>
#include <string>

#include "PageRig.h"

using namespace velunta;
using namespace velunta::opening;
using namespace velunta::testing;

namespace {

struct PageCase {
    const AnimatedPage& (*page)();
    const char* music; // null: none
};
const PageCase PAGES[] = {{introPage, "audio/bg_intro.mp3"},
                          {motivasiPage, "audio/bg_motivasi.mp3"},
                          {tujuanPage, "audio/bg_materi.mp3"},
                          {tindakLanjutPage, nullptr},
                          {pantunPage, nullptr}};

} // namespace

// The opening pages send one "VELUNTA_HOME" on their last frame, 443, 1550 and 3347 frames after
// the first, music or not; the closing pages halt on theirs and send nothing.
TEST(AnimatedPages, EachPlaysFromFrameOneToItsLastFrameAndEndsThere) {
    for (const PageCase& c : PAGES) {
        const AnimatedPage& page = c.page();
        SCOPED_TRACE(page.name);
        PageRig rig;
        rig.files.missing = {"audio/bg_intro.mp3", "audio/bg_motivasi.mp3", "audio/bg_materi.mp3"};
        rig.start(page);
        EXPECT_EQ(rig.clip->currentFrame(), 1);
        EXPECT_TRUE(rig.sounds.store.requests.empty()) << "a missing music file is not loaded";
        rig.ticks(page.lastFrame - 2);
        EXPECT_EQ(rig.clip->currentFrame(), page.lastFrame - 1);
        EXPECT_TRUE(rig.exits.empty());
        rig.tick();
        EXPECT_EQ(rig.clip->currentFrame(), page.lastFrame);
        if (page.end == PageEnd::SendHome) {
            EXPECT_EQ(rig.exits, std::vector<int64_t>{page.lastFrame - 1});
        } else {
            EXPECT_TRUE(rig.exits.empty());
            EXPECT_FALSE(rig.clip->isPlaying());
        }
        rig.ticks(90);
        EXPECT_EQ(rig.clip->currentFrame(), page.lastFrame)
            << "never past the last frame, never again from 1";
        EXPECT_LE(rig.exits.size(), 1u);
        EXPECT_TRUE(rig.pictures.requests.empty()) << "the art is drawn, not read from the store";
        if (!c.music) {
            EXPECT_TRUE(rig.files.asked.empty()) << "the closing pages read nothing at all";
        }
    }
}

// Frame 1 starts the music as each page's table says; the intro stops its channel before its
// event, the others leave theirs to the shell's unload.
TEST(AnimatedPages, MusicStartsOnFrameOneAsEachPageSays) {
    struct Case {
        const AnimatedPage& (*page)();
        int loops;
        double volume;
        bool stoppedAtEnd;
        std::vector<std::string> traces; // before the load ends
    };
    const Case cases[] = {
        {introPage, 999, 0.2, true, {}},
        {motivasiPage, 999, 0.2, false, {}},
        {tujuanPage,
         9999,
         0.2,
         false,
         {"BG MATERI PATH: /store/content/audio/bg_materi.mp3", "BG MATERI EXISTS: true",
          "BG MATERI START - VOLUME 20%"}},
    };
    for (const Case& c : cases) {
        const AnimatedPage& page = c.page();
        SCOPED_TRACE(page.name);
        TraceCapture trace;
        PageRig rig;
        rig.start(page);
        for (const std::string& line : c.traces)
            EXPECT_TRUE(trace.has(line)) << line;
        ASSERT_EQ(rig.sounds.store.requests.size(), 1u);
        EXPECT_EQ(rig.sounds.store.requests[0].location, page.music.file);
        EXPECT_TRUE(rig.sounds.store.channels.empty()) << "played once loaded";
        rig.tick();
        ASSERT_TRUE(rig.sounds.store.complete(page.music.file));
        ASSERT_EQ(rig.sounds.store.channels.size(), 1u);
        FakeChannel& channel = *rig.sounds.store.channels[0];
        EXPECT_EQ(channel.loops, c.loops);
        EXPECT_DOUBLE_EQ(channel.volume, c.volume);
        rig.ticks(page.lastFrame - 2);
        ASSERT_EQ(rig.exits.size(), 1u);
        EXPECT_EQ(rig.stoppedAtExit, c.stoppedAtEnd);
    }
}

// Missing or broken music is only a trace line; the page plays silently on its usual timing.
TEST(AnimatedPages, MissingOrFailingMusicLeavesThePageSilentOnTime) {
    struct Case {
        const AnimatedPage& (*page)();
        bool missing;
        std::string trace;
    };
    const Case cases[] = {
        {introPage, true, "Audio belum ada: /store/content/audio/bg_intro.mp3"},
        {introPage, false, "Gagal load audio bg_intro: I/O error"},
        {motivasiPage, true, "Audio belum ada: /store/content/audio/bg_motivasi.mp3"},
        {motivasiPage, false, "Gagal load audio: I/O error"},
        {tujuanPage, true, "BG MATERI TIDAK DITEMUKAN: /store/content/audio/bg_materi.mp3"},
        {tujuanPage, false, "GAGAL LOAD bg_materi.mp3: I/O error"},
    };
    for (const Case& c : cases) {
        const AnimatedPage& page = c.page();
        SCOPED_TRACE(c.trace);
        TraceCapture trace;
        PageRig rig;
        if (c.missing)
            rig.files.missing.insert(page.music.file);
        rig.start(page);
        rig.tick();
        if (!c.missing) {
            EXPECT_TRUE(rig.sounds.store.fail(page.music.file));
        } else {
            EXPECT_FALSE(trace.has("BG MATERI START"));
        }
        EXPECT_TRUE(trace.has(c.trace));
        rig.ticks(page.lastFrame - 2);
        EXPECT_EQ(rig.exits, std::vector<int64_t>{page.lastFrame - 1});
        EXPECT_TRUE(rig.sounds.store.channels.empty());
    }
}

// The closing pages' named instances come in the order of their table, each once, and all stand
// at the halt; a scene changes within every 4 s before its end, and not at all after a halt.
TEST(AnimatedPages, ClosingInstancesEnterInOrderAndTheHaltHoldsStill) {
    const std::vector<std::string> TINDAK = {
        "bg_tindak_lanjut_clean_png",  "title_tindak_lanjut_png",
        "student_observer_png",        "flow_amati_catat_periksa_laporkan_png",
        "panel_info_observasi_png",    "btn_pelajari_kembali_png",
        "btn_coba_observasi_baru_png", "Layer_16"};
    const std::vector<std::string> PANTUN = {
        "bg_pantun_penutup_clean_png", "title_pantun_penutup_png",  "panel_pantun_png",
        "daun_dekorasi_png",           "student_observer_left_png", "student_observer_right_png",
        "student_salam_putra_png",     "student_salam_putri_png",   "panel_terima_kasih_png",
        "panel_sampai_jumpa_png"};
    struct Case {
        const AnimatedPage& (*page)();
        const std::vector<std::string>& instances;
    };
    for (const Case& c : {Case{tindakLanjutPage, TINDAK}, Case{pantunPage, PANTUN}}) {
        const AnimatedPage& page = c.page();
        SCOPED_TRACE(page.name);
        PageRig rig;
        rig.start(page);
        std::vector<std::string> entered;
        for (int f = 1; f <= page.lastFrame; ++f) {
            for (const std::string& name : c.instances) {
                DisplayObject* o = rig.clip->getChildByName(name);
                if (o && o->alpha() > 0 && std::find(entered.begin(), entered.end(), name) == entered.end())
                    entered.push_back(name);
            }
            if (f < page.lastFrame)
                rig.tick();
        }
        EXPECT_EQ(entered, c.instances);
        auto still = rig.look();
        for (const std::string& name : c.instances) {
            DisplayObject* o = rig.clip->getChildByName(name);
            ASSERT_NE(o, nullptr) << name;
            EXPECT_FLOAT_EQ(o->alpha(), 1) << name;
        }
        rig.ticks(300);
        EXPECT_TRUE(rig.look() == still) << "nothing moves after the halt";
    }
}

TEST(AnimatedPages, NoSceneStandsStillForFourSecondsBeforeItsEnd) {
    constexpr int FOUR_SECONDS = 120;
    for (const PageCase& c : PAGES) {
        const AnimatedPage& page = c.page();
        SCOPED_TRACE(page.name);
        auto timeline = sceneTimeline(page);
        auto at = std::make_shared<Clip>(timeline), later = std::make_shared<Clip>(timeline);
        PageRig looks;
        for (int f = 1; f + FOUR_SECONDS <= page.lastFrame; f += 15) {
            at->gotoAndStop(f);
            later->gotoAndStop(f + FOUR_SECONDS);
            looks.clip = at.get();
            auto a = looks.look();
            looks.clip = later.get();
            EXPECT_FALSE(a == looks.look())
                << "frames " << f << " and " << f + FOUR_SECONDS << " look the same";
        }
        looks.clip = nullptr;
    }
}

// The two buttons of the follow-up page are pictures only: they catch the pointer, so nothing
// beneath is clicked, but show no hand and do nothing.
TEST(AnimatedPages, TheFollowUpPagesButtonPicturesDoNothing) {
    PageRig rig;
    rig.start(tindakLanjutPage());
    rig.ticks(1100);
    for (const char* name : {"btn_pelajari_kembali_png", "btn_coba_observasi_baru_png"}) {
        DisplayObject* button = rig.clip->getChildByName(name);
        ASSERT_NE(button, nullptr);
        Rect box = button->getBounds(nullptr);
        const float x = box.x + box.width / 2, y = box.y + box.height / 2;
        EXPECT_EQ(rig.stage->hitAt(x, y), button) << name;
        EXPECT_FALSE(button->hasEventListener(events::CLICK));
        rig.stage->pointerMove(x, y);
        EXPECT_FALSE(rig.stage->wantsHandCursor()) << name;
        auto before = rig.look();
        rig.stage->pointerDown(x, y);
        rig.stage->pointerUp(x, y);
        rig.tick();
        EXPECT_TRUE(rig.look() == before);
    }
}
