#pragma once
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/display/CachedTexture.h"
#include "platform/display/DisplayObject.h"

namespace velunta {

// One colour of a gradient: where it lies along the gradient (0 at its start, 1 at its end), the
// colour (0xRRGGBB) and its alpha.
struct GradientStop {
    float offset { 0 };
    uint32_t colour { 0 };
    float alpha { 1 };
};

// A gradient fill in the shape's own coordinates: linear from `from` to `to`, or radial out from
// the centre `from` to `radius`. Before the first stop and after the last the end colours go on.
struct Gradient {
    enum class Kind { Linear, Radial };
    Kind kind { Kind::Linear };
    Point from;
    Point to;
    float radius { 0 };
    std::vector<GradientStop> stops;

    static Gradient linear(Point from, Point to, std::vector<GradientStop> stops) {
        return { Kind::Linear, from, to, 0, std::move(stops) };
    }
    static Gradient radial(Point centre, float radius, std::vector<GradientStop> stops) {
        return { Kind::Radial, centre, centre, radius, std::move(stops) };
    }
};

// Vector drawing from a list of commands, rasterised by Cairo (anti-aliased) into a texture that is
// kept until the commands change, or until the object is shown so much larger that the raster
// would look soft (unless its raster scale is fixed). Colours are 0xRRGGBB; alphas 0..1.
//
// Between beginFill (or beginGradientFill) and endFill (or the next fill or clear) everything drawn
// forms one filled area (even-odd: a circle inside a circle leaves a ring), closed back to its start
// where needed; outlines follow the line style current when each part was drawn, over the fill.
// Curves are drawn from the pen like lines, through their control points.
class Shape : public DisplayObject {
public:
    Shape() = default;

    // For drawing code written as shape.graphics().beginFill(...).
    Shape& graphics() { return *this; }

    void beginFill(uint32_t colour, float alpha = 1);
    // A fill of a gradient with at least one stop (none: no fill).
    void beginGradientFill(Gradient gradient);
    void endFill();
    // thickness 0 is a hairline (one pixel).
    void lineStyle(float thickness, uint32_t colour = 0, float alpha = 1);
    // No outline from here on.
    void lineStyle();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    // A quadratic Bézier curve from the pen through the pull of one control point to (x, y).
    void curveTo(float controlX, float controlY, float x, float y);
    // A cubic Bézier curve from the pen, pulled by two control points, to (x, y).
    void cubicCurveTo(float control1X, float control1Y, float control2X, float control2Y, float x, float y);
    void drawRect(float x, float y, float width, float height);
    // Corners are ellipses ellipseWidth x ellipseHeight (ellipseHeight defaults to ellipseWidth);
    // an ellipse as high as the rectangle gives fully rounded ends.
    void drawRoundRect(float x, float y, float width, float height, float ellipseWidth, float ellipseHeight = -1);
    void drawEllipse(float x, float y, float width, float height);
    void drawCircle(float x, float y, float radius);
    void clear();

    // The scale the raster is made at, whatever the shape is shown at: art that moves, grows and
    // turns is then rasterised once. 0 (the default) follows the shown size (see above).
    float rasterScale() const { return m_fixed_raster_scale; }
    void setRasterScale(float scale);

    // The drawn area, outlines included.
    Rect contentBounds() const override;
    // Inside a fill (whatever its alpha) or on an outline.
    bool hitTestLocal(float lx, float ly) const override;
    void render(RenderContext& ctx, const Matrix& world, float alpha) override;
    const char* className() const override { return "Shape"; }

    struct Command {
        enum class Kind {
            BeginFill,
            GradientFill,
            EndFill,
            LineStyle,
            NoLine,
            MoveTo,
            LineTo,
            CurveTo,
            CubicTo,
            Rect,
            RoundRect,
            Ellipse
        };
        Kind kind;
        float v[6] { 0, 0, 0, 0, 0, 0 };
        uint32_t colour { 0 }; // for GradientFill: the gradient's index
    };

private:
    void add(Command c);
    // Raster scale for a world transform: the fixed one, else 1 up to a small enlargement, then in
    // steps.
    float rasterScaleFor(const Matrix& world) const;
    void rasterise(RenderContext& ctx, float scale);

    std::vector<Command> m_commands;
    std::vector<Gradient> m_gradients;
    float m_fixed_raster_scale { 0 };
    mutable Rect m_bounds;
    mutable bool m_bounds_valid { false };
    CachedTexture m_texture;
    Rect m_raster_dest;
    float m_raster_scale { 0 };
    uint64_t m_raster_epoch { 0 };
    bool m_raster_dirty { true };
};

using ShapePtr = std::shared_ptr<Shape>;

} // namespace velunta
