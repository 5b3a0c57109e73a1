/*
 * Turns a catalogue entry into RGBA pixels plus a record of the words written on them. draw looks
 * up the entry's design, opens a Cairo surface of the entry's size, wraps it in a Canvas with the
 * palette chosen by path prefix, and hands both to the routine listed for the design's Art. The
 * routines build on shared shapes, glyphs and figures; words go through writeFitted and writeRun,
 * which also fill the record of lines. Random choices come from a hash of the path, so a picture
 * repeats exactly. PackGenerator::run calls prepareFonts before its worker threads start drawing.
 */
#include "PictureArt.h"

#include <algorithm>
#include <cairo.h>
#include <cmath>
#include <fontconfig/fontconfig.h>
#include <map>
#include <sstream>

namespace velunta {

namespace {

// ---- colours ----

struct Rgb {
    // Channels as fractions from 0 to 1, the range Cairo's colour calls take, and not as bytes.
    double r, g, b;
};

// Splits a 0xRRGGBB number into its channels: 0xF2A93B gives 242, 169 and 59, stored as about
// 0.949, 0.663 and 0.231. Bits above the lowest 24 are masked off, so an alpha byte cannot be
// passed this way; Canvas::colour takes alpha as its own argument.
constexpr Rgb hex(unsigned v) {
    return {((v >> 16) & 255) / 255.0, ((v >> 8) & 255) / 255.0, (v & 255) / 255.0};
}

// Moves each channel the fraction t of the way from a to b: t = 0 gives a, t = 1 gives b. With
// WOOD's red of 168 and white's 255, t = 0.2 gives 168 + 87 * 0.2 = 185.4 of 255. Nothing is
// clamped, so t has to stay within 0 to 1 for the result to remain a colour.
Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Colours of things that look the same on every screen, such as skin, leaves and wood; colours
// that follow the screen come from the Palette instead.
const Rgb WHITE = hex(0xFFFFFF);
const Rgb SKIN = hex(0xE9B48A);
const Rgb SKIN_SHADE = hex(0xC98E62);
const Rgb HAIR = hex(0x2B2119);
const Rgb UNIFORM_GREY = hex(0x7D8591);
const Rgb LEAF_GREEN = hex(0x3E9A45);
const Rgb LEAF_DARK = hex(0x2A6E31);
const Rgb WOOD = hex(0xA8743F);
const Rgb WOOD_DARK = hex(0x7A5128);

// A small palette per menu and lesson: every picture of a screen draws from its own.
struct Palette {
    // The palettes below are filled by position, so the order of these eight members decides which
    // colour plays which role. Routines mix further tints from them: outlines are often primary
    // mixed toward WHITE, and hills blend toward skyBottom. Changing one entry therefore shifts
    // several tints at once.
    Rgb primary, deep, accent, soft, paper, ink, skyTop, skyBottom;
};

// Pairs the start of a path with its palette. The palette is held by value, and paletteFor hands
// out references into the table, which lives as long as the program.
struct PaletteRule {
    const char* prefix;
    Palette palette;
};

const Palette GARDEN{hex(0x2F8F5B), hex(0x1E5E3C), hex(0xF2A93B), hex(0xE3F3E8),
                     hex(0xFFFDF7), hex(0x22332A), hex(0xA9DCF2), hex(0xF1FAEF)};
const Palette MORNING{hex(0x2F7FB8), hex(0x1D5680), hex(0xF5B841), hex(0xE2F0FA),
                      hex(0xFFFEFA), hex(0x1F2D3D), hex(0x9FD0F0), hex(0xF4FAFD)};
const Palette SUNSET{hex(0xD4703A), hex(0x934119), hex(0x5E9B4C), hex(0xFCEBDD),
                     hex(0xFFFBF5), hex(0x3A2618), hex(0xFFC98F), hex(0xFFF3E2)};
const Palette TEAL{hex(0x1F8A8A), hex(0x135E63), hex(0xF2A541), hex(0xDFF2F1),
                   hex(0xFFFEFA), hex(0x163636), hex(0xA8DEDA), hex(0xF2FBF9)};
const Palette LEAF{hex(0x4C9A2A), hex(0x2F6B17), hex(0xE38B29), hex(0xEAF5DF),
                   hex(0xFFFEF8), hex(0x213318), hex(0xBFE3B0), hex(0xF6FBEF)};
const Palette INDIGO{hex(0x4B5FB8), hex(0x2E3C80), hex(0xF09A3E), hex(0xE6E9F8),
                     hex(0xFFFEFB), hex(0x1E2440), hex(0xB9C4EE), hex(0xF5F6FD)};
const Palette SUN{hex(0xE0812B), hex(0xA3521A), hex(0x3C8DBC), hex(0xFDEBD6),
                  hex(0xFFFDF8), hex(0x3A2714), hex(0xFFD79C), hex(0xFFF8EC)};

// Longest prefix first where prefixes nest.
const PaletteRule PALETTES[] = {
    {"image/menu/", GARDEN},
    {"image/menu_pendahuluan/", MORNING},
    {"image/menu_materi/", GARDEN},
    {"image/menu_penutup/", SUNSET},
    {"image/materi12/", LEAF},
    {"image/materi17/", LEAF},
    {"image/materi13/", INDIGO},
    {"image/materi15/", INDIGO},
    {"image/materi16/", INDIGO},
    {"image/pengantar_quiz/", SUN},
    {"image/penutup/simpulan_refleksi/", TEAL},
    {"image/penutup/refleksi_interaktif/", INDIGO},
    {"image/penutup/penguatan_pesan/", LEAF},
    {"image/penutup/pantun_penutup/", SUNSET},
    {"image/", TEAL}, // the definition lesson's pages and backgrounds
};

// Takes the first rule whose prefix stands at the very start of the path, so the order of PALETTES
// matters: the catch-all "image/" has to stay last or it would hide the rules after it. The
// closing slash keeps "image/menu/" from matching "image/menu_materi/". The reference returned
// stays valid, which Canvas relies on because it stores a reference and no copy.
const Palette& paletteFor(const std::string& path) {
    for (auto& rule : PALETTES)
        if (path.rfind(rule.prefix, 0) == 0)
            return rule.palette;
    // Reached by paths outside "image/", which no rule matches.
    return TEAL;
}

// ---- type scale (Liberation Sans, the app's font) ----

constexpr double TYPE_DISPLAY = 44, TYPE_TITLE = 34, TYPE_HEADING = 26, TYPE_BODY = 21, TYPE_SMALL = 16;
constexpr double LINE_GAP = 1.2;

// 32-bit FNV-1a over the bytes of the string; the unsigned multiplication wraps by design. It
// seeds the random choices of a picture, so changing it would move leaves, flowers, clouds and
// grass in the pictures that use them.
uint32_t hashOf(const std::string& s) {
    uint32_t h = 2166136261u;
    for (unsigned char c : s)
        h = (h ^ c) * 16777619u;
    return h;
}

// Splits at any run of whitespace, so repeated or leading blanks leave no empty words, and a blank
// text gives an empty list. writeRun and wrap share it, which keeps the recorded words the same as
// the units that lines are broken into.
std::vector<std::string> splitWords(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Cuts at '\n' alone. An empty line between two others is kept as an empty string, empty text
// gives no paragraphs, and a final newline adds none. drawTable uses the result as rows, so there
// an empty line becomes an empty row; wrap drops it.
std::vector<std::string> paragraphs(const std::string& text) {
    std::vector<std::string> out;
    std::string line;
    std::istringstream in(text);
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

enum class Align { Left, Centre };

// The drawing routines fill this by position as size, bold, colour, align, oneLine, so members
// cannot be reordered or inserted without changing those calls. For writeFitted the size is an
// upper limit, from which it shrinks; writeRun uses it exactly.
struct TextStyle {
    double size{TYPE_BODY};
    bool bold{false};
    Rgb colour{hex(0x222222)};
    Align align{Align::Centre};
    bool oneLine{false}; // a ribbon's words: one line, a little smaller, where they nearly fit
};

// The drawing surface of one picture: the Cairo context, its palette and what has been written.
struct Canvas {
    // Borrowed from PictureArt::draw, which creates and destroys it. Routines share its state: a
    // source colour, line width, dash or clip that is set and not restored carries over into
    // whatever is drawn next.
    cairo_t* cr;
    const Palette& pal;
    double w, h;
    // The result under construction. Drawing code appends to its lines, and draw fills the pixels
    // in once the routine has returned.
    DrawnPicture& out;
    // The hash of the picture's path, so two pictures with the same design but different paths get
    // different random choices.
    uint32_t seed;

    void colour(Rgb c, double a = 1) const { cairo_set_source_rgba(cr, c.r, c.g, c.b, a); }
    // Sets the face on the shared context. advance and wrap measure with whatever was set last, so
    // this has to be called with the right weight and size before either of them.
    void font(bool bold, double size) const {
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL,
                               bold ? CAIRO_FONT_WEIGHT_BOLD : CAIRO_FONT_WEIGHT_NORMAL);
        cairo_set_font_size(cr, size);
    }
    // How far the pen moves over the text in the current font, not the width of its ink. That
    // makes widths add up: a space has an advance although it marks nothing, and a line can be
    // laid out by summing words and spaces.
    double advance(const std::string& s) const {
        cairo_text_extents_t e;
        cairo_text_extents(cr, s.c_str(), &e);
        return e.x_advance;
    }
    // A deterministic number in [0, 1) for the n-th random choice of this picture.
    double random(int n) const {
        // Hashes "seed:n" and keeps the last four decimal digits, so a remainder of 2500 gives
        // 0.25 and the largest value is 0.9999. There is no running state: the same n gives the
        // same number again. Callers therefore offset n, for instance i, i + 500 and i + 900, to
        // get separate numbers for separate traits of one object.
        return (hashOf(std::to_string(seed) + ":" + std::to_string(n)) % 10000) / 10000.0;
    }

    // Writes one run of text with its baseline at (x, y), recording the line and its words.
    void writeRun(const std::string& text, double x, double baseline, const TextStyle& style) {
        // Sets the font first because the measuring below depends on it, whatever the caller
        // measured last.
        font(style.bold, style.size);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        colour(style.colour);
        cairo_move_to(cr, x, baseline);
        cairo_show_text(cr, text.c_str());
        DrawnLine line;
        line.text = text;
        line.x = x;
        // Cairo places text by its baseline, while the recorded box starts at its top, so the
        // ascent is taken off. With an ascent of 18 and a descent of 4, a baseline at 100 gives a
        // box from 82 to 104.
        line.y = baseline - fe.ascent;
        line.w = advance(text);
        line.h = fe.ascent + fe.descent;
        // Word boxes are found by walking along the line: each starts one plain space after the
        // end of the word before. For a line at x = 10 with words 40 and 30 wide and a space of 6,
        // the boxes start at 10 and 56. This matches the drawn text as long as words are separated
        // by single spaces, which is how wrap joins them.
        double at = x, space = advance(" ");
        for (auto& word : splitWords(text)) {
            double ww = advance(word);
            line.words.push_back({word, at, line.y, ww, line.h});
            at += ww + space;
        }
        out.lines.push_back(std::move(line));
    }

    // Wraps text into the box at the largest size up to style.size that fits, and writes it
    // centred vertically. Returns the height used.
    double writeFitted(const std::string& text, double x, double y, double bw, double bh, TextStyle style) {
        // Empty text or a box under 4 pixels in either direction draws and records nothing.
        // Routines lean on this: they pass an absent title or body, often with a height of 0,
        // without testing for it first.
        if (text.empty() || bw < 4 || bh < 4)
            return 0;
        std::vector<std::string> lines;
        double size = style.size;
        // Tries sizes downward in half-pixel steps and stops at the first that fits. The text is
        // wrapped afresh at each size, since smaller type breaks into fewer lines.
        for (; size >= 6; size -= 0.5) {
            font(style.bold, size);
            lines = wrap(text, bw);
            double widest = 0;
            for (auto& l : lines)
                widest = std::max(widest, advance(l));
            // The last line needs no gap under it, so the height may exceed the box by that 0.2 of
            // the size: two lines of 20 need 48 by the line gap and pass in a box 44 high. The
            // width test catches a single word wider than the box, which wrap leaves whole on its
            // own line.
            if (lines.size() * size * LINE_GAP <= bh + size * 0.2 && widest <= bw)
                break;
        }
        // A short text that almost fits on one line reads better on one, a little smaller.
        if (style.oneLine && lines.size() == 2 && paragraphs(text).size() == 1) {
            // Widths grow in proportion to the type size because draw switches metric hinting off,
            // so measuring once at 100 tells the size at which the whole text is exactly bw wide.
            // A text 1000 wide at 100, in a box 220 wide and 60 high, fits on one line at 22. If
            // two lines had fitted at 26, the limit is 0.8 * 26 = 20.8, so one line at 22 is used.
            font(style.bold, 100);
            double oneLine = std::min(100 * bw / advance(text), bh / LINE_GAP + 0.2 * size);
            if (oneLine >= size * 0.8) {
                // A one-line size may come out above the requested one, so it is capped at
                // style.size.
                size = std::min(oneLine, style.size);
                lines = {text};
            }
        }
        // When no size fitted, the loop ends at 5.5 with the lines wrapped for 6. Lifting the size
        // back to 6 makes measuring and drawing match those lines; the words are written even
        // though they are then larger than their box.
        style.size = std::max(size, 6.0);
        font(style.bold, style.size);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        double lineHeight = style.size * LINE_GAP;
        double used = lineHeight * lines.size();
        // Centres the block of lines in the box. For a block that used the allowance in the fit
        // test this starts slightly above y: 48 in a box of 44 starts 2 pixels higher, which is
        // spare line gap and not letters.
        double top = y + (bh - used) / 2;
        for (size_t i = 0; i < lines.size(); ++i) {
            double lw = advance(lines[i]);
            double lx = style.align == Align::Centre ? x + (bw - lw) / 2 : x;
            // Puts the letters in the middle of their line's height. With a line height of 24, an
            // ascent of 18 and a descent of 4 the baseline lies 19 below the line's top, so the
            // letters span 1 to 23.
            double baseline = top + lineHeight * i + (lineHeight + fe.ascent - fe.descent) / 2;
            writeRun(lines[i], lx, baseline, style);
        }
        return used;
    }

    // Fills lines greedily in the current font, so the caller must have called font with the size
    // it wants to test. Each paragraph starts a new line, blank paragraphs disappear, and words
    // are joined with one space, whatever the original spacing.
    std::vector<std::string> wrap(const std::string& text, double bw) const {
        std::vector<std::string> lines;
        for (auto& para : paragraphs(text)) {
            std::string line;
            for (auto& word : splitWords(para)) {
                std::string candidate = line.empty() ? word : line + " " + word;
                // With a width of 100, words of 40, 50 and 30 and a space of 5, the first two make
                // 95 and stay together; the third would make 130 and starts a new line. The test
                // for an empty line lets a word wider than the box through, as otherwise an empty
                // line would be stored before it.
                if (!line.empty() && advance(candidate) > bw) {
                    lines.push_back(line);
                    line = word;
                } else {
                    line = candidate;
                }
            }
            if (!line.empty())
                lines.push_back(line);
        }
        return lines;
    }
};

// ---- shapes ----

void roundedRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // Holds the radius between 0 and half the shorter side, so callers can ask for b.h / 2 to get
    // a pill without the corner arcs crossing. Only the path is added here; the caller fills,
    // strokes or clips it.
    r = std::max(0.0, std::min({r, w / 2, h / 2}));
    // Without a new sub-path Cairo would join the current point to the first arc with a straight
    // line. The four arcs need no lines between them because cairo_arc draws the connecting edges
    // itself.
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
    cairo_close_path(cr);
}

// Adds an ellipse to the path without painting it, so several can be collected and filled as one
// shape.
void ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A scale of zero cannot be inverted and would put the context into an error state that stops
    // all later drawing, hence the small minimum.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    // Undoes the scaling before the caller strokes; otherwise the line would come out thick on one
    // axis and thin on the other. The path itself is not part of the saved state and survives.
    cairo_restore(cr);
}

// Makes a gradient between the heights y0 and y1 the current source; the caller must fill or paint
// before choosing another colour. Beyond the two heights the end colours continue. The context
// keeps its own reference to the pattern, so it can be released here.
void verticalGradient(cairo_t* cr, double y0, double y1, Rgb top, Rgb bottom) {
    cairo_pattern_t* g = cairo_pattern_create_linear(0, y0, 0, y1);
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_pattern_destroy(g);
}

// A soft shadow under a rounded box: layered, fading outlines in place of a blur.
void softShadow(cairo_t* cr, double x, double y, double w, double h, double r, double spread) {
    // Six outlines, from the widest in, are each filled with 4.5% dark. Where they all overlap the
    // cover adds up to 1 - 0.955^6, about 24%, and it fades outward where fewer lie on each other.
    // The call fills any path still pending and leaves its own source colour set, so callers run
    // it before building their shape.
    for (int i = 6; i >= 1; --i) {
        double g = spread * i / 6;
        roundedRect(cr, x - g * 0.5, y + spread * 0.35 - g * 0.2, w + g, h + g, r + g);
        cairo_set_source_rgba(cr, 0.05, 0.1, 0.08, 0.045);
        cairo_fill(cr);
    }
}

// A card: shadow, fill, thin outline. Returns the card's inner rectangle through the arguments.
struct Box {
    double x, y, w, h;
};

// Draws the base shared by the card-like pictures and returns the card's rectangle, within which
// callers place their content. After it the path is empty, while the source colour and line width
// are those of the outline.
Box cardShape(Canvas& c, Rgb fill, Rgb edge, double radiusFactor = 0.12, double margin = -1) {
    double m = margin >= 0 ? margin : std::clamp(std::min(c.w, c.h) * 0.06, 3.0, 10.0);
    // The card is inset so that its shadow stays inside the picture. With a margin of 10 in a
    // picture 200 high the card runs from 7 to 188; softShadow reaches 1.15 times the margin below
    // that, to 199.5. The larger share of the space is at the bottom because the shadow falls
    // downward.
    Box b{m, m * 0.7, c.w - 2 * m, c.h - m * 1.9};
    double r = std::min(b.w, b.h) * radiusFactor + 4;
    softShadow(c.cr, b.x, b.y, b.w, b.h, r, m);
    roundedRect(c.cr, b.x, b.y, b.w, b.h, r);
    c.colour(fill);
    cairo_fill_preserve(c.cr);
    c.colour(edge);
    cairo_set_line_width(c.cr, std::clamp(std::min(b.w, b.h) * 0.02, 1.2, 3.0));
    cairo_stroke(c.cr);
    return b;
}

// Adds a pointed leaf to the path, with its stalk at (x, y) and its tip length away along angle.
// Angles run clockwise because y points down, so -pi/2 points up. The curves are pulled toward
// width and reach about two thirds of it on either side of the middle. The caller fills it, after
// one leaf or several.
void leafShape(cairo_t* cr, double x, double y, double length, double width, double angle) {
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, length * 0.3, -width, length * 0.75, -width * 0.8, length, 0);
    cairo_curve_to(cr, length * 0.75, width * 0.8, length * 0.3, width, 0, 0);
    cairo_close_path(cr);
    cairo_restore(cr);
}

