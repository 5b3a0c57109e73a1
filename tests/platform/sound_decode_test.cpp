/*
 * Checks what comes out of decoding. MP3 files built by the fixture are written to disk, loaded
 * asynchronously, rendered through the mixer and judged by length, pitch and peak. Input that
 * cannot be decoded has to end in one error and leave a waiting channel silent. PCM sounds are
 * ready at once and test resampling instead, while module sounds go through PlatformSounds, where
 * the path decides whether a good file may be read.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "common/module/PlatformSounds.h"
#include "platform/fs/Files.h"
#include "platform/sound/Channel.h"
#include "platform/sound/Sound.h"
#include "sound_helpers.h"
#include "sound_mp3_fixture.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

// Decoded audio captured through the mixer itself: one channel at full volume, mixed directly.
std::vector<float> render(Mixer& mixer, Sound& sound) {
    // The mixer sums whatever is playing, so no other channel may be active here; stop() keeps
    // this one out of the next render.
    auto channel = sound.play(0, 0, 1.0);
    const int64_t frames = Mixer::msToFrames(sound.lengthMs());
    std::vector<float> out(size_t(frames) * 2, 0.0f);
    mixer.mix(out.data(), int(frames));
    channel->stop();
    return out;
}

// Frequency of the left (or right) channel from its sign changes, over the middle of the sound.
double measuredFrequency(const std::vector<float>& stereo, int side) {
    // The first and last fifths are left out, so silence at the edges cannot bias the result. Two
    // sign changes make one period: 1.5 s of 440 Hz leaves 0.9 s with about 792 changes, and 792 /
    // 2 / 0.9 = 440. Zero counts as positive. The buffer must not be empty, or the division is 0 /
    // 0.
    const size_t frames = stereo.size() / 2;
    const size_t from = frames / 5, to = frames - frames / 5;
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((stereo[(i - 1) * 2 + side] < 0) != (stereo[i * 2 + side] < 0))
            ++crossings;
    return crossings / 2.0 / (double(to - from) / Mixer::RATE);
}

struct Variant {
    // Serves as trace label and as file name, so it may not contain a slash.
    const char* name;
    Mp3Spec spec;
};

} // namespace

TEST(SoundDecode, EveryFormatVariantHasTheRightLengthAndPitch) {
    const Variant variants[] = {
        { "22050 mono cbr", { .rate = 22050, .channels = 1 } },
        { "44100 stereo cbr", { .rate = 44100, .channels = 2 } },
        { "48000 stereo vbr", { .rate = 48000, .channels = 2, .vbr = true } },
        { "44100 mono vbr", { .rate = 44100, .channels = 1, .vbr = true } },
        { "8000 mono cbr", { .rate = 8000, .channels = 1, .frequency = 300 } },
        { "32000 stereo with id3v2", { .rate = 32000, .channels = 2, .id3v2 = true } },
        { "44100 with id3v2, ape and id3v1", { .rate = 44100, .channels = 2, .vbr = true, .id3v2 = true, .id3v1 = true, .ape = true } },
        { "22050 with a leading junk frame", { .rate = 22050, .channels = 1, .id3v2 = true, .leadingJunk = true } },
    };
    TempDir dir;
    SoundRig rig;
    for (const auto& v : variants) {
        SCOPED_TRACE(v.name);
        const std::string path = dir.file(std::string(v.name) + ".mp3");
        // A copy, because the table is const and every variant gets the same 1.5 s.
        Mp3Spec spec = v.spec;
        spec.seconds = 1.5;
        writeFile(path, encodeSineMp3(spec));

        auto sound = Sound::loadFile(path);
        bool complete = false;
        std::string error;
        sound->onComplete([&] { complete = true; });
        sound->onError([&](const std::string& e) { error = e; });
        // Waits for either outcome, so a failed load shows its error at once instead of running
        // into the time limit.
        ASSERT_TRUE(rig.waitUntil([&] { return complete || !error.empty(); }));
        ASSERT_TRUE(complete) << error;
        EXPECT_TRUE(sound->loaded());
        // Encoder padding has to be trimmed for this to hold. At 8000 Hz a frame is 576 samples or
        // 72 ms; 12000 samples plus an encoder delay of at least 576 fill 22 frames, which
        // untrimmed would be 1584 ms.
        EXPECT_NEAR(sound->lengthMs(), 1500, 30);

        auto pcm = render(rig.mixer, *sound);
        // Both sides are measured for mono files too: one source channel has to sound on the left
        // and the right.
        for (int side : { 0, 1 })
            EXPECT_NEAR(measuredFrequency(pcm, side), spec.frequency, spec.frequency * 0.01) << "side " << side;
        float peak = 0;
        for (float s : pcm)
            peak = std::max(peak, std::fabs(s));
        // The fixture's tone has an amplitude of 0.5; lossy coding moves the peak a little, hence
        // the wide tolerance.
        EXPECT_NEAR(peak, 0.5f, 0.08f);
    }
}

TEST(SoundDecode, FilesThatAreNotMp3AndMissingFilesFailWithAnError) {
    TempDir dir;
    std::vector<uint8_t> text;
    for (int i = 0; i < 200; ++i)
        for (char c : std::string("bukan berkas suara. "))
            text.push_back(uint8_t(c));
    std::vector<uint8_t> noise(20000);
    // A fixed seed gives the same bytes on every run. The top byte is used because the low bits of
    // such a generator repeat after short periods.
    uint32_t x = 7;
    for (auto& b : noise) {
        x = x * 1664525u + 1013904223u;
        b = uint8_t(x >> 24);
    }
    writeFile(dir.file("text.mp3"), text);
    writeFile(dir.file("noise.mp3"), noise);
    writeFile(dir.file("empty.mp3"), {});

    SoundRig rig;
    // The last name is never written, so it covers a file that cannot be opened.
    for (const char* name : { "text.mp3", "noise.mp3", "empty.mp3", "missing.mp3" }) {
        SCOPED_TRACE(name);
        auto sound = Sound::loadFile(dir.file(name));
        // Counters instead of flags, so that a second error for the same load would show.
        int completes = 0, errors = 0;
        std::string error;
        sound->onComplete([&] { ++completes; });
        sound->onError([&](const std::string& e) {
            ++errors;
            error = e;
        });
        // A channel asked for before the failure is known is held, then dropped without a sound.
        auto held = sound->play(0, 0, 1.0);
        ASSERT_NE(held, nullptr);
        bool ended = false;
        held->onEnd([&] { ended = true; });
        rig.settle();
        EXPECT_EQ(completes, 0);
        EXPECT_EQ(errors, 1);
        EXPECT_NE(error.find(dir.file(name)), std::string::npos) << error;
        EXPECT_EQ(sound->state(), Sound::State::Failed);
        EXPECT_FALSE(held->playing());
        EXPECT_EQ(sound->play(0, 0, 1.0), nullptr);
        // Lets frames pass after the failure, so an end notice put off to a later turn would still
        // be caught.
        rig.runFor(200);
        EXPECT_FALSE(ended);
        EXPECT_TRUE(rig.mixer.playingSources().empty());
    }
}

TEST(SoundDecode, PcmSoundsAreResampledToTheMixerRate) {
    SoundRig rig;
    struct Case {
        int rate, channels;
    } cases[] = { { 11025, 1 }, { 44100, 2 }, { 48000, 2 } };
    for (auto c : cases) {
        SCOPED_TRACE(c.rate);
        std::vector<int16_t> pcm(size_t(c.rate) * size_t(c.channels)); // one second
        for (int i = 0; i < c.rate; ++i)
            for (int ch = 0; ch < c.channels; ++ch)
                pcm[size_t(i * c.channels + ch)] = int16_t(16000 * std::sin(2 * M_PI * 500 * i / c.rate));
        auto sound = Sound::fromPcm(std::span<const int16_t>(pcm), c.channels, c.rate);
        // PCM input is loaded on return, with no worker to wait for.
        ASSERT_TRUE(sound->loaded());
        EXPECT_NEAR(sound->lengthMs(), 1000, 2);
        // Side 1 is the right channel, so the mono row also shows that its samples reach both
        // sides.
        EXPECT_NEAR(measuredFrequency(render(rig.mixer, *sound), 1), 500, 5);
    }
    const std::vector<float> some(100, 0.0f);
    // Bad parameters are refused by an exception at the call and not through onError, as no sound
    // comes back to register it on.
    EXPECT_THROW(Sound::fromPcm(std::span<const float>(some), 3, 44100), std::invalid_argument);
    EXPECT_THROW(Sound::fromPcm(std::span<const float>(some), 1, 4000), std::invalid_argument);
}

// Module sounds come from the store as its other readers see it: a regular file reached without
// links. A link to a good MP3 outside the store, or a linked folder above one, fails like a
// missing file.
TEST(SoundDecode, ModuleSoundsAreReadOnlyFromTheStoresOwnFiles) {
    namespace fs = std::filesystem;
    TempDir dir;
    const std::string storage = dir.file("storage");
    const fs::path outside = dir.file("outside");
    fs::create_directories(storage + "/content/audio");
    fs::create_directories(outside);
    const auto mp3 = encodeSineMp3({});
    writeFile(storage + "/content/audio/good.mp3", mp3);
    writeFile(outside / "good.mp3", mp3);
    fs::create_symlink(outside / "good.mp3", storage + "/content/audio/link.mp3");
    fs::create_directory_symlink(outside, storage + "/content/linked");

    SoundRig rig;
    // Both objects use the rig's loop or mixer, so they are declared after it and destroyed before
    // it.
    Files files(rig.loop, storage);
    PlatformSounds sounds(files, rig.mixer);
    // The paths are relative to the store's content folder. The three refused ones all lead on
    // disk to good MP3 bytes, so it is the route that fails: a linked file, a linked folder, and a
    // ".." step that ends at the very file the first row loads.
    for (auto [path, loads] : { std::pair { "audio/good.mp3", true }, { "audio/link.mp3", false },
                                { "linked/good.mp3", false }, { "audio/../audio/good.mp3", false } }) {
        SCOPED_TRACE(path);
        int done = 0, failed = 0;
        auto handle = sounds.loadSound(path, [&](std::shared_ptr<ContentSound>) { ++done; },
                                       [&](const std::string&) { ++failed; });
        rig.settle();
        // Exactly one of the two callbacks runs, and it runs once.
        EXPECT_EQ(done, loads ? 1 : 0);
        EXPECT_EQ(failed, loads ? 0 : 1);
    }
}
