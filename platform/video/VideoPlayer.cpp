/*
 * Plays one video file by sharing the work between a worker, which decodes into a locked shared
 * state and a sound channel, and the main thread, which decides what is shown and when. Commands
 * such as play() and seek() change the state and leave requests for the worker; pump(), called by
 * the loop's poller, picks up the results on a later turn. It takes the open result first, then
 * waits for the buffer, then moves the clock, shows due pictures and looks for the end. The clock
 * follows the sound while there is any, otherwise the loop's milliseconds.
 */
#include "platform/video/VideoPlayer.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/sound/Mixer.h"
#include "platform/video/VideoDecoder.h"
#include "platform/video/VideoDisplay.h"
#include "platform/video/VideoWorker.h"

namespace velunta {

namespace {

// Sound decoded ahead, on top of the buffer time.
constexpr double SOUND_AHEAD_SECONDS = 1.5;

// Gives -1 for anything but a hex digit, which nativePathOf() uses to leave a malformed escape as
// it stands.
int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    c = char(std::tolower(static_cast<unsigned char>(c)));
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// "file:///a/b%20c.mp4" or "/a/b c.mp4" → "/a/b c.mp4"; empty for any other kind of URL.
std::string nativePathOf(const std::string& urlOrPath) {
    // A plain path is returned untouched, so a "%20" in it stays three characters; only file URLs
    // are decoded.
    const auto scheme_end = urlOrPath.find("://");
    if (scheme_end == std::string::npos)
        return urlOrPath;
    std::string scheme = urlOrPath.substr(0, scheme_end);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (scheme != "file")
        return {};
    std::string rest = urlOrPath.substr(scheme_end + 3);
    // Drops the 9 letters of the host but keeps the slash, so "localhost/a" becomes "/a". Any
    // other host fails the test for a leading slash below.
    if (rest.rfind("localhost/", 0) == 0)
        rest = rest.substr(9);
    if (rest.empty() || rest[0] != '/')
        return {};
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        // Decoding is a single pass: "%2F" gives 2 * 16 + 15 = 47, a slash, and "%2520" gives
        // "%20", which is not decoded again.
        if (rest[i] == '%' && i + 2 < rest.size() && hexValue(rest[i + 1]) >= 0 &&
            hexValue(rest[i + 2]) >= 0) {
            const char c = char(hexValue(rest[i + 1]) * 16 + hexValue(rest[i + 2]));
            // A zero byte would end the path early wherever it is used as a C string, so the whole
            // URL is refused.
            if (c == 0)
                return {};
            path += c;
            i += 2;
        } else {
            path += rest[i];
        }
    }
    return path;
}

} // namespace

const char* videoNoticeCode(VideoNotice notice) {
    switch (notice) {
    case VideoNotice::Connected:
        return "CONNECTED";
    case VideoNotice::Started:
        return "STARTED";
    case VideoNotice::Stopped:
        return "STOPPED";
    case VideoNotice::NotFound:
        return "NOT_FOUND";
    case VideoNotice::CannotOpen:
        return "CANNOT_OPEN";
    }
    return "?";
}

std::shared_ptr<VideoPlayer> VideoPlayer::create(EventLoop& loop, Mixer* mixer, VideoRoster* roster) {
    std::shared_ptr<VideoPlayer> player(new VideoPlayer(loop, mixer, roster));
    if (roster)
        roster->join(player.get());
    // The poller holds the player weakly, so the loop does not keep it alive.
    std::weak_ptr<VideoPlayer> weak = player;
    // A poller, not posted completions: close() takes it off the loop at once, so nothing of this
    // library stays queued in the loop once its module has been unloaded.
    player->m_poller = loop.addPoller([weak] {
        if (auto self = weak.lock())
            self->pump();
    });
    return player;
}

VideoPlayer::VideoPlayer(EventLoop& loop, Mixer* mixer, VideoRoster* roster)
    : m_loop(loop), m_mixer(mixer), m_roster(roster) {}

