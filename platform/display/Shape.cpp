/*
 * Records vector drawing commands and turns them into a cached texture with Cairo. Drawing calls
 * only append to the command list and mark the bounds and raster stale; measuring, hit testing and
 * rasterising each replay that list through paint, so they agree on the geometry. render makes the
 * texture again when the commands, the scale or the renderer's epoch have changed, then draws it
 * at the rectangle rasterise recorded. Measuring makes no Cairo calls, while the other two check
 * that the library is there first.
 */
#include "platform/display/Shape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/core/Log.h"
#include "platform/display/CairoApi.h"
#include "platform/display/RenderContext.h"
#include "platform/display/Stage.h"

namespace velunta {

namespace {

// Reached only once rasterise or a hit test found the library there.
const CairoApi& cairo() { return *CairoApi::get(); }

// Clear memory for one raster. Rasters up to the stage's size share one buffer, kept between them:
// a new one each time would be fresh memory that the system must first supply, milliseconds for a
// full-stage tint. Larger ones get memory of their own in `own`. One buffer per drawing thread.
unsigned char* rasterMemory(size_t bytes, std::vector<unsigned char>& own) {
    // The 16 spare pixels each way leave room for the border rasterise puts around a stage-sized
    // shape.
    constexpr size_t KEPT_BYTES = (Stage::WIDTH + 16) * (Stage::HEIGHT + 16) * 4;
    thread_local std::vector<unsigned char> kept;
    std::vector<unsigned char>& buffer = bytes <= KEPT_BYTES ? kept : own;
    // The kept buffer only grows, so it may be longer than bytes; just the part in use is cleared.
    // The next raster on this thread overwrites it, so a caller must be done with the pointer by
    // then.
    if (buffer.size() < bytes)
        buffer.resize(bytes);
    std::memset(buffer.data(), 0, bytes);
    return buffer.data();
}

constexpr double PI = 3.14159265358979323846;
// Longest side of a raster, in pixels.
constexpr int MAX_RASTER = 4096;

// Off until a line style command arrives, so figures before that get no outline.
struct LineStyle {
    bool on { false };
    float width { 1 };
    uint32_t colour { 0 };
    float alpha { 1 };
};

// One closed figure or one open polyline.
struct Figure {
    // Polylines carry the kind LineTo whether they came from lines or curves, since curves are
    // already points by then. The other kinds read v.
    Shape::Command::Kind kind;
    float v[6] {};
    std::vector<Point> points; // polylines
    LineStyle line;
};

// Draws a unit circle under a scaled transform. The restore comes before any stroking, because
// Cairo applies the transform in force at stroke time to the pen, and an outline would otherwise
// vary in thickness.
void ellipsePath(cairo_t* cr, double cx, double cy, double rx, double ry, double a1, double a2) {
    cairo().save(cr);
    cairo().translate(cr, cx, cy);
    cairo().scale(cr, rx, ry);
    cairo().arc(cr, 0, 0, 1, a1, a2);
    cairo().restore(cr);
}

void figurePath(cairo_t* cr, const Figure& f) {
    using K = Shape::Command::Kind;
    const float* v = f.v;
    switch (f.kind) {
    case K::Rect:
        cairo().rectangle(cr, v[0], v[1], v[2], v[3]);
        break;
    case K::Ellipse:
        // Without a new sub-path, Cairo would draw a line from the previous figure's last point to
        // the start of the arc.
        cairo().new_sub_path(cr);
        ellipsePath(cr, v[0] + v[2] / 2.0, v[1] + v[3] / 2.0, v[2] / 2.0, v[3] / 2.0, 0, 2 * PI);
        cairo().close_path(cr);
        break;
    case K::RoundRect: {
        double x = v[0], y = v[1], w = v[2], h = v[3];
        // v[4] and v[5] are full corner diameters, and a radius is at most half the side. A 100 x
        // 20 box with 30 x 30 corners gets radii 15 and 10.
        double rx = std::min<double>(v[4] / 2, w / 2), ry = std::min<double>(v[5] / 2, h / 2);
        // A zero radius would give ellipsePath a scale that cannot be inverted, so square corners
        // take the plain rectangle.
        if (rx <= 0 || ry <= 0) {
            cairo().rectangle(cr, x, y, w, h);
            break;
        }
        cairo().new_sub_path(cr);
        // Goes round from the top right corner; Cairo joins each arc to the one before with a
        // straight line, which makes the sides.
        ellipsePath(cr, x + w - rx, y + ry, rx, ry, -PI / 2, 0);
        ellipsePath(cr, x + w - rx, y + h - ry, rx, ry, 0, PI / 2);
        ellipsePath(cr, x + rx, y + h - ry, rx, ry, PI / 2, PI);
        ellipsePath(cr, x + rx, y + ry, rx, ry, PI, 3 * PI / 2);
        cairo().close_path(cr);
        break;
    }
    // The path stays open: Cairo closes it by itself for a fill, while a stroke keeps two loose
    // ends.
    default: // polyline
        if (f.points.empty())
            break;
        cairo().move_to(cr, f.points[0].x, f.points[0].y);
        for (size_t i = 1; i < f.points.size(); ++i)
            cairo().line_to(cr, f.points[i].x, f.points[i].y);
        break;
    }
}

Rect figureBounds(const Figure& f) {
    using K = Shape::Command::Kind;
    if (f.kind == K::Rect || f.kind == K::RoundRect || f.kind == K::Ellipse) {
        // Negative sizes extend left or up: x = 10 with width -4 covers 6..10.
        float x = std::min(f.v[0], f.v[0] + f.v[2]), y = std::min(f.v[1], f.v[1] + f.v[3]);
        return { x, y, std::fabs(f.v[2]), std::fabs(f.v[3]) };
    }
    if (f.points.empty())
        return {};
    float l = f.points[0].x, t = f.points[0].y, r = l, b = t;
    for (auto& p : f.points) {
        l = std::min(l, p.x);
        t = std::min(t, p.y);
        r = std::max(r, p.x);
        b = std::max(b, p.y);
    }
    return { l, t, r - l, b - t };
}

// Union that keeps zero-width extents (a vertical line) instead of dropping them.
void grow(Rect& acc, bool& any, Rect r) {
    // The first rectangle replaces acc outright; a union with the default one would stretch the
    // bounds to the origin.
    if (!any) {
        acc = r;
        any = true;
        return;
    }
    float l = std::min(acc.x, r.x), t = std::min(acc.y, r.y);
    acc = { l, t, std::max(acc.right(), r.right()) - l, std::max(acc.bottom(), r.bottom()) - t };
}

// The components go in unmultiplied, as Cairo multiplies them by alpha itself.
void setColour(cairo_t* cr, uint32_t rgb, float alpha) {
    cairo().set_source_rgba(cr, ((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0,
                          std::clamp(alpha, 0.0f, 1.0f));
}

// A radial gradient runs from a zero-radius circle at from out to radius and does not use to.
void setGradient(cairo_t* cr, const Gradient& g) {
    cairo_pattern_t* pattern = g.kind == Gradient::Kind::Radial
                                   ? cairo().pattern_create_radial(g.from.x, g.from.y, 0, g.from.x, g.from.y, g.radius)
                                   : cairo().pattern_create_linear(g.from.x, g.from.y, g.to.x, g.to.y);
    for (const GradientStop& stop : g.stops)
        cairo().pattern_add_color_stop_rgba(pattern, std::clamp(stop.offset, 0.0f, 1.0f),
                                          ((stop.colour >> 16) & 0xFF) / 255.0, ((stop.colour >> 8) & 0xFF) / 255.0,
                                          (stop.colour & 0xFF) / 255.0, std::clamp(stop.alpha, 0.0f, 1.0f));
    // Beyond its ends the gradient goes on in the colours of its outermost stops.
    cairo().pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
    cairo().set_source(cr, pattern);
    // The context holds its own reference to the pattern, so this one must be released or it
    // leaks.
    cairo().pattern_destroy(pattern);
}

// A curve as the points of short chords (about 2 px each, 4 to 128 of them): outlines, fills,
// bounds and hit areas all follow the same points.
void addCurve(std::vector<Point>& out, Point p0, Point c1, Point c2, Point p3) {
    // The path through the control points is at least as long as the curve, so it gives a cheap
    // upper estimate. A length of 100 makes 50 chords, 3 makes 4, and 1000 stops at 128.
    const float hull = std::hypot(c1.x - p0.x, c1.y - p0.y) + std::hypot(c2.x - c1.x, c2.y - c1.y) +
                       std::hypot(p3.x - c2.x, p3.y - c2.y);
    const int n = std::clamp(static_cast<int>(std::ceil(hull / 2)), 4, 128);
    // Starts at 1 because p0 is already in the polyline. At i = n the weights are 0, 0, 0 and 1,
    // so the last point is exactly p3, which the outline comparison in paint relies on.
    for (int i = 1; i <= n; ++i) {
        const float t = static_cast<float>(i) / n, u = 1 - t;
        const float a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
        out.push_back({ a * p0.x + b * c1.x + c * c2.x + d * p3.x, a * p0.y + b * c1.y + c * c2.y + d * p3.y });
    }
}

// The points a line or curve command adds after the pen (the last one is the new pen).
std::vector<Point> segmentPoints(const Shape::Command& c, Point pen) {
    using K = Shape::Command::Kind;
    const float* v = c.v;
    // Each branch below adds at least one point, which paint needs to take the new pen from the
    // back.
    std::vector<Point> pts;
    if (c.kind == K::LineTo) {
        pts.push_back({ v[0], v[1] });
    } else if (c.kind == K::CurveTo) {
        // The quadratic curve as the cubic with the same shape.
        Point q { v[0], v[1] }, end { v[2], v[3] };
        // Each control point lies two thirds of the way from its end to q. From (0, 0) through q
        // (30, 60) to (60, 0) they are (20, 40) and (40, 40).
        addCurve(pts, pen, { pen.x + (q.x - pen.x) * 2 / 3, pen.y + (q.y - pen.y) * 2 / 3 },
                 { end.x + (q.x - end.x) * 2 / 3, end.y + (q.y - end.y) * 2 / 3 }, end);
    } else {
        addCurve(pts, pen, { v[0], v[1] }, { v[2], v[3] }, { v[4], v[5] });
    }
    return pts;
}

// Where a hit test asks, and whether the drawn geometry covers it: a fill (transparent ones too)
// or an outline at its width.
struct Probe {
    Point at;
    // Stays true once a figure is hit, whatever the later ones give.
    bool hit { false };
};

// Walks the commands: per filled group, the fill first and then its outlines. With a null cairo
// context it only measures; with a probe it tests the geometry on `cr` instead of painting.
Rect paint(const std::vector<Shape::Command>& commands, const std::vector<Gradient>& gradients, cairo_t* cr,
           Probe* probe = nullptr) {
    using K = Shape::Command::Kind;
    Rect bounds;
    // Tells no figures yet from a figure whose bounds happen to be all zero.
    bool any = false;
    bool filling = false;
    uint32_t fillColour = 0;
    float fillAlpha = 1;
    const Gradient* fillGradient = nullptr;
    LineStyle line;
    std::vector<Figure> fills, strokes;
    Point pen;
    bool havePath = false; // a polyline is open for the fill

    // Ends a group: its fills go down as one path, then each outline in its own style. It leaves
    // the fill and line settings alone, so commands that change the fill must call it before
    // touching them.
    auto flush = [&] {
        if (filling && !fills.empty()) {
            for (auto& f : fills)
                grow(bounds, any, figureBounds(f));
            if (cr) {
                cairo().new_path(cr);
                for (auto& f : fills)
                    figurePath(cr, f);
                // Figures of one fill that overlap cancel out, so a circle drawn inside another in
                // the same fill leaves a ring.
                cairo().set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
                if (probe) {
                    probe->hit = probe->hit || cairo().in_fill(cr, probe->at.x, probe->at.y);
                } else {
                    if (fillGradient)
                        setGradient(cr, *fillGradient);
                    else
                        setColour(cr, fillColour, fillAlpha);
                    cairo().fill(cr);
                }
            }
        }
        for (auto& s : strokes) {
            Rect r = figureBounds(s);
            // With round caps and joins an outline reaches no further than half its width: a box
            // over 0..10 with a line of 4 measures -2..12.
            float half = s.line.width / 2;
            grow(bounds, any, { r.x - half, r.y - half, r.width + 2 * half, r.height + 2 * half });
            if (cr) {
                cairo().new_path(cr);
                figurePath(cr, s);
                cairo().set_line_width(cr, s.line.width);
                cairo().set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
                cairo().set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
                if (probe) {
                    probe->hit = probe->hit || cairo().in_stroke(cr, probe->at.x, probe->at.y);
                } else {
                    setColour(cr, s.line.colour, s.line.alpha);
                    cairo().stroke(cr);
                }
            }
        }
        fills.clear();
        strokes.clear();
        havePath = false;
    };

    for (const auto& c : commands) {
        switch (c.kind) {
        case K::BeginFill:
            // Figures gathered so far must be painted in the old fill before it is replaced.
            flush();
            filling = true;
            fillColour = c.colour;
            fillAlpha = c.v[0];
            fillGradient = nullptr;
            break;
        case K::GradientFill:
            flush();
            // For this command colour is an index into the gradients. An index out of range, or a
            // gradient without stops, turns filling off.
            fillGradient = c.colour < gradients.size() ? &gradients[c.colour] : nullptr;
            filling = fillGradient && !fillGradient->stops.empty();
            break;
        case K::EndFill:
            flush();
            filling = false;
            break;
        case K::LineStyle:
            // A width of 0 is drawn as 1. No flush is needed here, because each outline carries a
            // copy of its style.
            line = { true, c.v[0] > 0 ? c.v[0] : 1.0f, c.colour, c.v[1] };
            break;
        case K::NoLine:
            line.on = false;
            break;
        case K::MoveTo:
            pen = { c.v[0], c.v[1] };
            // The next segment starts a new polyline, still within the same fill group.
            havePath = false;
            break;
        case K::LineTo:
        case K::CurveTo:
        case K::CubicTo: {
            const std::vector<Point> to = segmentPoints(c, pen);
            if (filling) {
                if (!havePath) {
                    // The polyline begins at the pen, since segmentPoints returns only the points
                    // after it.
                    fills.push_back({ K::LineTo, {}, { pen }, {} });
                    havePath = true;
                }
                fills.back().points.insert(fills.back().points.end(), to.begin(), to.end());
            }
            if (line.on) {
                // Extend the last outline when it goes on from the pen in the same style.
                Figure* last = strokes.empty() ? nullptr : &strokes.back();
                // One continuous stroke has joined corners; separate strokes of a translucent line
                // would overlap and show darker at each corner. The exact comparison works because
                // the pen is a copy of the last point added.
                bool extend = last && last->kind == K::LineTo && !last->points.empty() &&
                              last->points.back().x == pen.x && last->points.back().y == pen.y &&
                              last->line.width == line.width && last->line.colour == line.colour &&
                              last->line.alpha == line.alpha;
                if (!extend) {
                    strokes.push_back({ K::LineTo, {}, { pen }, line });
                    last = &strokes.back();
                }
                last->points.insert(last->points.end(), to.begin(), to.end());
            }
            pen = to.back();
            break;
        }
        case K::Rect:
        case K::RoundRect:
        case K::Ellipse: {
            // A figure without width or height adds neither fill nor outline, and an open polyline
            // carries on past it.
            if (c.v[2] == 0 || c.v[3] == 0)
                break;
            Figure f { c.kind, { c.v[0], c.v[1], c.v[2], c.v[3], c.v[4], c.v[5] }, {}, line };
            if (filling)
                fills.push_back(f);
            if (line.on)
                strokes.push_back(f);
            // fills.back() may now be this figure, so the next segment must not append its points
            // there.
            havePath = false;
            break;
        }
        }
    }
    // Paints what the last group gathered when no endFill follows it.
    flush();
    return any ? bounds : Rect {};
}

} // namespace

// The drawing methods add their commands through here, so the list cannot grow without the cached
// bounds and raster going stale.
void Shape::add(Command c) {
    m_commands.push_back(c);
    m_bounds_valid = false;
    m_raster_dirty = true;
    invalidate();
}

void Shape::beginFill(uint32_t colour, float alpha) { add({ Command::Kind::BeginFill, { alpha }, colour }); }
// The gradient is stored before its command, which carries its index in the colour field. Indexes
// stay valid because the list only grows until clear empties it along with the commands.
void Shape::beginGradientFill(Gradient gradient) {
    m_gradients.push_back(std::move(gradient));
    add({ Command::Kind::GradientFill, {}, static_cast<uint32_t>(m_gradients.size() - 1) });
}
void Shape::endFill() { add({ Command::Kind::EndFill, {}, 0 }); }
void Shape::lineStyle(float thickness, uint32_t colour, float alpha) {
    // Negative or NaN thickness switches the line off, whereas 0 is kept and still draws.
    if (std::isnan(thickness) || thickness < 0)
        return lineStyle();
    add({ Command::Kind::LineStyle, { thickness, alpha }, colour });
}
void Shape::lineStyle() { add({ Command::Kind::NoLine, {}, 0 }); }
void Shape::moveTo(float x, float y) { add({ Command::Kind::MoveTo, { x, y }, 0 }); }
void Shape::lineTo(float x, float y) { add({ Command::Kind::LineTo, { x, y }, 0 }); }
void Shape::curveTo(float cx, float cy, float x, float y) { add({ Command::Kind::CurveTo, { cx, cy, x, y }, 0 }); }
void Shape::cubicCurveTo(float c1x, float c1y, float c2x, float c2y, float x, float y) {
    add({ Command::Kind::CubicTo, { c1x, c1y, c2x, c2y, x, y }, 0 });
}
void Shape::drawRect(float x, float y, float w, float h) { add({ Command::Kind::Rect, { x, y, w, h }, 0 }); }
void Shape::drawRoundRect(float x, float y, float w, float h, float ew, float eh) {
    // A missing corner height takes the corner width.
    if (eh < 0 || std::isnan(eh))
        eh = ew;
    add({ Command::Kind::RoundRect, { x, y, w, h, ew, eh }, 0 });
}
void Shape::drawEllipse(float x, float y, float w, float h) { add({ Command::Kind::Ellipse, { x, y, w, h }, 0 }); }
void Shape::drawCircle(float x, float y, float r) { drawEllipse(x - r, y - r, 2 * r, 2 * r); }

void Shape::clear() {
    // Gradients come only with a command, so an empty command list means there is nothing to drop.
    if (m_commands.empty())
        return;
    m_commands.clear();
    m_gradients.clear();
    m_bounds_valid = false;
    m_raster_dirty = true;
    // Released here because render returns at once for an empty list and would leave the texture
    // held.
    m_texture.reset();
    invalidate();
}

// Measured on first use after a change, then kept until the next one. The null context makes paint
// measure only.
Rect Shape::contentBounds() const {
    if (!m_bounds_valid) {
        m_bounds = paint(m_commands, m_gradients, nullptr);
        m_bounds_valid = true;
    }
    return m_bounds;
}

bool Shape::hitTestLocal(float lx, float ly) const {
    // A cheap way out before any Cairo object is made; the bounds include the outlines' widths.
    if (!contentBounds().contains(lx, ly))
        return false;
    // The geometry decides, not the pixels: a fill at alpha 0.01 is hit like an opaque one, and
    // the ground outside a rounded corner or inside a ring is not. (Without the vector library,
    // whose absence is traced, the bounds do.)
    if (!CairoApi::get())
        return true;
    // One pixel is enough: Cairo's fill and stroke tests look at the path and ignore the size of
    // the surface.
    cairo_surface_t* surf = cairo().image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* cr = cairo().create(surf);
    Probe probe { { lx, ly } };
    paint(m_commands, m_gradients, cr, &probe);
    cairo().destroy(cr);
    cairo().surface_destroy(surf);
    return probe.hit;
}

void Shape::setRasterScale(float scale) {
    // 0 stands for automatic and also replaces NaN, infinite and negative scales; larger ones stop
    // at 4.
    scale = std::isfinite(scale) && scale > 0 ? std::min(scale, 4.0f) : 0;
    if (scale == m_fixed_raster_scale)
        return;
    // The raster need not be marked dirty, as render compares the scale with the one last used.
    m_fixed_raster_scale = scale;
    invalidate();
}

float Shape::rasterScaleFor(const Matrix& world) const {
    if (m_fixed_raster_scale > 0)
        return m_fixed_raster_scale;
    // The lengths of the mapped unit axes, so rotation does not change the result, and the more
    // enlarged axis decides.
    float s = std::max(std::hypot(world.a, world.b), std::hypot(world.c, world.d));
    // Written as a negation so that a NaN ends up here too.
    if (!(s > 1.25f))
        return 1;
    // Coarse steps let a gradual zoom reuse one raster for several frames: 1.3 gives 1.5 and 2.1
    // gives 2.5.
    return std::min(4.0f, std::ceil(s * 2) / 2); // steps of a half
}

void Shape::rasterise(RenderContext& ctx, float scale) {
    // The state is recorded before the early returns, so an empty or failed raster is not tried
    // again each frame. m_raster_scale keeps the scale asked for, not the limited one, because
    // render compares against that.
    m_texture.reset();
    m_raster_dirty = false;
    m_raster_scale = scale;
    m_raster_epoch = ctx.epoch();
    Rect b = contentBounds();
    if (b.isEmpty())
        return;
    // Never beyond the raster limit, whatever the scale asks.
    scale = std::min(scale, std::min(MAX_RASTER / (b.width + 4), MAX_RASTER / (b.height + 4)));
    // Rounds outward and adds a clear pixel on each side for soft edges. At scale 1, bounds of
    // 10.5..30.5 give ox = 9 and w = 23.
    int ox = static_cast<int>(std::floor(b.x * scale)) - 1, oy = static_cast<int>(std::floor(b.y * scale)) - 1;
    int w = static_cast<int>(std::ceil(b.right() * scale)) + 1 - ox;
    int h = static_cast<int>(std::ceil(b.bottom() * scale)) + 1 - oy;
    if (w <= 0 || h <= 0 || !CairoApi::get())
        return;
    const int stride = cairo().format_stride_for_width(CAIRO_FORMAT_ARGB32, w);
    // Cairo draws straight into this memory without copying it, so own must outlive the surface.
    std::vector<unsigned char> own;
    unsigned char* data = rasterMemory(static_cast<size_t>(stride) * h, own);
    cairo_surface_t* surf = cairo().image_surface_create_for_data(data, CAIRO_FORMAT_ARGB32, w, h, stride);
    if (cairo().surface_status(surf) != CAIRO_STATUS_SUCCESS) {
        trace("SHAPE RASTER FAILED: ", cairo().status_to_string(cairo().surface_status(surf)));
        cairo().surface_destroy(surf);
        return;
    }
    cairo_t* cr = cairo().create(surf);
    // The offset is in pixels, so it has to come before the scale: a local x lands at x * scale -
    // ox.
    cairo().translate(cr, -ox, -oy);
    cairo().scale(cr, scale, scale);
    cairo().set_antialias(cr, CAIRO_ANTIALIAS_GOOD);
    paint(m_commands, m_gradients, cr);
    cairo().destroy(cr);
    // Cairo may hold back drawing, so it must be flushed before the pixels are read directly.
    cairo().surface_flush(surf);
    m_texture.set(ctx, ctx.uploadPremultiplied(cairo().image_surface_get_data(surf), w, h,
                                               cairo().image_surface_get_stride(surf)));
    cairo().surface_destroy(surf);
    // Turns the pixel grid back into local units, border included, using the limited scale the
    // raster was really made at.
    m_raster_dest = { ox / scale, oy / scale, w / scale, h / scale };
}

void Shape::render(RenderContext& ctx, const Matrix& world, float alpha) {
    if (m_commands.empty())
        return;
    float scale = rasterScaleFor(world);
    // A texture from an older epoch went with its renderer, so it is made again even when the
    // drawing is unchanged.
    if (m_raster_dirty || scale != m_raster_scale || m_raster_epoch != ctx.epoch())
        rasterise(ctx, scale);
    SDL_Texture* tex = m_texture.get(ctx);
    if (tex)
        ctx.drawTexture(tex, m_raster_dest, world, alpha, true);
}

} // namespace velunta
