/*
 * Builds MP3 bytes in memory and puts them on disk for the sound tests. encodeSineMp3 synthesises
 * a tone, encodes it, and joins the parts in file order: ID3v2 tag, junk, audio, APE tag, ID3v1
 * tag. writeFile stores the result, usually at a path from a TempDir, which has to outlive the use
 * of its files.
 */
#pragma once
// Test MP3 files made with libmp3lame: sine tones at a chosen rate, layout and bit-rate mode,
// optionally wrapped in tags or preceded by junk, as real content comes.
#include <lame/lame.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace velunta::testing {

struct Mp3Spec {
    int rate { 44100 };
    int channels { 1 };
    bool vbr { false };
    double seconds { 1.0 };
    // Has to stay below half of rate, or the sampled sine folds over to another pitch.
    double frequency { 440.0 };
    bool id3v2 { false };
    bool id3v1 { false };
    bool ape { false };
    // Goes after the ID3v2 tag, if there is one, and before the first audio frame.
    bool leadingJunk { false };
};

// Lowest byte first: 2000 is 0x7D0 and becomes D0 07 00 00.
inline void appendLe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// A minimal APEv2 tag (one item and the footer), as taggers append it before an ID3v1 tag.
inline std::vector<uint8_t> apeTag() {
    std::vector<uint8_t> items;
    const std::string key = "Title", value = "Nada uji";
    // An item is value size, flags, key, a zero byte, then the value. The size counts the value
    // alone, 8 bytes here, because the value has no terminator.
    appendLe32(items, uint32_t(value.size()));
    appendLe32(items, 0);
    items.insert(items.end(), key.begin(), key.end());
    items.push_back(0);
    items.insert(items.end(), value.begin(), value.end());
    std::vector<uint8_t> tag = items;
    const std::string preamble = "APETAGEX";
    tag.insert(tag.end(), preamble.begin(), preamble.end());
    appendLe32(tag, 2000);
    // The size covers the items and the 32-byte footer: 8 + 5 + 1 + 8 = 22 for the item, so 54.
    appendLe32(tag, uint32_t(items.size() + 32));
    appendLe32(tag, 1);
    appendLe32(tag, 0);
    for (int i = 0; i < 8; ++i)
        tag.push_back(0);
    return tag;
}

// The order of LAME calls matters: settings before lame_init_params, then encode, flush, fetch the
// info frame and tags, and close last.
inline std::vector<uint8_t> encodeSineMp3(const Mp3Spec& spec) {
    lame_t lame = lame_init();
    lame_set_in_samplerate(lame, spec.rate);
    // Set explicitly, since LAME may otherwise pick a lower output rate to suit the bit rate.
    lame_set_out_samplerate(lame, spec.rate);
    lame_set_num_channels(lame, spec.channels);
    lame_set_mode(lame, spec.channels == 1 ? MONO : JOINT_STEREO);
    lame_set_quality(lame, 7);
    if (spec.vbr) {
        lame_set_VBR(lame, vbr_default);
        lame_set_VBR_quality(lame, 5);
    } else {
        lame_set_brate(lame, spec.rate < 32000 ? 64 : 128);
    }
    // Keeps tags out of the encoded stream, so that it begins with the placeholder frame
    // overwritten below and tags appear just where the spec asks for them.
    lame_set_write_id3tag_automatic(lame, 0);
    id3tag_init(lame);
    id3tag_set_title(lame, "Nada uji");
    id3tag_set_artist(lame, "VELUNTA");
    // Forces a version 2 tag; for text this short LAME would otherwise make do with version 1.
    id3tag_add_v2(lame);
    lame_init_params(lame);

    const int64_t frames = int64_t(spec.seconds * spec.rate);
    std::vector<float> pcm(size_t(frames * spec.channels));
    for (int64_t i = 0; i < frames; ++i)
        for (int c = 0; c < spec.channels; ++c)
            pcm[size_t(i * spec.channels + c)] = 0.5f * float(std::sin(2 * M_PI * spec.frequency * double(i) / spec.rate));

    // LAME's worst case of 1.25 * samples + 7200 bytes, with more room for the flush, which
    // appends to the same buffer.
    std::vector<uint8_t> audio(size_t(1.25 * double(frames) + 7200 + 16384));
    // The planar call wants one pointer for each channel, so mono passes the same data twice.
    int used = spec.channels == 1
        ? lame_encode_buffer_ieee_float(lame, pcm.data(), pcm.data(), int(frames), audio.data(), int(audio.size()))
        : lame_encode_buffer_interleaved_ieee_float(lame, pcm.data(), int(frames), audio.data(), int(audio.size()));
    used += lame_encode_flush(lame, audio.data() + used, int(audio.size()) - used);
    audio.resize(size_t(used));
    // The encoder-delay / padding frame, written over the placeholder at the stream's start.
    std::vector<uint8_t> lametag(4096);
    // Has to follow the flush, as the frame holds totals known only then. The return value is the
    // size used.
    lametag.resize(lame_get_lametag_frame(lame, lametag.data(), lametag.size()));
    std::copy(lametag.begin(), lametag.end(), audio.begin());

    std::vector<uint8_t> file;
    if (spec.id3v2) {
        std::vector<uint8_t> tag(4096);
        tag.resize(lame_get_id3v2_tag(lame, tag.data(), tag.size()));
        file.insert(file.end(), tag.begin(), tag.end());
    }
    if (spec.leadingJunk) {
        // Garbage the size of a frame, with no sync pattern in it.
        uint32_t x = 12345;
        // 417 is 144 * 128000 / 44100 rounded down, a 128 kbps frame at 44100 Hz.
        for (int i = 0; i < 417; ++i) {
            x = x * 1103515245u + 12345u;
            uint8_t b = uint8_t(x >> 16);
            // A frame sync starts with a whole 0xFF byte, so replacing that value rules out a
            // sync.
            file.push_back(b == 0xFF ? 0x00 : b);
        }
    }
    file.insert(file.end(), audio.begin(), audio.end());
    if (spec.ape) {
        auto tag = apeTag();
        file.insert(file.end(), tag.begin(), tag.end());
    }
    // Comes last because readers look for ID3v1 in the final 128 bytes of a file.
    if (spec.id3v1) {
        std::vector<uint8_t> tag(128);
        tag.resize(lame_get_id3v1_tag(lame, tag.data(), tag.size()));
        file.insert(file.end(), tag.begin(), tag.end());
    }
    lame_close(lame);
    return file;
}

// Replaces an existing file, and makes an empty one for no bytes. The folder has to exist.
inline void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A fresh folder under the system's temporary folder, removed with the object.
class TempDir {
public:
    TempDir() {
        // mkdtemp writes the chosen name into this array, so it cannot be a string literal behind
        // a pointer.
        char pattern[] = "/tmp/velunta-sound-XXXXXX";
        m_path = ::mkdtemp(pattern);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code form keeps a failed removal from throwing out of the destructor. Symbolic
        // links are removed without touching their targets.
        std::filesystem::remove_all(m_path, ec);
    }
    std::string file(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

} // namespace velunta::testing
