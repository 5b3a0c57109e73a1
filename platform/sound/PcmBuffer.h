#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace velunta {

// Decoded sound at the mixer's format: 44.1 kHz, stereo, interleaved 16-bit samples. One writer
// (the decoding worker) appends and then finishes; any number of readers (the mixer, on the audio
// thread or the main thread) read the frames published so far, without a lock. Storage grows in
// fixed chunks, so published frames never move.
class PcmBuffer {
public:
    static constexpr int64_t CHUNK_FRAMES = 1 << 16;
    static constexpr int64_t MAX_CHUNKS = 8192; // about 3.4 hours of audio

    PcmBuffer();

    // Writer side. append() returns false once the buffer is full.
    bool append(const int16_t* interleaved, int64_t frames);
    void finish();

    // Reader side: frames published so far; complete() is true once no more will come.
    int64_t frames() const { return m_frames.load(std::memory_order_acquire); }
    bool complete() const { return m_complete.load(std::memory_order_acquire); }

    // Adds frames [from, from + count) scaled by gain to out (interleaved stereo float).
    // The frames must already be published.
    void mixInto(float* out, int64_t from, int64_t count, float gain) const;

private:
    std::vector<std::unique_ptr<int16_t[]>> m_chunks;
    int64_t m_written { 0 };
    std::atomic<int64_t> m_frames { 0 };
    std::atomic<bool> m_complete { false };
};

} // namespace velunta
