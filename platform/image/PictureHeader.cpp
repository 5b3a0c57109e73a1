#include "platform/image/PictureHeader.h"

#include <algorithm>

namespace velunta {

namespace {

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint32_t be16(const uint8_t* p) {
    return (uint32_t(p[0]) << 8) | uint32_t(p[1]);
}

std::optional<PictureHeader> readPng(const std::vector<uint8_t>& b) {
    // Signature, then the IHDR chunk first of all: length 13, "IHDR", width, height.
    static const uint8_t SIGNATURE[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    if (b.size() < 24 || !std::equal(SIGNATURE, SIGNATURE + 8, b.begin()))
        return std::nullopt;
    if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R')
        return std::nullopt;
    return PictureHeader { PictureHeader::Format::Png, be32(&b[16]), be32(&b[20]) };
}

// A start-of-frame marker: C0 to CF except DHT (C4), JPG (C8) and DAC (CC).
bool isStartOfFrame(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

std::optional<PictureHeader> readJpeg(const std::vector<uint8_t>& b) {
    if (b.size() < 3 || b[0] != 0xFF || b[1] != 0xD8 || b[2] != 0xFF)
        return std::nullopt;
    size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF)
            return std::nullopt;
        const uint8_t marker = b[i + 1];
        if (marker == 0xFF) { // fill byte
            ++i;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) { // markers without a length
            i += 2;
            continue;
        }
        if (marker == 0xDA || marker == 0xD9) // image data or the end before any frame header
            return std::nullopt;
        const size_t length = be16(&b[i + 2]);
        if (isStartOfFrame(marker)) {
            if (length < 7 || i + 9 > b.size())
                return std::nullopt;
            return PictureHeader { PictureHeader::Format::Jpeg, be16(&b[i + 7]), be16(&b[i + 5]) };
        }
        if (length < 2)
            return std::nullopt;
        i += 2 + length;
    }
    return std::nullopt;
}

} // namespace

std::optional<PictureHeader> PictureHeader::read(const std::vector<uint8_t>& bytes) {
    if (auto png = readPng(bytes))
        return png;
    return readJpeg(bytes);
}

} // namespace velunta
