// Video playback. (1) Throughput: the whole file decoded and converted to 1280 x 720 frames
// through the player, every picture taken on the main thread as it comes due on the manual clock
// (the path a headless run takes), against the ffmpeg tool doing the same decode and conversion on
// the same file; the two alternate over several rounds and the medians are compared.
// (2) The longest main-thread gap while the video plays, seeks in drag-like bursts and pauses in
// the real loop: steady clock, sound consumed in real time, each picture drawn through the
// headless renderer, the loop turning about every millisecond (so a gap is time it was blocked).
//
//   bench-video [FILE]   (default: a 30 s 1280 x 720 H.264 / AAC file the bench makes)
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/render/HeadlessTarget.h"
#include "platform/sound/Mixer.h"
#include "platform/video/VideoDisplay.h"
#include "platform/video/VideoPlayer.h"

using namespace velunta;
namespace fs = std::filesystem;
using Ms = std::chrono::duration<double, std::milli>;

namespace {

constexpr int ROUNDS = 5;
constexpr double RATIO_TARGET = 1.20;
constexpr double GAP_TARGET_MS = 33;
constexpr double GAP_RUN_SECONDS = 12;

void quiet(std::string_view, void*) {}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

bool makeTestFile(const std::string& path) {
    const std::string command =
        "ffmpeg -nostdin -v error -y -f lavfi -i testsrc2=size=1280x720:rate=30:duration=30 "
        "-f lavfi -i sine=frequency=440:sample_rate=48000:duration=30 -c:v libx264 -preset veryfast -g 60 "
        "-pix_fmt yuv420p -c:a aac -ac 2 -b:a 128k -movflags +faststart '" +
        path + "'";
    return std::system(command.c_str()) == 0;
}

// The ffmpeg tool: the same decode of both tracks, the same conversion of every picture.
double ffmpegMs(const std::string& path) {
    const std::string command =
        "ffmpeg -nostdin -v error -i '" + path + "' -vf scale=1280:720 -pix_fmt rgba -f null -";
    const auto start = std::chrono::steady_clock::now();
    const int status = std::system(command.c_str());
    const double ms = Ms(std::chrono::steady_clock::now() - start).count();
    if (status != 0) {
        std::fprintf(stderr, "bench-video: ffmpeg failed (%d)\n", status);
        std::exit(1);
    }
    return ms;
}

struct Throughput {
    double ms{0};
    int64_t pictures{0};
};

// Every picture shown in turn: the clock moves to the next picture's time once the worker has it.
Throughput playerMs(const std::string& path) {
    ManualClock clock;
    EventLoop loop(clock);
    Mixer mixer(loop, MixerOptions{AudioDeviceKind::NullLoopClock});
    auto player = VideoPlayer::create(loop, &mixer);
    bool ended = false;
    player->onNotice(
        [&](VideoNotice n) { ended = ended || n == VideoNotice::Stopped || n == VideoNotice::CannotOpen; });
    Throughput out;
    const auto start = std::chrono::steady_clock::now();
    player->play(path);
    uint64_t last = 0;
    double frame = 1.0 / 30;
    while (!ended) {
        loop.waitForIdle(60000);
        if (player->metadata().frameRate > 0)
            frame = 1.0 / player->metadata().frameRate;
        if (auto shown = player->shownFrame(); shown && shown->id != last) {
            last = shown->id;
            ++out.pictures;
            clock.set(int64_t((shown->time + frame) * 1000 + 0.5) + 1);
        } else if (player->state() == VideoPlayer::State::Playing) {
            clock.advance(1);
        }
        loop.runTurn();
    }
    out.ms = Ms(std::chrono::steady_clock::now() - start).count();
    player->close();
    return out;
}

struct Gaps {
    double maxGapMs{0};
    double maxTurnMs{0};
    double maxRenderMs{0}; // of which drawing the stage on the software renderer
    int64_t pictures{0};
    int seeks{0};
};

Gaps measureGaps(const std::string& path) {
    std::string error;
    auto target = HeadlessTarget::create(error);
    if (!target) {
        std::fprintf(stderr, "bench-video: %s\n", error.c_str());
        std::exit(1);
    }
    SteadyClock clock;
    EventLoop loop(clock);
    Mixer mixer(loop, MixerOptions{AudioDeviceKind::NullRealClock});
    auto stage = std::make_shared<Stage>();
    auto display = std::make_shared<VideoDisplay>();
    display->setSmoothing(true);
    stage->addChild(display);
    Renderer& renderer = target->renderer();
    Gaps gaps;
    loop.setRenderer([&] {
        const auto start = std::chrono::steady_clock::now();
        renderer.renderFrame(*stage);
        gaps.maxRenderMs = std::max(gaps.maxRenderMs, Ms(std::chrono::steady_clock::now() - start).count());
    });

    auto player = VideoPlayer::create(loop, &mixer);
    player->setBufferTime(1);
    player->setDisplay(display);
    player->play(path);
    uint64_t last = 0;
    int64_t nextAction = 2000;
    int burst = 0;
    auto previous = std::chrono::steady_clock::now();
    const auto start = previous;
    while (Ms(previous - start).count() < GAP_RUN_SECONDS * 1000 &&
           player->state() != VideoPlayer::State::Ended) {
        const auto turnStart = std::chrono::steady_clock::now();
        gaps.maxGapMs = std::max(gaps.maxGapMs, Ms(turnStart - previous).count());
        previous = turnStart;
        // A drag across the strip every 1.5 s (a seek per turn for 10 turns), a pause now and then.
        if (clock.nowMs() >= nextAction) {
            player->seek(std::fmod(double(clock.nowMs()) / 1000 * 7.3, 28.0));
            ++gaps.seeks;
            if (++burst == 10) {
                burst = 0;
                nextAction = clock.nowMs() + 1500;
                if (gaps.seeks % 30 == 0)
                    player->isPaused() ? player->resume() : player->pause();
            }
        }
        loop.runTurn();
        gaps.maxTurnMs = std::max(gaps.maxTurnMs, Ms(std::chrono::steady_clock::now() - turnStart).count());
        if (auto shown = player->shownFrame(); shown && shown->id != last) {
            last = shown->id;
            ++gaps.pictures;
        }
        loop.waitForPost(1);
    }
    player->close();
    return gaps;
}

} // namespace