// A heart-shaped betel leaf pointing along angle from its stalk at (x, y).
void betelLeaf(Canvas& c, double x, double y, double size, double angle, Rgb fill) {
    cairo_t* cr = c.cr;
    // Unlike leafShape, this paints the leaf itself. The save and restore keep the move, the turn,
    // the line width and the colours from reaching the caller.
    cairo_save(cr);
    cairo_translate(cr, x, y);
    cairo_rotate(cr, angle);
    cairo_move_to(cr, 0, 0);
    // The control points next to the stalk sit far to the side at almost no distance along the
    // leaf, which gives the broad base; the ones at 0.6 draw the sides in to the tip.
    cairo_curve_to(cr, size * 0.05, -size * 0.55, size * 0.6, -size * 0.5, size, 0);
    cairo_curve_to(cr, size * 0.6, size * 0.5, size * 0.05, size * 0.55, 0, 0);
    cairo_close_path(cr);
    c.colour(fill);
    cairo_fill_preserve(cr);
    // The outline is the fill moved 35% toward a dark green, and the midrib the fill moved 35%
    // toward white, so both follow whatever green the caller passes.
    c.colour(mix(fill, hex(0x103010), 0.35));
    cairo_set_line_width(cr, std::max(1.0, size * 0.03));
    cairo_stroke(cr);
    cairo_move_to(cr, size * 0.05, 0);
    cairo_line_to(cr, size * 0.9, 0);
    c.colour(mix(fill, WHITE, 0.35));
    cairo_stroke(cr);
    cairo_restore(cr);
}

// ---- glyphs (drawn inside a circle of radius r at cx, cy, in colour ink) ----

void glyph(Canvas& c, const std::string& name, double cx, double cy, double r, Rgb ink) {
    // Picks a drawing by name; the sizes are fractions of r, so a glyph scales with its circle.
    // Colour, line width, caps and joins are restored at the end. An empty name draws nothing, and
    // a name no branch knows is written out as text, which is how step numbers and answer letters
    // are drawn.
    cairo_t* cr = c.cr;
    cairo_save(cr);
    c.colour(ink);
    cairo_set_line_width(cr, r * 0.16);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    if (name == "speaker") {
        cairo_move_to(cr, cx - r * 0.55, cy - r * 0.2);
        cairo_line_to(cr, cx - r * 0.3, cy - r * 0.2);
        cairo_line_to(cr, cx + r * 0.05, cy - r * 0.5);
        cairo_line_to(cr, cx + r * 0.05, cy + r * 0.5);
        cairo_line_to(cr, cx - r * 0.3, cy + r * 0.2);
        cairo_line_to(cr, cx - r * 0.55, cy + r * 0.2);
        cairo_close_path(cr);
        cairo_fill(cr);
        for (int i = 1; i <= 2; ++i) {
            cairo_new_sub_path(cr);
            // The two sound waves have radii of 0.47 r and 0.69 r and span 45 degrees above and
            // below the axis.
            cairo_arc(cr, cx + r * 0.05, cy, r * (0.25 + 0.22 * i), -M_PI / 4, M_PI / 4);
            cairo_stroke(cr);
        }
    } else if (name == "help") {
        cairo_new_sub_path(cr);
        // The hook starts at the left, runs clockwise over the top and ends at the lower right;
        // the line then leads from that end to the stem. The stroke clears the path, so the dot
        // below is a separate shape.
        cairo_arc(cr, cx, cy - r * 0.18, r * 0.3, M_PI, M_PI * 2.25);
        cairo_line_to(cr, cx, cy + r * 0.22);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy + r * 0.5, r * 0.1, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (name == "exit") {
        // A door ajar with an arrow leaving through it.
        cairo_rectangle(cr, cx - r * 0.5, cy - r * 0.55, r * 0.55, r * 1.1);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - r * 0.5, cy - r * 0.55);
        cairo_line_to(cr, cx - r * 0.1, cy - r * 0.42);
        cairo_line_to(cr, cx - r * 0.1, cy + r * 0.68);
        cairo_line_to(cr, cx - r * 0.5, cy + r * 0.55);
        cairo_close_path(cr);
        cairo_fill(cr);
        cairo_move_to(cr, cx + r * 0.05, cy);
        cairo_line_to(cr, cx + r * 0.6, cy);
        cairo_move_to(cr, cx + r * 0.38, cy - r * 0.22);
        cairo_line_to(cr, cx + r * 0.6, cy);
        cairo_line_to(cr, cx + r * 0.38, cy + r * 0.22);
        cairo_stroke(cr);
    } else if (name == "book") {
        cairo_move_to(cr, cx, cy - r * 0.35);
        cairo_curve_to(cr, cx - r * 0.25, cy - r * 0.5, cx - r * 0.5, cy - r * 0.5, cx - r * 0.6,
                       cy - r * 0.4);
        cairo_line_to(cr, cx - r * 0.6, cy + r * 0.45);
        cairo_curve_to(cr, cx - r * 0.5, cy + r * 0.35, cx - r * 0.25, cy + r * 0.35, cx, cy + r * 0.5);
        cairo_curve_to(cr, cx + r * 0.25, cy + r * 0.35, cx + r * 0.5, cy + r * 0.35, cx + r * 0.6,
                       cy + r * 0.45);
        cairo_line_to(cr, cx + r * 0.6, cy - r * 0.4);
        cairo_curve_to(cr, cx + r * 0.5, cy - r * 0.5, cx + r * 0.25, cy - r * 0.5, cx, cy - r * 0.35);
        cairo_close_path(cr);
        cairo_move_to(cr, cx, cy - r * 0.35);
        cairo_line_to(cr, cx, cy + r * 0.5);
        cairo_stroke(cr);
    } else if (name == "play") {
        cairo_move_to(cr, cx - r * 0.3, cy - r * 0.45);
        cairo_line_to(cr, cx + r * 0.5, cy);
        cairo_line_to(cr, cx - r * 0.3, cy + r * 0.45);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "question") {
        // The mark is drawn like a figure and is not added to the recorded lines, in contrast to
        // the letters and numbers in the last branch.
        c.font(true, r * 1.3);
        double a = c.advance("?");
        cairo_move_to(cr, cx - a / 2, cy + r * 0.45);
        cairo_show_text(cr, "?");
    } else if (name == "pencil") {
        cairo_move_to(cr, cx - r * 0.45, cy + r * 0.45);
        cairo_line_to(cr, cx - r * 0.35, cy + r * 0.15);
        cairo_line_to(cr, cx + r * 0.3, cy - r * 0.5);
        cairo_line_to(cr, cx + r * 0.5, cy - r * 0.3);
        cairo_line_to(cr, cx - r * 0.15, cy + r * 0.35);
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "star") {
        // Ten corners 36 degrees apart, starting straight up, alternate between the outer radius
        // of 0.62 r and the inner one of 0.28 r, which makes five points. The first corner moves
        // the pen and the others draw to it.
        for (int i = 0; i < 10; ++i) {
            double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * 0.28 : r * 0.62;
            (i ? cairo_line_to : cairo_move_to)(cr, cx + std::cos(a) * rr, cy + std::sin(a) * rr);
        }
        cairo_close_path(cr);
        cairo_fill(cr);
    } else if (name == "check") {
        cairo_set_line_width(cr, r * 0.22);
        cairo_move_to(cr, cx - r * 0.45, cy + r * 0.02);
        cairo_line_to(cr, cx - r * 0.12, cy + r * 0.35);
        cairo_line_to(cr, cx + r * 0.5, cy - r * 0.35);
        cairo_stroke(cr);
    } else if (name == "retry") {
        cairo_new_sub_path(cr);
        // Leaves a gap between 270 and 342 degrees, at the upper right, and the arrow head is
        // drawn where the arc ends at the top.
        cairo_arc(cr, cx, cy, r * 0.42, -M_PI * 0.1, M_PI * 1.5);
        cairo_stroke(cr);
        cairo_move_to(cr, cx - r * 0.05, cy - r * 0.68);
        cairo_line_to(cr, cx + r * 0.22, cy - r * 0.42);
        cairo_line_to(cr, cx - r * 0.08, cy - r * 0.2);
        cairo_stroke(cr);
    } else if (name == "leaf") {
        leafShape(cr, cx - r * 0.5, cy + r * 0.4, r * 1.2, r * 0.45, -M_PI / 4);
        cairo_fill(cr);
    } else if (name == "user") {
        cairo_arc(cr, cx, cy - r * 0.22, r * 0.26, 0, 2 * M_PI);
        cairo_fill(cr);
        cairo_arc(cr, cx, cy + r * 0.62, r * 0.5, M_PI, 2 * M_PI);
        cairo_fill(cr);
    } else if (name == "list") {
        for (int i = -1; i <= 1; ++i) {
            cairo_arc(cr, cx - r * 0.4, cy + i * r * 0.32, r * 0.07, 0, 2 * M_PI);
            cairo_fill(cr);
            cairo_move_to(cr, cx - r * 0.2, cy + i * r * 0.32);
            cairo_line_to(cr, cx + r * 0.5, cy + i * r * 0.32);
            cairo_stroke(cr);
        }
    } else if (name == "eye") {
        cairo_move_to(cr, cx - r * 0.6, cy);
        cairo_curve_to(cr, cx - r * 0.2, cy - r * 0.5, cx + r * 0.2, cy - r * 0.5, cx + r * 0.6, cy);
        cairo_curve_to(cr, cx + r * 0.2, cy + r * 0.5, cx - r * 0.2, cy + r * 0.5, cx - r * 0.6, cy);
        cairo_stroke(cr);
        cairo_arc(cr, cx, cy, r * 0.16, 0, 2 * M_PI);
        cairo_fill(cr);
    } else if (name == "search") {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx - r * 0.1, cy - r * 0.1, r * 0.32, 0, 2 * M_PI);
        cairo_stroke(cr);
        cairo_move_to(cr, cx + r * 0.14, cy + r * 0.14);
        cairo_line_to(cr, cx + r * 0.5, cy + r * 0.5);
        cairo_stroke(cr);
    } else if (name == "heart") {
        cairo_move_to(cr, cx, cy + r * 0.5);
        cairo_curve_to(cr, cx - r * 0.9, cy - r * 0.1, cx - r * 0.3, cy - r * 0.75, cx, cy - r * 0.25);
        cairo_curve_to(cr, cx + r * 0.3, cy - r * 0.75, cx + r * 0.9, cy - r * 0.1, cx, cy + r * 0.5);
        cairo_fill(cr);
    } else if (name == "arrow") {
        cairo_move_to(cr, cx - r * 0.5, cy);
        cairo_line_to(cr, cx + r * 0.45, cy);
        cairo_move_to(cr, cx + r * 0.15, cy - r * 0.3);
        cairo_line_to(cr, cx + r * 0.45, cy);
        cairo_line_to(cr, cx + r * 0.15, cy + r * 0.3);
        cairo_stroke(cr);
    } else if (!name.empty()) {
        // A letter or number: written as text inside the circle.
        c.font(true, r * 1.1);
        cairo_font_extents_t fe;
        cairo_font_extents(cr, &fe);
        double a = c.advance(name);
        // Centres the text by its advance and by the middle between ascent and descent, then lifts
        // it by 5% of the radius.
        cairo_move_to(cr, cx - a / 2, cy + (fe.ascent - fe.descent) / 2 - r * 0.05);
        cairo_show_text(cr, name.c_str());
        DrawnLine line;
        line.text = name;
        line.x = cx - a / 2;
        // The recorded box is as wide as the text but as tall as the whole circle, unlike the
        // boxes of writeRun, which follow the font's height.
        line.y = cy - r;
        line.w = a;
        line.h = 2 * r;
        // Records the text as one word with the same text and box as its line. This has to come
        // before the line itself is added, since the line is copied into the list.
        line.words.push_back(line);
        c.out.lines.push_back(line);
    }
    cairo_restore(cr);
}

// A filled circle with a glyph in it. cairo_arc would connect to a path still open, so callers
// finish their own shapes first. The glyph gets the same radius as the circle and keeps clear of
// the edge by its own fractions.
void badgeCircle(Canvas& c, double cx, double cy, double r, Rgb fill, const std::string& name, Rgb ink) {
    cairo_arc(c.cr, cx, cy, r, 0, 2 * M_PI);
    c.colour(fill);
    cairo_fill(c.cr);
    glyph(c, name, cx, cy, r, ink);
}

// ---- scenes ----

