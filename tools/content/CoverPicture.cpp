/*
 * Draws a simple landscape with a caption, encodes it as a PNG in memory and can pad the result to
 * a requested file size. The scene is painted from back to front: sky, sun, hill, then text. Cairo
 * hands the encoded bytes to a callback that collects them in a string. Padding is one extra chunk
 * with a valid checksum, spliced in after encoding, so the pixels are unaffected.
 */
#include "CoverPicture.h"

#include "PictureArt.h"

#include <cairo.h>
#include <stdexcept>
#include <zlib.h>

namespace velunta {

namespace {

// Cairo may call this several times for one picture, so it adds to the string that closure points
// to.
cairo_status_t append(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

// Most significant byte first, as PNG stores its integers: 258 becomes 0, 0, 1, 2.
void putU32(std::string& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<char>((v >> s) & 0xFF));
}

// A chunk of `size` data bytes: "vePd" is ancillary, private and safe to copy.
std::string paddingChunk(uint32_t size) {
    std::string body = "vePd" + std::string(size, '\0');
    std::string chunk;
    putU32(chunk, size);
    chunk += body;
    // The checksum covers the chunk's type and data but not its length, which is why body is built
    // apart from the length.
    putU32(chunk, static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()))));
    return chunk;
}

} // namespace

std::string CoverPicture::make(int width, int height, uint64_t bytes) {
    if (width < 1 || height < 1 || width > 8192 || height > 8192)
        throw std::invalid_argument("a cover picture of 1 to 8192 pixels a side");
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    const double w = width, h = height;
    cairo_pattern_t* sky = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(sky, 0, 0.42, 0.71, 0.87);
    cairo_pattern_add_color_stop_rgb(sky, 1, 0.86, 0.94, 0.97);
    cairo_set_source(cr, sky);
    cairo_paint(cr);
    // The context holds its own reference to the pattern, so this only drops ours.
    cairo_pattern_destroy(sky);
    cairo_set_source_rgb(cr, 0.98, 0.82, 0.30);
    cairo_arc(cr, w * 0.78, h * 0.26, std::min(w, h) * 0.11, 0, 6.2832);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.30, 0.62, 0.36);
    cairo_move_to(cr, 0, h * 0.70);
    cairo_curve_to(cr, w * 0.30, h * 0.52, w * 0.60, h * 0.84, w, h * 0.62);
    cairo_line_to(cr, w, h);
    cairo_line_to(cr, 0, h);
    cairo_close_path(cr);
    cairo_fill(cr);
    const std::string caption = "Sampul " + std::to_string(width) + " x " + std::to_string(height);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
    // Keeps the caption at 8 or more on low pictures: a height of 50 would give 6.
    cairo_set_font_size(cr, std::max(8.0, h * 0.12));
    cairo_text_extents_t e;
    cairo_text_extents(cr, caption.c_str(), &e);
    cairo_set_source_rgb(cr, 1, 1, 1);
    // Subtracting x_bearing centres the visible ink rather than the text's origin.
    cairo_move_to(cr, (w - e.width) / 2 - e.x_bearing, h * 0.92);
    cairo_show_text(cr, caption.c_str());
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(surface, append, &png);
    cairo_surface_destroy(surface);
    // Also keeps the subtraction that finds the insertion point from wrapping below zero.
    if (png.size() < 12)
        throw std::runtime_error("cannot encode the cover picture");
    // The padding goes before IEND (the last 12 bytes), so that the file stays a whole PNG.
    constexpr size_t CHUNK_OVERHEAD = 12;
    // Comparing before subtracting avoids unsigned wrap. For a 400-byte PNG and bytes = 1000,
    // padding is 588; with 12 bytes of length, type and checksum the file comes to 1000.
    if (bytes > png.size() + CHUNK_OVERHEAD) {
        const uint64_t padding = bytes - png.size() - CHUNK_OVERHEAD;
        // PNG limits a chunk's length to 2^31 - 1.
        if (padding > 0x7FFFFFFF)
            throw std::invalid_argument("a cover picture of at most 2 GB");
        png.insert(png.size() - CHUNK_OVERHEAD, paddingChunk(static_cast<uint32_t>(padding)));
    }
    return png;
}

void CoverPicture::releaseFonts() { PictureArt::releaseFonts(); }

}