int main(int argc, char** argv) {
    setTraceSink(quiet, nullptr);
    fs::path made;
    std::string path;
    if (argc > 1) {
        path = argv[1];
    } else {
        made = fs::temp_directory_path() / ("velunta-bench-video-" + std::to_string(::getpid()) + ".mp4");
        path = made.string();
        if (!makeTestFile(path)) {
            std::fprintf(stderr, "bench-video: cannot make the test file with ffmpeg\n");
            return 1;
        }
    }

    std::vector<double> ours, theirs;
    int64_t pictures = 0;
    for (int round = 0; round < ROUNDS; ++round) {
        const Throughput t = playerMs(path);
        ours.push_back(t.ms);
        pictures = t.pictures;
        theirs.push_back(ffmpegMs(path));
    }
    const Gaps gaps = measureGaps(path);
    if (!made.empty())
        fs::remove(made);

    const double ourMs = median(ours), theirMs = median(theirs);
    std::printf("video_file: %s\n", path.c_str());
    std::printf("pictures: %lld\n", static_cast<long long>(pictures));
    std::printf("player_ms: %.1f\n", ourMs);
    std::printf("player_fps: %.1f\n", double(pictures) * 1000 / ourMs);
    std::printf("ffmpeg_ms: %.1f\n", theirMs);
    std::printf("gap_run_pictures: %lld\n", static_cast<long long>(gaps.pictures));
    std::printf("gap_run_seeks: %d\n", gaps.seeks);
    std::printf("max_turn_ms: %.2f\n", gaps.maxTurnMs);
    std::printf("max_render_ms: %.2f\n", gaps.maxRenderMs);
    std::printf("max_gap_ms: %.2f\n", gaps.maxGapMs);
    std::printf("max_gap_target_ms: %.0f\n", GAP_TARGET_MS);
    std::printf("ratio_target: %.2f\n", RATIO_TARGET);
    std::printf("ratio: %.3f\n", ourMs / theirMs);
    return pictures > 0 ? 0 : 1;
}
