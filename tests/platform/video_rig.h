#pragma once
// Shared by the video tests: the fixture files, ways to damage them, the burned-in frame counter,
// and a manual-clock loop that settles the player's worker before each frame as a headless run does.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/sound/Mixer.h"
#include "platform/video/VideoFrame.h"
#include "platform/video/VideoPlayer.h"
#include "sound_mp3_fixture.h"

namespace velunta::testing {

// 320 x 180 at 30 frames per second, 4 s, a keyframe every second; made by the build.
inline std::string videoFixture(const std::string& name) {
    return std::string(VELUNTA_VIDEO_FIXTURE_DIR) + "/" + name;
}
constexpr double FIXTURE_FPS = 30;
constexpr int FIXTURE_FRAMES = 120;

inline std::vector<uint8_t> readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The frame number burned into a fixture picture: bar k (a sixteenth of the width) is white when
// bit k is set. -1 when a bar is neither clearly black nor clearly white.
inline int frameNumberOf(const VideoFrame& frame) {
    int n = 0;
    for (int k = 0; k < 16; ++k) {
        const int x = (2 * k + 1) * frame.width / 32;
        const uint8_t* p = frame.pixels.data() + size_t(frame.height / 2) * frame.stride + size_t(x) * 4;
        const int level = (p[0] + p[1] + p[2]) / 3;
        if (level > 170)
            n |= 1 << k;
        else if (level > 60)
            return -1;
    }
    return n;
}

// Finds a top-level box of an MP4 file and, inside it, a child box: the child's offset or npos.
inline size_t findBox(const std::vector<uint8_t>& mp4, const char* outer, const char* inner) {
    auto be32 = [&](size_t at) {
        return uint32_t(mp4[at]) << 24 | uint32_t(mp4[at + 1]) << 16 | uint32_t(mp4[at + 2]) << 8 |
               mp4[at + 3];
    };
    auto scan = [&](size_t from, size_t to, const char* type) -> size_t {
        while (from + 8 <= to) {
            const size_t size = be32(from);
            if (std::memcmp(&mp4[from + 4], type, 4) == 0)
                return from;
            if (size < 8)
                break;
            from += size;
        }
        return std::string::npos;
    };
    const size_t top = scan(0, mp4.size(), outer);
    if (top == std::string::npos || !inner)
        return top;
    return scan(top + 8, top + be32(top), inner);
}

// Copies of a fixture: the first `fraction` of its bytes; its picture and sound data overwritten
// with garbage over a stretch in the middle; its header's length set to 0.
inline std::string truncatedCopy(const std::string& from, const std::string& to, double fraction) {
    auto bytes = readBytes(from);
    bytes.resize(size_t(double(bytes.size()) * fraction));
    writeFile(to, bytes);
    return to;
}
inline std::string damagedCopy(const std::string& from, const std::string& to) {
    auto bytes = readBytes(from);
    const size_t mdat = findBox(bytes, "mdat", nullptr);
    EXPECT_NE(mdat, std::string::npos);
    uint32_t x = 12345;
    for (size_t i = mdat + (bytes.size() - mdat) * 2 / 5, end = i + 2000; i < end && i < bytes.size(); ++i) {
        x = x * 1103515245u + 12345u;
        bytes[i] = uint8_t(x >> 16);
    }
    writeFile(to, bytes);
    return to;
}
inline std::string withoutDurationCopy(const std::string& from, const std::string& to) {
    auto bytes = readBytes(from);
    const size_t mvhd = findBox(bytes, "moov", "mvhd");
    EXPECT_NE(mvhd, std::string::npos);
    // Version 0: size, type, version and flags, two dates and the time scale come first.
    const size_t duration = mvhd + 8 + 4 + 8 + 4;
    std::fill_n(bytes.begin() + long(duration), bytes[mvhd + 8] == 1 ? 8 : 4, 0);
    writeFile(to, bytes);
    return to;
}

// A loop on the manual clock with a mixer on the clock-paced null device. frame() runs one
// 30 fps frame the way the headless driver does: work in flight settles first, the clock held.
struct VideoRig {
    ManualClock clock;
    EventLoop loop{clock};
    Mixer mixer{loop, MixerOptions{AudioDeviceKind::NullLoopClock}};
    int64_t frames{0};
    std::vector<std::string> notices;

    void frame() {
        ASSERT_TRUE(loop.waitForIdle(20000)) << "the worker did not settle";
        ++frames;
        clock.set(start + (frames * 1000 + EventLoop::FPS / 2) / EventLoop::FPS);
        loop.runTurn();
    }
    // Frames until done() holds; false when it did not within maxFrames.
    bool frameUntil(const std::function<bool()>& done, int maxFrames = 600) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done())
                return true;
            frame();
        }
        return done();
    }
    void framesFor(double seconds) {
        const int64_t end = frames + int64_t(seconds * EventLoop::FPS + 0.5);
        while (frames < end)
            frame();
    }
    // A player whose notices are written down by their codes.
    VideoPlayerPtr player(bool withSound = true) {
        auto p = VideoPlayer::create(loop, withSound ? &mixer : nullptr);
        p->onNotice([this](VideoNotice n) { notices.push_back(videoNoticeCode(n)); });
        return p;
    }
    // A player playing the file, past its Started notice.
    VideoPlayerPtr started(const std::string& path, bool withSound = true) {
        auto p = player(withSound);
        p->play(path);
        EXPECT_TRUE(frameUntil([&] { return p->state() == VideoPlayer::State::Playing; }, 120));
        return p;
    }
    int shownNumber(const VideoPlayer& p) const {
        return p.shownFrame() ? frameNumberOf(*p.shownFrame()) : -2;
    }

    int64_t start{0};
};

} // namespace velunta::testing
