/*
 * Stores decoded samples in chunks that the writer fills in order and readers mix from by frame
 * number. The writer copies first and publishes the new count afterwards, and readers stay below
 * that count.
 */
#include "platform/sound/PcmBuffer.h"

#include <algorithm>
#include <cstring>

namespace velunta {

// All chunk pointers exist from the start, so the vector never reallocates under a reader.
PcmBuffer::PcmBuffer() : m_chunks(MAX_CHUNKS) {}

bool PcmBuffer::append(const int16_t* interleaved, int64_t frames) {
    while (frames > 0) {
        const int64_t chunk = m_written / CHUNK_FRAMES;
        if (chunk >= MAX_CHUNKS)
            return false;
        if (!m_chunks[chunk])
            m_chunks[chunk] = std::make_unique<int16_t[]>(CHUNK_FRAMES * 2);
        const int64_t offset = m_written % CHUNK_FRAMES;
        // Split at the chunk's end: with 65000 frames written, 1000 more go in as 536 here and 464
        // in the next chunk.
        const int64_t n = std::min(frames, CHUNK_FRAMES - offset);
        std::memcpy(m_chunks[chunk].get() + offset * 2, interleaved, size_t(n) * 2 * sizeof(int16_t));
        interleaved += n * 2;
        frames -= n;
        m_written += n;
        m_frames.store(m_written, std::memory_order_release);
    }
    return true;
}

void PcmBuffer::finish() { m_complete.store(true, std::memory_order_release); }

void PcmBuffer::mixInto(float* out, int64_t from, int64_t count, float gain) const {
    const float scale = gain / 32768.0f;
    while (count > 0) {
        const int16_t* src = m_chunks[from / CHUNK_FRAMES].get() + (from % CHUNK_FRAMES) * 2;
        const int64_t n = std::min(count, CHUNK_FRAMES - from % CHUNK_FRAMES);
        for (int64_t i = 0; i < n * 2; ++i)
            out[i] += float(src[i]) * scale;
        out += n * 2;
        from += n;
        count -= n;
    }
}

} // namespace velunta
