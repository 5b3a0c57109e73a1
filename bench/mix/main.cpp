// Mixing cost: eight MP3 channels mixed for 60 s of audio on the clock-paced null device, the way
// a headless run drives it (one 30 fps turn at a time). Also the decoding cost, since sounds are
// decoded in full on a worker while they play.
#include <time.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/sound/Channel.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/Sound.h"
#include "sound_mp3_fixture.h"

using namespace velunta;
using namespace velunta::testing;

namespace {
// CPU time of the whole process, all threads together, so decoding on a worker counts and time
// spent asleep does not. For example, 2 s and 500,000,000 ns give 2500.
double cpuMs() {
    timespec ts {};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) * 1000.0 + double(ts.tv_nsec) / 1e6;
}
void quiet(std::string_view, void*) {}
} // namespace

int main() {
    setTraceSink(quiet, nullptr);
    constexpr double FILE_SECONDS = 20.0;
    constexpr int64_t AUDIO_MS = 60000;
    // Seven different sample rates among eight tracks, so at least six of them differ from
    // Mixer::RATE, whatever it is.
    const Mp3Spec specs[8] = {
        { .rate = 44100, .channels = 2, .seconds = FILE_SECONDS },
        { .rate = 48000, .channels = 2, .vbr = true, .seconds = FILE_SECONDS },
        { .rate = 22050, .channels = 1, .seconds = FILE_SECONDS },
        { .rate = 32000, .channels = 2, .seconds = FILE_SECONDS },
        { .rate = 44100, .channels = 1, .vbr = true, .seconds = FILE_SECONDS },
        { .rate = 16000, .channels = 1, .seconds = FILE_SECONDS },
        { .rate = 24000, .channels = 2, .vbr = true, .seconds = FILE_SECONDS },
        { .rate = 11025, .channels = 1, .seconds = FILE_SECONDS },
    };
    TempDir dir;
    std::vector<std::string> paths;
    for (int i = 0; i < 8; ++i) {
        paths.push_back(dir.file("track" + std::to_string(i) + ".mp3"));
        Mp3Spec spec = specs[i];
        // Each track gets its own pitch, 220 for the first up to 1760 for the eighth.
        spec.frequency = 220.0 * (i + 1);
        writeFile(paths.back(), encodeSineMp3(spec));
    }

    // Moves only when advance is called, so the mixing below runs as fast as the processor allows
    // instead of taking a minute.
    ManualClock clock;
    EventLoop loop(clock);
    Mixer mixer(loop, MixerOptions { AudioDeviceKind::NullLoopClock });

    const double decode_start = cpuMs();
    std::vector<std::shared_ptr<Sound>> sounds;
    for (auto& path : paths)
        sounds.push_back(Sound::loadFile(path, &mixer));
    // Loading finishes through completions on this thread, so the loop has to be served while the
    // workers decode. The waits of up to 5 add next to nothing to the CPU time.
    while (loop.pendingAsync() > 0) {
        loop.waitForPost(5);
        loop.runCompletions();
    }
    // Once more, for completions that may still be queued when nothing is pending any longer.
    loop.runCompletions();
    const double decode_ms = cpuMs() - decode_start;
    // Checked before the mixing is timed, since a track that failed to load would make the mix
    // look cheaper.
    for (auto& sound : sounds)
        if (!sound->loaded()) {
            std::fprintf(stderr, "bench-mix: load failed: %s\n", sound->errorText().c_str());
            return 1;
        }

    std::vector<std::shared_ptr<Channel>> channels;
    for (auto& sound : sounds)
        channels.push_back(sound->play(0, 3, 0.2)); // 3 × 20 s
    const double mix_start = cpuMs();
    // Steps of 33 stop at the first multiple not below 60000: from zero that is 1819 turns, ending
    // at 60027. The figures still divide by 60 s.
    while (clock.nowMs() < AUDIO_MS) {
        clock.advance(33);
        loop.runTurn();
    }
    const double mix_ms = cpuMs() - mix_start;

    std::printf("channels: %zu\n", channels.size());
    std::printf("audio_s: %.1f\n", AUDIO_MS / 1000.0);
    std::printf("cpu_ms_per_audio_s: %.3f\n", mix_ms / (AUDIO_MS / 1000.0));
    // Per second of one track, over 20 × 8 = 160 s in all: 800 ms of CPU prints 5.000. The mixing
    // figure above is per second of all eight together.
    std::printf("decode_cpu_ms_per_audio_s: %.3f\n", decode_ms / (FILE_SECONDS * 8));
    std::printf("decoded_bytes_per_audio_s: %d\n", Mixer::RATE * 2 * 2);
    return 0;
}