void hill(Canvas& c, double base, double amplitude, double phase, Rgb fill) {
    // Fills everything from a wavy line near base down to the bottom edge, so hills must be
    // painted from far to near. Four curves each end where the next begins; the phase gives each
    // hill its own outline. With an amplitude of 20 and a phase of 0.3 the first swing is 20 *
    // sin(2.0) = 18.2, and that curve ends 9.1 above base.
    cairo_t* cr = c.cr;
    cairo_move_to(cr, 0, c.h);
    cairo_line_to(cr, 0, base);
    for (int i = 1; i <= 4; ++i) {
        double x0 = c.w * (i - 1) / 4, x1 = c.w * i / 4;
        double dy = amplitude * std::sin(phase + i * 1.7);
        cairo_curve_to(cr, x0 + (x1 - x0) * 0.4, base - amplitude + dy, x0 + (x1 - x0) * 0.7, base + dy, x1,
                       base - dy * 0.5);
    }
    cairo_line_to(cr, c.w, c.h);
    cairo_close_path(cr);
    c.colour(fill);
    cairo_fill(cr);
}

// Four overlapping ellipses go into one path and are filled once. Filled one by one, a translucent
// cloud would show brighter patches where they overlap. The shape extends s to either side of cx.
void cloud(Canvas& c, double cx, double cy, double s, double alpha) {
    cairo_t* cr = c.cr;
    ellipse(cr, cx, cy, s, s * 0.42);
    ellipse(cr, cx - s * 0.45, cy + s * 0.05, s * 0.45, s * 0.3);
    ellipse(cr, cx + s * 0.1, cy - s * 0.25, s * 0.45, s * 0.38);
    ellipse(cr, cx + s * 0.55, cy + s * 0.05, s * 0.4, s * 0.28);
    cairo_set_source_rgba(cr, 1, 1, 1, alpha);
    cairo_fill(cr);
}

// Stands a tree of about s in height on ground. The trunk is painted first and the crown over its
// upper end, so no joint shows.
void tree(Canvas& c, double x, double ground, double s, Rgb leaf) {
    cairo_t* cr = c.cr;
    cairo_rectangle(cr, x - s * 0.06, ground - s * 0.5, s * 0.12, s * 0.5);
    c.colour(WOOD_DARK);
    cairo_fill(cr);
    ellipse(cr, x, ground - s * 0.7, s * 0.36, s * 0.34);
    ellipse(cr, x - s * 0.22, ground - s * 0.55, s * 0.24, s * 0.2);
    ellipse(cr, x + s * 0.22, ground - s * 0.55, s * 0.24, s * 0.2);
    c.colour(leaf);
    cairo_fill(cr);
}

// Spreads tufts over the width, one to a slot, with a random shift of up to 0.8 of a slot so that
// they do not look like a fence. For 100 tufts on 900 pixels a slot is 9 wide and a tuft's foot
// 8.1, so neighbours nearly touch. Heights vary from half to the full distance between top and
// bottom.
void grassTufts(Canvas& c, double top, double bottom, int count, Rgb dark, Rgb light) {
    cairo_t* cr = c.cr;
    for (int i = 0; i < count; ++i) {
        double x = c.w * (i + c.random(i) * 0.8) / count;
        double hgt = (bottom - top) * (0.5 + 0.5 * c.random(i + 500));
        // Centred on zero, so tufts bend to both sides, by up to a quarter of their height.
        double lean = (c.random(i + 900) - 0.5) * hgt * 0.5;
        double bw = std::max(3.0, c.w / count * 0.9);
        cairo_move_to(cr, x - bw / 2, bottom);
        cairo_curve_to(cr, x - bw * 0.2, bottom - hgt * 0.5, x + lean * 0.6, bottom - hgt * 0.8, x + lean,
                       bottom - hgt);
        cairo_curve_to(cr, x + lean * 0.4, bottom - hgt * 0.7, x + bw * 0.2, bottom - hgt * 0.4, x + bw / 2,
                       bottom);
        cairo_close_path(cr);
        c.colour(mix(dark, light, c.random(i + 1300)));
        cairo_fill(cr);
    }
}

// Five petals 72 degrees apart are filled together and the yellow centre is painted over their
// inner ends. The flower reaches 0.92 s from (x, y), so s is close to its radius.
void flower(Canvas& c, double x, double y, double s, Rgb petal) {
    for (int i = 0; i < 5; ++i) {
        double a = i * 2 * M_PI / 5;
        ellipse(c.cr, x + std::cos(a) * s * 0.5, y + std::sin(a) * s * 0.5, s * 0.42, s * 0.42);
    }
    c.colour(petal);
    cairo_fill(c.cr);
    cairo_arc(c.cr, x, y, s * 0.35, 0, 2 * M_PI);
    c.colour(hex(0xF6D04D));
    cairo_fill(c.cr);
}

// Paints back to front: sky, then either a room or a landscape. Motifs that no test names still
// get the plain landscape. The title and body of the design are not written. drawLandscape also
// calls this, under a clip.
void drawScene(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    std::string motif = d.motif;
    double w = c.w, h = c.h;
    Rgb skyTop = c.pal.skyTop, skyBottom = c.pal.skyBottom;
    if (motif == "sunset") {
        skyTop = hex(0xF7A76C);
        skyBottom = hex(0xFFF0D9);
    }
    verticalGradient(cr, 0, h, skyTop, skyBottom);
    // Covers the whole surface, corners included. The scene counts as opaque in isOpaque and is
    // written without alpha, so no pixel may be left unpainted.
    cairo_paint(cr);
    // The room is complete in itself and returns early; nothing of the landscape below is drawn
    // for it.
    if (motif == "classroom" || motif == "study") {
        // A calm wall with a window onto a garden, a shelf and a desk line.
        cairo_rectangle(cr, 0, h * 0.82, w, h * 0.18);
        c.colour(mix(c.pal.soft, WOOD, 0.35));
        cairo_fill(cr);
        cairo_rectangle(cr, 0, h * 0.815, w, h * 0.012);
        c.colour(mix(WOOD, WHITE, 0.2));
        cairo_fill(cr);
        double wx = w * 0.72, wy = h * 0.12, ww = w * 0.22, wh = h * 0.4;
        roundedRect(cr, wx, wy, ww, wh, 8);
        verticalGradient(cr, wy, wy + wh, hex(0xBFE6F7), hex(0xE8F7E6));
        cairo_fill(cr);
        cairo_save(cr);
        // The fill has used up the window's outline, so it is built again as a clip. The two hills
        // outside are wider than the window and are cut off at its rounded edge. The restore lifts
        // the clip; without it the frame would lose the outer half of its line.
        roundedRect(cr, wx, wy, ww, wh, 8);
        cairo_clip(cr);
        ellipse(cr, wx + ww * 0.3, wy + wh, ww * 0.5, wh * 0.3);
        ellipse(cr, wx + ww * 0.85, wy + wh * 1.02, ww * 0.45, wh * 0.35);
        c.colour(mix(LEAF_GREEN, WHITE, 0.35));
        cairo_fill(cr);
        cairo_restore(cr);
        // Frame and glazing bars form one path and are stroked together in the same width.
        roundedRect(cr, wx, wy, ww, wh, 8);
        cairo_move_to(cr, wx + ww / 2, wy);
        cairo_line_to(cr, wx + ww / 2, wy + wh);
        cairo_move_to(cr, wx, wy + wh / 2);
        cairo_line_to(cr, wx + ww, wy + wh / 2);
        c.colour(WHITE);
        cairo_set_line_width(cr, std::max(3.0, w * 0.006));
        cairo_stroke(cr);
        for (int i = 0; i < 3; ++i) {
            betelLeaf(c, w * 0.06 + i * w * 0.035, h * 0.8, h * 0.09, -M_PI / 2 - 0.5 + i * 0.5,
                      mix(LEAF_GREEN, c.pal.soft, 0.3));
        }
        return;
    }
    // Outdoor scenes: sun, clouds, a mountain, hills, trees and, in some, the sea and flowers.
    cairo_arc(cr, w * 0.83, h * 0.2, h * 0.075, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 1, 0.93, 0.6, motif == "sunset" ? 0.95 : 0.8);
    cairo_fill(cr);
    // Each cloud has its own part of the sky, starting at 0.15, 0.45 and 0.75 of the width, and
    // shifts within it by up to 0.08, so clouds vary between pictures without piling up.
    for (int i = 0; i < 3; ++i)
        cloud(c, w * (0.15 + 0.3 * i + 0.08 * c.random(i)), h * (0.12 + 0.08 * c.random(i + 10)), h * 0.06,
              0.85);
    if (motif == "lombok") {
        cairo_move_to(cr, w * 0.35, h * 0.62);
        cairo_line_to(cr, w * 0.58, h * 0.2);
        cairo_line_to(cr, w * 0.64, h * 0.24);
        cairo_line_to(cr, w * 0.9, h * 0.62);
        cairo_close_path(cr);
        c.colour(mix(hex(0x6C8AA6), skyBottom, 0.35));
        cairo_fill(cr);
        // The strip of sea starts at 0.60 of the height and covers the foot of the mountain, which
        // ends at 0.62, so the mountain stands behind the water.
        cairo_rectangle(cr, 0, h * 0.6, w, h * 0.12);
        verticalGradient(cr, h * 0.6, h * 0.72, hex(0x5FB3D6), hex(0x9AD4E6));
        cairo_fill(cr);
    }
    // Green hills with a touch of the screen's colour, paler toward the horizon.
    Rgb land = mix(LEAF_GREEN, c.pal.primary, 0.3);
    Rgb far = mix(land, skyBottom, 0.65), mid = mix(land, skyBottom, 0.45), near = mix(land, skyBottom, 0.25);
    if (motif == "sunset") {
        far = hex(0xE3B48A);
        mid = hex(0xB9A46B);
        near = hex(0x8FA25A);
    }
    // With the sea in the picture the hills start lower, as at 0.66 they would hide half of the
    // water between 0.60 and 0.72.
    double base = motif == "lombok" ? 0.7 : 0.66;
    hill(c, h * base, h * 0.05, 0.3, far);
    if (motif != "soft")
        for (int i = 0; i < 4; ++i)
            tree(c, w * (0.08 + 0.27 * i + 0.1 * c.random(i + 20)), h * (base + 0.05), h * 0.16,
                 mix(LEAF_DARK, far, 0.4));
    hill(c, h * (base + 0.08), h * 0.04, 1.4, mid);
    hill(c, h * (base + 0.17), h * 0.03, 2.3, near);
    // Fourteen flowers stand in steps of 0.07 of the width between 0.90 and 0.96 of the height, on
    // the nearest hill, and must therefore be painted after it. Petal colours repeat every third
    // flower.
    if (motif == "meadow" || motif == "garden")
        for (int i = 0; i < 14; ++i)
            flower(c, w * (0.03 + 0.07 * i + 0.02 * c.random(i + 40)), h * (0.9 + 0.06 * c.random(i + 60)),
                   h * 0.012,
                   i % 3 == 0   ? hex(0xF28C8C)
                   : i % 3 == 1 ? hex(0xFFFFFF)
                                : hex(0xF7C15C));
}

// ---- cards and text pictures ----

Rgb inkOn(Rgb fill) {
    // Weighs the channels by how bright they look and chooses dark ink above 0.6. The GARDEN
    // primary comes to about 0.42 and gets white. The band of a "warm" card, that palette's accent
    // darkened by 10%, comes to about 0.62 and gets the dark ink.
    return fill.r * 0.3 + fill.g * 0.55 + fill.b * 0.15 > 0.6 ? hex(0x1E2A24) : WHITE;
}

// The motif works in two ways: "accent", "warm" and "note" change the colours, while "right" and
// "header" change the layout. Other motifs give the plain card. Colours are settled first because
// cardShape paints at once.
void drawCard(Canvas& c, const PictureDesign& d) {
    std::string motif = d.motif;
    Rgb fill = c.pal.paper, edge = mix(c.pal.primary, WHITE, 0.45), band = c.pal.primary;
    if (motif == "accent") {
        fill = c.pal.soft;
        band = c.pal.deep;
    } else if (motif == "warm") {
        fill = mix(c.pal.accent, WHITE, 0.82);
        edge = mix(c.pal.accent, WHITE, 0.3);
        band = mix(c.pal.accent, hex(0x000000), 0.1);
    } else if (motif == "note") {
        fill = hex(0xFFF6CF);
        edge = hex(0xE8C95A);
        band = hex(0xC9962A);
    }
    Box b = cardShape(c, fill, edge);
    std::string title = d.title, body = d.body;
    double pad = std::clamp(std::min(b.w, b.h) * 0.1, 5.0, 18.0);
    // This layout writes the body alone, from 58% of the card's width to its right edge.
    if (motif == "right") {
        // Words in the right part only: the layout stands figures over the card's left side.
        double x = b.x + b.w * 0.58;
        c.writeFitted(body, x, b.y + pad * 0.4, b.x + b.w - x - pad, b.h - pad * 0.8,
                      {TYPE_BODY, true, c.pal.ink, Align::Centre});
        return;
    }
    if (!title.empty() && (!body.empty() || motif == "header")) {
        // A coloured band with the title; the body (if any) under it. A header card leaves its
        // body free for the pictures the layout lays over it.
        double bandH = std::clamp(b.h * 0.32, 22.0, 60.0);
        // The band is a plain rectangle cut to the card's rounded corners by this clip. The radius
        // repeats cardShape's default formula, so the two have to be changed together, or the band
        // would stick out of the corners or leave gaps there.
        cairo_save(c.cr);
        roundedRect(c.cr, b.x, b.y, b.w, b.h, std::min(b.w, b.h) * 0.12 + 4);
        cairo_clip(c.cr);
        cairo_rectangle(c.cr, b.x, b.y, b.w, bandH);
        c.colour(band);
        cairo_fill(c.cr);
        cairo_restore(c.cr);
        c.writeFitted(title, b.x + pad, b.y + 2, b.w - 2 * pad, bandH - 4,
                      {TYPE_HEADING, true, inkOn(band), Align::Centre});
        // Large cards read from further away: their body may grow to the heading size.
        c.writeFitted(body, b.x + pad, b.y + bandH + pad * 0.5, b.w - 2 * pad, b.h - bandH - pad,
                      {b.h - bandH > 110 ? TYPE_HEADING : TYPE_BODY, false, c.pal.ink, Align::Centre});
    } else {
        // Here at most one of the two texts is present, or it is a title without the "header"
        // motif. A title is written bold, a body on its own in normal weight, over the whole card.
        c.writeFitted(title.empty() ? body : title, b.x + pad, b.y + pad * 0.5, b.w - 2 * pad, b.h - pad,
                      {TYPE_HEADING, !title.empty(), c.pal.ink, Align::Centre});
    }
}

void drawPaper(Canvas& c, const PictureDesign& d) {
    // A printed page: off-white paper filling the box, a dark heading and the paragraph.
    cairo_t* cr = c.cr;
    // Each colour on this page has equal red, green and blue. PackGenerator writes this kind of
    // picture as greyscale, so a tint added here would not survive in the file.
    verticalGradient(cr, 0, c.h, hex(0xF7F7F7), hex(0xECECEC));
    cairo_paint(cr);
    cairo_rectangle(cr, 1.5, 1.5, c.w - 3, c.h - 3);
    cairo_set_source_rgb(cr, 0.62, 0.62, 0.62);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    double pad = c.h * 0.08;
    // Without a title the heading's share is 0, the first call below writes nothing, and the body
    // starts at the top with the room gained.
    double headH = std::string(d.title).empty() ? 0 : c.h * 0.2;
    c.writeFitted(d.title, pad, pad * 0.6, c.w - 2 * pad, headH,
                  {TYPE_HEADING, true, hex(0x202020), Align::Left});
    c.writeFitted(d.body, pad, pad * 0.6 + headH, c.w - 2 * pad, c.h - headH - pad * 1.2,
                  {TYPE_HEADING, false, hex(0x333333), Align::Left});
}

