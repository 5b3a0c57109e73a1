#include "PngWriter.h"

#include <stdexcept>
#include <zlib.h>

namespace velunta {

namespace {

void put32(std::string& out, uint32_t v)
{
    out.push_back(char(v >> 24));
    out.push_back(char(v >> 16));
    out.push_back(char(v >> 8));
    out.push_back(char(v));
}

void chunk(std::string& out, const char* type, const std::string& data)
{
    put32(out, uint32_t(data.size()));
    std::string body = std::string(type, 4) + data;
    out += body;
    put32(out, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size()))));
}

// The 6 x 6 x 6 colour cube plus one fully transparent entry.
constexpr int CUBE = 216;
constexpr int TRANSPARENT_INDEX = 216;

int cubeLevel(uint8_t v) { return (v * 5 + 127) / 255; }

// Converts one pixel to the bytes of the chosen colour type.
void pixelBytes(const uint8_t* p, PngFormat format, std::string& row)
{
    switch (format) {
    case PngFormat::Rgba:
        row.append(reinterpret_cast<const char*>(p), 4);
        break;
    case PngFormat::Rgb:
        row.append(reinterpret_cast<const char*>(p), 3);
        break;
    case PngFormat::Grey:
        row.push_back(char((p[0] * 77 + p[1] * 150 + p[2] * 29 + 128) >> 8));
        break;
    case PngFormat::Palette:
        if (p[3] < 128)
            row.push_back(char(TRANSPARENT_INDEX));
        else
            row.push_back(char(cubeLevel(p[0]) * 36 + cubeLevel(p[1]) * 6 + cubeLevel(p[2])));
        break;
    }
}

int bytesPerPixel(PngFormat format)
{
    switch (format) {
    case PngFormat::Rgba: return 4;
    case PngFormat::Rgb: return 3;
    default: return 1;
    }
}

// Appends the filtered scanlines of one (sub-)image: Sub filter for true colour and grey, none for
// palette indices.
void appendImage(std::string& raw, int width, int height, const std::vector<uint8_t>& rgba, int fullWidth, int x0, int y0, int dx,
    int dy, PngFormat format)
{
    if (width <= 0 || height <= 0)
        return;
    int bpp = bytesPerPixel(format);
    std::string row;
    for (int y = 0; y < height; ++y) {
        row.clear();
        for (int x = 0; x < width; ++x)
            pixelBytes(&rgba[(size_t(y0 + y * dy) * fullWidth + size_t(x0 + x * dx)) * 4], format, row);
        if (format == PngFormat::Palette) {
            raw.push_back(0);
            raw += row;
        } else {
            raw.push_back(1);
            for (size_t i = 0; i < row.size(); ++i)
                raw.push_back(char(uint8_t(row[i]) - (i >= size_t(bpp) ? uint8_t(row[i - bpp]) : 0)));
        }
    }
}

}

std::string PngWriter::encode(int width, int height, const std::vector<uint8_t>& rgba, PngFormat format, bool interlaced)
{
    if (width <= 0 || height <= 0 || rgba.size() != size_t(width) * size_t(height) * 4)
        throw std::invalid_argument("png: pixel buffer does not match the size");
    std::string raw;
    if (!interlaced) {
        appendImage(raw, width, height, rgba, width, 0, 0, 1, 1, format);
    } else {
        static const int PASSES[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
        for (auto& p : PASSES) {
            int w = (width - p[0] + p[2] - 1) / p[2];
            int h = (height - p[1] + p[3] - 1) / p[3];
            appendImage(raw, w, h, rgba, width, p[0], p[1], p[2], p[3], format);
        }
    }
    uLongf packedSize = compressBound(uLong(raw.size()));
    std::string packed(packedSize, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packedSize, reinterpret_cast<const Bytef*>(raw.data()), uLong(raw.size()), 6) != Z_OK)
        throw std::runtime_error("png: compression failed");
    packed.resize(packedSize);

    std::string out = "\x89PNG\r\n\x1a\n";
    std::string ihdr;
    put32(ihdr, uint32_t(width));
    put32(ihdr, uint32_t(height));
    static const char COLOUR_TYPE[] = { 6, 2, 3, 0 };
    ihdr += { 8, COLOUR_TYPE[int(format)], 0, 0, char(interlaced ? 1 : 0) };
    chunk(out, "IHDR", ihdr);
    if (format == PngFormat::Palette) {
        std::string plte;
        for (int i = 0; i < CUBE; ++i)
            plte += { char(i / 36 * 51), char(i / 6 % 6 * 51), char(i % 6 * 51) };
        plte += { 0, 0, 0 };
        chunk(out, "PLTE", plte);
        std::string trns(CUBE, char(255));
        trns.push_back(0);
        chunk(out, "tRNS", trns);
    }
    chunk(out, "IDAT", packed);
    chunk(out, "IEND", "");
    return out;
}

}
