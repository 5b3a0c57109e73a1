/*
 * Draws the PNG files found under a folder into a grid on one page and saves that page as a PNG.
 * The paths are gathered and sorted first, because their number fixes the page height before the
 * surface is created. Each cell then gets a checkerboard, the scaled picture and a label, in that
 * order, so that transparent parts show the squares. A picture that can't be decoded keeps its
 * cell and is labelled as unreadable, while folder and output errors throw.
 */
#include "ContactSheet.h"

#include <algorithm>
#include <cairo.h>
#include <stdexcept>
#include <vector>

namespace velunta {

namespace fs = std::filesystem;

namespace {

constexpr int COLUMNS = 6;
// In pixels. Six columns make a page 6 * (300 + 12) + 12 = 1884 wide.
constexpr int CELL_W = 300, PICTURE_H = 200, LABEL_H = 34, GAP = 12;

void checkerboard(cairo_t* cr, double x, double y, double w, double h) {
    cairo_save(cr);
    // The clip cuts squares that would stick out of the area; the save and restore around it keep
    // it from limiting later drawing.
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    const double SQUARE = 10;
    for (int row = 0; row * SQUARE < h; ++row)
        for (int col = 0; col * SQUARE < w; ++col) {
            double v = (row + col) % 2 ? 0.82 : 0.93;
            cairo_set_source_rgb(cr, v, v, v);
            cairo_rectangle(cr, x + col * SQUARE, y + row * SQUARE, SQUARE, SQUARE);
            cairo_fill(cr);
        }
    cairo_restore(cr);
}

// Writes the path on up to two lines, breaking after a slash.
void label(cairo_t* cr, const std::string& path, double x, double y, double w) {
    cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 11);
    cairo_set_source_rgb(cr, 0.15, 0.15, 0.15);
    std::vector<std::string> lines{path};
    cairo_text_extents_t e;
    cairo_text_extents(cr, path.c_str(), &e);
    // Breaks only once, at the last slash, so the file name and the size note after it share the
    // second line. Without a slash the text stays on one line, however wide.
    if (e.x_advance > w) {
        size_t cut = path.rfind('/');
        if (cut != std::string::npos)
            lines = {path.substr(0, cut + 1), path.substr(cut + 1)};
    }
    for (size_t i = 0; i < lines.size(); ++i) {
        // Baselines fall 13 and 27 below y, which keeps both lines inside LABEL_H.
        cairo_move_to(cr, x, y + 13 + 14 * double(i));
        cairo_show_text(cr, lines[i].c_str());
    }
}

} // namespace

int ContactSheet::write(const fs::path& folder, const fs::path& file) {
    std::vector<fs::path> pictures;
    std::error_code ec;
    // With the error code overloads a failed step ends the loop instead of throwing, so ec has to
    // be checked before the list is judged empty. The output file is left out, or a sheet from an
    // earlier run inside the folder would show up in the new one.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == ".png" &&
            fs::absolute(it->path()) != fs::absolute(file))
            pictures.push_back(it->path());
    if (ec)
        throw std::runtime_error("cannot read " + folder.string() + ": " + ec.message());
    if (pictures.empty())
        throw std::runtime_error("no pictures under " + folder.string());
    // Directory iteration has no fixed order; sorting makes the sheet repeatable.
    std::sort(pictures.begin(), pictures.end());

    // Rounds up: 7 pictures give (7 + 5) / 6 = 2 rows.
    int rows = int((pictures.size() + COLUMNS - 1) / COLUMNS);
    int width = COLUMNS * (CELL_W + GAP) + GAP, height = rows * (PICTURE_H + LABEL_H + GAP) + GAP;
    cairo_surface_t* sheet = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(sheet);
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_paint(cr);
    for (size_t i = 0; i < pictures.size(); ++i) {
        double x = GAP + double(i % COLUMNS) * (CELL_W + GAP),
               y = GAP + double(i / COLUMNS) * (PICTURE_H + LABEL_H + GAP);
        checkerboard(cr, x, y, CELL_W, PICTURE_H);
        std::string relative = fs::relative(pictures[i], folder).generic_string();
        cairo_surface_t* picture = cairo_image_surface_create_from_png(pictures[i].c_str());
        if (cairo_surface_status(picture) == CAIRO_STATUS_SUCCESS) {
            double pw = cairo_image_surface_get_width(picture), ph = cairo_image_surface_get_height(picture);
            // The 1.0 keeps small pictures at their own size. A 600x200 picture gets 0.5, is drawn
            // 300x100 and sits 50 below the cell's top.
            double scale = std::min({CELL_W / pw, PICTURE_H / ph, 1.0});
            cairo_save(cr);
            cairo_translate(cr, x + (CELL_W - pw * scale) / 2, y + (PICTURE_H - ph * scale) / 2);
            cairo_scale(cr, scale, scale);
            cairo_set_source_surface(cr, picture, 0, 0);
            cairo_paint(cr);
            cairo_restore(cr);
            relative += "  " + std::to_string(int(pw)) + "x" + std::to_string(int(ph));
        } else {
            relative += "  (unreadable)";
        }
        // Needed for failed loads too, since cairo returns an error surface rather than null.
        cairo_surface_destroy(picture);
        label(cr, relative, x, y + PICTURE_H, CELL_W);
    }
    cairo_destroy(cr);
    // The status is kept so that the surface is freed before a failure throws.
    cairo_status_t status = cairo_surface_write_to_png(sheet, file.c_str());
    cairo_surface_destroy(sheet);
    if (status != CAIRO_STATUS_SUCCESS)
        throw std::runtime_error("cannot write " + file.string() + ": " + cairo_status_to_string(status));
    return int(pictures.size());
}

} // namespace velunta
