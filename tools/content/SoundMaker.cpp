/*
 * Produces sound as mono float samples, either spoken by espeak-ng or built from decaying sine
 * tones, and compresses such samples to MP3 with LAME. Speech arrives through a callback into a
 * buffer that a global points to, is resampled to the wanted rate and laid out along the cues.
 * Music and effects mix tones into a silent buffer and clamp the sum at the end. Only the speech
 * path uses shared state, which one mutex guards; the tone and MP3 paths work on local data.
 */
#include "SoundMaker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <espeak-ng/speak_lib.h>
#include <lame/lame.h>
#include <mutex>
#include <stdexcept>

namespace velunta {

namespace {

// Guards the two globals below and the synthesiser's own process-wide state; narration holds it
// from start to end.
std::mutex g_speech_mutex;
// Points at a local vector of narration while a synthesis call runs and is null otherwise.
std::vector<short>* g_speech_samples = nullptr;
// The synthesiser's own sample rate; 0 means it has not been started yet.
int g_speech_rate = 0;

// Called by espeak-ng with successive blocks of samples, and with a null wav at the end of the
// speech. Returning 0 tells it to carry on.
int collectSpeech(short* wav, int count, espeak_EVENT*) {
    if (wav && count > 0 && g_speech_samples)
        g_speech_samples->insert(g_speech_samples->end(), wav, wav + count);
    return 0;
}

// Linear interpolation between neighbouring samples. From 22050 to 44100 Hz, output 3 sits at
// position 1.5, halfway between inputs 1 and 2. Past the last input both neighbours are the last
// sample, so no read goes out of range.
std::vector<float> resample(const std::vector<short>& in, int from, int to) {
    if (in.empty())
        return {};
    size_t outCount = size_t(double(in.size()) * to / from);
    std::vector<float> out(outCount);
    for (size_t i = 0; i < outCount; ++i) {
        double pos = double(i) * from / to;
        size_t k = size_t(pos);
        double f = pos - double(k);
        double a = in[std::min(k, in.size() - 1)], b = in[std::min(k + 1, in.size() - 1)];
        out[i] = float((a + (b - a) * f) / 32768.0);
    }
    return out;
}

// Equal temperament around A4: 0 gives 440 Hz, -12 gives 220 Hz and 3 about 523 Hz.
double noteHz(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

// Adds to what is already in the buffer, so tones overlap freely, and drops the part beyond its
// end. Nothing is clamped here; callers do that once all tones are in.
void addTone(std::vector<float>& out, int rate, double startS, double lengthS, double hz, double gain,
             double decay) {
    size_t start = size_t(startS * rate), length = size_t(lengthS * rate);
    for (size_t i = 0; i < length && start + i < out.size(); ++i) {
        double t = double(i) / rate;
        // Rises over the first 5 ms, decays exponentially, and falls to zero over the last 10 ms,
        // so a tone neither starts nor stops with a click.
        double env = std::min(1.0, t * 200) * std::exp(-t * decay) * std::min(1.0, (lengthS - t) * 100);
        out[start + i] +=
            float(gain * env * (std::sin(2 * M_PI * hz * t) + 0.3 * std::sin(4 * M_PI * hz * t)));
    }
}

} // namespace

std::vector<float> SoundMaker::narration(const std::vector<SpokenPiece>& pieces, int leastMs, int mostMs,
                                         int rate) {
    const int RATES[] = {160, 180, 200, 220};
    const int GAP_MS = 150;
    std::vector<float> out;
    std::lock_guard lock(g_speech_mutex);
    if (g_speech_rate == 0) {
        // In this mode espeak_Synth returns only when the speech is complete, which lets the
        // callback write into a local vector.
        g_speech_rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, 0);
        if (g_speech_rate <= 0)
            throw std::runtime_error("espeak-ng: initialisation failed");
        espeak_SetSynthCallback(collectSpeech);
        if (espeak_SetVoiceByName("id") != EE_OK)
            throw std::runtime_error("espeak-ng: no Indonesian voice \"id\"");
    }
    // Each round speaks everything afresh at a higher speed until the result fits mostMs. If even
    // the fastest round is too long, that one is kept uncut.
    for (int wordsPerMinute : RATES) {
        espeak_SetParameter(espeakRATE, wordsPerMinute, 0);
        out.clear();
        for (auto& piece : pieces) {
            std::vector<short> speech;
            g_speech_samples = &speech;
            // The synthesiser draws its breath noise from rand(); seeding it per piece keeps the
            // pack independent of the order its files were made in.
            std::srand(1);
            espeak_ERROR err = espeak_Synth(piece.words.c_str(), piece.words.size() + 1, 0, POS_CHARACTER, 0,
                                            espeakCHARS_UTF8, nullptr, nullptr);
            g_speech_samples = nullptr;
            if (err != EE_OK)
                throw std::runtime_error("espeak-ng: synthesis failed");
            std::vector<float> voice = resample(speech, g_speech_rate, rate);
            // The 64-bit product matters: 60000 ms at 44100 Hz is 2646000000, too large for a
            // 32-bit int.
            size_t at = size_t(int64_t(piece.ms) * rate / 1000);
            // A piece whose cue has passed waits until 150 ms after the speech before it. With
            // speech up to 3000 ms and a cue at 2000 ms, it starts at 3150 ms. So the resize below
            // only ever adds quiet and never cuts speech.
            if (!out.empty())
                at = std::max(at, out.size() + size_t(GAP_MS * rate / 1000));
            out.resize(at, 0.0f);
            out.insert(out.end(), voice.begin(), voice.end());
        }
        if (int64_t(out.size()) * 1000 / rate <= mostMs)
            break;
    }
    size_t least = size_t(int64_t(leastMs) * rate / 1000);
    if (out.size() < least)
        out.resize(least, 0.0f);
    return out;
}

std::vector<float> SoundMaker::music(uint32_t seed, int ms, int rate) {
    std::vector<float> out(size_t(int64_t(ms) * rate / 1000), 0.0f);
    // Twice the loop's length, to leave room for notes that ring on past its end.
    std::vector<float> ring(out.size() * 2, 0.0f);
    // A slow pentatonic tune over soft bass notes, in the manner of a gamelan loop; notes ring on
    // past the loop's end and are folded back onto its start.
    static const int SCALE[] = {-9, -7, -5, -2, 0, 3, 5, 7, 10};
    double beat = 0.5;
    int steps = int(ms / 1000.0 / beat);
    // Setting the lowest bit means that seeds 4 and 5 give the same tune.
    uint32_t state = seed | 1;
    // Index into SCALE, where 4 is A4; the walk below moves it by -2 to 2 and keeps it within the
    // nine entries.
    int note = 4;
    for (int i = 0; i < steps; ++i) {
        // Unsigned arithmetic wraps in a defined way, so a seed gives the same sequence
        // everywhere. The choices use higher bits because the low bits of such a generator repeat
        // quickly.
        state = state * 1103515245u + 12345u;
        // Small steps up or down the scale keep the tune gentle.
        note = std::clamp(note + int((state >> 16) % 5) - 2, 0, 8);
        // About one step in four is a rest, though the walk has still moved on.
        if ((state >> 12) % 4 != 0)
            addTone(ring, rate, i * beat, beat * 3, noteHz(SCALE[note]), 0.16, 1.6);
        // Every two seconds a bass note from the three lowest scale steps, two octaves down,
        // sounds for three seconds and so overlaps the next.
        if (i % 4 == 0)
            addTone(ring, rate, i * beat, beat * 6, noteHz(SCALE[(state >> 8) % 3] - 24), 0.18, 0.6);
    }
    // In a 10 s loop, what sounds at 10.5 s is added at 0.5 s.
    for (size_t i = 0; i < ring.size(); ++i)
        out[i % out.size()] += ring[i];
    for (float& s : out)
        s = std::clamp(s, -0.95f, 0.95f);
    return out;
}

std::vector<float> SoundMaker::piece(uint32_t seed, int ms, int rate) {
    std::vector<float> out(size_t(int64_t(ms) * rate / 1000), 0.0f);
    static const int SCALE[] = {-9, -7, -5, -2, 0, 3, 5, 7, 10};
    const double beat = 0.6, length = ms / 1000.0, ending = 4.0;
    // Keeps at least the last four seconds for the closing chord: a 60 s piece gets int(56 / 0.6)
    // = 93 beats, and the chord starts at 55.8 s.
    const int phrase = 8, beats = int((length - ending) / beat);
    uint32_t state = seed | 1;
    int note = 4;
    for (int i = 0; i < beats; ++i) {
        state = state * 1103515245u + 12345u;
        const bool phraseEnd = i % phrase == phrase - 1;
        // Small steps up or down the scale; each phrase comes to rest on the home note.
        note = phraseEnd ? 4 : std::clamp(note + int((state >> 16) % 5) - 2, 0, 8);
        // A phrase end is never a rest, and its note is held longer and fades more slowly than the
        // others.
        if (phraseEnd || (state >> 12) % 5 != 0)
            addTone(out, rate, i * beat, beat * (phraseEnd ? 4 : 2.5), noteHz(SCALE[note]), 0.15, phraseEnd ? 0.9 : 1.5);
        if (i % 4 == 0)
            addTone(out, rate, i * beat, beat * 5, noteHz(SCALE[(state >> 8) % 3] - 24), 0.16, 0.5);
    }
    // The closing chord, held and let ring.
    const double last = beats * beat;
    // The home note A4 with the E below it and the A one and two octaves down.
    for (int semitones : {-24, -12, -5, 0})
        addTone(out, rate, last, length - last, noteHz(SCALE[4] + semitones), 0.1, 0.6);
    // In from quiet over half a second; out to silence over the last two.
    const size_t in = size_t(0.5 * rate), fade = size_t(2.0 * rate);
    for (size_t i = 0; i < out.size(); ++i) {
        double g = 1;
        if (i < in)
            g = double(i) / in;
        // Written as a sum because the sizes are unsigned: subtracting fade from a shorter buffer
        // would wrap around.
        if (i + fade > out.size())
            g *= double(out.size() - i) / fade;
        out[i] = std::clamp(float(out[i] * g), -0.95f, 0.95f);
    }
    return out;
}

std::vector<float> SoundMaker::effect(const std::string& name, int rate) {
    std::vector<float> out;
    if (name == "click") {
        out.assign(size_t(rate * 0.15), 0.0f);
        addTone(out, rate, 0, 0.15, 1800, 0.6, 40);
        addTone(out, rate, 0, 0.15, 900, 0.3, 30);
    } else if (name == "chime") {
        out.assign(size_t(rate * 0.6), 0.0f);
        addTone(out, rate, 0, 0.6, noteHz(15), 0.5, 6);
        addTone(out, rate, 0.08, 0.52, noteHz(22), 0.3, 6);
    } else if (name == "right") {
        // Two bright notes going up.
        out.assign(size_t(rate * 0.8), 0.0f);
        addTone(out, rate, 0, 0.35, noteHz(7), 0.45, 5);
        addTone(out, rate, 0.14, 0.66, noteHz(14), 0.45, 4);
    } else if (name == "wrong") {
        // Two low notes going down, a little rough.
        out.assign(size_t(rate * 0.7), 0.0f);
        // Two tones a semitone apart, about 196 and 208 Hz, beat against each other some 12 times
        // a second, which makes the roughness.
        addTone(out, rate, 0, 0.3, noteHz(-14), 0.5, 3);
        addTone(out, rate, 0, 0.3, noteHz(-13), 0.25, 3);
        addTone(out, rate, 0.26, 0.44, noteHz(-19), 0.5, 3);
        addTone(out, rate, 0.26, 0.44, noteHz(-18), 0.25, 3);
    } else if (name == "fanfare") {
        // A rising chord, held.
        out.assign(size_t(rate * 1.6), 0.0f);
        // Semitones from A4: C, E, G and the C above. Each note starts 0.12 s after the last and
        // is shorter by as much, so all end together at 1.6 s.
        const int steps[] = { 3, 7, 10, 15 };
        for (int i = 0; i < 4; ++i)
            addTone(out, rate, i * 0.12, 1.6 - i * 0.12, noteHz(steps[i]), 0.22, 1.5);
    } else {
        // Reached by "closing" and by any name not matched above.
        out.assign(size_t(rate * 2.0), 0.0f);
        for (int i = 0; i < 4; ++i)
            addTone(out, rate, i * 0.2, 2.0 - i * 0.2, noteHz(3 + i * 4), 0.2, 2);
    }
    for (float& s : out)
        s = std::clamp(s, -0.95f, 0.95f);
    return out;
}

std::string SoundMaker::encodeMp3(const std::vector<float>& mono, const Mp3Format& format,
                                  const std::string& title) {
    lame_global_flags* gf = lame_init();
    if (!gf)
        throw std::runtime_error("lame: init failed");
    lame_set_in_samplerate(gf, format.rate);
    lame_set_out_samplerate(gf, format.rate);
    lame_set_num_channels(gf, format.channels);
    lame_set_mode(gf, format.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(gf, 5);
    if (format.vbr) {
        lame_set_VBR(gf, vbr_default);
        lame_set_VBR_quality(gf, 4);
    } else {
        lame_set_VBR(gf, vbr_off);
        lame_set_brate(gf, format.rate <= 22050 ? 48 : (format.channels == 1 ? 96 : 128));
    }
    lame_set_bWriteVbrTag(gf, 1);
    // The ID3 tag is fetched separately and put in front at the end. Left automatic, it would open
    // the stream, and the length frame written back at offset 0 would overwrite it.
    lame_set_write_id3tag_automatic(gf, 0);
    if (format.id3) {
        id3tag_init(gf);
        id3tag_v2_only(gf);
        id3tag_set_title(gf, title.c_str());
        id3tag_set_artist(gf, "VELUNTA");
    }
    // Settings and tag fields must be in place before this call, which fixes the encoder's
    // configuration.
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        throw std::runtime_error("lame: bad parameters");
    }
    std::string tag;
    if (format.id3) {
        // With no buffer the call only reports the size needed; the second call fills the tag.
        size_t size = lame_get_id3v2_tag(gf, nullptr, 0);
        tag.resize(size);
        lame_get_id3v2_tag(gf, reinterpret_cast<unsigned char*>(tag.data()), size);
    }
    std::string stream;
    std::vector<unsigned char> buffer;
    const size_t CHUNK = 8192;
    std::vector<float> right;
    for (size_t at = 0; at < mono.size(); at += CHUNK) {
        int n = int(std::min(CHUNK, mono.size() - at));
        // LAME's stated worst case for n samples: a full block of 8192 needs 17440 bytes.
        buffer.resize(size_t(1.25 * n + 7200));
        const float* left = mono.data() + at;
        if (format.channels == 2) {
            // A slightly quieter right channel so the stereo files are not two copies.
            right.assign(left, left + n);
            for (float& s : right)
                s *= 0.8f;
        }
        int written = lame_encode_buffer_ieee_float(gf, left, format.channels == 2 ? right.data() : left, n,
                                                    buffer.data(), int(buffer.size()));
        if (written < 0) {
            lame_close(gf);
            throw std::runtime_error("lame: encoding failed");
        }
        stream.append(reinterpret_cast<char*>(buffer.data()), size_t(written));
    }
    // The encoder holds back samples until it is flushed, and the flush may need up to 7200 bytes.
    buffer.resize(7200);
    int written = lame_encode_flush(gf, buffer.data(), int(buffer.size()));
    if (written > 0)
        stream.append(reinterpret_cast<char*>(buffer.data()), size_t(written));
    // The first frame was a placeholder for the frame that gives decoders the exact length.
    std::vector<unsigned char> lameTag(4096);
    // Must come after the flush, when the totals are known, and before lame_close. The frame
    // replaces the placeholder byte for byte, so the stream keeps its length.
    size_t tagSize = lame_get_lametag_frame(gf, lameTag.data(), lameTag.size());
    if (tagSize > 0 && tagSize <= stream.size())
        std::copy(lameTag.begin(), lameTag.begin() + long(tagSize), stream.begin());
    lame_close(gf);
    return tag + stream;
}

} // namespace velunta