// Paints from the back: shadow, gradient banner, outline, the two leaves, then the words between
// them.
void drawTitle(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    double m = std::clamp(c.h * 0.08, 3.0, 9.0);
    Box b{m, m * 0.6, c.w - 2 * m, c.h - m * 1.8};
    double r = b.h * 0.28;
    softShadow(cr, b.x, b.y, b.w, b.h, r, m);
    roundedRect(cr, b.x, b.y, b.w, b.h, r);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, b.y, 0, b.y + b.h);
    Rgb top = mix(c.pal.primary, WHITE, 0.12), bottom = c.pal.deep;
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_fill_preserve(cr);
    // Drops this function's reference to the gradient. The context holds its own until the next
    // source is set, so releasing it here is in order.
    cairo_pattern_destroy(g);
    c.colour(mix(c.pal.accent, WHITE, 0.2));
    cairo_set_line_width(cr, std::clamp(b.h * 0.04, 1.5, 3.5));
    cairo_stroke(cr);
    // A small leaf on each side as the pack's mark.
    double leaf = std::min(b.h * 0.45, b.w * 0.06);
    c.colour(mix(c.pal.accent, WHITE, 0.1));
    leafShape(cr, b.x + leaf * 0.5, b.y + b.h * 0.62, leaf, leaf * 0.35, -0.6);
    // The mirror image of the left leaf: a direction a becomes pi - a when flipped left to right,
    // and with a = -0.6 that is pi + 0.6. Both leaves are collected and filled in one go.
    leafShape(cr, b.x + b.w - leaf * 0.5, b.y + b.h * 0.62, leaf, leaf * 0.35, M_PI + 0.6);
    cairo_fill(cr);
    // Keeps the words beyond the leaves, which take up 1.5 leaf lengths from each edge.
    double pad = leaf * 1.6 + 4;
    // "inset": the words keep clear of the banner's left third, which the app's back button covers
    // where a page puts its title in the top-left corner.
    double left = std::string(d.motif) == "inset" ? b.w * 0.32 : pad;
    std::string body = d.body;
    if (body.empty()) {
        c.writeFitted(d.title, b.x + left, b.y + 2, b.w - left - pad, b.h - 4,
                      {TYPE_DISPLAY, true, WHITE, Align::Centre});
    } else {
        // With a subtitle the title gets 62% of the height and the subtitle what is left under it.
        double th = (b.h - 4) * 0.62;
        c.writeFitted(d.title, b.x + pad, b.y + 3, b.w - 2 * pad, th,
                      {TYPE_DISPLAY, true, WHITE, Align::Centre});
        c.writeFitted(body, b.x + pad, b.y + 3 + th, b.w - 2 * pad, b.h - th - 8,
                      {TYPE_BODY, false, mix(c.pal.soft, WHITE, 0.5), Align::Centre});
    }
}

void drawSubtitle(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    double m = std::clamp(c.h * 0.08, 2.0, 6.0);
    Box b{m, m * 0.6, c.w - 2 * m, c.h - m * 1.8};
    softShadow(cr, b.x, b.y, b.w, b.h, b.h / 2, m);
    roundedRect(cr, b.x, b.y, b.w, b.h, b.h / 2);
    c.colour(mix(c.pal.soft, WHITE, 0.4));
    cairo_fill_preserve(cr);
    c.colour(mix(c.pal.primary, WHITE, 0.35));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Title and body are run together into one text with a space between, because the ribbon holds
    // a single line.
    std::string text = std::string(d.title) + (std::string(d.body).empty() ? "" : " " + std::string(d.body));
    // The words stay half the ribbon's height away from both ends, where the shape is round. The
    // last value switches on oneLine, so a text that would just break in two is set a little
    // smaller on one line.
    c.writeFitted(text, b.x + b.h * 0.5, b.y + 1, b.w - b.h, b.h - 2,
                  {TYPE_HEADING, true, c.pal.deep, Align::Centre, true});
}

void drawLabel(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    double m = std::clamp(c.h * 0.08, 2.0, 5.0);
    Box b{m, m * 0.6, c.w - 2 * m, c.h - m * 1.8};
    softShadow(cr, b.x, b.y, b.w, b.h, b.h / 2, m);
    roundedRect(cr, b.x, b.y, b.w, b.h, b.h / 2);
    c.colour(WHITE);
    cairo_fill_preserve(cr);
    c.colour(c.pal.primary);
    cairo_set_line_width(cr, std::max(2.0, b.h * 0.06));
    cairo_stroke(cr);
    // The dot is centred half the height from the left end and reaches 0.68 of the height; the
    // words start at 0.85, clear of it.
    double dot = b.h * 0.18;
    cairo_arc(cr, b.x + b.h * 0.5, b.y + b.h / 2, dot, 0, 2 * M_PI);
    c.colour(c.pal.accent);
    cairo_fill(cr);
    c.writeFitted(d.title, b.x + b.h * 0.85, b.y + 1, b.w - b.h * 1.3, b.h - 2,
                  {TYPE_HEADING, true, c.pal.deep, Align::Centre, true});
}

void drawButton(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    double m = std::clamp(c.h * 0.08, 2.0, 8.0);
    Box b{m, m * 0.5, c.w - 2 * m, c.h - m * 1.8};
    // Half the height would give a full pill; the limit of 12% of the width keeps tall, narrow
    // buttons from turning into ovals.
    double r = std::min(b.h * 0.5, b.w * 0.12);
    softShadow(cr, b.x, b.y, b.w, b.h, r, m);
    // A darker lip under the face makes it a raised button.
    roundedRect(cr, b.x, b.y + b.h * 0.06, b.w, b.h * 0.94, r);
    c.colour(c.pal.deep);
    cairo_fill(cr);
    // The face ends at 92% of the button's height and is painted over the dark shape, which goes
    // on to the bottom. The strip of 8% left showing is the raised edge.
    roundedRect(cr, b.x, b.y, b.w, b.h * 0.92, r);
    cairo_pattern_t* g = cairo_pattern_create_linear(0, b.y, 0, b.y + b.h);
    Rgb top = mix(c.pal.primary, WHITE, 0.22), bottom = c.pal.primary;
    cairo_pattern_add_color_stop_rgb(g, 0, top.r, top.g, top.b);
    cairo_pattern_add_color_stop_rgb(g, 1, bottom.r, bottom.g, bottom.b);
    cairo_set_source(cr, g);
    cairo_fill(cr);
    cairo_pattern_destroy(g);
    double faceH = b.h * 0.92;
    double x = b.x + r * 0.5;
    std::string motif = d.motif;
    // The white disc is as wide as 68% of the face's height. The words then begin 8 pixels past
    // its right edge; without a motif they begin close to the left end.
    if (!motif.empty()) {
        double gr = faceH * 0.34;
        badgeCircle(c, b.x + r * 0.4 + gr + 4, b.y + faceH / 2, gr, WHITE, motif, c.pal.primary);
        x = b.x + r * 0.4 + gr * 2 + 12;
    }
    double right = b.x + b.w - r * 0.5;
    std::string body = d.body;
    if (body.empty()) {
        c.writeFitted(d.title, x, b.y + 2, right - x, faceH - 4, {TYPE_TITLE, true, WHITE, Align::Centre});
    } else {
        // The two texts share the face: the title from 6% to 64% of its height, the smaller line
        // from 64% to 96%.
        double th = faceH * 0.58;
        c.writeFitted(d.title, x, b.y + faceH * 0.06, right - x, th,
                      {TYPE_TITLE, true, WHITE, Align::Centre});
        c.writeFitted(body, x, b.y + faceH * 0.06 + th, right - x, faceH * 0.32,
                      {TYPE_SMALL, false, mix(c.pal.soft, WHITE, 0.4), Align::Centre});
    }
}

void drawBackButton(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    double m = 3;
    Box b{m, m * 0.5, c.w - 2 * m, c.h - m * 2};
    softShadow(cr, b.x, b.y, b.w, b.h, b.h / 2, m);
    roundedRect(cr, b.x, b.y, b.w, b.h, b.h / 2);
    c.colour(c.pal.deep);
    cairo_fill_preserve(cr);
    c.colour(mix(c.pal.soft, WHITE, 0.3));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // Positions are fractions of the pill's height. At a height of 40 the arrow's tip is 18 from
    // the left end, its shaft ends at 32 and the words begin at 38.
    double cy = b.y + b.h / 2, ax = b.x + b.h * 0.45;
    c.colour(WHITE);
    cairo_set_line_width(cr, b.h * 0.1);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    cairo_move_to(cr, ax + b.h * 0.35, cy);
    cairo_line_to(cr, ax, cy);
    cairo_move_to(cr, ax + b.h * 0.16, cy - b.h * 0.17);
    cairo_line_to(cr, ax, cy);
    cairo_line_to(cr, ax + b.h * 0.16, cy + b.h * 0.17);
    cairo_stroke(cr);
    double x = ax + b.h * 0.5;
    c.writeFitted(d.title, x, b.y + 2, b.x + b.w - x - b.h * 0.25, b.h - 4,
                  {TYPE_HEADING, true, WHITE, Align::Centre});
}

void drawIcon(Canvas& c, const PictureDesign& d) {
    // The 3 pixels kept free hold the outer half of the ring and the shadow. An icon of 60 gets a
    // radius of 27 and a ring 2.7 wide, so 1.35 lies outside the circle, and the shadow is moved
    // down by 1.5.
    double r = std::min(c.w, c.h) / 2 - 3;
    cairo_arc(c.cr, c.w / 2, c.h / 2 + 1.5, r, 0, 2 * M_PI);
    cairo_set_source_rgba(c.cr, 0, 0, 0, 0.18);
    cairo_fill(c.cr);
    cairo_arc(c.cr, c.w / 2, c.h / 2, r, 0, 2 * M_PI);
    c.colour(WHITE);
    cairo_fill_preserve(c.cr);
    c.colour(c.pal.primary);
    cairo_set_line_width(c.cr, std::max(2.0, r * 0.1));
    cairo_stroke(c.cr);
    // The glyph is slightly smaller than the disc, so it stays off the coloured ring.
    glyph(c, d.motif, c.w / 2, c.h / 2, r * 0.95, c.pal.deep);
}

