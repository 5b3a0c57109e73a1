// The opening and closing pages as the shell runs them: the built module files opened by the
// module loader into a stage on the manual clock, over a content store made here, drawn by the
// software renderer now and then.
#include <algorithm>

#include "ModuleFileRig.h"
#include "platform/render/HeadlessTarget.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

struct OpeningModuleTest : ModuleFileTest {
    OpeningModuleTest() : ModuleFileTest("opening", OPENING_CLOSING_INSTALL_DIR) {
        exitTypes = {"VELUNTA_HOME"};
        onExit = [this] { playingAtExit = mixer->playingSources(); };
    }

    void open(const std::string& module) {
        key = module;
        ModuleFileTest::open();
    }
    void run(int n) { frames(n); }
    Clip* top(const char* name) { return dynamic_cast<Clip*>(handle->root()->getChildByName(name)); }
    long playing(const std::string& source) {
        auto all = mixer->playingSources();
        return std::count_if(all.begin(), all.end(),
                             [&](const std::string& s) { return s.find(source) != std::string::npos; });
    }

    std::vector<std::string> playingAtExit;
};

} // namespace

// Fifty openings and closings of every page at ever other moments, drawn now and then: nothing of
// a module runs after its unload, and everything it made is let go.
TEST_F(OpeningModuleTest, OpenAndCloseMidAnimationManyTimesLeavesNothingRunning) {
    for (const char* music : {"audio/bg_intro.mp3", "audio/bg_motivasi.mp3", "audio/bg_materi.mp3"})
        writeMp3(content(music), 2);
    std::string error;
    auto target = HeadlessTarget::create(error);
    ASSERT_TRUE(target) << error;
    for (const char* key :
         {"intro", "motivasi", "tujuan_pembelajaran", "tindak_lanjut", "pantun_penutup", "profil"}) {
        SCOPED_TRACE(key);
        for (int cycle = 0; cycle < 50; ++cycle) {
            open(key);
            run((cycle * 37) % 90);
            if (cycle % 10 == 0)
                target->renderer().renderFrame(*stage);
            TraceLines trace;
            handle->unload();
            EXPECT_EQ(handle->root()->parent(), nullptr);
            frame();
            ASSERT_TRUE(handle->isReleased());
            run(3);
            for (const std::string& line : trace.lines) {
                EXPECT_EQ(line.rfind("ANIMATED PAGE", 0), std::string::npos) << line;
                EXPECT_EQ(line.rfind("PROFIL", 0), std::string::npos) << line;
            }
            EXPECT_TRUE(mixer->playingSources().empty());
        }
    }
    EXPECT_TRUE(exits.empty());
}

// The intro's music plays from its load, and its channel has stopped when the event goes out.
TEST_F(OpeningModuleTest, TheIntroStopsItsMusicBeforeItsEvent) {
    writeMp3(content("audio/bg_intro.mp3"), 2);
    open("intro");
    settle();
    frame();
    EXPECT_EQ(playing("audio/bg_intro.mp3"), 1);
    Clip* clip = top("intro");
    ASSERT_NE(clip, nullptr);
    run(441);
    EXPECT_EQ(clip->currentFrame(), 443);
    EXPECT_TRUE(exits.empty());
    frame();
    EXPECT_EQ(exits, std::vector<std::string>{"VELUNTA_HOME"});
    for (const std::string& s : playingAtExit)
        EXPECT_EQ(s.find("bg_intro"), std::string::npos) << s;
    frame();
    EXPECT_TRUE(handle->isReleased());
}

// The profile's music is the module's own: one channel of it, also after coming back to page 1.
TEST_F(OpeningModuleTest, TheProfilePlaysItsOwnMusicOneCopyAtATime) {
    open("profil");
    frame();
    EXPECT_EQ(playing("pcm"), 1);
    Clip* clip = top("profil");
    ASSERT_NE(clip, nullptr);
    for (const char* button :
         {"btn_lanjut_profil1", "btn_kembali_profil2", "btn_lanjut_profil1", "btn_kembali_profil2"}) {
        DisplayObject* b = clip->getChildByName(button);
        ASSERT_NE(b, nullptr) << button;
        b->dispatchEvent(events::CLICK);
        frame();
        EXPECT_EQ(playing("pcm"), 1) << button;
    }
    handle->unload();
    frame();
    EXPECT_EQ(playing("pcm"), 0);
}