VideoPlayer::~VideoPlayer() {
    close();
}

void VideoPlayer::connect() {
    if (m_state == State::Closed)
        return;
    m_connect_pending = true;
    // pump() compares this with the current turn, so the notice comes on a later turn and not from
    // inside connect().
    m_connect_turn = m_loop.turnCount();
}

void VideoPlayer::setBufferTime(double seconds) {
    // clamp() would let a NaN through, hence the test for finite values first. The value is kept
    // for the next play() and also passed to the file being played.
    m_buffer_time = std::isfinite(seconds) ? std::clamp(seconds, 0.0, 10.0) : 0.1;
    if (m_shared) {
        std::lock_guard lock(m_shared->mutex);
        m_shared->bufferTime = m_buffer_time;
    }
}

void VideoPlayer::setVolume(double volume) {
    m_volume = std::isfinite(volume) ? std::clamp(volume, 0.0, 1.0) : 1.0;
    if (m_sound)
        m_sound->setVolume(m_volume);
}

bool VideoPlayer::isPlaying() const {
    return !m_paused &&
           (m_state == State::Opening || m_state == State::Buffering || m_state == State::Playing);
}

int VideoPlayer::seeksCarriedOut() const {
    if (!m_shared)
        return 0;
    // The count lives in the shared state, which play() makes anew for each file.
    std::lock_guard lock(m_shared->mutex);
    return m_shared->seeksDone;
}

void VideoPlayer::play(const std::string& urlOrPath) {
    const std::string path = nativePathOf(urlOrPath);
    // The path is captured by value because the opener is handed to the worker and must not depend
    // on this call's variables.
    play(urlOrPath, [path] { return openWithoutLink(path); });
}

void VideoPlayer::play(const std::string& urlOrPath, FileOpener open) {
    if (m_state == State::Closed)
        return;
    // The old worker must go before m_shared is replaced, since stopWorker() settles the busy flag
    // of the old shared state.
    stopWorker();
    if (m_sound) {
        m_sound->close();
        m_sound.reset();
    }
    m_path = nativePathOf(urlOrPath);
    m_error.clear();
    m_metadata = VideoMetadata{};
    m_opened = m_started = m_paused = m_buffered = m_video_ended = m_sound_over = m_shown_in_run = false;
    m_time = m_run_start = m_anchor_time = 0;
    m_video_end = -1;
    m_serial = 1;
    m_command_turn = m_loop.turnCount();
    show(nullptr);
    trace("VIDEO PLAY: ", m_path.empty() ? urlOrPath : m_path);

    // A fresh shared state keeps anything left from the previous file out of this one. It is
    // filled in without the lock because no worker has it yet.
    m_shared = std::make_shared<VideoShared>(m_loop);
    m_shared->bufferTime = m_buffer_time;
    m_shared->serial = m_serial;
    if (m_path.empty()) {
        // Not a local file: the worker reports it like any file it cannot open.
        m_shared->opened = VideoShared::Opened::CannotOpen;
        m_shared->openError = "not a local file: " + urlOrPath;
        m_state = State::Opening;
        return;
    }
    if (m_mixer) {
        // The channel holds the buffer time plus the sound decoded ahead, and the replay frames:
        // with a buffer time of 0.5 s that is 2.0 * 44100 = 88200 frames plus REPLAY_FRAMES.
        const auto frames =
            int64_t((m_buffer_time + SOUND_AHEAD_SECONDS) * Mixer::RATE) + StreamChannel::REPLAY_FRAMES;
        m_sound = StreamChannel::create(*m_mixer, m_path, frames);
        m_sound->setVolume(m_volume);
        m_shared->seekGeneration = m_sound->generation();
    }
    // Set before the worker exists, so beginAsync() has been called by the time it starts.
    m_shared->busy = true;
    m_loop.beginAsync();
    m_worker = std::make_unique<VideoWorker>(m_shared, std::move(open), m_sound, OUTPUT_WIDTH, OUTPUT_HEIGHT);
    m_state = State::Opening;
}