void drawLogo(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    // The emblem is sized by the picture's height alone, and the words get whatever width is left
    // to its right.
    double r = c.h * 0.42, cx = r + 4, cy = c.h / 2;
    cairo_arc(cr, cx, cy + 2, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    c.colour(c.pal.primary);
    cairo_fill_preserve(cr);
    c.colour(WHITE);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // An open book with a sprouting leaf: reading and observing.
    glyph(c, "book", cx, cy + r * 0.22, r * 0.7, WHITE);
    c.colour(c.pal.accent);
    // Two leaves grow from one point and lean 0.6 radians, about 34 degrees, to either side of
    // straight up, over the book painted before them.
    leafShape(cr, cx, cy - r * 0.1, r * 0.6, r * 0.22, -M_PI / 2 - 0.6);
    leafShape(cr, cx, cy - r * 0.1, r * 0.55, r * 0.2, -M_PI / 2 + 0.6);
    cairo_fill(cr);
    double x = cx + r + 8;
    c.writeFitted(d.title, x, c.h * 0.08, c.w - x - 2, c.h * 0.55,
                  {TYPE_TITLE, true, c.pal.deep, Align::Left});
    c.writeFitted(d.body, x, c.h * 0.6, c.w - x - 2, c.h * 0.3,
                  {TYPE_SMALL, true, c.pal.primary, Align::Left});
}

void drawBubble(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    // The bubble takes the upper 78% of the height and leaves the rest for the tail. The outline
    // further down is drawn around the rounded box alone.
    Box b{4, 3, c.w - 8, c.h * 0.78};
    double r = b.h * 0.3;
    softShadow(cr, b.x, b.y, b.w, b.h, r, 4);
    roundedRect(cr, b.x, b.y, b.w, b.h, r);
    cairo_move_to(cr, b.x + b.w * 0.16, b.y + b.h - 2);
    cairo_line_to(cr, b.x + b.w * 0.06, c.h - 3);
    cairo_line_to(cr, b.x + b.w * 0.32, b.y + b.h - 2);
    cairo_close_path(cr);
    c.colour(WHITE);
    cairo_fill(cr);
    roundedRect(cr, b.x, b.y, b.w, b.h, r);
    c.colour(mix(c.pal.primary, WHITE, 0.3));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    double pad = r * 0.6;
    c.writeFitted(d.title, b.x + pad, b.y + 4, b.w - 2 * pad, b.h - 8,
                  {TYPE_BODY, true, c.pal.ink, Align::Centre});
}

void drawBoard(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    double legW = c.w * 0.06;
    c.colour(WOOD_DARK);
    // The legs start at half the height, behind the board, which is painted after them and covers
    // their upper ends. They have to come first.
    cairo_rectangle(cr, c.w * 0.2, c.h * 0.5, legW, c.h * 0.49);
    cairo_rectangle(cr, c.w * 0.8 - legW, c.h * 0.5, legW, c.h * 0.49);
    cairo_fill(cr);
    Box b{4, 4, c.w - 8, c.h * 0.72};
    softShadow(cr, b.x, b.y, b.w, b.h, 8, 4);
    roundedRect(cr, b.x, b.y, b.w, b.h, 8);
    c.colour(WOOD);
    cairo_fill(cr);
    roundedRect(cr, b.x + 7, b.y + 7, b.w - 14, b.h - 14, 5);
    c.colour(hex(0x2F5D46));
    cairo_fill(cr);
    double pad = 12;
    // The title has the top 30% of the green panel, the message the rest.
    double th = (b.h - 14) * 0.3;
    c.writeFitted(d.title, b.x + pad, b.y + 9, b.w - 2 * pad, th,
                  {TYPE_HEADING, true, hex(0xFFE8A3), Align::Centre});
    c.writeFitted(d.body, b.x + pad, b.y + 9 + th, b.w - 2 * pad, b.h - 20 - th,
                  {TYPE_BODY, false, WHITE, Align::Centre});
}

// ---- decorations ----

void drawLeaves(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    std::string motif = d.motif;
    // From a corner (upper left or right) or, for a spray that stands on the ground, from the
    // middle of the bottom edge; never reaching the opposite corners.
    bool right = motif == "right", bottom = motif == "bottom";
    // All leaves share this starting point, near a corner or just above the middle of the bottom
    // edge.
    double ox = bottom ? c.w * 0.5 : right ? c.w * 0.95 : c.w * 0.05, oy = bottom ? c.h * 0.95 : c.h * 0.08;
    double reach = bottom ? std::min(c.w * 0.48, c.h * 0.85) : std::min(c.w, c.h * 1.3);
    int n = 7;
    for (int i = 0; i < n; ++i) {
        // Seven leaves fan out evenly. From the bottom they run from -0.9 pi to -0.1 pi, that is
        // from 18 degrees above the left horizon to 18 degrees above the right one. From a corner
        // they run from 0.05 to 1.40 radians, nearly level to nearly straight down.
        double spread = bottom ? (-M_PI * 0.9 + M_PI * 0.8 * i / (n - 1)) : (0.05 + 1.35 * i / (n - 1));
        // Turns the fan of the left corner into that of the right by mirroring each direction. For
        // a "bottom" spray the flag right is false, so its angles pass unchanged.
        double a = right ? M_PI - spread : spread;
        // Each leaf is 62% to 92% of the reach, chosen at random for its index.
        double len = reach * (0.62 + 0.3 * c.random(i));
        leafShape(cr, ox, oy, len, len * 0.2, a);
        c.colour(mix(LEAF_DARK, hex(0x8CCF6A), 0.2 + 0.12 * (i % 4)), 0.95);
        cairo_fill(cr);
        cairo_move_to(cr, ox, oy);
        // The light midrib stops at 85% of the leaf, before the tip.
        cairo_line_to(cr, ox + std::cos(a) * len * 0.85, oy + std::sin(a) * len * 0.85);
        cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
        cairo_set_line_width(cr, 1.2);
        cairo_stroke(cr);
    }
}

void drawGrass(Canvas& c, const PictureDesign&) {
    cairo_t* cr = c.cr;
    // A soft ground band under tufts of grass of several greens, with a few flowers.
    cairo_move_to(cr, 0, c.h);
    // The band's upper edge is made of eight waves that return to 0.7 of the height at each joint,
    // so the pieces meet without a step. It lies under the tufts and closes the gaps between their
    // feet.
    cairo_line_to(cr, 0, c.h * 0.7);
    for (int i = 1; i <= 8; ++i)
        cairo_curve_to(cr, c.w * (i - 0.6) / 8, c.h * 0.6, c.w * (i - 0.3) / 8, c.h * 0.62, c.w * i / 8,
                       c.h * 0.7);
    cairo_line_to(cr, c.w, c.h);
    cairo_close_path(cr);
    c.colour(hex(0x5DA84A));
    cairo_fill(cr);
    grassTufts(c, c.h * 0.05, c.h, int(c.w / 9), hex(0x2F7D32), hex(0x8FD16A));
    // One flower for each full 90 pixels of width, within its own slot. Below 90 pixels the count
    // is 0 and the loop does not run, so the division by the same count inside it is not reached.
    for (int i = 0; i < int(c.w / 90); ++i)
        flower(c, c.w * (i + 0.5 + 0.3 * c.random(i + 77)) / int(c.w / 90),
               c.h * (0.55 + 0.25 * c.random(i + 88)), c.h * 0.07, i % 2 ? hex(0xFFFFFF) : hex(0xF59AA0));
}

void drawCloud(Canvas& c, const PictureDesign&) {
    // Limited by both width and height so that the cloud, 2 s wide, keeps its proportions in any
    // box.
    double s = std::min(c.w * 0.36, c.h * 0.95);
    // A faint blue-grey ellipse, shifted right and down, lies under the white cloud so that it
    // still shows on a pale background.
    ellipse(c.cr, c.w / 2 + 2, c.h * 0.6 + 3, s, s * 0.4);
    cairo_set_source_rgba(c.cr, 0.3, 0.45, 0.6, 0.12);
    cairo_fill(c.cr);
    cloud(c, c.w / 2, c.h * 0.6, s, 1);
}

// A book seen from its edge: the cover, the pale pages inside it and a short strip in a lighter
// tone of the cover.
void book(Canvas& c, double x, double y, double w, double h, Rgb cover) {
    roundedRect(c.cr, x, y, w, h, h * 0.18);
    c.colour(cover);
    cairo_fill(c.cr);
    cairo_rectangle(c.cr, x + w * 0.04, y + h * 0.2, w * 0.9, h * 0.6);
    c.colour(hex(0xFBF6EA));
    cairo_fill(c.cr);
    cairo_rectangle(c.cr, x + w * 0.12, y + h * 0.38, w * 0.5, h * 0.1);
    c.colour(mix(cover, WHITE, 0.4));
    cairo_fill(c.cr);
}

// Draws the pot with its foot at bottom and leaves rising from the rim. The rim is 0.42 s up and
// the longest leaves are 0.54 s, so the plant is about 0.96 s high; callers choose s by the height
// they have.
void pottedPlant(Canvas& c, double cx, double bottom, double s) {
    cairo_t* cr = c.cr;
    cairo_move_to(cr, cx - s * 0.28, bottom - s * 0.36);
    cairo_line_to(cr, cx + s * 0.28, bottom - s * 0.36);
    cairo_line_to(cr, cx + s * 0.2, bottom);
    cairo_line_to(cr, cx - s * 0.2, bottom);
    cairo_close_path(cr);
    c.colour(hex(0xC8643B));
    cairo_fill(cr);
    cairo_rectangle(cr, cx - s * 0.31, bottom - s * 0.42, s * 0.62, s * 0.08);
    c.colour(hex(0xA94F2C));
    cairo_fill(cr);
    for (int i = 0; i < 7; ++i) {
        // Seven leaves spread 1.08 radians, about 62 degrees, to either side of straight up. Odd
        // ones are longer, and that includes the middle one.
        double a = -M_PI / 2 + (i - 3) * 0.36;
        betelLeaf(c, cx, bottom - s * 0.42, s * (0.42 + 0.12 * (i % 2)), a,
                  mix(LEAF_GREEN, LEAF_DARK, 0.2 * (i % 3)));
    }
}

void drawBooks(Canvas& c, const PictureDesign& d) {
    // Four books stacked; with a plant, the stack takes the lower half and the pot stands on it.
    bool plant = std::string(d.motif) == "plant";
    double bw = c.w * 0.92, x = (c.w - bw) / 2;
    // A book's height comes from the picture's height, but is held to a fifth of the stack's width
    // so that low, wide books stay books. With a plant each takes half as much height, which
    // leaves the room above to the pot.
    double bh = std::min(c.h * (plant ? 0.12 : 0.24), bw * 0.2);
    const Rgb COVERS[] = {hex(0xC0504D), hex(0x3F7FBF), hex(0x5E9B4C), hex(0xE0A030)};
    double y = c.h - 3 - bh;
    for (int i = 0; i < 4; ++i) {
        // Odd books are set in further than even ones, and each is 5% narrower than the one below,
        // so the stack looks uneven and tapers upward.
        double inset = bw * 0.04 * (i % 2 ? 1 : 0.3);
        book(c, x + inset, y, bw - inset * 2 - bw * 0.05 * i, bh, COVERS[i]);
        y -= bh * 0.98;
    }
    if (plant) {
        double top = y + bh * 0.9;
        // After the loop y lies one book above the topmost one. The plant is given at most 95% of
        // the room over the stack, or 60% of the width if that is less.
        pottedPlant(c, c.w * 0.5, top, std::min(c.w * 0.6, top * 0.95));
    }
}

void drawPlant(Canvas& c, const PictureDesign& d) {
    if (std::string(d.motif) == "climbing") {
        // A betel vine climbing a stake in a pot.
        cairo_t* cr = c.cr;
        double cx = c.w / 2, bottom = c.h - 3;
        cairo_rectangle(cr, cx - 3, c.h * 0.06, 6, c.h * 0.7);
        c.colour(WOOD);
        cairo_fill(cr);
        // Nine leaves climb from 0.68 to 0.12 of the height in steps of 0.07, right and left in
        // turn. The left ones point along pi + 0.3, the mirror image of -0.3, so both sides rise
        // equally.
        for (int i = 0; i < 9; ++i) {
            double y = c.h * (0.68 - 0.07 * i);
            double side = i % 2 ? 1 : -1;
            betelLeaf(c, cx, y, std::min(c.w * 0.42, c.h * 0.2), side > 0 ? -0.3 : M_PI + 0.3,
                      mix(LEAF_GREEN, LEAF_DARK, 0.15 * (i % 3)));
        }
        double s = std::min(c.w, c.h) * 0.55;
        cairo_move_to(cr, cx - s * 0.36, bottom - s * 0.4);
        cairo_line_to(cr, cx + s * 0.36, bottom - s * 0.4);
        cairo_line_to(cr, cx + s * 0.26, bottom);
        cairo_line_to(cr, cx - s * 0.26, bottom);
        cairo_close_path(cr);
        c.colour(hex(0xC8643B));
        cairo_fill(cr);
        return;
    }
    // A potted plant is slightly under s high, so 0.9 of the height leaves air above it; a narrow
    // box limits s by its width instead.
    pottedPlant(c, c.w / 2, c.h - 3, std::min(c.w, c.h * 0.9));
}

void drawFlowers(Canvas& c, const PictureDesign&) {
    for (int i = 0; i < 9; ++i) {
        // Nine leaves fan from 18 degrees above the right horizon to 18 degrees above the left
        // one, from a point on the bottom edge. The flowers are painted afterwards and lie on top.
        double a = -M_PI * (0.1 + 0.8 * i / 8);
        leafShape(c.cr, c.w * 0.4, c.h, c.h * (0.55 + 0.3 * c.random(i)), c.h * 0.09, a);
        c.colour(mix(LEAF_DARK, hex(0x8CCF6A), 0.1 * (i % 5)));
        cairo_fill(c.cr);
    }
    const Rgb PETALS[] = {hex(0xF28C8C), hex(0xF7C15C), hex(0xFFFFFF), hex(0xC58BE0)};
    for (int i = 0; i < 7; ++i)
        flower(c, c.w * (0.12 + 0.11 * i), c.h * (0.35 + 0.35 * c.random(i + 30)), std::min(c.w, c.h) * 0.07,
               PETALS[i % 4]);
}

// ---- people ----

void drawStudentFigure(Canvas& c, const std::string& motif, double cx, double top, double height) {
    cairo_t* cr = c.cr;
    // The motif is searched for words, not compared, so several can be combined, as in "girl lup".
    // Without "girl" the figure is a boy, also when the motif is empty.
    bool girl = motif.find("girl") != std::string::npos;
    double s = height; // head at top, feet at top + height
    // The body is measured in fractions of its height: head centre at 0.12, shoulders 0.25, hips
    // 0.58, feet 0.98. A change to one of these moves the clothes, arms and props that are
    // computed from it.
    double headR = s * 0.085, headY = top + s * 0.12;
    double shoulderY = top + s * 0.25, hipY = top + s * 0.58, footY = top + s * 0.98;
    double bodyW = s * 0.22;
    auto has = [&](const char* prop) { return motif.find(prop) != std::string::npos; };
    // Legs and shoes.
    c.colour(UNIFORM_GREY);
    // The skirt reaches 0.86 of the height and the legs show only below it; the boy's trousers run
    // down to the feet.
    if (girl) {
        cairo_move_to(cr, cx - bodyW * 0.5, hipY - s * 0.02);
        cairo_line_to(cr, cx + bodyW * 0.5, hipY - s * 0.02);
        cairo_line_to(cr, cx + bodyW * 0.62, top + s * 0.86);
        cairo_line_to(cr, cx - bodyW * 0.62, top + s * 0.86);
        cairo_close_path(cr);
        cairo_fill(cr);
        c.colour(SKIN);
        cairo_rectangle(cr, cx - bodyW * 0.3, top + s * 0.86, bodyW * 0.18, s * 0.09);
        cairo_rectangle(cr, cx + bodyW * 0.12, top + s * 0.86, bodyW * 0.18, s * 0.09);
        cairo_fill(cr);
    } else {
        cairo_rectangle(cr, cx - bodyW * 0.45, hipY - s * 0.02, bodyW * 0.42, footY - hipY - s * 0.02);
        cairo_rectangle(cr, cx + bodyW * 0.03, hipY - s * 0.02, bodyW * 0.42, footY - hipY - s * 0.02);
        cairo_fill(cr);
    }
    c.colour(hex(0x2A2A2A));
    // Both shoes sit at the foot line, whichever legs were drawn, and cover their lower ends.
    ellipse(cr, cx - bodyW * 0.25, footY - s * 0.015, bodyW * 0.28, s * 0.02);
    ellipse(cr, cx + bodyW * 0.25, footY - s * 0.015, bodyW * 0.28, s * 0.02);
    cairo_fill(cr);
    // Shirt: the white school shirt with a short tie.
    roundedRect(cr, cx - bodyW / 2, shoulderY, bodyW, hipY - shoulderY, bodyW * 0.25);
    c.colour(hex(0xFAFAFA));
    cairo_fill_preserve(cr);
    c.colour(hex(0xC9CED6));
    cairo_set_line_width(cr, std::max(1.0, s * 0.004));
    cairo_stroke(cr);
    cairo_move_to(cr, cx - s * 0.012, shoulderY + s * 0.02);
    cairo_line_to(cr, cx + s * 0.012, shoulderY + s * 0.02);
    cairo_line_to(cr, cx + s * 0.016, shoulderY + s * 0.13);
    cairo_line_to(cr, cx, shoulderY + s * 0.15);
    cairo_line_to(cr, cx - s * 0.016, shoulderY + s * 0.13);
    cairo_close_path(cr);
    c.colour(UNIFORM_GREY);
    cairo_fill(cr);
    // Arms: the right one holds the prop up, the left one hangs or waves.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, s * 0.05);
    double handLx = cx - bodyW * 0.75, handLy = hipY - s * 0.04;
    double handRx = cx + bodyW * 0.85, handRy = shoulderY + s * 0.13;
    // Greeting and pointing raise the hand on the picture's left to head height; otherwise it
    // hangs by the hip. The other hand, which holds the props, is not affected.
    if (has("salam") || has("tunjuk")) {
        handLx = cx - bodyW * 0.95;
        handLy = top + s * 0.1;
    }
    // Brings the other hand to just below the face, in a thinking pose. It must be decided before
    // the arms are drawn, and the props further down take their place from the same hand position.
    if (has("opini")) {
        handRx = cx + bodyW * 0.2;
        handRy = headY + headR * 1.2;
    }
    // Each arm is two strokes that meet halfway, a little below the straight line so that the
    // elbow bends: a white sleeve from the shoulder, then skin to the hand, with a disc for the
    // hand. The round line ends set above close the joint.
    for (auto [hx, hy, sx] :
         {std::tuple{handLx, handLy, cx - bodyW * 0.45}, std::tuple{handRx, handRy, cx + bodyW * 0.45}}) {
        c.colour(hex(0xFAFAFA));
        cairo_move_to(cr, sx, shoulderY + s * 0.04);
        cairo_line_to(cr, (sx + hx) / 2, (shoulderY + hy) / 2 + s * 0.02);
        cairo_stroke(cr);
        c.colour(SKIN);
        cairo_move_to(cr, (sx + hx) / 2, (shoulderY + hy) / 2 + s * 0.02);
        cairo_line_to(cr, hx, hy);
        cairo_stroke(cr);
        cairo_arc(cr, hx, hy, s * 0.03, 0, 2 * M_PI);
        cairo_fill(cr);
    }
    // Head, hair or headscarf, face.
    if (girl) {
        // The headscarf is larger than the head and painted first, so that the face drawn next
        // lies inside it.
        ellipse(cr, cx, headY + headR * 0.35, headR * 1.45, headR * 1.6);
        c.colour(hex(0xF4F4F4));
        cairo_fill_preserve(cr);
        c.colour(hex(0xD3D7DE));
        cairo_set_line_width(cr, std::max(1.0, s * 0.004));
        cairo_stroke(cr);
    }
    cairo_arc(cr, cx, headY, headR, 0, 2 * M_PI);
    c.colour(SKIN);
    cairo_fill(cr);
    // The hair follows the head instead. It is an arc from 189 to 351 degrees over the top, closed
    // by a straight line, which leaves the face free below.
    if (!girl) {
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx, headY - headR * 0.1, headR * 1.05, M_PI * 1.05, M_PI * 1.95);
        cairo_close_path(cr);
        c.colour(HAIR);
        cairo_fill(cr);
    }
    c.colour(HAIR);
    cairo_arc(cr, cx - headR * 0.38, headY + headR * 0.05, headR * 0.11, 0, 2 * M_PI);
    cairo_arc(cr, cx + headR * 0.38, headY + headR * 0.05, headR * 0.11, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_set_line_width(cr, std::max(1.0, headR * 0.1));
    cairo_new_sub_path(cr);
    // The part of a circle between 27 and 153 degrees lies at its bottom, because y points down,
    // and so makes a smile.
    cairo_arc(cr, cx, headY + headR * 0.3, headR * 0.35, M_PI * 0.15, M_PI * 0.85);
    c.colour(SKIN_SHADE);
    cairo_stroke(cr);
    // Props.
    if (has("lup")) {
        // The magnifier hangs on the hand's position, so it follows the arm. The glass is half
        // transparent and lets what is behind it show.
        cairo_set_line_width(cr, s * 0.018);
        c.colour(WOOD_DARK);
        cairo_move_to(cr, handRx, handRy);
        cairo_line_to(cr, handRx + s * 0.05, handRy - s * 0.06);
        cairo_stroke(cr);
        cairo_arc(cr, handRx + s * 0.085, handRy - s * 0.1, s * 0.05, 0, 2 * M_PI);
        cairo_set_source_rgba(cr, 0.75, 0.9, 1, 0.6);
        cairo_fill_preserve(cr);
        c.colour(hex(0x555555));
        cairo_stroke(cr);
    }
    // Both props are one small rectangle in the hand: a book in the screen's colour for "baca",
    // otherwise a pale yellow pad. The pencil is added for "catat" alone.
    if (has("catat") || has("baca")) {
        roundedRect(cr, handRx - s * 0.07, handRy - s * 0.09, s * 0.11, s * 0.13, s * 0.01);
        c.colour(has("baca") ? c.pal.primary : hex(0xFFF3B0));
        cairo_fill_preserve(cr);
        c.colour(hex(0x8A7A40));
        cairo_set_line_width(cr, std::max(1.0, s * 0.004));
        cairo_stroke(cr);
        if (has("catat")) {
            c.colour(hex(0x3366AA));
            cairo_set_line_width(cr, s * 0.01);
            cairo_move_to(cr, handRx + s * 0.02, handRy - s * 0.12);
            cairo_line_to(cr, handRx + s * 0.06, handRy - s * 0.02);
            cairo_stroke(cr);
        }
    }
    // Two circles rise from the head to the upper right, the small one nearer to it. The new
    // sub-path keeps a line from being drawn between them.
    if (has("opini")) {
        cairo_arc(cr, cx + headR * 2.0, headY - headR * 0.7, headR * 0.5, 0, 2 * M_PI);
        cairo_new_sub_path(cr);
        cairo_arc(cr, cx + headR * 1.35, headY - headR * 0.05, headR * 0.2, 0, 2 * M_PI);
        c.colour(hex(0xFFFFFF));
        cairo_fill_preserve(cr);
        c.colour(c.pal.primary);
        cairo_set_line_width(cr, std::max(1.0, s * 0.005));
        cairo_stroke(cr);
    }
}

void drawStudent(Canvas& c, const PictureDesign& d) {
    std::string motif = d.motif;
    if (motif.find("pair") != std::string::npos) {
        // Two figures side by side, with fixed props. In a box of 200 by 300 the height is the
        // smaller of 291 and 380, so 291; the boy starts at 300 - 291 - 2 = 7. The girl is 4%
        // shorter, and both stand on the same line.
        double hh = std::min(c.h * 0.97, c.w * 1.9);
        drawStudentFigure(c, "boy catat", c.w * 0.3, c.h - hh - 2, hh);
        drawStudentFigure(c, "girl lup", c.w * 0.7, c.h - hh * 0.96 - 2, hh * 0.96);
        return;
    }
    // Tall enough to fill the box, narrow enough that a raised hand and its prop stay inside it; a
    // "short" figure stands in the lower part of its box, clear of what its page shows above it.
    double hh = std::min(c.h * (motif.find("short") != std::string::npos ? 0.7 : 0.97), c.w * 1.5);
    // The top is worked out from the height so that the feet stay 2 pixels above the bottom edge,
    // however tall the figure is.
    drawStudentFigure(c, motif, c.w / 2, c.h - hh - 2, hh);
}

void drawQuiz(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    // The board ends at 40% of the height. The student is 56% of the height and stands at the
    // bottom, so the two do not meet.
    Box b{c.w * 0.06, c.h * 0.04, c.w * 0.88, c.h * 0.36};
    softShadow(cr, b.x, b.y, b.w, b.h, 14, 6);
    roundedRect(cr, b.x, b.y, b.w, b.h, 14);
    c.colour(c.pal.deep);
    cairo_fill(cr);
    badgeCircle(c, b.x + b.w / 2, b.y + b.h * 0.42, b.h * 0.26, c.pal.accent, "question", WHITE);
    c.writeFitted(d.title, b.x + 10, b.y + b.h * 0.72, b.w - 20, b.h * 0.24,
                  {TYPE_HEADING, true, WHITE, Align::Centre});
    double hh = c.h * 0.56;
    drawStudentFigure(c, "girl tunjuk", c.w * 0.5, c.h - hh - 3, hh);
}

// ---- arrows, checks, badges, steps ----

void arrowShape(cairo_t* cr, double x0, double y0, double x1, double y1, double thick) {
    // Builds the arrow from the direction of the line and the one at right angles to it, so it
    // works at any slant. The two ends must differ, since the length is divided by.
    double dx = x1 - x0, dy = y1 - y0, len = std::hypot(dx, dy);
    double ux = dx / len, uy = dy / len, nx = -uy, ny = ux;
    // The head is 2.2 times the shaft's thickness, but at most 45% of the arrow so that some shaft
    // remains. An arrow 100 long and 20 thick gets a head of 44, which is 48 wide.
    double head = std::min(len * 0.45, thick * 2.2);
    double hx = x1 - ux * head, hy = y1 - uy * head;
    cairo_move_to(cr, x0 + nx * thick / 2, y0 + ny * thick / 2);
    cairo_line_to(cr, hx + nx * thick / 2, hy + ny * thick / 2);
    cairo_line_to(cr, hx + nx * thick * 1.2, hy + ny * thick * 1.2);
    cairo_line_to(cr, x1, y1);
    cairo_line_to(cr, hx - nx * thick * 1.2, hy - ny * thick * 1.2);
    cairo_line_to(cr, hx - nx * thick / 2, hy - ny * thick / 2);
    cairo_line_to(cr, x0 - nx * thick / 2, y0 - ny * thick / 2);
    cairo_close_path(cr);
}

void drawArrow(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    std::string motif = d.motif;
    double m = 3;
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // Paints the current path twice: as a shadow 2 pixels lower, then in colour with a darker
    // edge. The path is copied because filling clears it; the copy holds user coordinates, so
    // appending it under the shifted origin moves it. The copy has to be freed here.
    auto paint = [&] {
        cairo_path_t* path = cairo_copy_path(cr);
        cairo_save(cr);
        cairo_translate(cr, 0, 2);
        cairo_new_path(cr);
        cairo_append_path(cr, path);
        cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
        cairo_fill(cr);
        cairo_restore(cr);
        cairo_new_path(cr);
        cairo_append_path(cr, path);
        cairo_path_destroy(path);
        c.colour(c.pal.accent);
        cairo_fill_preserve(cr);
        c.colour(mix(c.pal.accent, hex(0x000000), 0.25));
        cairo_set_line_width(cr, 1.5);
        cairo_stroke(cr);
    };
    if (motif == "down") {
        arrowShape(cr, c.w / 2, m, c.w / 2, c.h - m - 2, std::min(c.w * 0.32, c.h * 0.3));
    } else if (motif == "merge") {
        // Two slanting arrows meet near the middle and a thicker one leads on. Each must be
        // painted before the next is built, or they would become one outline. The last starts at
        // half the width and covers the tips of the others; the call at the end paints it.
        arrowShape(cr, m, m + c.h * 0.12, c.w * 0.62, c.h * 0.5, c.h * 0.16);
        paint();
        arrowShape(cr, m, c.h - m - c.h * 0.12 - 2, c.w * 0.62, c.h * 0.5, c.h * 0.16);
        paint();
        arrowShape(cr, c.w * 0.5, c.h * 0.5, c.w - m, c.h * 0.5, c.h * 0.22);
    } else {
        // The default, so "right" and any motif not named above point to the right.
        arrowShape(cr, m, c.h / 2 - 1, c.w - m, c.h / 2 - 1, std::min(c.h * 0.34, c.w * 0.3));
    }
    paint();
}

void drawCheck(Canvas& c, const PictureDesign&) {
    // Leaves 4 pixels around the disc for its white ring and for the shadow, which is moved down
    // by 2.
    double r = std::min(c.w, c.h) / 2 - 4;
    cairo_arc(c.cr, c.w / 2, c.h / 2 + 2, r, 0, 2 * M_PI);
    cairo_set_source_rgba(c.cr, 0, 0, 0, 0.18);
    cairo_fill(c.cr);
    cairo_arc(c.cr, c.w / 2, c.h / 2, r, 0, 2 * M_PI);
    c.colour(hex(0x3FA34D));
    cairo_fill_preserve(c.cr);
    c.colour(WHITE);
    cairo_set_line_width(c.cr, r * 0.12);
    cairo_stroke(c.cr);
    glyph(c, "check", c.w / 2, c.h / 2, r, WHITE);
}

void drawBadge(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    Box b{3, 2, c.w - 6, c.h - 6};
    softShadow(cr, b.x, b.y, b.w, b.h, b.h / 2, 3);
    roundedRect(cr, b.x, b.y, b.w, b.h, b.h / 2);
    c.colour(c.pal.deep);
    cairo_fill_preserve(cr);
    c.colour(c.pal.accent);
    cairo_set_line_width(cr, 2.5);
    cairo_stroke(cr);
    double r = b.h * 0.36;
    std::string motif = d.motif;
    // Any glyph name can stand in the badge; without a motif it is a star. The disc ends at 0.86
    // of the badge's height from the left, and the words start at 0.95.
    badgeCircle(c, b.x + b.h / 2, b.y + b.h / 2, r, c.pal.accent, motif.empty() ? "star" : motif, WHITE);
    double x = b.x + b.h * 0.95;
    c.writeFitted(d.title, x, b.y + 2, b.x + b.w - x - b.h * 0.35, b.h - 4,
                  {TYPE_HEADING, true, WHITE, Align::Centre});
}

void drawStep(Canvas& c, const PictureDesign& d) {
    Box b = cardShape(c, c.pal.paper, mix(c.pal.primary, WHITE, 0.4));
    double r = std::min(b.h * 0.3, b.w * 0.16);
    // Above 1.6 times as wide as high, the number goes to the left of the words, otherwise on top
    // of them. A card of 240 by 100 is wide; one of 240 by 160, at 1.5, is not.
    bool wide = b.w > b.h * 1.6;
    std::string title = d.title, body = d.body;
    if (wide) {
        badgeCircle(c, b.x + r + 8, b.y + b.h / 2, r, c.pal.primary, d.motif, WHITE);
        double x = b.x + 2 * r + 16, bw = b.x + b.w - x - 8;
        if (body.empty()) {
            c.writeFitted(title, x, b.y + 4, bw, b.h - 8, {TYPE_HEADING, true, c.pal.deep, Align::Left});
        } else {
            double th = b.h * 0.4;
            c.writeFitted(title, x, b.y + 4, bw, th, {TYPE_HEADING, true, c.pal.deep, Align::Left});
            c.writeFitted(body, x, b.y + 4 + th, bw, b.h - th - 10,
                          {TYPE_SMALL, false, c.pal.ink, Align::Left});
        }
    } else {
        badgeCircle(c, b.x + b.w / 2, b.y + r + 6, r, c.pal.primary, d.motif, WHITE);
        double y = b.y + 2 * r + 10;
        // Without a body the title takes all the room under the number, and the height computed
        // for the body becomes 0, which writeFitted skips. With a body the title has 40% of it.
        double th = body.empty() ? b.y + b.h - y - 6 : (b.y + b.h - y) * 0.4;
        c.writeFitted(title, b.x + 8, y, b.w - 16, th, {TYPE_HEADING, true, c.pal.deep, Align::Centre});
        c.writeFitted(body, b.x + 8, y + th, b.w - 16, b.y + b.h - y - th - 6,
                      {TYPE_SMALL, false, c.pal.ink, Align::Centre});
    }
}

// ---- the observed things ----

void itemDrawing(Canvas& c, const std::string& motif, double cx, double cy, double s) {
    cairo_t* cr = c.cr;
    // Draws one thing centred on (cx, cy) and scaled by s, without a background, so the same
    // drawing serves the item cards, the popups and the tray.
    if (motif == "sirih" || motif == "daun") {
        betelLeaf(c, cx - s * 0.45, cy + s * 0.1, s * 0.8, -0.35, LEAF_GREEN);
        betelLeaf(c, cx - s * 0.35, cy + s * 0.2, s * 0.7, 0.25, mix(LEAF_GREEN, LEAF_DARK, 0.4));
    } else if (motif == "pinang") {
        for (int i = 0; i < 3; ++i) {
            // The middle nut sits 0.16 s higher than the outer two. Each gets a soft highlight and
            // a short stem.
            double x = cx + (i - 1) * s * 0.32, y = cy + (i == 1 ? -s * 0.08 : s * 0.08);
            ellipse(cr, x, y, s * 0.2, s * 0.24);
            c.colour(hex(0xE58A2E));
            cairo_fill(cr);
            ellipse(cr, x - s * 0.05, y - s * 0.07, s * 0.06, s * 0.08);
            cairo_set_source_rgba(cr, 1, 1, 1, 0.35);
            cairo_fill(cr);
            cairo_rectangle(cr, x - s * 0.02, y - s * 0.3, s * 0.04, s * 0.08);
            c.colour(hex(0x7A5A2A));
            cairo_fill(cr);
        }
    } else if (motif == "kapur") {
        // A small pot of white lime paste.
        ellipse(cr, cx, cy + s * 0.1, s * 0.38, s * 0.3);
        c.colour(hex(0x9C6B3C));
        cairo_fill(cr);
        // The opening of the pot and the paste in it are flatter ellipses painted over the body in
        // turn, each smaller than the last, so the rim stays visible.
        ellipse(cr, cx, cy - s * 0.1, s * 0.38, s * 0.12);
        c.colour(hex(0x7A5128));
        cairo_fill(cr);
        ellipse(cr, cx, cy - s * 0.12, s * 0.3, s * 0.09);
        c.colour(hex(0xF7F7F2));
        cairo_fill(cr);
    } else if (motif == "legundi") {
        cairo_set_line_width(cr, s * 0.04);
        c.colour(hex(0x6B5A3A));
        cairo_move_to(cr, cx, cy + s * 0.45);
        cairo_line_to(cr, cx, cy - s * 0.4);
        cairo_stroke(cr);
        for (int i = 0; i < 5; ++i) {
            double a = -M_PI / 2 + (i - 2) * 0.55;
            leafShape(cr, cx, cy - s * 0.1 + (i % 2) * s * 0.15, s * 0.5, s * 0.1, a);
            c.colour(mix(hex(0x6F9E5B), hex(0xA9C79A), 0.2 * (i % 3)));
            cairo_fill(cr);
        }
    } else if (motif == "sabut") {
        ellipse(cr, cx, cy, s * 0.5, s * 0.3);
        c.colour(hex(0x8B5E34));
        cairo_fill(cr);
        cairo_set_line_width(cr, std::max(1.0, s * 0.02));
        c.colour(hex(0xC79A62));
        // All nine fibres are collected first and stroked once. Each starts with its own move, so
        // no line runs from the end of one to the start of the next.
        for (int i = 0; i < 9; ++i) {
            double y = cy - s * 0.22 + i * s * 0.055;
            cairo_move_to(cr, cx - s * 0.42, y);
            cairo_curve_to(cr, cx - s * 0.1, y - s * 0.05, cx + s * 0.1, y + s * 0.05, cx + s * 0.42, y);
        }
        cairo_stroke(cr);
    } else if (motif == "janur") {
        // Young coconut leaf strips over a folded white cloth.
        roundedRect(cr, cx - s * 0.45, cy, s * 0.9, s * 0.35, s * 0.05);
        c.colour(hex(0xFBFBF6));
        cairo_fill_preserve(cr);
        c.colour(hex(0xCFCFC4));
        cairo_set_line_width(cr, std::max(1.0, s * 0.015));
        cairo_stroke(cr);
        for (int i = 0; i < 4; ++i) {
            leafShape(cr, cx - s * 0.45, cy - s * 0.05 - i * s * 0.08, s * 0.95, s * 0.05, -0.15 + i * 0.05);
            c.colour(mix(hex(0xE8D66A), hex(0xC7C24A), 0.25 * i));
            cairo_fill(cr);
        }
    } else if (motif == "air") {
        // Painted from the bottom up: the bowl, the water's surface as a flatter ellipse on its
        // upper edge, and the drop hanging over it.
        ellipse(cr, cx, cy + s * 0.12, s * 0.46, s * 0.26);
        c.colour(hex(0xB07A45));
        cairo_fill(cr);
        ellipse(cr, cx, cy, s * 0.46, s * 0.13);
        c.colour(hex(0x7BC3E8));
        cairo_fill(cr);
        cairo_move_to(cr, cx, cy - s * 0.48);
        cairo_curve_to(cr, cx + s * 0.15, cy - s * 0.25, cx + s * 0.1, cy - s * 0.14, cx, cy - s * 0.14);
        cairo_curve_to(cr, cx - s * 0.1, cy - s * 0.14, cx - s * 0.15, cy - s * 0.25, cx, cy - s * 0.48);
        c.colour(hex(0x4FA3D9));
        cairo_fill(cr);
    } else if (motif == "bunga") {
        for (int i = 0; i < 3; ++i)
            flower(c, cx + (i - 1) * s * 0.3, cy + (i == 1 ? -s * 0.12 : s * 0.1), s * 0.14,
                   i == 1 ? hex(0xF7C15C) : hex(0xF28C8C));
    } else {
        // Other natural materials: a leaf, a nut and a little lime together.
        itemDrawing(c, "sirih", cx - s * 0.2, cy, s * 0.6);
        itemDrawing(c, "pinang", cx + s * 0.25, cy + s * 0.15, s * 0.45);
    }
}

void drawItem(Canvas& c, const PictureDesign& d) {
    Box b = cardShape(c, WHITE, mix(c.pal.primary, WHITE, 0.45));
    std::string title = d.title;
    // The name gets 28% of the card, at least 16 pixels to stay readable. On a card of 120 by 100
    // that is 28, and the drawing becomes the smaller of 96 and 64.8. Without a name the label's
    // height is 0 and the drawing is centred in the whole card.
    double labelH = title.empty() ? 0 : std::max(16.0, b.h * 0.28);
    double s = std::min(b.w * 0.8, (b.h - labelH) * 0.9);
    itemDrawing(c, d.motif, b.x + b.w / 2, b.y + (b.h - labelH) / 2 + 2, s);
    c.writeFitted(title, b.x + 6, b.y + b.h - labelH - 2, b.w - 12, labelH,
                  {TYPE_HEADING, true, c.pal.deep, Align::Centre});
}

void drawPiranti(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    double top = 0;
    if (std::string(d.title).size()) {
        // Title and body are optional and take their room from the tray: the title up to 14% of
        // the height and no more than 60 pixels, the body the lowest 22%. The tray is then fitted
        // between them.
        top = std::min(c.h * 0.14, 60.0);
        c.writeFitted(d.title, 6, 4, c.w - 12, top - 6, {TYPE_HEADING, true, c.pal.deep, Align::Centre});
    }
    std::string body = d.body;
    double bottom = body.empty() ? c.h : c.h * 0.78;
    // The tray is wider than it is high, as if seen at a slant. Its height is held back by the
    // space between the texts and also by the width.
    double cx = c.w / 2, rx = c.w * 0.44, ry = std::min((bottom - top) * 0.3, c.w * 0.3),
           cy = top + (bottom - top) * 0.55;
    c.writeFitted(body, 8, bottom, c.w - 16, c.h - bottom - 4, {TYPE_BODY, false, c.pal.ink, Align::Centre});
    ellipse(cr, cx, cy + ry * 0.18, rx, ry);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.15);
    cairo_fill(cr);
    // The round woven tray.
    ellipse(cr, cx, cy, rx, ry);
    c.colour(hex(0xC9A063));
    cairo_fill(cr);
    cairo_set_line_width(cr, std::max(1.0, c.w * 0.004));
    c.colour(hex(0xA57C43));
    // Five rings at sixths of the tray's size suggest the weave. Each is stroked on its own, as a
    // path with several ellipses would otherwise need care at the joints.
    for (int i = 1; i < 6; ++i) {
        ellipse(cr, cx, cy, rx * i / 6, ry * i / 6);
        cairo_stroke(cr);
    }
    ellipse(cr, cx, cy, rx, ry);
    c.colour(hex(0x8A6232));
    cairo_set_line_width(cr, std::max(2.0, c.w * 0.012));
    cairo_stroke(cr);
    double s = std::min(rx * 0.75, ry * 1.3);
    // The two upper things are drawn first and the lower two, which are nearer to the viewer,
    // afterwards, so any overlap looks right.
    itemDrawing(c, "sirih", cx - rx * 0.35, cy - ry * 0.35, s);  // upper left
    itemDrawing(c, "legundi", cx + rx * 0.4, cy - ry * 0.45, s); // upper right
    itemDrawing(c, "pinang", cx - rx * 0.55, cy + ry * 0.3, s * 0.8);
    itemDrawing(c, "kapur", cx + rx * 0.15, cy + ry * 0.4, s * 0.7);
}

