// Content-store sounds that play at once while they load, and carried sounds known by name, on the
// run's real mixer and files.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "common/module/PlatformSounds.h"
#include "platform/fs/Files.h"
#include "sound_helpers.h"
#include "sound_mp3_fixture.h"

using namespace velunta;
using namespace velunta::testing;
namespace fs = std::filesystem;

namespace {

struct OpenSoundRig : SoundRig {
    OpenSoundRig() {
        fs::remove_all(storage);
        fs::create_directories(storage / "content" / "audio");
        Mp3Spec spec;
        spec.seconds = 2;
        writeFile(storage / "content" / "audio" / "lagu.mp3", encodeSineMp3(spec));
        writeFile(storage / "content" / "audio" / "rusak.mp3", std::vector<uint8_t>(4000, 0x55));
    }
    ~OpenSoundRig() { fs::remove_all(storage); }
    bool playing(const std::string& part) {
        auto sources = mixer.playingSources();
        return std::any_of(sources.begin(), sources.end(), [&](auto& s) { return s.find(part) != std::string::npos; });
    }

    fs::path storage = fs::temp_directory_path() / ("platform-sounds-" + std::to_string(getpid()));
    Files files { loop, storage.string(), "" };
    PlatformSounds sounds { files, mixer };
};

} // namespace

// A sound opened to play at once gives its channel before anything is decoded; a missing or
// unreadable file fails once, in a later turn, after play began, and what it played stops.
TEST(PlatformSounds, AnOpenSoundPlaysAtOnceAndAFailureAfterPlayBeganStopsIt) {
    OpenSoundRig rig;
    std::vector<std::string> failures;
    auto good = rig.sounds.openSound("audio/lagu.mp3", [&](const std::string& e) { failures.push_back("lagu " + e); });
    ASSERT_NE(good, nullptr);
    auto channel = good->play(0, 9999, 0.2);
    ASSERT_NE(channel, nullptr) << "a channel before the load has finished";
    EXPECT_TRUE(rig.playing("audio/lagu.mp3"));

    for (const char* bad : { "audio/hilang.mp3", "audio/rusak.mp3" }) {
        SCOPED_TRACE(bad);
        failures.clear();
        auto sound = rig.sounds.openSound(bad, [&](const std::string& e) { failures.push_back(e); });
        ASSERT_NE(sound, nullptr);
        auto held = sound->play(0, 1, 1);
        ASSERT_NE(held, nullptr);
        EXPECT_TRUE(failures.empty()) << "never inside the call";
        ASSERT_TRUE(rig.waitUntil([&] { return !failures.empty(); }));
        rig.runFor(100);
        EXPECT_EQ(failures.size(), 1u);
        EXPECT_FALSE(rig.playing(bad));
    }
    rig.settle();
    rig.runFor(500);
    EXPECT_TRUE(rig.playing("audio/lagu.mp3")) << "the good one plays on, looped";
    EXPECT_GT(channel->positionMs(), 0);
    good->close();
    EXPECT_FALSE(rig.playing("audio/lagu.mp3"));
}

// A sound the module carries, given a name, is known by it among the sounds playing.
TEST(PlatformSounds, ACarriedSoundIsKnownByItsName) {
    OpenSoundRig rig;
    const std::vector<int16_t> mono(22050, 1000);
    auto named = rig.sounds.fromSamples(mono, 22050, "carried:suara_benar");
    auto plain = rig.sounds.fromSamples(mono, 22050);
    auto a = named->play(0, 1, 1);
    auto b = plain->play(0, 1, 1);
    EXPECT_TRUE(rig.playing("carried:suara_benar"));
    EXPECT_TRUE(rig.playing("pcm"));
    EXPECT_EQ(rig.sounds.fromSamples({}, 22050, "carried:kosong"), nullptr);
}
