#include "PictureArt.h"

#include <algorithm>
#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <cmath>
#include <regex>
#include <sstream>

namespace velunta {

namespace {

struct Rgb {
    double r, g, b;
};

uint32_t hashOf(const std::string& s)
{
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// A palette colour chosen by the picture's folder, so a screen's pictures share a colour family.
Rgb familyColour(const std::string& path, double lightness)
{
    static const Rgb BASE[] = { { 0.13, 0.45, 0.33 }, { 0.16, 0.36, 0.60 }, { 0.62, 0.36, 0.14 }, { 0.45, 0.24, 0.55 },
        { 0.70, 0.22, 0.26 }, { 0.12, 0.50, 0.55 }, { 0.55, 0.50, 0.12 } };
    std::string folder = path.substr(0, path.rfind('/'));
    Rgb c = BASE[hashOf(folder) % (sizeof BASE / sizeof BASE[0])];
    return { c.r + (1 - c.r) * lightness, c.g + (1 - c.g) * lightness, c.b + (1 - c.b) * lightness };
}

std::string baseName(const std::string& path)
{
    std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

void setColour(cairo_t* cr, Rgb c, double a = 1) { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
    r = std::min({ r, w / 2, h / 2 });
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

std::vector<std::string> words(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Draws text centred in the box, on one to three lines, at the largest size that fits.
void drawText(cairo_t* cr, const std::string& text, double x, double y, double w, double h, Rgb colour, bool bold = true)
{
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
    auto ws = words(text);
    if (ws.empty() || w <= 4 || h <= 4)
        return;
    double bestSize = 0;
    std::vector<std::string> bestLines;
    for (size_t lineCount = 1; lineCount <= std::min<size_t>(3, ws.size()); ++lineCount) {
        std::vector<std::string> lines(lineCount);
        for (size_t i = 0; i < ws.size(); ++i) {
            auto& line = lines[i * lineCount / ws.size()];
            line += (line.empty() ? "" : " ") + ws[i];
        }
        double size = h / lineCount * 0.72;
        cairo_set_font_size(cr, 100);
        double widest = 1;
        for (auto& line : lines) {
            cairo_text_extents_t e;
            cairo_text_extents(cr, line.c_str(), &e);
            widest = std::max(widest, e.x_advance);
        }
        size = std::min(size, w * 100 / widest);
        if (size > bestSize * 1.15) {
            bestSize = size;
            bestLines = lines;
        }
    }
    cairo_set_font_size(cr, bestSize);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    double lineHeight = bestSize * 1.15;
    double top = y + (h - lineHeight * bestLines.size()) / 2;
    setColour(cr, colour);
    for (size_t i = 0; i < bestLines.size(); ++i) {
        cairo_text_extents_t e;
        cairo_text_extents(cr, bestLines[i].c_str(), &e);
        cairo_move_to(cr, x + (w - e.x_advance) / 2, top + lineHeight * i + (lineHeight + fe.ascent - fe.descent) / 2);
        cairo_show_text(cr, bestLines[i].c_str());
    }
}

// ---- one routine per kind of picture ----

void drawBackground(cairo_t* cr, const CatalogueEntry& e, const std::string& label)
{
    double w = e.width, h = e.height;
    Rgb sky = familyColour(e.path, 0.55), ground = familyColour(e.path, 0.1);
    cairo_pattern_t* grad = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(grad, 0, sky.r, sky.g, sky.b);
    cairo_pattern_add_color_stop_rgb(grad, 1, 1, 1, 0.92);
    cairo_set_source(cr, grad);
    cairo_paint(cr);
    cairo_pattern_destroy(grad);
    // Sun and hills: a scene, not a flat colour.
    cairo_set_source_rgba(cr, 1, 0.9, 0.4, 0.9);
    cairo_arc(cr, w * 0.82, h * 0.2, h * 0.09, 0, 2 * M_PI);
    cairo_fill(cr);
    for (int i = 0; i < 3; ++i) {
        Rgb c = familyColour(e.path, 0.15 + 0.2 * (2 - i));
        setColour(cr, c);
        cairo_move_to(cr, 0, h);
        double base = h * (0.62 + 0.1 * i);
        cairo_line_to(cr, 0, base);
        cairo_curve_to(cr, w * 0.3, base - h * 0.18, w * 0.6, base + h * 0.1, w, base - h * 0.08);
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        cairo_fill(cr);
    }
    setColour(cr, ground);
    cairo_rectangle(cr, 0, h * 0.93, w, h * 0.07);
    cairo_fill(cr);
    drawText(cr, label, w * 0.1, h * 0.04, w * 0.8, h * 0.12, { 1, 1, 1 });
    drawText(cr, e.path, w * 0.1, h * 0.16, w * 0.8, h * 0.04, { 0.2, 0.2, 0.2 }, false);
}

void drawPanel(cairo_t* cr, const CatalogueEntry& e, const std::string& label, bool opaque, double radiusFactor, double lightness)
{
    double w = e.width, h = e.height;
    double inset = opaque ? 0 : std::min(w, h) * 0.04;
    if (opaque) {
        setColour(cr, familyColour(e.path, 0.85));
        cairo_paint(cr);
    }
    roundedRect(cr, inset, inset, w - 2 * inset, h - 2 * inset, std::min(w, h) * radiusFactor);
    setColour(cr, familyColour(e.path, lightness));
    cairo_fill_preserve(cr);
    cairo_set_line_width(cr, std::max(2.0, std::min(w, h) * 0.04));
    setColour(cr, familyColour(e.path, 0));
    cairo_stroke(cr);
    Rgb ink = lightness > 0.5 ? Rgb { 0.1, 0.1, 0.1 } : Rgb { 1, 1, 1 };
    double pad = std::min(w, h) * 0.12;
    drawText(cr, label, inset + pad, inset + pad * 0.6, w - 2 * (inset + pad), h - 2 * (inset + pad * 0.6), ink);
}

void drawButton(cairo_t* cr, const CatalogueEntry& e, const std::string& label, bool opaque)
{
    drawPanel(cr, e, label, opaque, 0.45, 0.05);
}

void drawCard(cairo_t* cr, const CatalogueEntry& e, const std::string& label, bool opaque)
{
    drawPanel(cr, e, label, opaque, 0.15, 0.88);
}

void drawIcon(cairo_t* cr, const CatalogueEntry& e, const std::string& label, bool opaque)
{
    double w = e.width, h = e.height, r = std::min(w, h) / 2 - 1;
    if (opaque) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    cairo_arc(cr, w / 2, h / 2, r, 0, 2 * M_PI);
    setColour(cr, familyColour(e.path, 0.1));
    cairo_fill(cr);
    drawText(cr, label.substr(0, 1), 0, 0, w, h, { 1, 1, 1 });
}

void drawArrow(cairo_t* cr, const CatalogueEntry& e, bool opaque)
{
    double w = e.width, h = e.height;
    if (opaque) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    cairo_move_to(cr, w * 0.05, h * 0.35);
    cairo_line_to(cr, w * 0.6, h * 0.35);
    cairo_line_to(cr, w * 0.6, h * 0.1);
    cairo_line_to(cr, w * 0.95, h * 0.5);
    cairo_line_to(cr, w * 0.6, h * 0.9);
    cairo_line_to(cr, w * 0.6, h * 0.65);
    cairo_line_to(cr, w * 0.05, h * 0.65);
    cairo_close_path(cr);
    setColour(cr, familyColour(e.path, 0.05));
    cairo_fill(cr);
}

void drawCharacter(cairo_t* cr, const CatalogueEntry& e, const std::string& label, bool opaque)
{
    double w = e.width, h = e.height, s = std::min(w, h * 0.75);
    if (opaque) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    double cx = w / 2;
    // Body, head, eyes: a simple standing figure.
    setColour(cr, familyColour(e.path, 0.1));
    roundedRect(cr, cx - s * 0.3, h * 0.42, s * 0.6, h * 0.4, s * 0.15);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.96, 0.8, 0.62);
    cairo_arc(cr, cx, h * 0.27, s * 0.2, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0.1, 0.1, 0.1);
    cairo_arc(cr, cx - s * 0.07, h * 0.26, s * 0.025, 0, 2 * M_PI);
    cairo_arc(cr, cx + s * 0.07, h * 0.26, s * 0.025, 0, 2 * M_PI);
    cairo_fill(cr);
    drawText(cr, label, w * 0.02, h * 0.84, w * 0.96, h * 0.15, { 0.1, 0.1, 0.1 });
}

void drawDecoration(cairo_t* cr, const CatalogueEntry& e, const std::string& label, bool opaque)
{
    double w = e.width, h = e.height;
    if (opaque) {
        setColour(cr, familyColour(e.path, 0.9));
        cairo_paint(cr);
    }
    // Leaves fanning out from the bottom centre.
    uint32_t seed = hashOf(e.path);
    int leaves = 5 + int(seed % 4);
    for (int i = 0; i < leaves; ++i) {
        double angle = -M_PI * (0.15 + 0.7 * i / (leaves - 1));
        cairo_save(cr);
        cairo_translate(cr, w / 2, h * 0.95);
        cairo_rotate(cr, angle + M_PI / 2);
        cairo_scale(cr, std::min(w, h) * 0.12, h * 0.42);
        cairo_arc(cr, 0, -1, 1, 0, 2 * M_PI);
        cairo_restore(cr);
        setColour(cr, familyColour(e.path, 0.1 + 0.08 * (i % 3)), 0.9);
        cairo_fill(cr);
    }
    if (h >= 60)
        drawText(cr, label, w * 0.05, h * 0.02, w * 0.9, h * 0.16, { 0.1, 0.1, 0.1 });
}

void drawCheckMark(cairo_t* cr, const CatalogueEntry& e, bool opaque)
{
    double w = e.width, h = e.height;
    if (opaque) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }
    cairo_set_line_width(cr, std::min(w, h) * 0.14);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, w * 0.2, h * 0.55);
    cairo_line_to(cr, w * 0.42, h * 0.75);
    cairo_line_to(cr, w * 0.8, h * 0.28);
    cairo_set_source_rgb(cr, 0.1, 0.6, 0.25);
    cairo_stroke(cr);
}

bool hasAny(const std::string& name, std::initializer_list<const char*> keys)
{
    for (auto k : keys)
        if (name.find(k) != std::string::npos)
            return true;
    return false;
}

}

PictureStyle PictureArt::styleFor(const std::string& path)
{
    std::string name = baseName(path);
    if (name.rfind("bg_", 0) == 0 || hasAny(name, { "_bg", "background", "bg_frame" }))
        return PictureStyle::Background;
    if (name == "checklist")
        return PictureStyle::CheckMark;
    if (name.rfind("btn_", 0) == 0 || name.rfind("menu_", 0) == 0 || name.rfind("choice_", 0) == 0 || hasAny(name, { "pilihan" }))
        return PictureStyle::Button;
    if (name.rfind("icon_", 0) == 0)
        return PictureStyle::Icon;
    if (hasAny(name, { "arrow", "panah" }))
        return PictureStyle::Arrow;
    if (hasAny(name, { "siswa", "karakter", "student", "character", "pedak", "visual_utama" }))
        return PictureStyle::Character;
    if (hasAny(name, { "dekor", "landscape", "tumbuhan", "tanaman", "daun", "rumput", "bunga", "iceberg", "timbangan" }))
        return PictureStyle::Decoration;
    return PictureStyle::Card;
}

std::string PictureArt::labelFor(const std::string& path)
{
    static const std::regex PAGE_PREFIX(R"(^(m\d+|pq)_)");
    static const std::regex ROLE_PREFIX(R"(^(btn|icon|menu|title|bg)_)");
    std::string name = baseName(path);
    name = std::regex_replace(name, PAGE_PREFIX, "");
    std::string stripped = std::regex_replace(name, ROLE_PREFIX, "");
    if (!stripped.empty())
        name = stripped;
    if (name.size() > 6 && name.compare(name.size() - 6, 6, "_clean") == 0)
        name.resize(name.size() - 6);
    std::string label;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        // "materi1" reads "MATERI 1".
        if (i > 0 && std::isdigit(c) && std::isalpha(static_cast<unsigned char>(name[i - 1])))
            label += ' ';
        label += c == '_' ? ' ' : char(std::toupper(c));
    }
    return label;
}

std::vector<uint8_t> PictureArt::draw(const CatalogueEntry& entry, bool opaque)
{
    int w = entry.width, h = entry.height;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(surface);
    std::string label = labelFor(entry.path);
    switch (styleFor(entry.path)) {
    case PictureStyle::Background: drawBackground(cr, entry, label); break;
    case PictureStyle::Button: drawButton(cr, entry, label, opaque); break;
    case PictureStyle::Card: drawCard(cr, entry, label, opaque); break;
    case PictureStyle::Icon: drawIcon(cr, entry, label, opaque); break;
    case PictureStyle::Arrow: drawArrow(cr, entry, opaque); break;
    case PictureStyle::Character: drawCharacter(cr, entry, label, opaque); break;
    case PictureStyle::Decoration: drawDecoration(cr, entry, label, opaque); break;
    case PictureStyle::CheckMark: drawCheckMark(cr, entry, opaque); break;
    }
    cairo_destroy(cr);
    cairo_surface_flush(surface);
    // Cairo keeps premultiplied native-endian ARGB; un-premultiply into RGBA bytes.
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    int stride = cairo_image_surface_get_stride(surface);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            uint8_t a = p >> 24;
            uint8_t* out = &rgba[(size_t(y) * w + x) * 4];
            auto un = [a](uint32_t c) { return uint8_t(a == 0 ? 0 : std::min(255u, (c * 255 + a / 2) / a)); };
            out[0] = un((p >> 16) & 0xff);
            out[1] = un((p >> 8) & 0xff);
            out[2] = un(p & 0xff);
            out[3] = a;
        }
    }
    cairo_surface_destroy(surface);
    return rgba;
}

void PictureArt::releaseFonts()
{
    cairo_debug_reset_static_data();
    FcFini();
}

}