void drawGrowth(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    // A motif that is not a number reads as 0 and becomes stage 1. The stage then sets the plant's
    // height, the number and size of its leaves, and what is added around it.
    int stage = std::max(1, std::atoi(d.motif));
    double cx = c.w / 2, ground = c.h * 0.86;
    // A mound of soil.
    ellipse(cr, cx, ground + c.h * 0.04, c.w * 0.42, c.h * 0.09);
    c.colour(hex(0x8B5E3C));
    cairo_fill(cr);
    ellipse(cr, cx, ground, c.w * 0.38, c.h * 0.05);
    c.colour(hex(0xA5744A));
    cairo_fill(cr);
    double height = c.h * (stage == 1 ? 0.3 : stage == 2 ? 0.55 : 0.78);
    // From the second stage on there is a stake, a little taller than the plant. It is drawn
    // before the stem and leaves, which pass in front of it.
    if (stage >= 2) {
        cairo_rectangle(cr, cx + c.w * 0.06, ground - height - c.h * 0.04, 5, height + c.h * 0.04);
        c.colour(WOOD);
        cairo_fill(cr);
    }
    cairo_set_line_width(cr, std::max(2.0, c.w * 0.015));
    c.colour(hex(0x4E7F2A));
    cairo_move_to(cr, cx, ground);
    cairo_curve_to(cr, cx - c.w * 0.05, ground - height * 0.4, cx + c.w * 0.08, ground - height * 0.7,
                   cx + c.w * 0.02, ground - height);
    cairo_stroke(cr);
    int leaves = stage == 1 ? 2 : stage == 2 ? 5 : 9;
    double size = std::min(c.w * (0.2 + 0.04 * stage), c.h * 0.16);
    for (int i = 0; i < leaves; ++i) {
        // Spaces the leaves along the stem without reaching its tip: two leaves sit at 0.4 and 0.8
        // of the height. Leaves further up are smaller, by up to a fifth.
        double t = (i + 1.0) / (leaves + 0.5);
        double y = ground - height * t;
        double side = i % 2 ? 1 : -1;
        betelLeaf(c, cx + side * 2, y, size * (1 - 0.2 * t), side > 0 ? -0.35 : M_PI + 0.35,
                  mix(LEAF_GREEN, LEAF_DARK, 0.12 * (i % 3)));
    }
    if (stage == 3) {
        // Catkins of the grown plant.
        for (int i = 0; i < 2; ++i) {
            roundedRect(cr, cx + (i ? c.w * 0.18 : -c.w * 0.22), ground - height * (0.55 + 0.2 * i),
                        c.w * 0.04, c.h * 0.09, 3);
            c.colour(hex(0xD9D48A));
            cairo_fill(cr);
        }
    }
}

