/*
 * Loads or builds a sound, tracks its state and starts channels that play it. A file is decoded on
 * a worker that fills the shared PcmBuffer, and the result is posted to the event loop, where
 * loadFinished() moves the state from Loading to Loaded or Failed. PCM input is converted at once
 * and starts out Loaded. Channels share the buffer, while the sound holds them only weakly, to
 * stop them on failure or close.
 */
#include "platform/sound/Sound.h"

#include <algorithm>
#include <stdexcept>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/sound/Channel.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/Mp3Decoder.h"
#include "platform/sound/PcmBuffer.h"
#include "platform/sound/Resampler.h"

namespace velunta {

namespace {
// An explicit mixer wins over the platform's; having neither is a programming error and throws.
Mixer& mixerOrPlatform(Mixer* mixer) {
    if (!mixer)
        mixer = Platform::get().mixer;
    if (!mixer)
        throw std::logic_error("no sound mixer in this run");
    return *mixer;
}
} // namespace

Sound::Sound(Mixer& mixer, std::string source)
    : m_mixer(&mixer), m_source(std::move(source)), m_buffer(std::make_shared<PcmBuffer>()),
      m_cancel(std::make_shared<std::atomic<bool>>(false)) {}

Sound::~Sound() = default;

std::shared_ptr<Sound> Sound::loadFile(const std::string& nativePath, Mixer* mixer) {
    Mixer& m = mixerOrPlatform(mixer);
    std::shared_ptr<Sound> sound(new Sound(m, nativePath));
    m.track(sound);
    sound->startLoad();
    return sound;
}

void Sound::startLoad() {
    trace("SOUND LOAD: ", m_source);
    // The worker gets a weak reference, so loading does not keep the sound alive. Buffer and
    // cancel flag are captured as shared pointers and outlive it if need be; the loop is captured
    // by reference and must outlive the worker.
    std::weak_ptr<Sound> weak = weak_from_this();
    EventLoop& loop = m_mixer->loop();
    m_mixer->runWorker([weak, &loop, path = m_source, buffer = m_buffer, cancel = m_cancel] {
        std::string error = Mp3Decoder::decodeFile(path, *buffer, *cancel);
        if (cancel->load())
            return; // closed: no notice
        loop.post([weak, error = std::move(error)] {
            if (auto sound = weak.lock())
                sound->loadFinished(error);
        });
    });
}

void Sound::loadFinished(const std::string& error) {
    // Catches a close() that came after the worker's own cancel check, when the notice was already
    // queued.
    if (m_state != State::Loading)
        return; // closed meanwhile
    if (error.empty()) {
        m_state = State::Loaded;
        trace("SOUND LOADED: ", m_source + " " + std::to_string(lengthMs()) + " ms");
        // The handler may drop the last outside reference to this sound, so one is held until it
        // returns. The handler is also copied, because a close() from inside it clears the member.
        auto keep = shared_from_this();
        if (auto fn = m_on_complete)
            EventLoop::guard(fn, "SOUND COMPLETE");
        return;
    }
    m_state = State::Failed;
    m_error = error;
    trace("SOUND LOAD ERROR: ", error);
    // Channels held for this sound will never hear anything.
    for (auto& weak : m_channels)
        if (auto channel = weak.lock())
            channel->stop();
    m_channels.clear();
    auto keep = shared_from_this();
    if (auto fn = m_on_error)
        EventLoop::guard([&] { fn(error); }, "SOUND ERROR");
}

namespace {
void checkPcmLayout(int channels, int sampleRate) {
    if (channels != 1 && channels != 2)
        throw std::invalid_argument("PCM sound needs 1 or 2 channels");
    if (sampleRate < 8000 || sampleRate > 192000)
        throw std::invalid_argument("PCM sound rate out of range: " + std::to_string(sampleRate));
}
} // namespace

std::shared_ptr<Sound> Sound::fromPcm(std::span<const float> interleaved, int channels,
    int sampleRate, Mixer* mixer, std::string source) {
    checkPcmLayout(channels, sampleRate);
    return fromFloat(mixerOrPlatform(mixer), interleaved, channels, sampleRate, std::move(source));
}

std::shared_ptr<Sound> Sound::fromPcm(std::span<const int16_t> interleaved, int channels,
    int sampleRate, Mixer* mixer, std::string source) {
    checkPcmLayout(channels, sampleRate);
    // Scaled to the float range the converter takes: -32768 becomes -1.0 and 16384 becomes 0.5.
    std::vector<float> in(interleaved.size());
    for (size_t i = 0; i < in.size(); ++i)
        in[i] = float(interleaved[i]) / 32768.0f;
    return fromFloat(mixerOrPlatform(mixer), in, channels, sampleRate, std::move(source));
}

std::shared_ptr<Sound> Sound::fromFloat(Mixer& mixer, std::span<const float> interleaved,
    int channels, int sampleRate, std::string source) {
    Resampler resampler(sampleRate, channels);
    std::vector<int16_t> out;
    // The division drops an incomplete last frame: 5 stereo samples give 2 frames.
    resampler.process(interleaved.data(), int(interleaved.size() / size_t(channels)), out);
    resampler.flush(out);
    std::shared_ptr<Sound> sound(new Sound(mixer, std::move(source)));
    if (!sound->m_buffer->append(out.data(), int64_t(out.size() / 2)))
        throw std::invalid_argument("PCM sound too long");
    sound->m_buffer->finish();
    sound->m_state = State::Loaded;
    mixer.track(sound);
    return sound;
}

// Gives -1 until the final length is known, and after a failed load even though the buffer is
// finished then. 66150 frames give 1500 ms.
int64_t Sound::lengthMs() const {
    if (!m_buffer->complete() || m_state == State::Failed)
        return -1;
    return Mixer::framesToMs(m_buffer->frames());
}

std::shared_ptr<Channel> Sound::play(int64_t startMs, int loops, double volume) {
    if (m_state == State::Failed || m_state == State::Closed) {
        trace("SOUND PLAY REFUSED: ", m_source + (m_state == State::Failed ? " (load failed)" : " (closed)"));
        return nullptr;
    }
    // A negative start counts as 0, and 250 ms becomes frame 11025. A loop count of 0 or less
    // still plays once, and the volume is limited to 0 to 1.
    const int64_t start_frame = Mixer::msToFrames(std::max<int64_t>(0, startMs));
    const int plays = std::max(1, loops);
    const float vol = float(std::clamp(volume, 0.0, 1.0));
    std::shared_ptr<Channel> channel(new Channel(*m_mixer, m_buffer, m_source, start_frame, plays, vol));
    // Dropping entries of channels already gone keeps the list from growing with each play.
    std::erase_if(m_channels, [](const std::weak_ptr<Channel>& w) { return w.expired(); });
    m_channels.push_back(channel);
    // While the file is still loading the channel starts as held; loadFinished() stops it if the
    // load fails.
    m_mixer->startChannel(channel, m_state == State::Loading);
    trace(m_state == State::Loading ? "SOUND PLAY HELD: " : "SOUND PLAY: ", m_source);
    return channel;
}

void Sound::close() {
    if (m_state == State::Closed)
        return;
    const bool was_loading = m_state == State::Loading;
    // Set before the channels are stopped, so play() refuses from here on and a queued load result
    // is ignored. The cancel flag then makes the worker give up at its next block.
    m_state = State::Closed;
    m_cancel->store(true);
    m_on_complete = nullptr;
    m_on_error = nullptr;
    for (auto& weak : m_channels)
        if (auto channel = weak.lock())
            channel->stop();
    m_channels.clear();
    trace(was_loading ? "SOUND CLOSE DURING LOAD: " : "SOUND CLOSE: ", m_source);
}

} // namespace velunta
