/*
 * Builds a complete HTML gallery from stored works and draws a placeholder picture as PNG bytes in
 * memory. html joins a fixed head, one article per work and a fixed tail, passing each stored text
 * through escape on its way into the page. noImagePng paints on an off-screen cairo surface and
 * collects the encoded bytes through a write callback. No state is kept between calls.
 */
#include "GalleryPage.h"

#include <cairo.h>

namespace velunta {

namespace {

// Leaves the body, main and section elements open for the articles; PAGE_TAIL closes them, so the
// two must be changed together.
constexpr const char* PAGE_HEAD = R"(<!DOCTYPE html>
<html lang="id">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Galeri Karya Teks LHO</title>
<style>
body { font-family: "Liberation Sans", Arial, sans-serif; margin: 0; background: #f3f5f8; color: #1f2933; }
header { background: #1f6f8b; color: #fff; padding: 24px 32px; }
header h1 { margin: 0 0 4px; font-size: 28px; }
header p { margin: 0; }
main { padding: 24px 32px; }
.karya { display: flex; gap: 20px; background: #fff; border-radius: 10px; padding: 16px; margin-bottom: 16px;
  box-shadow: 0 1px 3px rgba(0, 0, 0, 0.12); }
.karya img { width: 240px; height: 180px; object-fit: cover; border-radius: 6px; background: #e6e9ee; flex: none; }
.karya h3 { margin: 0 0 8px; }
.meta { margin: 2px 0; color: #52606d; }
.isi { margin-top: 12px; white-space: pre-wrap; }
.kosong { color: #52606d; }
</style>
</head>
<body>
<header><h1>VELUNTA</h1><p>Galeri karya teks laporan hasil observasi</p></header>
<main>
<section id="karya">
<h2>Galeri Karya</h2>
)";

constexpr const char* PAGE_TAIL = "</section>\n</main>\n</body>\n</html>\n";

// Cairo write callback: closure is the std::string that noImagePng passes, and the data may come
// in several pieces, so each is appended.
cairo_status_t appendBytes(void* closure, const unsigned char* data, unsigned int length) {
    static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), length);
    return CAIRO_STATUS_SUCCESS;
}

} // namespace

std::string GalleryPage::escape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            // The cast matters where char is signed: a UTF-8 byte such as 0xC3 would be negative
            // there, compare below 0x20 and be replaced, breaking non-ASCII text.
            if ((static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r') || c == 0x7F)
                out += "\xEF\xBF\xBD";
            else
                out += c;
        }
    }
    return out;
}

std::string GalleryPage::html(const std::vector<StoredWork>& works, std::string_view coverPrefix) {
    std::string page = PAGE_HEAD;
    if (works.empty())
        page += "<p class=\"kosong\">Belum ada karya.</p>\n";
    for (const StoredWork& work : works) {
        // Escapes at the point of use, so a quote in a title cannot end the alt attribute early.
        auto text = [&](size_t index) { return escape(work.texts[index]); };
        // user, nama_sekolah, nama_kelompok, nama_anggota, judul_cerita, isi_cerita, cover_url
        page += "<article class=\"karya\" id=\"karya-" + std::to_string(work.id) + "\">\n";
        page += "<img src=\"" + escape(coverPrefix) + text(6) + "\" alt=\"Cover " + text(4) + "\">\n<div>\n";
        page += "<h3>" + text(4) + "</h3>\n";
        page += "<p class=\"meta\">" + text(1) + " &middot; " + text(2) + "</p>\n";
        page += "<p class=\"meta\">Anggota: " + text(3) + "</p>\n";
        page += "<p class=\"meta\">Dikirim oleh: " + text(0) + "</p>\n";
        page += "<div class=\"isi\">" + text(5) + "</div>\n</div>\n</article>\n";
    }
    return page + PAGE_TAIL;
}

std::string GalleryPage::noImagePng() {
    const int W = 400, H = 300;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    cairo_t* cr = cairo_create(surface);
    cairo_set_source_rgb(cr, 0.90, 0.91, 0.93);
    cairo_paint(cr);
    // A picture frame with a sun and two hills, the usual sign for "no picture".
    cairo_set_source_rgb(cr, 0.63, 0.66, 0.71);
    cairo_set_line_width(cr, 8);
    // The 8-wide stroke is centred on the outline, so the clear inside runs from x 134 to 266 and
    // y 94 to 196; the hills, from x 138 to 262 with their base at y 192, stay 4 units clear of
    // it.
    cairo_rectangle(cr, 130, 90, 140, 110);
    cairo_stroke(cr);
    cairo_arc(cr, 235, 122, 13, 0, 6.2832);
    cairo_fill(cr);
    cairo_move_to(cr, 138, 192);
    cairo_line_to(cr, 180, 140);
    cairo_line_to(cr, 210, 172);
    cairo_line_to(cr, 228, 155);
    cairo_line_to(cr, 262, 192);
    cairo_close_path(cr);
    cairo_fill(cr);
    // The surface has its own reference count, so it outlives the drawing context and can still be
    // encoded.
    cairo_destroy(cr);
    std::string png;
    cairo_surface_write_to_png_stream(surface, appendBytes, &png);
    cairo_surface_destroy(surface);
    return png;
}

} // namespace velunta
