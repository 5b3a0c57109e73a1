/*
 * Exercises StreamChannel from both ends: the test acts as the producer that writes 16-bit stereo
 * frames, and the rig's mixer and clock act as the listener. Writes carry a generation number,
 * which flush() replaces, so that frames from an abandoned run can be told apart. Position is
 * counted in frames heard by the clock, which is not the same as frames already mixed. At the
 * mixer's rate 4410 frames are 100 ms.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/sound/StreamChannel.h"
#include "sound_helpers.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

// In frames. Not all of it can be written to: REPLAY_FRAMES are set aside.
constexpr int64_t CAPACITY = 44100;

std::vector<int16_t> level(int16_t value, int64_t frames) {
    return std::vector<int16_t>(size_t(frames) * 2, value);
}

// What the mixer puts out for the next `frames`, left channel of the first frame.
float mixedLevel(Mixer& mixer, int frames = 64) {
    std::vector<float> out(size_t(frames) * 2, 0.0f);
    mixer.mix(out.data(), frames);
    return out[0];
}

} // namespace

TEST(StreamChannel, PlaysWhatIsWrittenUnderItsVolumeAndTheMasterVolume) {
    SoundRig rig;
    auto stream = StreamChannel::create(rig.mixer, "video.mp4", CAPACITY);
    const auto g = stream->generation();
    // write() returns how many frames it took. 16384 / 32768 gives the 0.5 expected once playing.
    ASSERT_EQ(stream->write(g, level(16384, 4000).data(), 4000), 4000);
    EXPECT_FLOAT_EQ(mixedLevel(rig.mixer), 0.0f) << "held until play()";
    stream->play();
    EXPECT_FLOAT_EQ(mixedLevel(rig.mixer), 0.5f);
    stream->setVolume(0.5);
    EXPECT_FLOAT_EQ(mixedLevel(rig.mixer), 0.25f);
    rig.mixer.setMasterVolume(0);
    EXPECT_FLOAT_EQ(mixedLevel(rig.mixer), 0.0f);
    rig.mixer.setMasterVolume(1);
    stream->setVolume(0);
    EXPECT_FLOAT_EQ(mixedLevel(rig.mixer), 0.0f);
    // Volume zero silences the stream but does not end it: it is still listed.
    EXPECT_EQ(rig.mixer.playingSources(), std::vector<std::string>{"video.mp4"});
    stream->close();
    EXPECT_TRUE(rig.mixer.playingSources().empty());
    // The generation is still the current one; it is the close that makes the write take nothing.
    EXPECT_EQ(stream->write(g, level(1, 10).data(), 10), 0);
}

TEST(StreamChannel, PositionFollowsTheClockAndHoldsWhenTheProducerFallsBehind) {
    SoundRig rig;
    auto stream = StreamChannel::create(rig.mixer, "video.mp4", CAPACITY);
    const auto g = stream->generation();
    stream->write(g, level(100, 4410).data(), 4410); // 100 ms
    stream->play();
    rig.runFor(50);
    EXPECT_EQ(stream->positionFrames(), 2205);
    rig.runFor(150); // 100 ms more than it has
    EXPECT_EQ(stream->positionFrames(), 4410) << "held at what was written";
    stream->write(g, level(100, 4410).data(), 4410);
    rig.runFor(50);
    // The 100 ms spent without data are not skipped: the new frames start at 4410, and 50 ms adds
    // 2205.
    EXPECT_EQ(stream->positionFrames(), 4410 + 2205) << "went on from where it held";
    EXPECT_FALSE(stream->drained());
    // Tells the stream that no more will come. Running dry then counts as the end, where before it
    // meant waiting for the producer.
    stream->finishInput(g);
    rig.runFor(50);
    EXPECT_TRUE(stream->drained());
    EXPECT_TRUE(rig.mixer.playingSources().empty()) << "a drained stream no longer sounds";
}

TEST(StreamChannel, PauseHoldsAndResumePlaysTheFramesNotYetHeard) {
    SoundRig rig;
    auto stream = StreamChannel::create(rig.mixer, "video.mp4", CAPACITY);
    const auto g = stream->generation();
    std::vector<int16_t> ramp;
    // Frame i holds the value i, so a mixed sample tells which frame it came from.
    for (int i = 0; i < 8000; ++i)
        ramp.insert(ramp.end(), {int16_t(i), int16_t(i)});
    stream->write(g, ramp.data(), 8000);
    stream->play();
    rig.runFor(20); // 882 frames heard
    // The device mixes ahead of what it has played: those frames come again after the pause.
    std::vector<float> ahead(512 * 2);
    // Takes frames beyond 882 without moving the clock, so they are mixed but not heard.
    rig.mixer.mix(ahead.data(), 512);
    stream->pause();
    EXPECT_EQ(stream->positionFrames(), 882);
    EXPECT_EQ(stream->bufferedFrames(), 8000 - 882);
    rig.runFor(100);
    EXPECT_EQ(stream->positionFrames(), 882);
    stream->play();
    std::vector<float> out(2);
    rig.mixer.mix(out.data(), 1);
    // Frame 882, the first one not heard, even though the mix had already gone past it.
    EXPECT_FLOAT_EQ(out[0], 882.0f / 32768.0f);
}

TEST(StreamChannel, FlushStartsAGenerationThatDropsLateFramesOfTheOldOne) {
    SoundRig rig;
    auto stream = StreamChannel::create(rig.mixer, "video.mp4", CAPACITY);
    const auto old = stream->generation();
    stream->write(old, level(1000, 4410).data(), 4410);
    stream->play();
    rig.runFor(40);
    // Drops what was buffered and sets the position back to 0. The stream goes on playing, so no
    // second play() is needed below.
    const auto fresh = stream->flush();
    EXPECT_NE(fresh, old);
    EXPECT_EQ(stream->positionFrames(), 0);
    EXPECT_EQ(stream->write(old, level(1000, 100).data(), 100), 0) << "a producer still on the old run";
    EXPECT_EQ(stream->room(old), 0);
    EXPECT_EQ(stream->room(fresh), CAPACITY - StreamChannel::REPLAY_FRAMES);
    stream->write(fresh, level(-2000, 4410).data(), 4410);
    rig.runFor(10);
    EXPECT_EQ(stream->positionFrames(), 441);
    // The old run was positive and the new one is negative, so a leftover frame would show in the
    // sign.
    EXPECT_FLOAT_EQ(mixedLevel(rig.mixer), -2000.0f / 32768.0f);
}

TEST(StreamChannel, TheBufferIsBounded) {
    SoundRig rig;
    auto stream = StreamChannel::create(rig.mixer, "video.mp4", CAPACITY);
    const auto g = stream->generation();
    const auto lots = level(7, CAPACITY * 2);
    // Offered twice the capacity, write() takes what fits and returns that count instead of
    // failing.
    EXPECT_EQ(stream->write(g, lots.data(), CAPACITY * 2), CAPACITY - StreamChannel::REPLAY_FRAMES);
    EXPECT_EQ(stream->room(g), 0);
    stream->play();
    rig.runFor(100);
    // 100 ms heard frees exactly 4410 frames; the replay reserve stays set aside.
    EXPECT_EQ(stream->room(g), 4410);
}
