/*
 * Mixes the active channels and streams into the blocks a device asks for, and on the main thread
 * starts, stops and ends them. Time is counted in device frames: m_mixed says how far mix() has
 * got, heardFrames() how far the listener has, and end notices wait for the latter. m_mutex guards
 * the lists and playback state that mix() shares with the main thread. Device calls and end
 * handlers run with it released, so the lists are copied or swapped out first.
 */
#include "platform/sound/Mixer.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/sound/Channel.h"
#include "platform/sound/NullAudioDevice.h"
#include "platform/sound/PcmBuffer.h"
#include "platform/sound/SdlAudioDevice.h"
#include "platform/sound/Sound.h"
#include "platform/sound/StreamChannel.h"

namespace velunta {

namespace {
// A held channel starts once this much audio past its start is decoded (or the whole sound is),
// so the decoder, far faster than playback, stays ahead of it.
constexpr int64_t START_AHEAD_FRAMES = Mixer::RATE / 2;

const char* kindName(AudioDeviceKind kind) {
    switch (kind) {
    case AudioDeviceKind::Automatic: return "automatic";
    case AudioDeviceKind::Sdl: return "sdl";
    case AudioDeviceKind::NullRealClock: return "null (real clock)";
    case AudioDeviceKind::NullLoopClock: return "null (loop clock)";
    }
    return "?";
}
} // namespace

Mixer::Mixer(EventLoop& loop, MixerOptions options) : m_loop(loop) {
    auto mixFn = [this](float* out, int frames) { mix(out, frames); };
    std::string error;
    if (options.device == AudioDeviceKind::Automatic || options.device == AudioDeviceKind::Sdl) {
        auto sdl = std::make_unique<SdlAudioDevice>(options.sdlBufferFrames);
        if (sdl->open(mixFn, error)) {
            m_device = std::move(sdl);
            m_device_kind = AudioDeviceKind::Sdl;
        } else {
            trace("AUDIO DEVICE UNAVAILABLE: ", error);
        }
    }
    // Reached when a null device was asked for or SDL did not open; an explicit Sdl request then
    // also ends up on the real clock.
    if (!m_device) {
        const bool loopClock = options.device == AudioDeviceKind::NullLoopClock;
        m_device_kind = loopClock ? AudioDeviceKind::NullLoopClock : AudioDeviceKind::NullRealClock;
        m_device = loopClock ? std::make_unique<NullAudioDevice>(m_loop.clock(), "null loop clock")
                             : std::make_unique<NullAudioDevice>(m_real_clock, "null real clock");
        m_device->open(mixFn, error);
    }
    trace("AUDIO DEVICE: ", kindName(m_device_kind));
    m_poller = m_loop.addPoller([this] { poll(); });
}

// The order matters: the poller goes first, the device is closed so that no mix runs while
// channels are detached, and the workers are joined before return because their threads use m_loop
// through this.
Mixer::~Mixer() {
    m_loop.removePoller(m_poller);
    for (auto& weak : m_sounds)
        if (auto sound = weak.lock())
            sound->close(); // cancels loads in progress
    m_device->close();      // no mix call after this
    std::vector<std::shared_ptr<Channel>> active;
    {
        std::lock_guard lock(m_mutex);
        active.swap(m_active);
    }
    for (auto& channel : active) {
        bool ended = false;
        channel->detach(framesToMs(positionFrames(*channel, ended)));
    }
    std::vector<std::shared_ptr<StreamChannel>> streams;
    {
        std::lock_guard lock(m_mutex);
        streams.swap(m_streams);
    }
    for (auto& stream : streams)
        stream->detach();
    reapWorkers(true);
}

double Mixer::masterVolume() const {
    std::lock_guard lock(m_mutex);
    return m_master;
}

void Mixer::setMasterVolume(double volume) {
    std::lock_guard lock(m_mutex);
    m_master = float(std::clamp(volume, 0.0, 1.0));
    trace("MASTER VOLUME: ", std::to_string(m_master));
}

void Mixer::stopAll() {
    std::vector<std::shared_ptr<Channel>> active;
    {
        std::lock_guard lock(m_mutex);
        active = m_active;
    }
    for (auto& channel : active)
        channel->stop();
    trace("SOUND STOP ALL: ", std::to_string(active.size()));
}

std::vector<std::string> Mixer::playingSources() const {
    std::lock_guard lock(m_mutex);
    std::vector<std::string> out;
    for (auto& channel : m_active)
        out.push_back(channel->source());
    for (auto& stream : m_streams)
        if (stream->listed())
            out.push_back(stream->source());
    return out;
}

void Mixer::mix(float* out, int frames) {
    std::lock_guard lock(m_mutex);
    const int64_t block_start = m_mixed;
    for (auto& channel : m_active)
        mixChannel(*channel, out, block_start, frames);
    for (auto& stream : m_streams)
        stream->mixInto(out, block_start, frames);
    m_mixed += frames;
    const float master = m_master;
    for (int i = 0; i < frames * 2; ++i)
        out[i] = std::clamp(out[i] * master, -1.0f, 1.0f);
}

void Mixer::mixChannel(Channel& channel, float* out, int64_t block_start, int frames) {
    auto& p = channel.m_playback;
    const PcmBuffer& buffer = *channel.m_buffer;
    if (!p.started) {
        if (!buffer.complete() && buffer.frames() < p.start_frame + START_AHEAD_FRAMES)
            return;
        p.started = true;
        // With the floor at 5000, a held channel started in the block at 1000 gets start_device
        // 5000 and stays silent until the block that reaches it.
        p.start_device = std::max(block_start, m_start_floor);
    }
    const int64_t block_end = block_start + frames;
    int64_t d = std::max(block_start, p.start_device);
    while (d < block_end) {
        // complete() is read before frames(): if decoding ends between the two, the longer count
        // is merely treated as unfinished, whereas the other order could take a partial count for
        // the whole length.
        const bool complete = buffer.complete();
        const int64_t available = buffer.frames();
        const int64_t elapsed = d - p.start_device;
        int64_t src = 0, run = 0;
        if (complete) {
            // Start frame 100 of 1100 with 2 plays gives a loop of 1000: elapsed 1500 reads frame
            // 600, and 2000 is the end. The test for a loop of 0 or less also keeps the modulo
            // from dividing by zero.
            const int64_t loop_length = available - p.start_frame;
            if (loop_length <= 0 || elapsed >= loop_length * p.plays)
                return;
            src = p.start_frame + elapsed % loop_length;
            run = std::min(block_end - d, available - src);
        } else {
            src = p.start_frame + elapsed;
            // With 312 frames of the block left, start_device moves on by 312, so elapsed is the
            // same at the next block's start and no audio is skipped.
            if (src >= available) {
                // The decoder fell behind: hold the channel where it is for the rest of the block.
                p.start_device += block_end - d;
                return;
            }
            run = std::min(block_end - d, available - src);
        }
        buffer.mixInto(out + (d - block_start) * 2, src, run, p.volume);
        d += run;
    }
}

// Works from heard frames, not mixed ones, so ended turns true when the last repeat has been
// heard. Until start_device is reached elapsed is held at 0; while decoding is unfinished the
// result is capped at the frames decoded so far.
int64_t Mixer::positionFrames(const Channel& channel, bool& ended) {
    const int64_t heard = m_device->heardFrames();
    std::lock_guard lock(m_mutex);
    const auto& p = channel.m_playback;
    const PcmBuffer& buffer = *channel.m_buffer;
    ended = false;
    if (!p.started)
        return p.start_frame;
    const int64_t elapsed = std::max<int64_t>(0, heard - p.start_device);
    const bool complete = buffer.complete();
    const int64_t available = buffer.frames();
    if (complete) {
        const int64_t loop_length = available - p.start_frame;
        if (loop_length <= 0 || elapsed >= loop_length * p.plays) {
            ended = true;
            return std::max(available, p.start_frame);
        }
        return p.start_frame + elapsed % loop_length;
    }
    return std::min(p.start_frame + elapsed, available);
}

void Mixer::poll() {
    const int64_t heard = m_device->heardFrames();
    {
        // A silent device may catch up a long stretch of clock time in one pump: audio that
        // arrived meanwhile starts now, not somewhere back in that stretch.
        std::lock_guard lock(m_mutex);
        m_start_floor = heard;
    }
    m_device->pump();
    std::vector<std::shared_ptr<Channel>> active;
    {
        std::lock_guard lock(m_mutex);
        active = m_active;
    }
    for (auto& channel : active) {
        bool ended = false;
        const int64_t frames = positionFrames(*channel, ended);
        if (!ended)
            continue;
        {
            // An earlier end notice of this turn may have stopped it already.
            std::lock_guard lock(m_mutex);
            if (std::erase(m_active, channel) == 0)
                continue;
        }
        // The lock is released and the channel already out of m_active, so the end handler may
        // start or stop sounds; a channel added then is not in this turn's copy and waits for the
        // next poll.
        channel->finish(framesToMs(frames), true);
    }
    reapWorkers(false);
}

void Mixer::startChannel(const std::shared_ptr<Channel>& channel, bool held) {
    const int64_t heard = m_device->heardFrames();
    std::lock_guard lock(m_mutex);
    if (!held) {
        // First heard at the next frame the device asks for (or the clock's frame, if later).
        channel->m_playback.started = true;
        // With 4096 frames mixed and 3000 heard the start is 4096, as earlier frames have already
        // been handed out; the position stays at the start frame until then.
        channel->m_playback.start_device = std::max(m_mixed, heard);
    }
    m_active.push_back(channel);
}

void Mixer::stopChannel(Channel& channel) {
    std::lock_guard lock(m_mutex);
    std::erase_if(m_active, [&](const std::shared_ptr<Channel>& c) { return c.get() == &channel; });
}

void Mixer::setChannelVolume(Channel& channel, float volume) {
    std::lock_guard lock(m_mutex);
    channel.m_playback.volume = volume;
}

// beginAsync() comes before the thread starts, so its endAsync() cannot run first. done is on the
// heap, shared by thread and Worker, because the Worker record moves as m_workers grows and
// shrinks.
void Mixer::runWorker(std::function<void()> work) {
    auto done = std::make_shared<std::atomic<bool>>(false);
    m_loop.beginAsync();
    std::thread thread([this, work = std::move(work), done] {
        work();
        done->store(true);
        m_loop.endAsync();
    });
    m_workers.push_back(Worker { std::move(thread), done });
}

// With all set this waits for every worker; otherwise it joins those whose done flag is up, which
// have at most endAsync() left to run.
void Mixer::reapWorkers(bool all) {
    for (auto it = m_workers.begin(); it != m_workers.end();) {
        if (all || it->done->load()) {
            it->thread.join();
            it = m_workers.erase(it);
        } else {
            ++it;
        }
    }
}

void Mixer::addStream(const std::shared_ptr<StreamChannel>& stream) {
    std::lock_guard lock(m_mutex);
    m_streams.push_back(stream);
}

// Locals are destroyed in reverse order, so keep must stay declared before lock for the list's
// reference to go after m_mutex is released.
void Mixer::removeStream(StreamChannel& stream) {
    std::shared_ptr<StreamChannel> keep; // released outside the lock
    std::lock_guard lock(m_mutex);
    for (auto it = m_streams.begin(); it != m_streams.end(); ++it)
        if (it->get() == &stream) {
            keep = std::move(*it);
            m_streams.erase(it);
            break;
        }
}

int64_t Mixer::heardFrames() { return m_device->heardFrames(); }

int64_t Mixer::streamStartFrame() {
    const int64_t heard = m_device->heardFrames();
    std::lock_guard lock(m_mutex);
    return std::max(m_mixed, heard);
}

// The references are weak, so the mixer does not keep a sound alive; expired ones are dropped here
// so the list does not grow with each sound ever tracked.
void Mixer::track(const std::shared_ptr<Sound>& sound) {
    std::erase_if(m_sounds, [](const std::weak_ptr<Sound>& w) { return w.expired(); });
    m_sounds.push_back(sound);
}

} // namespace velunta