void drawIceberg(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    // The waterline, at 34% of the height. The sea, both parts of the iceberg and the words are
    // placed by it or around it.
    double water = c.h * 0.34;
    roundedRect(cr, 4, water, c.w - 8, c.h - water - 4, 18);
    verticalGradient(cr, water, c.h, hex(0x6FB7E0), hex(0x1F5E93));
    cairo_fill(cr);
    // The small tip above the water and the large body below it.
    cairo_move_to(cr, c.w * 0.34, water);
    cairo_line_to(cr, c.w * 0.45, c.h * 0.1);
    cairo_line_to(cr, c.w * 0.52, c.h * 0.16);
    cairo_line_to(cr, c.w * 0.58, c.h * 0.08);
    cairo_line_to(cr, c.w * 0.68, water);
    cairo_close_path(cr);
    c.colour(hex(0xF4FBFF));
    cairo_fill_preserve(cr);
    c.colour(hex(0x9CC9E6));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    // The lower part starts and ends at the same two points as the tip above, so the two read as
    // one body. Its fill is translucent and lets the darkening water show through; the white line
    // is stroked afterwards, over the seam.
    cairo_move_to(cr, c.w * 0.34, water);
    cairo_line_to(cr, c.w * 0.12, c.h * 0.62);
    cairo_line_to(cr, c.w * 0.3, c.h * 0.92);
    cairo_line_to(cr, c.w * 0.72, c.h * 0.95);
    cairo_line_to(cr, c.w * 0.9, c.h * 0.6);
    cairo_line_to(cr, c.w * 0.68, water);
    cairo_close_path(cr);
    cairo_set_source_rgba(cr, 0.85, 0.94, 1, 0.55);
    cairo_fill(cr);
    cairo_move_to(cr, 4, water);
    cairo_line_to(cr, c.w - 4, water);
    c.colour(WHITE);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // Words: above the water, beside the tip, the title; under it the body.
    c.writeFitted(d.title, c.w * 0.03, c.h * 0.08, c.w * 0.33, water * 0.7,
                  {TYPE_TITLE, true, c.pal.deep, Align::Centre});
    // Stays within the wide middle of the lower part, so the dark words have pale ice behind them.
    c.writeFitted(d.body, c.w * 0.22, c.h * 0.52, c.w * 0.56, c.h * 0.3,
                  {TYPE_TITLE, true, hex(0x0F3556), Align::Centre});
}

void drawScale(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    double cx = c.w / 2, top = c.h * 0.18, base = c.h * 0.94;
    cairo_set_line_width(cr, std::max(3.0, c.w * 0.012));
    c.colour(c.pal.deep);
    cairo_move_to(cr, cx, top);
    cairo_line_to(cr, cx, base);
    cairo_stroke(cr);
    roundedRect(cr, cx - c.w * 0.12, base - 8, c.w * 0.24, 12, 5);
    cairo_fill(cr);
    // The beam tips toward the facts: they weigh more.
    double tilt = 0.12, arm = c.w * 0.36;
    double lx = cx - arm * std::cos(tilt), ly = top + arm * std::sin(tilt);
    double rx = cx + arm * std::cos(tilt), ry = top - arm * std::sin(tilt);
    cairo_move_to(cr, lx, ly);
    cairo_line_to(cr, rx, ry);
    cairo_stroke(cr);
    cairo_arc(cr, cx, top, c.w * 0.02, 0, 2 * M_PI);
    c.colour(c.pal.accent);
    cairo_fill(cr);
    // Hangs a pan from one end of the beam: two cords, the dish, and a coloured block with the
    // words on it. It takes its place from the beam's end, so it follows the tilt. Without words
    // the dish stays empty and the lambda returns early.
    auto pan = [&](double px, double py, const std::string& words, Rgb fill) {
        double panW = c.w * 0.3, drop = c.h * 0.28;
        cairo_set_line_width(cr, 2);
        c.colour(c.pal.deep);
        cairo_move_to(cr, px, py);
        cairo_line_to(cr, px - panW * 0.4, py + drop);
        cairo_move_to(cr, px, py);
        cairo_line_to(cr, px + panW * 0.4, py + drop);
        cairo_stroke(cr);
        ellipse(cr, px, py + drop, panW / 2, c.h * 0.035);
        c.colour(c.pal.deep);
        cairo_fill(cr);
        if (words.empty())
            return;
        // The block ends 2% of the height above the dish's centre, and the dish reaches 3.5% up,
        // so the block rests on it without a gap.
        roundedRect(cr, px - panW * 0.45, py + drop - c.h * 0.2, panW * 0.9, c.h * 0.18, 10);
        c.colour(fill);
        cairo_fill(cr);
        c.writeFitted(words, px - panW * 0.42, py + drop - c.h * 0.2, panW * 0.84, c.h * 0.18,
                      {TYPE_HEADING, true, WHITE, Align::Centre});
    };
    pan(lx, ly, d.title, hex(0x3FA34D));
    pan(rx, ry, d.body, hex(0xD9644A));
}

void drawLandscape(Canvas& c, const PictureDesign& d) {
    // A framed view: the scene drawn into a rounded window with a white border.
    cairo_t* cr = c.cr;
    double m = 6;
    softShadow(cr, m, m * 0.6, c.w - 2 * m, c.h - 2 * m, 16, m);
    cairo_save(cr);
    roundedRect(cr, m, m * 0.6, c.w - 2 * m, c.h - 2 * m, 16);
    // The scene paints the full picture, so this clip is what keeps it inside the window and
    // leaves the corners transparent. It is lifted before the border is stroked, or the outer half
    // of the border would be cut away.
    cairo_clip(cr);
    // Works on a copy because the design table is constant. The copy holds pointers to text, and
    // the literal assigned to it lives as long as the program.
    PictureDesign scene = d;
    scene.motif = "lombok";
    drawScene(c, scene);
    cairo_restore(cr);
    roundedRect(cr, m, m * 0.6, c.w - 2 * m, c.h - 2 * m, 16);
    c.colour(WHITE);
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
}

// ---- exercise pictures ----

void drawPopup(Canvas& c, const PictureDesign& d) {
    Box b = cardShape(c, c.pal.paper, c.pal.primary, 0.08);
    // Heights are shares of the card: the picture's disc comes first, the title follows at 1.15
    // times the picture's share, and the explanation takes the rest.
    double pic = b.h * 0.36;
    cairo_arc(c.cr, b.x + b.w / 2, b.y + pic * 0.55 + 6, pic * 0.55, 0, 2 * M_PI);
    c.colour(c.pal.soft);
    cairo_fill(c.cr);
    itemDrawing(c, d.motif, b.x + b.w / 2, b.y + pic * 0.55 + 6, pic * 0.95);
    double y = b.y + pic * 1.15 + 6;
    double th = b.h * 0.14;
    c.writeFitted(d.title, b.x + 12, y, b.w - 24, th, {TYPE_TITLE, true, c.pal.deep, Align::Centre});
    c.writeFitted(d.body, b.x + 14, y + th, b.w - 28, b.y + b.h - y - th - 8,
                  {TYPE_BODY, false, c.pal.ink, Align::Centre});
}

void drawChoice(Canvas& c, const PictureDesign& d) {
    Box b = cardShape(c, WHITE, c.pal.primary, 0.1);
    std::string body = d.body;
    // The mark's size is held by both height and width, so in a narrow card it does not push
    // against the sides.
    double r = std::min(b.h * 0.2, b.w * 0.12);
    badgeCircle(c, b.x + b.w / 2, b.y + r + 8, r, c.pal.accent, d.motif, WHITE);
    double y = b.y + 2 * r + 12;
    std::string title = d.title;
    // With one of the two texts missing, joining them gives the one that is there, and it gets the
    // whole space. It is bold if it is a title and normal if it is a body.
    if (body.empty() || title.empty()) {
        c.writeFitted(title + body, b.x + 10, y, b.w - 20, b.y + b.h - y - 8,
                      {TYPE_HEADING, body.empty(), c.pal.deep, Align::Centre});
    } else {
        double th = (b.y + b.h - y) * 0.38;
        c.writeFitted(d.title, b.x + 10, y, b.w - 20, th, {TYPE_HEADING, true, c.pal.deep, Align::Centre});
        c.writeFitted(body, b.x + 10, y + th, b.w - 20, b.y + b.h - y - th - 8,
                      {TYPE_SMALL, false, c.pal.ink, Align::Centre});
    }
}

void drawFeedback(Canvas& c, const PictureDesign& d) {
    // Any motif other than "right" gives the orange card with the retry sign.
    bool right = std::string(d.motif) == "right";
    Rgb fill = right ? hex(0x3FA34D) : hex(0xE58A2E);
    Box b = cardShape(c, fill, mix(fill, WHITE, 0.5), 0.25);
    double r = b.h * 0.32;
    badgeCircle(c, b.x + b.h * 0.5, b.y + b.h / 2, r, WHITE, right ? "check" : "retry", fill);
    double x = b.x + b.h * 0.9;
    std::string body = d.body;
    // A title alone is centred on the full height. With a body both are aligned left and take
    // about half the card each.
    if (body.empty()) {
        c.writeFitted(d.title, x, b.y + 4, b.x + b.w - x - 10, b.h - 8,
                      {TYPE_TITLE, true, WHITE, Align::Centre});
    } else {
        double th = b.h * 0.5;
        c.writeFitted(d.title, x, b.y + 4, b.x + b.w - x - 10, th - 4,
                      {TYPE_TITLE, true, WHITE, Align::Left});
        c.writeFitted(body, x, b.y + th, b.x + b.w - x - 10, b.h - th - 6,
                      {TYPE_BODY, false, WHITE, Align::Left});
    }
}

