#pragma once
#include <atomic>
#include <string>

namespace velunta {

class PcmBuffer;

// Decodes an MP3 file with libmpg123 into a PcmBuffer at the mixer's format, resampling any
// source rate (8-48 kHz, mono or stereo, CBR or VBR; tags and leading junk are skipped). Runs on a
// worker thread; frames are published as they are decoded, so playback can begin before the end.
class Mp3Decoder {
public:
    // Returns an empty string on success, otherwise the error text. Stops early (returning
    // "cancelled") once cancel becomes true. The buffer is finished in every case.
    static std::string decodeFile(const std::string& nativePath, PcmBuffer& out,
        const std::atomic<bool>& cancel);
};

} // namespace velunta