void VideoPlayer::pause() {
    if (m_paused || !isPlaying())
        return;
    // The clock is brought up to date while the state is still Playing; advanceClock() does
    // nothing in any other state. While opening or buffering only the flag is set, and the start
    // then goes to Paused.
    if (running())
        stopRunning();
    m_paused = true;
    if (m_state == State::Playing)
        m_state = State::Paused;
    trace("VIDEO PAUSE: ", std::to_string(m_time));
}

void VideoPlayer::resume() {
    if (!m_paused)
        return;
    m_paused = false;
    if (m_state == State::Paused) {
        m_state = State::Playing;
        // Anchors the clock anew, so the time spent paused is not counted.
        startRunning();
    }
    trace("VIDEO RESUME: ", std::to_string(m_time));
}

void VideoPlayer::seek(double seconds) {
    if (!m_opened || !m_worker || !std::isfinite(seconds) ||
        (m_state != State::Buffering && m_state != State::Playing && m_state != State::Paused &&
         m_state != State::Ended))
        return;
    // With a duration of 60, seek(75) goes to 60 and seek(-3) to 0. A duration of 0 means the
    // length is unknown, so there is no upper limit.
    double t = std::max(0.0, seconds);
    if (m_metadata.duration > 0)
        t = std::min(t, m_metadata.duration);
    ++m_serial;
    const uint64_t generation = m_sound ? m_sound->flush() : 0;
    {
        // The target, the serial and the sound generation change under one lock, together with
        // dropping the old pictures, so the worker cannot see half a request. Clearing buffered
        // makes a seek before the start wait for the buffer at the new place.
        std::lock_guard lock(m_shared->mutex);
        m_shared->serial = m_serial;
        m_shared->seekWanted = true;
        m_shared->seekTarget = t;
        m_shared->seekGeneration = generation;
        m_shared->frames.clear();
        m_shared->videoEnded = false;
        m_shared->buffered = false;
    }
    m_time = m_run_start = m_anchor_time = t;
    m_anchor_ms = m_loop.nowMs();
    // Resetting m_shown_in_run lets the first picture from the new place show at once, even while
    // paused.
    m_video_ended = m_sound_over = m_shown_in_run = false;
    m_video_end = -1;
    m_command_turn = m_loop.turnCount();
    if (m_state == State::Ended) {
        // Played to the end: a seek plays on from the new place.
        m_state = m_paused ? State::Paused : State::Playing;
        if (!m_paused)
            startRunning();
    } else if (running()) {
        startRunning(); // the sound may have been over
    }
    kick();
}

void VideoPlayer::setDisplay(const std::shared_ptr<VideoDisplay>& display) {
    auto old = m_display.lock();
    // The old display would otherwise keep the last picture, as it no longer hears from this
    // player.
    if (old && old != display)
        old->clear();
    m_display = display;
    if (display && m_shown)
        display->showFrame(m_shown);
}

// True only while the clock may move, unlike isPlaying(), which also counts opening and buffering.
bool VideoPlayer::running() const {
    return m_state == State::Playing;
}

// Time is measured from an anchor, a pair of file time and loop time taken here, rather than
// summed up turn by turn.
void VideoPlayer::startRunning() {
    m_anchor_time = m_time;
    m_anchor_ms = m_loop.nowMs();
    if (m_sound)
        m_sound->play();
}

void VideoPlayer::stopRunning() {
    advanceClock();
    if (m_sound)
        m_sound->pause();
}

void VideoPlayer::kick() {
    if (!m_shared || !m_worker)
        return;
    {
        std::lock_guard lock(m_shared->mutex);
        m_shared->kicked = true;
        // busy pairs beginAsync() with endAsync(): a kick while the worker is already busy must
        // not begin a second time.
        if (!m_shared->busy) {
            m_shared->busy = true;
            m_loop.beginAsync();
        }
    }
    m_shared->wake.notify_all();
}

