/*
 * Carries 16-bit stereo frames from a producer thread to the mixer through a ring buffer, and
 * works out how much of them has been heard. m_written and m_read count frames since the last
 * flush; their remainder by m_capacity is the slot in the ring. The anchor pair ties a stream
 * frame to a device frame, so the heard position follows the device's clock and not what was mixed
 * ahead. One mutex guards the counters, state and gain, and frame numbers are fetched from the
 * mixer before it is taken.
 */
#include "platform/sound/StreamChannel.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/sound/Mixer.h"

namespace velunta {

std::shared_ptr<StreamChannel> StreamChannel::create(Mixer& mixer, std::string source,
                                                     int64_t capacityFrames) {
    std::shared_ptr<StreamChannel> channel(new StreamChannel(mixer, std::move(source), capacityFrames));
    // Registration needs the finished shared_ptr, so it can't happen in the constructor.
    mixer.addStream(channel);
    return channel;
}

StreamChannel::StreamChannel(Mixer& mixer, std::string source, int64_t capacityFrames)
    : m_mixer(&mixer), m_source(std::move(source)),
      m_capacity(std::max<int64_t>(capacityFrames, REPLAY_FRAMES * 2)) {
    // Two samples per frame. The capacity is at least 16384 frames, so 8192 stay writable beside
    // the replay reserve.
    m_ring.assign(size_t(m_capacity) * 2, 0);
}

StreamChannel::~StreamChannel() {
    close();
}

int64_t StreamChannel::write(uint64_t generation, const int16_t* interleaved, int64_t frames) {
    std::lock_guard lock(m_mutex);
    if (generation != m_generation || m_input_done || m_state == State::Closed)
        return 0;
    // With a capacity of 16384 and 1000 frames unread, 16384 - 8192 - 1000 leaves 7184. The result
    // drops below zero when pause() has moved m_read back into the reserve, hence the clamp to 0.
    const int64_t room = m_capacity - REPLAY_FRAMES - (m_written - m_read);
    const int64_t n = std::clamp<int64_t>(frames, 0, std::max<int64_t>(room, 0));
    // At most two copies, split where the ring wraps: 1000 frames at m_written 16000 in a ring of
    // 16384 go 384 to the end and 616 to the start.
    for (int64_t done = 0; done < n;) {
        const int64_t at = (m_written + done) % m_capacity;
        const int64_t run = std::min(n - done, m_capacity - at);
        std::copy_n(interleaved + done * 2, run * 2, m_ring.begin() + at * 2);
        done += run;
    }
    m_written += n;
    return n;
}

int64_t StreamChannel::room(uint64_t generation) const {
    std::lock_guard lock(m_mutex);
    if (generation != m_generation || m_input_done || m_state == State::Closed)
        return 0;
    return std::max<int64_t>(0, m_capacity - REPLAY_FRAMES - (m_written - m_read));
}

void StreamChannel::finishInput(uint64_t generation) {
    std::lock_guard lock(m_mutex);
    if (generation == m_generation)
        m_input_done = true;
}

uint64_t StreamChannel::generation() const {
    std::lock_guard lock(m_mutex);
    return m_generation;
}

uint64_t StreamChannel::flush() {
    if (!m_mixer)
        return generation();
    // Asked before m_mutex is locked: mixInto() takes m_mutex while the mixer's lock is held, so
    // calling into the mixer with m_mutex held could deadlock if that call locks the mixer.
    const int64_t start = m_mixer->streamStartFrame();
    std::lock_guard lock(m_mutex);
    ++m_generation;
    m_written = m_read = 0;
    m_input_done = false;
    m_anchor_frame = 0;
    m_anchor_device = start;
    return m_generation;
}

void StreamChannel::play() {
    if (!m_mixer)
        return;
    const int64_t start = m_mixer->streamStartFrame();
    std::lock_guard lock(m_mutex);
    if (m_state != State::Held)
        return;
    m_state = State::Sounding;
    // Playing resumes at the next unmixed frame, tied to the device frame where the mixer can
    // first place it.
    m_anchor_frame = m_read;
    m_anchor_device = start;
}

void StreamChannel::pause() {
    if (!m_mixer)
        return;
    const int64_t heard = m_mixer->heardFrames();
    std::lock_guard lock(m_mutex);
    if (m_state != State::Sounding)
        return;
    // Frames mixed ahead of the device and not heard yet are played again on resume.
    const int64_t at = heardAt(heard);
    // Slots older than m_written - m_capacity have been overwritten, so the rewind stops there.
    m_read = std::max(at, m_written - m_capacity);
    m_state = State::Held;
}

bool StreamChannel::sounding() const {
    std::lock_guard lock(m_mutex);
    return m_state == State::Sounding;
}

// The caller holds m_mutex. With frame 1000 anchored at device frame 5000, device frame 5600 gives
// 1600, or 1500 if no more than 1500 frames were mixed.
int64_t StreamChannel::heardAt(int64_t deviceFrame) const {
    if (m_state != State::Sounding)
        return m_read;
    const int64_t at = m_anchor_frame + (deviceFrame - m_anchor_device);
    return std::clamp(at, m_anchor_frame, m_read);
}

int64_t StreamChannel::positionFrames() const {
    const int64_t heard = m_mixer ? m_mixer->heardFrames() : 0;
    std::lock_guard lock(m_mutex);
    return heardAt(heard);
}

int64_t StreamChannel::bufferedFrames() const {
    const int64_t heard = m_mixer ? m_mixer->heardFrames() : 0;
    std::lock_guard lock(m_mutex);
    return m_written - heardAt(heard);
}

bool StreamChannel::drained() const {
    const int64_t heard = m_mixer ? m_mixer->heardFrames() : 0;
    std::lock_guard lock(m_mutex);
    return m_input_done && heardAt(heard) >= m_written;
}

void StreamChannel::setVolume(double volume) {
    m_volume = std::clamp(volume, 0.0, 1.0);
    std::lock_guard lock(m_mutex);
    m_gain = float(m_volume);
}

// False once finished input is fully mixed, which can be earlier than drained(), as the last
// frames may still wait in the device.
bool StreamChannel::listed() const {
    std::lock_guard lock(m_mutex);
    return m_state == State::Sounding && !(m_input_done && m_read >= m_written);
}

void StreamChannel::mixInto(float* out, int64_t blockStart, int frames) {
    std::lock_guard lock(m_mutex);
    if (m_state != State::Sounding)
        return;
    const int64_t block_end = blockStart + frames;
    // An anchor inside this block leaves the frames before it untouched.
    int64_t d = std::max(blockStart, m_anchor_device);
    const float scale = m_gain / 32768.0f;
    while (d < block_end) {
        const int64_t available = m_written - m_read;
        if (available <= 0) {
            // The producer fell behind: hold here for the rest of the block.
            if (!m_input_done)
                m_anchor_device += block_end - d;
            return;
        }
        const int64_t at = m_read % m_capacity;
        // A run ends at the block's end, at the last written frame or at the ring's wrap,
        // whichever comes first.
        const int64_t run = std::min({block_end - d, available, m_capacity - at});
        const int16_t* src = m_ring.data() + at * 2;
        float* dst = out + (d - blockStart) * 2;
        for (int64_t i = 0; i < run * 2; ++i)
            dst[i] += float(src[i]) * scale;
        m_read += run;
        d += run;
    }
}

void StreamChannel::detach() {
    std::lock_guard lock(m_mutex);
    m_state = State::Closed;
    m_mixer = nullptr;
}

// The mixer lets go of the channel before detach() takes m_mutex. detach() clears m_mixer, so a
// second call, such as the destructor's, skips the removal.
void StreamChannel::close() {
    if (m_mixer) {
        m_mixer->removeStream(*this);
        trace("SOUND STREAM CLOSE: ", m_source);
    }
    detach();
}

} // namespace velunta
