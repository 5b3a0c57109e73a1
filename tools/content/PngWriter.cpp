/*
 * Turns a buffer of RGBA pixels into a complete PNG held in a string. The encoder checks the
 * buffer, builds a palette if one is asked for, gathers filtered scanlines for the whole picture
 * or pass by pass, compresses them together with zlib and wraps the result in chunks. The chunk
 * order matters: header, palette and its alpha, pixel data, end. Nothing is kept between calls.
 */
#include "PngWriter.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <zlib.h>

namespace velunta {

namespace {

void put32(std::string& out, uint32_t v) {
    out.push_back(char(v >> 24));
    out.push_back(char(v >> 16));
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}

// The length counts the data alone, while the checksum covers the type and the data. type must
// hold at least four characters.
void chunk(std::string& out, const char* type, const std::string& data) {
    put32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// A palette of at most 256 RGBA entries: the most frequent colours of the picture, each other
// colour drawn with its nearest entry. Flat-coloured art keeps its exact colours and its alpha.
struct Indexed {
    std::vector<uint32_t> entries; // RGBA packed as 0xRRGGBBAA
    std::vector<uint8_t> indices;  // one per pixel
};

// Fully transparent pixels all become 0 whatever colour they carry, so they share one palette
// entry instead of using up several.
uint32_t packed(const uint8_t* p) {
    return p[3] == 0 ? 0 : uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

Indexed buildPalette(const std::vector<uint8_t>& rgba) {
    std::map<uint32_t, size_t> counts;
    for (size_t i = 0; i < rgba.size(); i += 4)
        ++counts[packed(&rgba[i])];
    std::vector<std::pair<uint32_t, size_t>> byCount(counts.begin(), counts.end());
    // The map yields colours in ascending order and the stable sort keeps that order among equal
    // counts, so the choice of the first 256 is repeatable.
    std::stable_sort(byCount.begin(), byCount.end(), [](auto& a, auto& b) { return a.second > b.second; });
    Indexed out;
    for (size_t i = 0; i < byCount.size() && i < 256; ++i)
        out.entries.push_back(byCount[i].first);
    // Starts with the exact palette colours, then also remembers the match found for each other
    // colour, so the search runs once per distinct colour.
    std::map<uint32_t, uint8_t> nearest;
    for (size_t i = 0; i < out.entries.size(); ++i)
        nearest[out.entries[i]] = uint8_t(i);
    auto channel = [](uint32_t c, int shift) { return int((c >> shift) & 255); };
    out.indices.reserve(rgba.size() / 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        uint32_t c = packed(&rgba[i]);
        auto it = nearest.find(c);
        if (it == nearest.end()) {
            long best = -1;
            uint8_t bestIndex = 0;
            for (size_t k = 0; k < out.entries.size(); ++k) {
                long d = 0;
                for (int shift : {24, 16, 8, 0}) {
                    long diff = channel(c, shift) - channel(out.entries[k], shift);
                    d += diff * diff;
                }
                // Strictly less, so on equal distance the earlier entry wins, which is at least as
                // frequent. Alpha weighs as much as a colour channel.
                if (best < 0 || d < best) {
                    best = d;
                    bestIndex = uint8_t(k);
                }
            }
            it = nearest.emplace(c, bestIndex).first;
        }
        out.indices.push_back(it->second);
    }
    return out;
}

// Converts one pixel to the bytes of the chosen colour type; palette pixels come as their index.
void pixelBytes(const uint8_t* p, PngFormat format, uint8_t index, std::string& row) {
    switch (format) {
    case PngFormat::Rgba:
        row.append(reinterpret_cast<const char*>(p), 4);
        break;
    case PngFormat::Rgb:
        row.append(reinterpret_cast<const char*>(p), 3);
        break;
    case PngFormat::Grey:
        // The weights add up to 256 and the 128 rounds to nearest: white gives (255 * 256 + 128)
        // >> 8 = 255. Alpha is dropped, as for Rgb.
        row.push_back(char((p[0] * 77 + p[1] * 150 + p[2] * 29 + 128) >> 8));
        break;
    case PngFormat::Palette:
        row.push_back(char(index));
        break;
    }
}

int bytesPerPixel(PngFormat format) {
    switch (format) {
    case PngFormat::Rgba:
        return 4;
    case PngFormat::Rgb:
        return 3;
    default:
        return 1;
    }
}

// Appends the filtered scanlines of one (sub-)image: Sub filter for true colour and grey, none for
// palette indices.
void appendImage(std::string& raw, int width, int height, const std::vector<uint8_t>& rgba,
                 const std::vector<uint8_t>& indices, int fullWidth, int x0, int y0, int dx, int dy,
                 PngFormat format) {
    // A small picture leaves some interlace passes empty; these must add nothing, not even filter
    // bytes.
    if (width <= 0 || height <= 0)
        return;
    int bpp = bytesPerPixel(format);
    std::string row;
    for (int y = 0; y < height; ++y) {
        row.clear();
        for (int x = 0; x < width; ++x) {
            size_t at = size_t(y0 + y * dy) * fullWidth + size_t(x0 + x * dx);
            pixelBytes(&rgba[at * 4], format, indices.empty() ? 0 : indices[at], row);
        }
        if (format == PngFormat::Palette) {
            raw.push_back(0);
            raw += row;
        } else {
            raw.push_back(1);
            // Each byte becomes its difference, modulo 256, from the same channel one pixel to the
            // left; the first pixel stays as it is. Grey values 10, 12, 11 are stored as 10, 2,
            // 255.
            for (size_t i = 0; i < row.size(); ++i)
                raw.push_back(char(uint8_t(row[i]) - (i >= size_t(bpp) ? uint8_t(row[i - bpp]) : 0)));
        }
    }
}

} // namespace

std::string PngWriter::encode(int width, int height, const std::vector<uint8_t>& rgba, PngFormat format,
                              bool interlaced) {
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
        throw std::invalid_argument("png: pixel buffer does not match the size");
    Indexed palette;
    if (format == PngFormat::Palette)
        palette = buildPalette(rgba);
    std::string raw;
    if (!interlaced) {
        appendImage(raw, width, height, rgba, palette.indices, width, 0, 0, 1, 1, format);
    } else {
        // The seven Adam7 passes, each as first x, first y, step x, step y.
        static const int PASSES[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                         {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
        for (auto& p : PASSES) {
            // Rounds up so that a partial step still counts: in the second pass a width of 5 gives
            // (5 - 4 + 7) / 8 = 1 column, a width of 4 gives none.
            int w = (width - p[0] + p[2] - 1) / p[2];
            int h = (height - p[1] + p[3] - 1) / p[3];
            appendImage(raw, w, h, rgba, palette.indices, width, p[0], p[1], p[2], p[3], format);
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize,
                  reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6) != Z_OK)
        throw std::runtime_error("png: compression failed");
    packed.resize(packedSize);

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, uint32_t(width));
    put32(ihdr, uint32_t(height));
    // Indexed by the enum's value, so a change to the order of PngFormat must be made here too.
    static const char COLOUR_TYPE[] = {6, 2, 3, 0};
    ihdr += {8, COLOUR_TYPE[int(format)], 0, 0, char(interlaced ? 1 : 0)};
    chunk(out, "IHDR", ihdr);
    if (format == PngFormat::Palette) {
        std::string plte, trns;
        // Both chunks keep the entry order that the pixel indices refer to; the low byte of an
        // entry is its alpha.
        for (uint32_t c : palette.entries) {
            plte += {char(c >> 24), char(c >> 16), char(c >> 8)};
            trns.push_back(char(c));
        }
        chunk(out, "PLTE", plte);
        chunk(out, "tRNS", trns);
    }
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", "");
    return out;
}

} // namespace velunta
