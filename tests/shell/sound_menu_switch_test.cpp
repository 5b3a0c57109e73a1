// Menu music, click and the master sound switch.
#include <gtest/gtest.h>

#include "shell_rig.h"

namespace velunta::testing {
namespace {

// Each test gets a new shell, so channels, the switch and remembered load failures do not carry
// over.
struct SoundTest : ::testing::Test {
    TestShell shell;
    MenuSounds& sounds() { return shell.screens->sounds(); }
    int playing(const std::string& path) {
        auto s = shell.rig.mixer.playingSources();
        return int(std::count(s.begin(), s.end(), shell.contentFile(path)));
    }
};

TEST_F(SoundTest, MusicStartsOnceWhileLoadingAndNeverDoubles) {
    sounds().playMenuBGM();
    // A missing file leaves no channel and does not block later starts, as the next call shows
    // once the file is there.
    EXPECT_EQ(sounds().menuBGMChannel(), nullptr) << "file not in the store yet";
    shell.addMp3("audio/bg_bali_gamelan.mp3", 1);
    sounds().playMenuBGM();
    auto channel = sounds().menuBGMChannel();
    ASSERT_NE(channel, nullptr);
    EXPECT_NEAR(channel->volume(), 0.2, 1e-6);
    // Called again while the file is still loading: the channel already exists and is kept, so the
    // music cannot start twice.
    sounds().playMenuBGM();
    EXPECT_EQ(sounds().menuBGMChannel(), channel);
    shell.settleSounds();
    // Longer than the one second the tone lasts, so a channel that did not loop would have ended.
    shell.rig.runFor(1500);
    EXPECT_TRUE(channel->playing()) << "loops";
    EXPECT_EQ(playing("audio/bg_bali_gamelan.mp3"), 1);
    sounds().stopMenuBGM();
    EXPECT_FALSE(channel->playing());
    // Stopping with nothing playing is allowed.
    sounds().stopMenuBGM();
}

TEST_F(SoundTest, ABrokenMusicFileDropsTheChannelSoTheNextStartTriesAgain) {
    shell.addContent("audio/bg_bali_gamelan.mp3"); // listed, but no file on disk
    sounds().playMenuBGM();
    shell.settleSounds();
    // The channel is made before the file is read, and it is dropped when the load fails. That
    // lets the next playMenuBGM begin anew.
    EXPECT_EQ(sounds().menuBGMChannel(), nullptr);
    shell.addMp3("audio/bg_bali_gamelan.mp3", 1);
    sounds().playMenuBGM();
    EXPECT_NE(sounds().menuBGMChannel(), nullptr);
}

TEST_F(SoundTest, ClickIsSilentUntilLoadedAndAfterAFailureNoSecondLoadIsTried) {
    shell.addMp3("audio/klik_button.mp3", 0.2);
    sounds().playClickSound();
    EXPECT_EQ(playing("audio/klik_button.mp3"), 0);
    sounds().prepareClickSound();
    // A click during loading is dropped, not kept for later: after the load, one more call gives a
    // count of one and not two.
    sounds().playClickSound();
    EXPECT_EQ(playing("audio/klik_button.mp3"), 0) << "still loading";
    shell.settleSounds();
    ASSERT_TRUE(sounds().clickSoundReady());
    sounds().playClickSound();
    EXPECT_EQ(playing("audio/klik_button.mp3"), 1);

    TestShell broken;
    broken.addContent("audio/klik_button.mp3");
    auto& s = broken.screens->sounds();
    s.prepareClickSound();
    broken.settleSounds();
    EXPECT_FALSE(s.clickSoundReady());
    // The file is good now, yet preparing again does not load it. Unlike the music, the click
    // sound remembers its failure.
    broken.addMp3("audio/klik_button.mp3", 0.2);
    s.prepareClickSound();
    broken.settleSounds();
    EXPECT_FALSE(s.clickSoundReady());
}

TEST_F(SoundTest, SwitchOffSilencesEverythingButChannelsKeepTimeAndOnRestartsMusicWithOneClick) {
    shell.addMp3("audio/bg_bali_gamelan.mp3", 1);
    shell.addMp3("audio/klik_button.mp3", 0.2);
    shell.addMp3("audio/narasi.mp3", 1);
    auto icon = std::make_shared<Container>();
    sounds().setSoundIcon(icon);
    sounds().prepareClickSound();
    sounds().playMenuBGM();
    shell.settleSounds();

    // Switching off plays its own click, which is why the count further down is one although the
    // later playClickSound adds none.
    sounds().onSound();
    EXPECT_FALSE(sounds().soundEnabled());
    EXPECT_DOUBLE_EQ(shell.rig.mixer.masterVolume(), 0);
    EXPECT_FLOAT_EQ(icon->alpha(), 0.45f);
    // The music is stopped, not just turned down, and playMenuBGM does not start it while the
    // switch is off.
    EXPECT_EQ(sounds().menuBGMChannel(), nullptr);
    sounds().playMenuBGM();
    EXPECT_EQ(sounds().menuBGMChannel(), nullptr);
    sounds().playClickSound();
    EXPECT_EQ(playing("audio/klik_button.mp3"), 1) << "only the press that switched off";

    // A module's narration still ends on time at master volume 0.
    auto narration = Sound::loadFile(shell.contentFile("audio/narasi.mp3"), &shell.rig.mixer);
    shell.settleSounds();
    bool ended = false;
    auto channel = narration->play();
    channel->onEnd([&] { ended = true; });
    // The narration lasts one second: at 900 ms it is still running, at 1200 ms it has ended, so a
    // master volume of 0 does not pause it.
    shell.rig.runFor(900);
    EXPECT_FALSE(ended);
    shell.rig.runFor(300);
    EXPECT_TRUE(ended);

    // Time enough for the 0.2 second click to be over, so the one counted at the end belongs to
    // switching on.
    shell.rig.runFor(500);
    sounds().onSound();
    EXPECT_TRUE(sounds().soundEnabled());
    EXPECT_DOUBLE_EQ(shell.rig.mixer.masterVolume(), 1);
    EXPECT_FLOAT_EQ(icon->alpha(), 1.0f);
    ASSERT_NE(sounds().menuBGMChannel(), nullptr);
    // The music starts from the beginning and does not go on from where it was stopped.
    EXPECT_EQ(sounds().menuBGMChannel()->position(), 0);
    EXPECT_EQ(playing("audio/klik_button.mp3"), 1);
}

} // namespace
} // namespace velunta::testing
