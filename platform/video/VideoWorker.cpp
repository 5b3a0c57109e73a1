/*
 * Decodes one video on its own thread, ahead of the player. run() opens the file once, then loops:
 * it copies the player's wishes out of VideoShared under the mutex, carries out a seek or one
 * step(), and sleeps when a step moved nothing. Pictures and flags go back through publish(),
 * while sound goes straight to the stream channel, tagged with the run's generation. After a
 * failed open the loop takes no steps and waits for quit.
 */
#include "platform/video/VideoWorker.h"

#include <algorithm>
#include <cmath>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/video/VideoDecoder.h"

namespace velunta {

VideoWorker::VideoWorker(std::shared_ptr<VideoShared> shared, FileOpener open, StreamChannelPtr sound,
                         int outputWidth, int outputHeight)
    : m_shared(std::move(shared)), m_open(std::move(open)), m_sound(std::move(sound)),
      m_output_width(outputWidth), m_output_height(outputHeight) {
    m_thread = std::thread([this] { run(); });
}

VideoWorker::~VideoWorker() {
    stop();
}

void VideoWorker::stop() {
    {
        // quit is atomic, yet it is set under the mutex: otherwise the worker could find it false,
        // miss the notification and then fall asleep, and join() would wait forever.
        std::lock_guard lock(m_shared->mutex);
        m_shared->quit = true;
    }
    m_shared->wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

// Applies a change only while it belongs to the run the player wants; a result that comes after a
// newer seek was asked for is dropped. The change runs with the mutex held, so it must not lock it
// again.
void VideoWorker::publish(const std::function<void()>& change) {
    std::lock_guard lock(m_shared->mutex);
    if (m_shared->serial == m_serial && !m_shared->seekWanted)
        change();
}

bool VideoWorker::openFile(VideoDecoder& decoder) {
    std::string error;
    OpenedFile file;
    file.error = "nothing to open";
    try {
        if (m_open)
            file = m_open();
    } catch (const std::exception& e) {
        file = OpenedFile {};
        file.error = e.what();
    }
    m_open = nullptr; // what it holds is not needed any more
    const auto result = decoder.open(std::move(file), error);
    std::lock_guard lock(m_shared->mutex);
    if (result == VideoDecoder::OpenResult::Opened) {
        m_shared->metadata = decoder.metadata();
        m_shared->opened = VideoShared::Opened::Yes;
        return true;
    }
    m_shared->openError = error;
    m_shared->opened = result == VideoDecoder::OpenResult::NotFound ? VideoShared::Opened::NotFound
                                                                    : VideoShared::Opened::CannotOpen;
    return false;
}

void VideoWorker::run() {
    VideoDecoder decoder(m_output_width, m_output_height, m_shared->quit);
    const bool opened = openFile(decoder);
    if (opened) {
        const VideoMetadata& m = decoder.metadata();
        trace("VIDEO OPENED: ", std::to_string(m.width) + "x" + std::to_string(m.height) + ", " +
                                    std::to_string(m.duration) + " s" +
                                    (m.hasAudio ? ", with sound" : ", no sound"));
    }
    int reportedBad = 0;
    for (;;) {
        size_t queued = 0;
        bool seek = false;
        double target = 0;
        {
            std::unique_lock lock(m_shared->mutex);
            if (m_shared->quit)
                break;
            // Cleared before the work starts, so that a kick arriving during the step is still
            // seen by the check before sleeping.
            m_shared->kicked = false;
            m_buffer_time = m_shared->bufferTime;
            if (m_shared->seekWanted && opened) {
                seek = true;
                target = m_shared->seekTarget;
                m_shared->seekWanted = false;
                // Serial and generation are taken in the same locked section as the target, so
                // what follows counts for this run. Three seeks asked for before this point become
                // one, to the last target, and raise seeksDone by one.
                m_serial = m_shared->serial;
                m_generation = m_shared->seekGeneration;
                ++m_shared->seeksDone;
            } else if (m_serial == 0) {
                m_serial = m_shared->serial;
                m_generation = m_shared->seekGeneration;
            }
            queued = m_shared->frames.size();
        }
        if (seek) {
            trace("VIDEO SEEK: ", std::to_string(target));
            decoder.seek(target);
            m_last_picture = decoder.runStart();
            m_pictures = 0;
            m_sound_written = 0;
            m_sound_offset = 0;
            m_sound_finished = false;
            m_end_reported = false;
            m_buffer_reported = false;
            continue;
        }
        const bool did = opened && step(decoder, queued);
        if (decoder.badPackets() > reportedBad && decoder.inputEnded()) {
            reportedBad = decoder.badPackets();
            trace("VIDEO DAMAGED PACKETS SKIPPED: ", std::to_string(reportedBad));
        }
        if (did)
            continue;
        // Work may have come in while the step ran. Checking for it and giving up busy in one
        // locked section keeps such a request from being slept through. A failed open gets here
        // too, which releases the loop's wait.
        std::unique_lock lock(m_shared->mutex);
        if (m_shared->kicked || m_shared->seekWanted || m_shared->quit)
            continue;
        if (m_shared->busy) {
            m_shared->busy = false;
            m_shared->loop.endAsync();
        }
        m_shared->wake.wait(
            lock, [&] { return m_shared->kicked || m_shared->seekWanted || m_shared->quit.load(); });
    }
}

// The pool belongs to this thread alone, so a count of 1 cannot rise meanwhile. It grows to the
// most pictures held at one time and does not shrink.
std::shared_ptr<VideoFrame> VideoWorker::freeFrame() {
    // A frame only the pool holds is free again: the player and the display have let it go.
    for (auto& frame : m_pool)
        if (frame.use_count() == 1)
            return frame;
    m_pool.push_back(std::make_shared<VideoFrame>());
    return m_pool.back();
}

// Offers the leftover decoded sound and remembers how far the channel took it. Two values make one
// frame: with 4096 values pending and 1500 frames taken, the offset becomes 3000 and the next call
// offers the other 548 frames.
bool VideoWorker::writeSound(VideoDecoder& decoder) {
    auto& pending = decoder.pendingAudio();
    if (m_sound_offset >= pending.size())
        return false;
    const int64_t frames = int64_t(pending.size() - m_sound_offset) / 2;
    const int64_t n = m_sound->write(m_generation, pending.data() + m_sound_offset, frames);
    if (n <= 0)
        return false;
    m_sound_offset += size_t(n) * 2;
    m_sound_written += n;
    if (m_sound_offset >= pending.size()) {
        pending.clear();
        m_sound_offset = 0;
    }
    return true;
}

// Does a little of each job and returns whether anything moved. False lets run() sleep, so a
// branch that made progress has to report it.
bool VideoWorker::step(VideoDecoder& decoder, size_t queued) {
    bool progress = false;
    bool needInput = false;

    if (queued < PICTURE_QUEUE) {
        if (decoder.videoReady()) {
            auto frame = freeFrame();
            decoder.takeVideo(*frame);
            m_last_picture = frame->time;
            ++m_pictures;
            publish([&] { m_shared->frames.push_back(frame); });
            progress = true;
        } else {
            const auto s = decoder.stepVideo();
            progress = progress || s == VideoDecoder::Step::Progress;
            needInput = needInput || s == VideoDecoder::Step::NeedInput;
        }
    }

    const bool sound = m_sound && decoder.hasAudio();
    if (sound && !m_sound_finished) {
        if (writeSound(decoder)) {
            progress = true;
        } else if (decoder.pendingAudio().empty() && m_sound->room(m_generation) >= SOUND_STEP_ROOM) {
            const auto s = decoder.stepAudio();
            progress = progress || s == VideoDecoder::Step::Progress;
            needInput = needInput || s == VideoDecoder::Step::NeedInput;
        }
        if (decoder.audioEnded()) {
            m_sound->finishInput(m_generation);
            m_sound_finished = true;
            progress = true;
        }
    }

    // Read for a decoder that asks, and keep the buffer time read ahead of the pictures.
    const bool ahead = decoder.inputHorizon() < m_last_picture + m_buffer_time;
    // One packet for each step: with the last picture at 10.0 s and 2 s of buffer time, reading
    // goes on until the horizon reaches 12.0 s, even while the picture queue is full.
    if ((needInput || ahead) && decoder.readPacket())
        progress = true;

    if (!m_end_reported && decoder.videoEnded()) {
        // Set even if publish() drops the change: the seek that made it stale resets the flag, and
        // the new run reports its own end.
        m_end_reported = true;
        publish([&] { m_shared->videoEnded = true; });
        progress = true;
    }
    if (!m_buffer_reported) {
        const int64_t soundWanted = std::min<int64_t>(
            std::llround(m_buffer_time * 44100), m_sound ? m_sound->room(m_generation) + m_sound_written : 0);
        const bool pictureReady = m_pictures > 0 || decoder.videoEnded();
        const bool soundReady = !sound || decoder.audioEnded() || m_sound_written >= soundWanted;
        const bool readAhead =
            decoder.inputEnded() || decoder.inputHorizon() >= decoder.runStart() + m_buffer_time;
        // The end of the pictures, sound or input stands in for an amount not reached, so a clip
        // shorter than the buffer time can start.
        if (pictureReady && soundReady && readAhead) {
            m_buffer_reported = true;
            publish([&] { m_shared->buffered = true; });
            progress = true;
        }
    }
    return progress;
}

} // namespace velunta
