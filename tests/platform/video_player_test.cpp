/*
 * Plays small fixture videos through the player on a hand-driven loop and mixer, and checks its
 * notices, its playhead and the picture it shows. Each fixture picture carries its own number, so
 * the shown picture can be compared with the one due at the playhead. Opening and decoding finish
 * in later turns, so a test starts something, lets the rig run frames, and looks at the result
 * afterwards. Many tests run with and without a sound track, since the playhead follows the sound
 * while there is one and the loop's clock otherwise.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoPlayer.h"
#include "video_rig.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

using Strings = std::vector<std::string>;

// The number of the picture due at t: the last one that starts at or before it.
int dueAt(double t) {
    // The small allowance keeps a time that rounding left just under a picture's start from
    // counting as the picture before. At 4.0 s the product reaches 120, one past the last picture,
    // so the result is held at the last number.
    return std::min(FIXTURE_FRAMES - 1, int(std::floor((t + VideoDecoder::EARLY_SECONDS) * FIXTURE_FPS)));
}

} // namespace

TEST(VideoPlayer, NoticesComeInOrderEachOnceInALaterTurn) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "with sound" : "without sound");
        VideoRig rig;
        auto player = rig.player();
        std::vector<VideoMetadata> metadata;
        player->onMetadata([&](const VideoMetadata& m) {
            metadata.push_back(m);
            // The metadata arrives through its own callback; putting a word for it in the same
            // list lets the order against the other notices be checked.
            rig.notices.push_back("METADATA");
        });
        player->connect();
        EXPECT_TRUE(rig.notices.empty()) << "connected inside the call";
        rig.loop.runCompletions(); // still the same turn
        EXPECT_TRUE(rig.notices.empty());
        rig.frame();
        ASSERT_EQ(rig.notices, Strings{"CONNECTED"});

        player->play(videoFixture(sound ? "counter_sound.mp4" : "counter_silent.mp4"));
        EXPECT_TRUE(player->isPlaying());
        // Opening takes an unknown number of turns, so the test waits for the count, for at most
        // 30 frames, instead of expecting the notices in a fixed turn.
        ASSERT_TRUE(rig.frameUntil([&] { return rig.notices.size() >= 3; }, 30));
        EXPECT_EQ(rig.notices, (Strings{"CONNECTED", "METADATA", "STARTED"}));
        ASSERT_EQ(metadata.size(), 1u);
        EXPECT_DOUBLE_EQ(metadata[0].duration, 4.0);
        EXPECT_EQ(metadata[0].width, 320);
        EXPECT_EQ(metadata[0].height, 180);
        EXPECT_EQ(metadata[0].hasAudio, sound);
        EXPECT_DOUBLE_EQ(player->duration(), 4.0);

        ASSERT_TRUE(rig.frameUntil([&] { return rig.notices.size() >= 4; }, 200));
        EXPECT_EQ(rig.notices.back(), "STOPPED");
        EXPECT_NEAR(player->time(), 4.0, 0.05);
        EXPECT_EQ(rig.shownNumber(*player), FIXTURE_FRAMES - 1);
        EXPECT_EQ(player->state(), VideoPlayer::State::Ended);
        EXPECT_FALSE(player->isPlaying());
        // Another second of frames after the end would bring out a repeated STOPPED or a playhead
        // that runs on past the duration.
        rig.framesFor(1);
        EXPECT_EQ(rig.notices.size(), 4u) << "the end is reported once";
        EXPECT_NEAR(player->time(), 4.0, 0.05) << "the playhead stays at the end";
    }
}

TEST(VideoPlayer, ThePictureShownIsTheOneDueAtThePlayheadTheSameInEveryRun) {
    for (const char* file : {"counter_sound.mp4", "counter_silent.mp4"}) {
        SCOPED_TRACE(file);
        std::vector<std::pair<double, int>> runs[2];
        for (auto& run : runs) {
            // Each run gets a new rig, so neither the clock nor the mixer carries anything over
            // from the run before.
            VideoRig rig;
            auto player = rig.started(videoFixture(file));
            const int64_t startFrame = rig.frames;
            // Four seconds are about 120 frames; the limit of 200 only ends the loop if the video
            // never does.
            while (player->state() == VideoPlayer::State::Playing && rig.frames < startFrame + 200) {
                // Recorded before the frame is run, so entry i stands i frames after the start, at
                // about i / 30 seconds.
                run.emplace_back(player->time(), rig.shownNumber(*player));
                rig.frame();
            }
        }
        ASSERT_GT(runs[0].size(), 110u);
        // Compared without a tolerance: both runs must give the very same times and pictures,
        // which fails as soon as decoding speed has a say in what is shown.
        EXPECT_EQ(runs[0], runs[1]);
        for (size_t i = 0; i < runs[0].size(); ++i) {
            const auto [t, shown] = runs[0][i];
            EXPECT_NEAR(t, double(i) / 30, 0.002) << "the playhead follows the clock, frame " << i;
            EXPECT_EQ(shown, dueAt(t)) << "at " << t << " s";
        }
    }
}

TEST(VideoPlayer, PauseHoldsThePlayheadAndPictureWhileTheClockRuns) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "with sound" : "without sound");
        VideoRig rig;
        auto player = rig.started(videoFixture(sound ? "counter_sound.mp4" : "counter_silent.mp4"));
        const std::string path = videoFixture(sound ? "counter_sound.mp4" : "counter_silent.mp4");
        rig.framesFor(1);
        if (sound) {
            // The mixer lists its playing sources by path, so the video's own sound is looked up
            // by the file name.
            auto playing = rig.mixer.playingSources();
            EXPECT_NE(std::find(playing.begin(), playing.end(), path), playing.end());
        }
        player->pause();
        const double held = player->time();
        const int shown = rig.shownNumber(*player);
        EXPECT_FALSE(player->isPlaying());
        EXPECT_TRUE(player->isPaused());
        rig.framesFor(2);
        EXPECT_DOUBLE_EQ(player->time(), held);
        EXPECT_EQ(rig.shownNumber(*player), shown);
        EXPECT_TRUE(rig.mixer.playingSources().empty());

        player->resume();
        rig.framesFor(1);
        // Two seconds went by while paused and must not count: the playhead is one second past
        // where it was held, not three.
        EXPECT_NEAR(player->time(), held + 1, 0.04);
        EXPECT_EQ(rig.shownNumber(*player), dueAt(player->time()));
        EXPECT_EQ(rig.notices, Strings{"STARTED"}) << "a resume is not a start";
    }
}

TEST(VideoPlayer, SeekShowsThePictureAtTheTimeNotTheKeyframeBeforeIt) {
    struct Case {
        double target;
        // Expected pictures are rounded down: 2.49 * 30 = 74.7 gives picture 74, and 3.95 * 30 =
        // 118.5 gives 118. With a keyframe at 2.0 s, showing picture 74 means decoding on from
        // there and dropping the pictures on the way. The cases run on one player, so the seeks go
        // backwards as well as forwards.
        double shownTime; // the picture expected (a keyframe each second)
    } cases[] = {
        {0.0, 0.0},         {0.5, 0.5},        {1.0, 1.0}, {2.5, 2.5},       {2.49, 74 / 30.0},
        {3.95, 118 / 30.0}, {1.99, 59 / 30.0}, {-3, 0.0},  {60, 119 / 30.0}, // clamped to the duration
    };
    for (bool paused : {true, false}) {
        VideoRig rig;
        auto player = rig.started(videoFixture("counter_sound.mp4"));
        rig.framesFor(0.5);
        if (paused)
            player->pause();
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message() << (paused ? "paused" : "playing") << ", seek to " << c.target);
            player->seek(c.target);
            // Checked before any frame runs: the playhead takes the clamped target inside the
            // call, while the picture may follow in the next frame.
            EXPECT_DOUBLE_EQ(player->time(), std::clamp(c.target, 0.0, 4.0)) << "the playhead moves at once";
            rig.frame();
            ASSERT_TRUE(player->shownFrame());
            if (paused) {
                EXPECT_NEAR(player->shownTime(), c.shownTime, 1e-6);
                EXPECT_EQ(rig.shownNumber(*player), int(std::lround(c.shownTime * 30)));
                EXPECT_DOUBLE_EQ(player->time(), std::clamp(c.target, 0.0, 4.0))
                    << "a paused seek stays there";
            } else {
                // One frame of the clock has passed since the seek.
                EXPECT_EQ(rig.shownNumber(*player), dueAt(std::clamp(c.target, 0.0, 4.0) + 1 / 30.0));
            }
        }
        EXPECT_EQ(std::count(rig.notices.begin(), rig.notices.end(), "STARTED"), 1)
            << "a seek is not a start";
    }
}

TEST(VideoPlayer, PlaysOnFromASeekAndEndsAgainAfterTheEnd) {
    VideoRig rig;
    auto player = rig.started(videoFixture("counter_sound.mp4"));
    ASSERT_TRUE(rig.frameUntil([&] { return player->state() == VideoPlayer::State::Ended; }, 200));
    // A seek back from the end sets the player going again without a call to play or resume.
    player->seek(3.0);
    EXPECT_TRUE(player->isPlaying());
    rig.framesFor(0.5);
    EXPECT_NEAR(player->time(), 3.5, 0.04);
    EXPECT_EQ(rig.shownNumber(*player), dueAt(player->time()));
    ASSERT_TRUE(rig.frameUntil([&] { return player->state() == VideoPlayer::State::Ended; }, 40));
    // The second pass brings its own STOPPED but no STARTED, so a listener cannot count on the two
    // coming in pairs.
    EXPECT_EQ(rig.notices, (Strings{"STARTED", "STOPPED", "STOPPED"}));
}

TEST(VideoPlayer, ASoundTrackThatEndsEarlyHandsTheClockToTheLoop) {
    VideoRig rig;
    auto player = rig.started(videoFixture("counter_short_sound.mp4"));
    rig.framesFor(3); // the sound is over at 2 s
    EXPECT_NEAR(player->time(), 3.0, 0.04);
    EXPECT_EQ(rig.shownNumber(*player), dueAt(player->time()));
    // No source is playing although the video is, so from 2 s on the playhead has to advance
    // without the sound.
    EXPECT_TRUE(rig.mixer.playingSources().empty());
    // The pause falls after the sound's end, so the resume has no sound to bring back; the seek to
    // 1.0 then lands where there is sound again.
    player->pause();
    rig.framesFor(0.5);
    player->resume();
    player->seek(1.0);
    rig.framesFor(0.5);
    EXPECT_NEAR(player->time(), 1.5, 0.04) << "the sound plays again from the seek";
    EXPECT_EQ(rig.mixer.playingSources().size(), 1u);
    ASSERT_TRUE(rig.frameUntil([&] { return player->state() == VideoPlayer::State::Ended; }, 120));
    EXPECT_NEAR(player->time(), 4.0, 0.05);
    // The sound's end at 2 s is passed twice and gives no notice: STOPPED belongs to the end of
    // the video.
    EXPECT_EQ(rig.notices, (Strings{"STARTED", "STOPPED"}));
}

TEST(VideoPlayer, ABurstOfSeeksCollapsesToTheLatest) {
    VideoRig rig;
    auto player = rig.started(videoFixture("counter_sound.mp4"));
    player->pause();
    rig.frame();
    // Taken after the pause and one frame, so only the work of the burst is counted.
    const int before = player->seeksCarriedOut();
    // A drag: the pointer moves many times before the decoder can follow.
    for (int i = 0; i <= 40; ++i)
        player->seek(0.1 * i * 0.9);
    rig.frame();
    EXPECT_EQ(rig.shownNumber(*player), dueAt(3.6));
    EXPECT_DOUBLE_EQ(player->time(), 3.6);
    const int carried = player->seeksCarriedOut() - before;
    EXPECT_GE(carried, 1);
    EXPECT_LT(carried, 41) << "every seek of the burst was carried out";
}

TEST(VideoPlayer, VolumeIsTheStreamsOwnUnderTheMasterVolume) {
    VideoRig rig;
    auto player = rig.started(videoFixture("counter_sound.mp4"));
    player->setVolume(0);
    EXPECT_DOUBLE_EQ(player->volume(), 0);
    rig.mixer.setMasterVolume(0);
    rig.framesFor(1);
    EXPECT_NEAR(player->time(), 1.0, 0.04) << "silent, the sound still drives the clock";
    // Volumes outside 0 to 1 are clamped, and volume() returns the clamped value. The master
    // volume is 0 by now, yet the player reports its own 1.
    player->setVolume(2);
    EXPECT_DOUBLE_EQ(player->volume(), 1);
    player->setVolume(-1);
    EXPECT_DOUBLE_EQ(player->volume(), 0);
}

TEST(VideoPlayer, FilesThatCannotBePlayedReportWhyAndNothingElse) {
    TempDir dir;
    writeFile(dir.file("empty.mp4"), {});
    writeFile(dir.file("picture.mp4"), readBytes(videoFixture("picture.png")));
    writeFile(dir.file("notes.mp4"), {'h', 'e', 'l', 'l', 'o', '\n'});
    // The link points to a video that plays elsewhere in these tests, so a failure here can only
    // come from the link itself.
    std::filesystem::create_symlink(videoFixture("counter_silent.mp4"), dir.file("linked.mp4"));
    struct Case {
        std::string url;
        const char* notice;
    } cases[] = {
        {dir.file("missing.mp4"), "NOT_FOUND"},
        {"file://" + dir.file("nowhere/missing.mp4"), "NOT_FOUND"},
        {dir.file("empty.mp4"), "CANNOT_OPEN"},
        {dir.file("picture.mp4"), "CANNOT_OPEN"},
        {dir.file("notes.mp4"), "CANNOT_OPEN"},
        {dir.file(""), "CANNOT_OPEN"}, // a folder
        {dir.file("linked.mp4"), "CANNOT_OPEN"}, // a good video, but through a link
        {"http://127.0.0.1:1/video.mp4", "CANNOT_OPEN"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        // A new rig for each case keeps the notices apart, so exactly two are expected: the
        // connection and the reason.
        VideoRig rig;
        auto player = rig.player();
        bool metadata = false;
        player->onMetadata([&](const VideoMetadata&) { metadata = true; });
        player->connect();
        player->play(c.url);
        rig.framesFor(0.5);
        EXPECT_EQ(rig.notices, (Strings{"CONNECTED", c.notice}));
        EXPECT_FALSE(metadata);
        EXPECT_EQ(player->state(), VideoPlayer::State::Failed);
        EXPECT_FALSE(player->errorText().empty());
        EXPECT_DOUBLE_EQ(player->time(), 0);
        EXPECT_DOUBLE_EQ(player->duration(), 0);
        EXPECT_FALSE(player->shownFrame());
        // After a failure there is nothing to seek in or resume; neither call may add a notice or
        // leave work pending.
        player->seek(1);
        player->resume();
        rig.frame();
        EXPECT_EQ(rig.notices.size(), 2u);
        EXPECT_EQ(rig.loop.pendingAsync(), 0);
    }
}

TEST(VideoPlayer, PlaysByFileUrl) {
    TempDir dir;
    const std::string path = dir.file("mit spasi 100%.mp4");
    writeFile(path, readBytes(videoFixture("counter_silent.mp4")));
    std::string url = "file://";
    // The percent sign has to be encoded along with the space, or the one in the file's name would
    // be read as the start of an escape. The name becomes mit%20spasi%20100%25.mp4, and source()
    // must give back the plain path.
    for (char c : path)
        url += c == ' ' ? std::string("%20") : c == '%' ? std::string("%25") : std::string(1, c);
    VideoRig rig;
    auto player = rig.started(url);
    EXPECT_EQ(player->source(), path);
    EXPECT_EQ(rig.notices, Strings{"STARTED"});
}

// A player made with an opener reads what the opener opens and nothing by name; on a roster it is
// there from its making to its closing, running only while it plays.
TEST(VideoPlayer, PlaysWhatItsOpenerOpensAndShowsOnItsRoster) {
    // Declared before the player, and so destroyed after it, because the player is given a pointer
    // to the roster.
    VideoRoster roster;
    VideoRig rig;
    auto player = VideoPlayer::create(rig.loop, &rig.mixer, &roster);
    ASSERT_EQ(roster.videos().size(), 1u);
    // This refers to the roster's entry for the player and is used only up to close(), which takes
    // the entry off.
    const WatchedVideo& watched = *roster.videos()[0];
    int opened = 0;
    const std::string fixture = videoFixture("counter_silent.mp4");
    // The path here is only a label: the bytes come from the opener, which is expected to be
    // called once, while the label is what the roster shows as the source.
    player->play("/nowhere/pedaq_api.mp4", [&] {
        ++opened;
        return openWithoutLink(fixture);
    });
    EXPECT_FALSE(watched.isRunning());
    ASSERT_TRUE(rig.frameUntil([&] { return watched.isRunning(); }, 120));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(watched.source(), "/nowhere/pedaq_api.mp4");
    rig.framesFor(0.5);
    EXPECT_NEAR(watched.shownTime(), 0.5, 1.0 / FIXTURE_FPS);
    player->pause();
    EXPECT_FALSE(watched.isRunning());
    player->resume();
    EXPECT_TRUE(watched.isRunning());
    player->close();
    EXPECT_TRUE(roster.videos().empty());

    struct Case {
        bool missing;
        const char* notice;
    } cases[] = {{true, "NOT_FOUND"}, {false, "CANNOT_OPEN"}};
    // The opener's answer picks the notice: a missing file gives NOT_FOUND, any other failure
    // CANNOT_OPEN, and its error text is passed on unchanged. This player never connects, so the
    // failure is its only notice.
    for (const Case& c : cases) {
        VideoRig failing;
        auto p = failing.player();
        p->play("/store/video.mp4", [&] {
            OpenedFile none;
            none.missing = c.missing;
            none.error = "refused";
            return none;
        });
        failing.framesFor(0.3);
        EXPECT_EQ(failing.notices, Strings{c.notice});
        EXPECT_EQ(p->errorText(), "refused");
    }
}

TEST(VideoPlayer, DamagedFilesPlayWhatDecodesAndStillEnd) {
    TempDir dir;
    const std::string sound = videoFixture("counter_sound.mp4");
    struct Case {
        std::string path;
        double minEnd, maxEnd; // the playhead at the end
        double duration;
    } cases[] = {
        {truncatedCopy(sound, dir.file("cut.mp4"), 0.6), 1.0, 3.5, 4.0},
        {damagedCopy(sound, dir.file("damaged.mp4")), 3.9, 4.1, 4.0},
        {withoutDurationCopy(sound, dir.file("nolength.mp4")), 3.9, 4.1, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        VideoRig rig;
        auto player = rig.started(c.path);
        EXPECT_DOUBLE_EQ(player->duration(), c.duration);
        int pictures = 0;
        // Converted to uint64_t, -1 becomes the largest value there is, which no picture's id
        // reaches, so the first picture is counted as new.
        int lastShown = -1;
        // The condition also does the counting: it is asked again as the frames go by and adds one
        // whenever the shown picture's id has changed.
        ASSERT_TRUE(rig.frameUntil(
            [&] {
                if (player->shownFrame() && player->shownFrame()->id != uint64_t(lastShown)) {
                    lastShown = int(player->shownFrame()->id);
                    ++pictures;
                }
                return player->state() == VideoPlayer::State::Ended;
            },
            200));
        EXPECT_EQ(rig.notices, (Strings{"STARTED", "STOPPED"}));
        EXPECT_GE(player->time(), c.minEnd);
        EXPECT_LE(player->time(), c.maxEnd);
        EXPECT_GT(pictures, 20);
    }
}

TEST(VideoPlayer, CloseStopsEverythingAtAnyMoment) {
    // Closed while opening, buffering, playing, paused, straight after a seek, at the end; between
    // turns, from a frame handler and from the player's own notice.
    for (int moment = 0; moment < 30; ++moment) {
        SCOPED_TRACE(moment);
        VideoRig rig;
        auto player = rig.player(moment % 2 == 0);
        player->connect();
        player->play(videoFixture(moment % 3 == 0 ? "counter_silent.mp4" : "counter_sound.mp4"));
        // The last round closes the player from inside its own Started notice, while the player is
        // still busy delivering it.
        if (moment == 29)
            player->onNotice([&](VideoNotice n) {
                if (n == VideoNotice::Started)
                    player->close();
            });
        int frame = 0;
        rig.loop.addFrameHandler([&] {
            // Moment 8, for example, may run 16 frames but is closed by this handler in the
            // eighth, in the middle of a turn. Moment 0 never matches, as the count starts at 1,
            // and is closed below before any frame.
            if (++frame == moment && moment % 4 == 0)
                player->close();
        });
        for (int i = 0; i < moment * 2 && player->state() != VideoPlayer::State::Closed; ++i) {
            if (i % 5 == 4)
                player->seek(0.37 * i);
            if (i == 7)
                player->pause();
            rig.frame();
        }
        // No frame follows this seek, so close() meets it before it has been carried out.
        if (moment % 4 == 1)
            player->seek(2.2); // mid-seek
        player->close();
        // The second call must change nothing: closing twice is allowed.
        player->close();
        EXPECT_EQ(player->state(), VideoPlayer::State::Closed);
        // Checked straight after close(), with no turn in between: the pending work is gone and
        // the sound is silent by the time the call returns.
        EXPECT_EQ(rig.loop.pendingAsync(), 0);
        EXPECT_TRUE(rig.mixer.playingSources().empty());
        const size_t notices = rig.notices.size();
        rig.framesFor(0.3);
        EXPECT_EQ(rig.notices.size(), notices) << "a notice after close";
        player->play(videoFixture("counter_sound.mp4"));
        player->seek(1);
        EXPECT_EQ(rig.loop.pendingAsync(), 0) << "a closed player starts nothing";
    }
}
