/*
 * Main-thread side of one playback: position and volume calls go to the mixer while the channel
 * lives, and finish() freezes the last position once it is Done. stop(), the mixer's end notice
 * and detach() meet in finish(), where the first call wins and later ones return at once.
 */
#include "platform/sound/Channel.h"

#include <algorithm>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/PcmBuffer.h"

namespace velunta {

Channel::Channel(Mixer& mixer, std::shared_ptr<PcmBuffer> buffer, std::string source,
    int64_t startFrame, int plays, float volume)
    : m_mixer(&mixer), m_buffer(std::move(buffer)), m_source(std::move(source)), m_volume(volume) {
    m_playback.start_frame = startFrame;
    m_playback.plays = plays;
    m_playback.volume = volume;
}

Channel::~Channel() = default;

int64_t Channel::position() const {
    if (m_state == State::Done || !m_mixer)
        return m_final_ms;
    bool ended = false;
    return Mixer::framesToMs(m_mixer->positionFrames(*this, ended));
}

void Channel::setVolume(double volume) {
    m_volume = std::clamp(volume, 0.0, 1.0);
    if (m_state != State::Done && m_mixer)
        m_mixer->setChannelVolume(*this, float(m_volume));
}

void Channel::stop() {
    if (m_state == State::Done)
        return;
    // Taken first, since position() answers from m_final_ms once finish() has run. m_mixer is set
    // here: detach() makes the channel Done before clearing it.
    const int64_t at = position();
    m_mixer->stopChannel(*this);
    finish(at, false);
    trace("SOUND CHANNEL STOP: ", m_source);
}

void Channel::close() {
    m_on_end = nullptr;
    stop();
}

void Channel::finish(int64_t finalMs, bool notify) {
    if (m_state == State::Done)
        return;
    m_state = State::Done;
    m_final_ms = finalMs;
    if (!notify)
        return;
    trace("SOUND CHANNEL END: ", m_source);
    // The handler may drop the last reference to this channel.
    auto keep = shared_from_this();
    if (auto fn = std::move(m_on_end)) {
        // A moved-from std::function has an unspecified value, so it is cleared explicitly.
        m_on_end = nullptr;
        EventLoop::guard(fn, "SOUND END");
    }
}

void Channel::detach(int64_t finalMs) {
    finish(finalMs, false);
    m_mixer = nullptr;
}

} // namespace velunta
