#pragma once
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/display/CachedTexture.h"
#include "platform/display/DisplayObject.h"

namespace velunta {

// Vector drawing from a list of commands, rasterised by Cairo (anti-aliased) into a texture that is
// kept until the commands change, or until the object is shown so much larger that the raster
// would look soft. Colours are 0xRRGGBB; alphas 0..1.
//
// Between beginFill and endFill (or the next beginFill or clear) everything drawn forms one filled
// area (even-odd: a circle inside a circle leaves a ring), closed back to its start where needed;
// outlines follow the line style current when each part was drawn, over the fill.
class Shape : public DisplayObject {
public:
    Shape() = default;

    // For drawing code written as shape.graphics().beginFill(...).
    Shape& graphics() { return *this; }

    void beginFill(uint32_t colour, float alpha = 1);
    void endFill();
    // thickness 0 is a hairline (one pixel).
    void lineStyle(float thickness, uint32_t colour = 0, float alpha = 1);
    // No outline from here on.
    void lineStyle();
    void moveTo(float x, float y);
    void lineTo(float x, float y);
    void drawRect(float x, float y, float width, float height);
    // Corners are ellipses ellipseWidth x ellipseHeight (ellipseHeight defaults to ellipseWidth);
    // an ellipse as high as the rectangle gives fully rounded ends.
    void drawRoundRect(float x, float y, float width, float height, float ellipseWidth, float ellipseHeight = -1);
    void drawEllipse(float x, float y, float width, float height);
    void drawCircle(float x, float y, float radius);
    void clear();

    // The drawn area, outlines included.
    Rect contentBounds() const override;
    // Inside a fill (whatever its alpha) or on an outline.
    bool hitTestLocal(float lx, float ly) const override;
    void render(RenderContext& ctx, const Matrix& world, float alpha) override;
    const char* className() const override { return "Shape"; }

    struct Command {
        enum class Kind { BeginFill, EndFill, LineStyle, NoLine, MoveTo, LineTo, Rect, RoundRect, Ellipse };
        Kind kind;
        float v[6] { 0, 0, 0, 0, 0, 0 };
        uint32_t colour { 0 };
    };

private:
    void add(Command c);
    // Raster scale for a world transform: 1 up to a small enlargement, then in steps.
    static float rasterScaleFor(const Matrix& world);
    void rasterise(RenderContext& ctx, float scale);

    std::vector<Command> m_commands;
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