void VideoPlayer::stopWorker() {
    if (m_worker) {
        m_worker->stop();
        m_worker.reset();
    }
    if (m_shared) {
        std::lock_guard lock(m_shared->mutex);
        // If the worker was stopped in the middle of its work, the matching endAsync() is called
        // here, so no begin is left open.
        if (m_shared->busy) {
            m_shared->busy = false;
            m_loop.endAsync();
        }
    }
}

void VideoPlayer::notify(VideoNotice notice) {
    // The handler is copied because it may call close(), which clears m_on_notice while the
    // handler is still running.
    if (auto fn = m_on_notice)
        EventLoop::guard([&] { fn(notice); }, "VIDEO NOTICE");
}

void VideoPlayer::show(VideoFramePtr frame) {
    m_shown = std::move(frame);
    if (auto display = m_display.lock()) {
        if (m_shown)
            display->showFrame(m_shown);
        else
            display->clear();
    }
}

void VideoPlayer::pump() {
    // A handler may drop the last outside reference to the player; this one keeps it alive until
    // the pump is done.
    auto keep = shared_from_this();
    if (m_connect_pending && m_loop.turnCount() > m_connect_turn) {
        m_connect_pending = false;
        trace("VIDEO CONNECTED");
        notify(VideoNotice::Connected);
    }
    // Results are not looked at in the turn of the command itself, so handlers never run in the
    // same turn as the play() or seek() they follow. A play() made from the Connected handler is
    // caught here too.
    if (!m_shared || m_state == State::Closed || m_state == State::Failed ||
        m_loop.turnCount() == m_command_turn)
        return;
    if (!m_opened) {
        takeOpenResult();
        if (!m_opened)
            return;
    }
    takeBufferedAndPictures();
    if (m_state == State::Closed)
        return;
    checkEnd();
}

void VideoPlayer::takeOpenResult() {
    VideoShared::Opened opened;
    {
        std::lock_guard lock(m_shared->mutex);
        opened = m_shared->opened;
        m_metadata = m_shared->metadata;
        m_error = m_shared->openError;
    }
    if (opened == VideoShared::Opened::Pending)
        return;
    if (opened != VideoShared::Opened::Yes) {
        // The state is Failed before the owner is told, and the worker and sound are gone, so the
        // handler can call play() again at once.
        const bool missing = opened == VideoShared::Opened::NotFound;
        trace(missing ? "VIDEO NOT FOUND: " : "VIDEO CANNOT BE OPENED: ", m_path + " (" + m_error + ")");
        m_state = State::Failed;
        stopWorker();
        if (m_sound) {
            m_sound->close();
            m_sound.reset();
        }
        notify(missing ? VideoNotice::NotFound : VideoNotice::CannotOpen);
        return;
    }
    m_opened = true;
    m_state = State::Buffering;
    if (auto fn = m_on_metadata)
        EventLoop::guard([&] { fn(m_metadata); }, "VIDEO METADATA");
}