void drawTarget(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    // The drop target fills its box (its bounds are the hit area): a tinted, dashed frame.
    Box b{3, 3, c.w - 6, c.h - 6};
    // Just 3 pixels are kept free, enough for the outline, and there is no shadow, so that what
    // the eye sees matches the area that accepts a drop.
    roundedRect(cr, b.x, b.y, b.w, b.h, 18);
    c.colour(mix(c.pal.soft, WHITE, 0.25), 0.92);
    cairo_fill_preserve(cr);
    double dash[] = {12, 8};
    cairo_set_dash(cr, dash, 2, 0);
    c.colour(c.pal.primary);
    cairo_set_line_width(cr, 3);
    cairo_stroke(cr);
    // The dash pattern stays on the context until it is changed, so it is switched off again here;
    // later strokes would otherwise be broken as well.
    cairo_set_dash(cr, nullptr, 0, 0);
    double bandH = b.h * 0.26;
    roundedRect(cr, b.x + 10, b.y + 10, b.w - 20, bandH, bandH / 2);
    c.colour(c.pal.primary);
    cairo_fill(cr);
    c.writeFitted(d.title, b.x + 20, b.y + 11, b.w - 40, bandH - 2,
                  {TYPE_HEADING, true, WHITE, Align::Centre});
    c.writeFitted(d.body, b.x + 20, b.y + bandH + 20, b.w - 40, b.h - bandH - 30,
                  {TYPE_BODY, false, c.pal.deep, Align::Centre});
}

void drawTable(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    Box b = cardShape(c, WHITE, mix(c.pal.primary, WHITE, 0.4), 0.05);
    std::vector<std::string> rows = paragraphs(d.body);
    std::string title = d.title;
    double titleH = title.empty() ? 0 : b.h * 0.14;
    c.writeFitted(title, b.x + 12, b.y + 4, b.w - 24, titleH,
                  {TYPE_HEADING, true, c.pal.deep, Align::Centre});
    // The height left under the title is shared equally by the rows. A card 300 high with a title
    // gives 42 to the title, and four rows get (300 - 10 - 50) / 4 = 60 each. Counting at least
    // one row avoids a division by zero when the body is empty.
    double top = b.y + titleH + 8, rowH = (b.y + b.h - 10 - top) / std::max<size_t>(1, rows.size());
    double colX = b.x + b.w * 0.34;
    for (size_t i = 0; i < rows.size(); ++i) {
        double y = top + rowH * i;
        cairo_rectangle(cr, b.x + 10, y, b.w - 20, rowH);
        // The first row is the header, in the primary colour with white words; the others
        // alternate between two pale tones.
        c.colour(i == 0 ? c.pal.primary : i % 2 ? c.pal.paper : c.pal.soft);
        cairo_fill(cr);
        std::string left = rows[i], right;
        // Splits at the first bar; further bars stay in the right cell, and a row without one goes
        // wholly into the left cell. The blanks around the bar vanish when writeFitted splits the
        // cell into words.
        if (size_t bar = rows[i].find('|'); bar != std::string::npos) {
            left = rows[i].substr(0, bar);
            right = rows[i].substr(bar + 1);
        }
        Rgb ink = i == 0 ? WHITE : c.pal.ink;
        c.writeFitted(left, b.x + 18, y + 2, colX - b.x - 26, rowH - 4, {TYPE_BODY, true, ink, Align::Left});
        c.writeFitted(right, colX + 8, y + 2, b.x + b.w - colX - 26, rowH - 4,
                      {TYPE_BODY, i == 0, ink, Align::Left});
    }
    // Drawn after the rows, whose backgrounds would otherwise cover it.
    cairo_move_to(cr, colX, top);
    cairo_line_to(cr, colX, b.y + b.h - 10);
    c.colour(mix(c.pal.primary, WHITE, 0.5));
    cairo_set_line_width(cr, 1.5);
    cairo_stroke(cr);
}

void drawChecklist(Canvas& c, const PictureDesign& d) {
    cairo_t* cr = c.cr;
    Box b = cardShape(c, WHITE, mix(c.pal.primary, WHITE, 0.4), 0.2);
    // The ticked box is a square of 56% of the card's height, centred on it, and the words start
    // 10 pixels to its right.
    double s = b.h * 0.56, x = b.x + b.h * 0.22, y = b.y + (b.h - s) / 2;
    roundedRect(cr, x, y, s, s, s * 0.2);
    c.colour(c.pal.primary);
    cairo_fill(cr);
    glyph(c, "check", x + s / 2, y + s / 2, s * 0.5, WHITE);
    double tx = x + s + 10;
    c.writeFitted(d.title, tx, b.y + 3, b.x + b.w - tx - 8, b.h - 6,
                  {TYPE_HEADING, true, c.pal.deep, Align::Left});
}

// ---- the rules lesson's sentence ----

void drawSentence(Canvas& c, const PictureDesign&) {
    // A card the width of the picture; its words sit at the places the lesson's hotspots cover:
    // each placed word starts at its fraction of the width, the words after it follow it.
    cairo_t* cr = c.cr;
    roundedRect(cr, 3, 3, c.w - 6, c.h - 8, 16);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.12);
    cairo_fill(cr);
    roundedRect(cr, 2, 1, c.w - 6, c.h - 8, 16);
    c.colour(c.pal.paper);
    cairo_fill_preserve(cr);
    c.colour(mix(c.pal.primary, WHITE, 0.4));
    cairo_set_line_width(cr, 2);
    cairo_stroke(cr);
    const double SIZE = 26;
    const double LINE_CENTRE[] = {0.27, 0.69};
    c.font(false, SIZE);
    cairo_font_extents_t fe;
    cairo_font_extents(cr, &fe);
    // Measured in the normal weight, and used as the smallest gap between words throughout,
    // whatever weight the neighbours have.
    double space = c.advance(" ");
    struct Placed {
        // Points into the sentence table, so the table must outlive this call. The width is
        // measured once and x is filled in when the row is laid out.
        const SentenceWord* word;
        double width, x;
    };
    auto words = designs::sentence();
    for (int line = 0; line < 2; ++line) {
        std::vector<Placed> row;
        for (auto& word : words)
            if (word.line == line) {
                // Placed words are written bold, so they are measured bold as well; with the
                // normal weight their centring and their underline would be off.
                c.font(word.fx >= 0, SIZE);
                row.push_back({&word, c.advance(word.word), 0});
            }
        // A placed word sits in the middle of its spot; the run of words before it is spread
        // evenly up to the spot (as justified text, a little wider than plain spaces at most), and
        // the words after it start past the spot.
        double cursor = c.w * 0.055;
        size_t runStart = 0;
        // Runs one step past the last word so that the words after the last placed one are laid
        // out too. Until a placed word or the end is reached, the loop just moves on and the run
        // grows.
        for (size_t i = 0; i <= row.size(); ++i) {
            bool anchor = i < row.size() && row[i].word->fx >= 0;
            if (!anchor && i < row.size())
                continue;
            size_t n = i - runStart;
            double gap = space;
            if (anchor && n > 0) {
                double natural = 0;
                for (size_t k = runStart; k < i; ++k)
                    natural += row[k].width;
                // Shares out the space left before the spot. With the cursor at 40, a spot
                // starting at 300 and three words 225 wide together, the gap is (300 - 2 - 40 -
                // 225) / 3 = 11. It is kept between one and 2.2 plain spaces, so a short run does
                // not fly apart and a long one does not close up.
                gap = std::clamp((c.w * row[i].word->fx - 2 - cursor - natural) / double(n), space,
                                 space * 2.2);
            }
            for (size_t k = runStart; k < i; ++k) {
                row[k].x = cursor;
                cursor += row[k].width + gap;
            }
            if (anchor) {
                const SentenceWord& w = *row[i].word;
                // Centres the word in its spot unless the words before it already reach further,
                // in which case it moves right and does not overlap them. In a picture 800 wide a
                // spot at 0.4 with a width of 0.1 has its centre at 360, so a word 60 wide starts
                // at 330.
                row[i].x = std::max(cursor, c.w * (w.fx + w.fw / 2) - row[i].width / 2);
                // The next word starts after this one and also outside its spot, so that the spot
                // covers no other word. In the example the spot ends at 400 and the cursor moves
                // to 402.
                cursor = std::max(row[i].x + row[i].width + space, c.w * (w.fx + w.fw) + 2);
            }
            runStart = i + 1;
        }
        // Both weights share the baseline worked out from the normal face, so bold and normal
        // words stand level.
        double baseline = c.h * LINE_CENTRE[line] + (fe.ascent - fe.descent) / 2;
        for (auto& p : row) {
            bool placed = p.word->fx >= 0;
            c.writeRun(p.word->word, p.x, baseline,
                       {SIZE, placed, placed ? c.pal.deep : c.pal.ink, Align::Left});
            if (placed) {
                // A dotted underline invites the click.
                double dash[] = {3, 3};
                cairo_set_dash(cr, dash, 2, 0);
                cairo_move_to(cr, p.x, baseline + 5);
                cairo_line_to(cr, p.x + p.width, baseline + 5);
                c.colour(c.pal.accent);
                cairo_set_line_width(cr, 2);
                cairo_stroke(cr);
                // Back to solid lines, as the pattern would stay on the context for later strokes.
                cairo_set_dash(cr, nullptr, 0, 0);
            }
        }
    }
}

// A picture without a design: a plain spray of leaves, no words.
const PictureDesign PLAIN{"", Art::Leaves, "bottom", "", ""};

} // namespace

// Joins the lines in the order they were written, with a space between, and gives an empty string
// for a picture without words.
std::string DrawnPicture::allText() const {
    std::string all;
    for (auto& line : lines)
        all += (all.empty() ? "" : " ") + line.text;
    return all;
}

// Gives the kind that draw will use, with the same fallback for a path without a design.
// PackGenerator chooses the PNG colour type by it, so the two must agree on the fallback.
Art PictureArt::artFor(const std::string& path) {
    const PictureDesign* d = findDesign(path);
    return d ? d->art : PLAIN.art;
}

// The kinds whose routines paint the whole box. draw sets their alpha to 255, so a kind may be
// listed here only if its routine leaves no pixel unpainted.
bool PictureArt::isOpaque(Art art) {
    return art == Art::Scene || art == Art::Paper;
}

// Looks up the design, draws it, then converts the pixels. The surface and context belong to this
// call alone, so several pictures can be drawn at once on different threads, as PackGenerator
// does.
DrawnPicture PictureArt::draw(const CatalogueEntry& entry) {
    DrawnPicture out;
    out.width = entry.width;
    out.height = entry.height;
    const PictureDesign* found = findDesign(entry.path);
    const PictureDesign& d = found ? *found : PLAIN;
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, entry.width, entry.height);
    cairo_t* cr = cairo_create(surface);
    // Unhinted metrics: text measures the same at every size, so layouts scale predictably.
    cairo_font_options_t* options = cairo_font_options_create();
    // writeFitted measures at 100 and scales the result to other sizes, which holds because widths
    // are not rounded to whole pixels.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_set_font_options(cr, options);
    cairo_font_options_destroy(options);
    // Filled by position. The canvas refers to out, so the lines written by the routine end up in
    // the picture that is returned.
    Canvas c{cr, paletteFor(entry.path), double(entry.width), double(entry.height), out, hashOf(entry.path)};
    using Routine = void (*)(Canvas&, const PictureDesign&);
    // Built once, at the first picture; the language makes that safe when several threads arrive
    // together, and afterwards the map is only read.
    static const std::map<Art, Routine> ROUTINES = {
        {Art::Scene, drawScene},         {Art::Paper, drawPaper},
        {Art::Card, drawCard},           {Art::Title, drawTitle},
        {Art::Subtitle, drawSubtitle},   {Art::Label, drawLabel},
        {Art::Button, drawButton},       {Art::BackButton, drawBackButton},
        {Art::Icon, drawIcon},           {Art::Logo, drawLogo},
        {Art::Bubble, drawBubble},       {Art::Board, drawBoard},
        {Art::Leaves, drawLeaves},       {Art::Grass, drawGrass},
        {Art::Cloud, drawCloud},         {Art::Books, drawBooks},
        {Art::Plant, drawPlant},         {Art::Flowers, drawFlowers},
        {Art::Student, drawStudent},     {Art::Arrow, drawArrow},
        {Art::Check, drawCheck},         {Art::Badge, drawBadge},
        {Art::Step, drawStep},           {Art::Item, drawItem},
        {Art::Piranti, drawPiranti},     {Art::Growth, drawGrowth},
        {Art::Iceberg, drawIceberg},     {Art::Scale, drawScale},
        {Art::Landscape, drawLandscape}, {Art::Popup, drawPopup},
        {Art::Choice, drawChoice},       {Art::Feedback, drawFeedback},
        {Art::Sentence, drawSentence},   {Art::Table, drawTable},
        {Art::Checklist, drawChecklist}, {Art::Target, drawTarget},
        {Art::Quiz, drawQuiz},
    };
    // A kind missing from the map makes at throw std::out_of_range, which PackGenerator reports as
    // the failure of that file. A new Art therefore needs a line above.
    ROUTINES.at(d.art)(c, d);
    cairo_destroy(cr);
    // Finishes pending drawing, so that the pixel memory read below is complete.
    cairo_surface_flush(surface);
    // Cairo keeps premultiplied native-endian ARGB; un-premultiply into RGBA bytes.
    int w = entry.width, h = entry.height;
    // Rows are packed without padding, four bytes to a pixel. The product is formed as size_t so
    // that a large picture does not overflow int.
    out.rgba.resize(size_t(w) * h * 4);
    const unsigned char* data = cairo_image_surface_get_data(surface);
    // Cairo may pad its rows, so the source is stepped by the stride while the result is stepped
    // by the width.
    int stride = cairo_image_surface_get_stride(surface);
    bool opaque = isOpaque(d.art);
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(data + size_t(y) * stride);
        for (int x = 0; x < w; ++x) {
            // Read as a whole 32-bit number, so the shifts below find alpha, red, green and blue
            // in the same places on machines of either byte order.
            uint32_t p = row[x];
            uint8_t a = p >> 24;
            uint8_t* px = &out.rgba[(size_t(y) * w + x) * 4];
            // Cairo stores colours multiplied by alpha; this divides it out again, rounding to the
            // nearest. A stored 64 at alpha 128 gives (64 * 255 + 64) / 128 = 128. Fully
            // transparent pixels have no colour to recover and become 0, which also avoids
            // dividing by zero.
            auto un = [a](uint32_t v) { return uint8_t(a == 0 ? 0 : std::min(255u, (v * 255 + a / 2) / a)); };
            px[0] = un((p >> 16) & 0xff);
            px[1] = un((p >> 8) & 0xff);
            px[2] = un(p & 0xff);
            px[3] = opaque ? 255 : a;
        }
    }
    cairo_surface_destroy(surface);
    return out;
}

// Loads the font configuration and looks up both weights once. PackGenerator::run calls it before
// it starts its threads, so this first lookup happens on a single thread. The small surface is
// needed just to have a context to ask; the family name has to match the one in Canvas::font.
void PictureArt::prepareFonts() {
    FcInit();
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 8, 8);
    cairo_t* cr = cairo_create(surface);
    for (auto weight : { CAIRO_FONT_WEIGHT_NORMAL, CAIRO_FONT_WEIGHT_BOLD }) {
        cairo_select_font_face(cr, "Liberation Sans", CAIRO_FONT_SLANT_NORMAL, weight);
        cairo_set_font_size(cr, 12);
        cairo_font_extents_t extents;
        cairo_font_extents(cr, &extents); // resolves the face through the font configuration
    }
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

// Releases what Cairo and fontconfig keep for the whole process. Cairo goes first, because its
// cached fonts hold fontconfig data. No Cairo surface or context may be in use any more, on any
// thread, when this is called.
void PictureArt::releaseFonts() {
    cairo_debug_reset_static_data();
    FcFini();
}

} // namespace velunta
