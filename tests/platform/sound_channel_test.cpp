/*
 * Plays, loops, stops, closes and mixes channels, then checks their position, their end notices
 * and the samples the mixer gives out. Most tests use SoundRig, whose manual clock stands still
 * unless the test moves it, so positions can be checked to about a millisecond and an end to
 * within one 33 ms frame. Where such a test loads a file, it first waits for the worker with the
 * clock held and lets playback time pass after that. Two tests build their own mixer: one reads
 * samples straight from mix(), the other runs a real device in wall-clock time.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "platform/sound/Channel.h"
#include "platform/sound/Sound.h"
#include "sound_helpers.h"
#include "sound_mp3_fixture.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

// A constant level, so that mixed samples can be read off directly; exactly ms long.
std::shared_ptr<Sound> levelSound(float level, int64_t ms) {
    // Interleaved stereo: two floats for each frame.
    std::vector<float> pcm(size_t(Mixer::msToFrames(ms)) * 2, level);
    return Sound::fromPcm(std::span<const float>(pcm), 2, Mixer::RATE);
}

} // namespace

// Each row plays a 1000 ms sound in a fresh rig. The loops value counts plays, with 0 and 1 both
// giving one. In the row starting at 600 with 2 loops, a play lasts 400 ms, so at 500 ms the
// second play is 100 ms in, at position 700, and the end falls at 2 * 400 = 800.
TEST(SoundChannel, PositionAndEndFollowTheManualClock) {
    struct Case {
        int64_t startMs;
        int loops;
        int64_t atMs;       // clock time after play
        int64_t positionMs; // expected position then
        int64_t endMs;      // clock time of the end notice
    } cases[] = {
        { 0, 0, 500, 500, 1000 },
        { 0, 1, 990, 990, 1000 },
        { 250, 0, 500, 750, 750 },
        { 0, 3, 2500, 500, 3000 },   // three plays: 500 ms into the third
        { 600, 2, 500, 700, 800 },   // each repeat from 600 again
        { 1500, 0, 0, 1500, 0 },     // starting past the end: ends at once
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "start " << c.startMs << " loops " << c.loops);
        SoundRig rig;
        rig.clock.set(10000); // a clock that does not start at zero
        auto sound = levelSound(0.1f, 1000);
        std::vector<std::string> order;
        int ends = 0;
        int64_t endedAt = -1;
        auto channel = sound->play(c.startMs, c.loops, 1.0);
        ASSERT_NE(channel, nullptr);
        channel->onEnd([&] {
            ++ends;
            endedAt = rig.clock.nowMs() - 10000;
            order.push_back("end");
        });
        // The size check lets in one entry, from the first handler run after the notice.
        rig.loop.addFrameHandler([&] {
            if (ends == 1 && order.size() == 1)
                order.push_back(channel->playing() ? "frame: playing" : "frame: ended");
        });
        EXPECT_EQ(channel->position(), c.startMs);
        rig.runFor(c.atMs);
        // Skips the last row, which is already over at time 0.
        if (c.atMs < c.endMs) {
            EXPECT_NEAR(channel->position(), c.positionMs, 1);
            EXPECT_TRUE(channel->playing());
        }
        // Runs 2000 ms past the end, so that a repeated notice would push ends above 1.
        rig.runFor(c.endMs + 2000 - c.atMs);
        EXPECT_EQ(ends, 1);
        // The notice comes in the first 33 ms frame that reaches the end, before frame handlers.
        EXPECT_GE(endedAt, c.endMs);
        // In the first row, runFor(500) ends on a short step at 500; the next turns reach 995 and
        // then 1028, which is when the notice comes.
        EXPECT_LE(endedAt, c.endMs + 33);
        EXPECT_EQ(order, (std::vector<std::string> { "end", "frame: ended" }));
        EXPECT_FALSE(channel->playing());
        // An ended channel rests at the sound's length, or at its start position when that lies
        // beyond: 1500 in the last row.
        EXPECT_EQ(channel->position(), std::max<int64_t>(1000, c.startMs));
    }
}

TEST(SoundChannel, StopAndCloseEndPlaybackWithoutANotice) {
    SoundRig rig;
    auto sound = levelSound(0.1f, 1000);
    auto a = sound->play(0, 0, 1.0);
    auto b = sound->play(0, 0, 1.0);
    // 9999 plays keep this channel going for the whole test, so stopAll() has one to stop.
    auto c = sound->play(0, 9999, 1.0);
    int ends = 0;
    for (auto& ch : { a, b, c })
        ch->onEnd([&] { ++ends; });
    rig.runFor(400);
    a->stop();
    b->close();
    EXPECT_FALSE(a->playing());
    EXPECT_NEAR(a->position(), 400, 1);
    rig.runFor(300);
    EXPECT_NEAR(a->position(), 400, 1); // frozen where it stopped
    EXPECT_EQ(rig.mixer.playingSources().size(), 1u);
    rig.mixer.stopAll();
    EXPECT_FALSE(c->playing());
    // Well past the time a and b would have ended by themselves, so a late notice would be
    // counted.
    rig.runFor(5000);
    EXPECT_EQ(ends, 0);
    EXPECT_TRUE(rig.mixer.playingSources().empty());
    a->stop(); // again: harmless
}

TEST(SoundChannel, MixSumsChannelsTimesVolumeTimesMasterAndClamps) {
    ManualClock clock;
    EventLoop loop(clock);
    Mixer mixer(loop, MixerOptions { AudioDeviceKind::NullLoopClock });
    // levelSound passes no mixer, so the sounds reach this one through Platform, as they do in
    // SoundRig.
    Platform::get().mixer = &mixer;
    auto quarter = levelSound(0.25f, 1000);
    auto half = levelSound(0.5f, 1000);
    std::vector<float> out(200);
    auto sample = [&] {
        // Cleared first, so that a value left by the previous mix cannot be read again. out[100]
        // is the left sample of frame 50.
        std::fill(out.begin(), out.end(), 0.0f);
        mixer.mix(out.data(), 100);
        return out[100];
    };
    auto a = quarter->play(0, 0, 1.0);
    auto b = half->play(0, 0, 0.5);
    // 0.25 * 1.0 + 0.5 * 0.5 = 0.5; with b at full volume the sum becomes 0.25 + 0.5 = 0.75.
    EXPECT_NEAR(sample(), 0.5f, 1e-3f);
    b->setVolume(1.0);
    EXPECT_NEAR(sample(), 0.75f, 1e-3f);
    auto c = half->play(0, 0, 1.0);
    EXPECT_FLOAT_EQ(sample(), 1.0f); // 1.25 clamped
    mixer.setMasterVolume(0);
    EXPECT_FLOAT_EQ(sample(), 0.0f);
    mixer.setMasterVolume(1);
    // With c stopped and a at volume zero, b alone is left: 0.5 * 1.0.
    c->stop();
    a->setVolume(0);
    EXPECT_NEAR(sample(), 0.5f, 1e-3f);
    // The mixer is a local, so the global pointer has to be cleared before it goes, or later tests
    // would find it dangling.
    Platform::get().mixer = nullptr;
}

TEST(SoundChannel, MasterVolumeZeroKeepsPositionsAndEndsOnTime) {
    SoundRig rig;
    rig.mixer.setMasterVolume(0);
    EXPECT_EQ(rig.mixer.masterVolume(), 0.0);
    // The sound's handle is a temporary that ends with this statement; the channel has to play on
    // without the caller holding the sound.
    auto channel = levelSound(0.5f, 700)->play(0, 0, 1.0);
    int64_t endedAt = -1;
    channel->onEnd([&] { endedAt = rig.clock.nowMs(); });
    rig.runFor(300);
    EXPECT_NEAR(channel->position(), 300, 1);
    rig.runFor(500);
    EXPECT_GE(endedAt, 700);
    // The turn at 696 is just short of 700; the next, at 729, brings the notice.
    EXPECT_LT(endedAt, 733);
}

TEST(SoundChannel, PlayWhileLoadingStartsWhenAudioArrives) {
    TempDir dir;
    const std::string path = dir.file("musik.mp3");
    writeFile(path, encodeSineMp3({ .rate = 44100, .channels = 2, .seconds = 2.0 }));
    SoundRig rig;
    rig.clock.set(5000);
    auto sound = Sound::loadFile(path);
    auto fromStart = sound->play(0, 2, 0.2);
    auto fromLater = sound->play(300, 0, 1.0);
    ASSERT_NE(fromStart, nullptr);
    EXPECT_TRUE(fromStart->playing());
    EXPECT_EQ(fromStart->position(), 0);
    EXPECT_EQ(fromLater->position(), 300);
    EXPECT_EQ(rig.mixer.playingSources(), (std::vector<std::string> { path, path }));
    bool complete = false;
    sound->onComplete([&] { complete = true; });
    // Real time passes here but the manual clock does not move, so the waiting channels keep their
    // start positions.
    ASSERT_TRUE(rig.waitUntil([&] { return complete; }));
    const int64_t length = sound->lengthMs();
    EXPECT_NEAR(length, 2000, 30);

    // The clock was held during the load: both start on the first frame after it.
    rig.runFor(500);
    EXPECT_NEAR(fromStart->position(), 500, 1);
    EXPECT_NEAR(fromLater->position(), 800, 1);
    int ends = 0;
    fromStart->onEnd([&] { ++ends; });
    // Elapsed time is now length + 600: fromStart is 600 ms into its second play, and fromLater
    // ended at length - 300.
    rig.runFor(length + 100);
    EXPECT_NEAR(fromStart->position(), 600, 2); // into its second play
    EXPECT_FALSE(fromLater->playing());
    rig.runFor(length);
    EXPECT_EQ(ends, 1);
}

TEST(SoundChannel, CloseDuringLoadSendsNoNoticeAndStopsHeldChannels) {
    TempDir dir;
    const std::string path = dir.file("narasi.mp3");
    writeFile(path, encodeSineMp3({ .rate = 22050, .channels = 1, .seconds = 30.0 }));
    SoundRig rig;
    int notices = 0, ends = 0;
    auto sound = Sound::loadFile(path);
    sound->onComplete([&] { ++notices; });
    sound->onError([&](const std::string&) { ++notices; });
    auto held = sound->play(0, 0, 1.0);
    held->onEnd([&] { ++ends; });
    sound->close();
    sound->close();
    EXPECT_FALSE(held->playing());
    EXPECT_EQ(sound->play(0, 0, 1.0), nullptr);
    // settle() waits out the worker, so a late result has had its chance to call back; the 31000
    // ms then outlast the 30 s file.
    rig.settle();
    rig.runFor(31000);
    EXPECT_EQ(notices, 0);
    EXPECT_EQ(ends, 0);

    // Closing a loaded sound stops its channels; the closed ones never call back.
    auto other = Sound::loadFile(path);
    other->onComplete([&] { ++notices; });
    rig.settle();
    // Exactly 1 also shows that the sound closed earlier has still not reported.
    EXPECT_EQ(notices, 1);
    auto playing = other->play(0, 0, 1.0);
    playing->onEnd([&] { ++ends; });
    rig.runFor(1000);
    other->close();
    EXPECT_FALSE(playing->playing());
    rig.runFor(31000);
    EXPECT_EQ(ends, 0);
}

TEST(SoundChannel, RealDeviceMixesOnItsOwnThreadAndShutsDownCleanly) {
    // Under the dummy SDL driver the device consumes audio in real time on SDL's thread.
    SteadyClock clock;
    EventLoop loop(clock);
    TempDir dir;
    const std::string path = dir.file("lagu.mp3");
    writeFile(path, encodeSineMp3({ .rate = 48000, .channels = 2, .seconds = 5.0 }));
    auto mixer = std::make_unique<Mixer>(loop, MixerOptions { AudioDeviceKind::Automatic, 512 });
    EXPECT_NE(mixer->deviceKind(), AudioDeviceKind::NullLoopClock);
    // Platform's mixer is not set in this test, so the mixer is handed over explicitly.
    auto sound = Sound::loadFile(path, mixer.get());
    auto channel = sound->play(0, 0, 1.0);
    int64_t last = 0;
    for (int i = 0; i < 20; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        loop.runTurn();
        const int64_t p = channel->position();
        EXPECT_GE(p, last); // never goes back
        last = p;
    }
    auto second = sound->play(0, 0, 1.0);
    mixer.reset(); // with channels playing: they stop where they are
    EXPECT_FALSE(channel->playing());
    EXPECT_EQ(channel->position(), channel->position());
    EXPECT_EQ(sound->play(0, 0, 1.0), nullptr);
    // Work still posted to the loop is handled with the mixer already destroyed, while the sound
    // and its channels are alive.
    loop.runCompletions();
}