void VideoPlayer::takeBufferedAndPictures() {
    bool buffered = false;
    {
        std::lock_guard lock(m_shared->mutex);
        buffered = m_shared->serial == m_serial && m_shared->buffered;
    }
    // m_started is cleared by play() alone, so a seek or resume later on gives no second Started
    // notice.
    if (!m_started) {
        if (!buffered || m_state == State::Closed)
            return;
        m_started = true;
        trace("VIDEO STARTED: ", std::to_string(m_time));
        m_state = m_paused ? State::Paused : State::Playing;
        if (!m_paused)
            startRunning();
        notify(VideoNotice::Started);
        if (m_state == State::Closed)
            return;
    }
    advanceClock();
    VideoFramePtr pick;
    bool took = false;
    {
        std::lock_guard lock(m_shared->mutex);
        if (m_shared->serial == m_serial) {
            auto& frames = m_shared->frames;
            // The first picture of a run shows at once, the later ones when they are due.
            while (!frames.empty() &&
                   (!m_shown_in_run || frames.front()->time <= m_time + VideoDecoder::EARLY_SECONDS)) {
                pick = std::move(frames.front());
                frames.pop_front();
                m_shown_in_run = true;
                took = true;
            }
            m_video_ended = m_shared->videoEnded && frames.empty();
            // An empty queue before the end of the track means the decoder is behind;
            // advanceClock() then holds the clock if no sound drives it.
            m_starved = frames.empty() && !m_video_ended;
        }
    }
    if (pick) {
        m_video_end = std::max(m_video_end, pick->time + pick->duration);
        show(std::move(pick));
    }
    const bool sound_room = m_sound && m_metadata.hasAudio &&
                            m_sound->room(m_sound->generation()) >= VideoWorker::SOUND_STEP_ROOM;
    // The worker is woken when a picture has left the queue or the sound channel has room for
    // another step.
    if (took || sound_room)
        kick();
}

void VideoPlayer::advanceClock() {
    if (!running())
        return;
    const int64_t now = m_loop.nowMs();
    if (m_sound && m_metadata.hasAudio && !m_sound_over) {
        // For a run that began at 10 s, 66150 frames played at 44100 a second give 11.5 s.
        const double heard = m_run_start + double(m_sound->positionFrames()) / Mixer::RATE;
        if (!m_sound->drained()) {
            m_time = heard;
            return;
        }
        // The sound track is over; the picture goes on, if it is longer, on the loop's clock.
        m_sound_over = true;
        m_time = heard;
        m_anchor_time = m_time;
        m_anchor_ms = now;
    }
    // The anchor moves along with the loop's clock, so the wait is not made up for by a jump once
    // pictures arrive.
    if (m_starved) {
        // The decoder has fallen behind: wait for it here.
        m_anchor_time = m_time;
        m_anchor_ms = now;
        return;
    }
    m_time = m_anchor_time + double(now - m_anchor_ms) / 1000.0;
    // Once the pictures are over the clock stops at the end of the last one, but does not go back:
    // with sound to 12 s and pictures to 10 s it stays at 12.
    if (m_video_ended && (!m_sound || !m_metadata.hasAudio || m_sound_over))
        m_time = std::min(m_time, std::max(m_video_end, m_anchor_time));
}

void VideoPlayer::checkEnd() {
    if (!running() || !m_video_ended)
        return;
    const bool sound_done = !m_sound || !m_metadata.hasAudio || m_sound_over || m_sound->drained();
    // The last picture is given its full duration: one at 9.96 s lasting 0.04 s ends at 10.0, and
    // the end counts from 9.995.
    if (!sound_done || m_time < m_video_end - VideoDecoder::EARLY_SECONDS)
        return;
    // Must come before the state changes, as stopRunning() moves the clock only while Playing.
    stopRunning();
    m_state = State::Ended;
    trace("VIDEO END OF FILE: ", std::to_string(m_time));
    notify(VideoNotice::Stopped);
}

void VideoPlayer::close() {
    if (m_state == State::Closed)
        return;
    // Set first, so a repeated close(), such as the destructor's, returns at once.
    m_state = State::Closed;
    if (m_roster)
        m_roster->leave(this);
    m_roster = nullptr;
    stopWorker();
    if (m_poller) {
        m_loop.removePoller(m_poller);
        m_poller = 0;
    }
    if (m_sound) {
        m_sound->close();
        m_sound.reset();
    }
    // The display has to be cleared while it is still attached.
    show(nullptr);
    m_display.reset();
    m_on_notice = nullptr;
    m_on_metadata = nullptr;
    if (!m_path.empty())
        trace("VIDEO CLOSE: ", m_path);
}

} // namespace velunta
