/*
 * Small value types for 2D layout: points, axis-aligned rectangles and affine matrices that map
 * one coordinate space to another. A rectangle with no positive width or height counts as empty.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace velunta {

struct Point {
    float x { 0 };
    float y { 0 };
};

struct Rect {
    float x { 0 };
    float y { 0 };
    float width { 0 };
    float height { 0 };

    bool isEmpty() const { return width <= 0 || height <= 0; }
    float right() const { return x + width; }
    float bottom() const { return y + height; }
    // Left and top edges are inside, right and bottom edges outside, so of two rectangles side by
    // side only one contains a point on the shared edge.
    bool contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
    // An empty rectangle adds nothing, not even its position.
    Rect united(const Rect& o) const {
        if (isEmpty())
            return o;
        if (o.isEmpty())
            return *this;
        float l = std::min(x, o.x), t = std::min(y, o.y);
        return { l, t, std::max(right(), o.right()) - l, std::max(bottom(), o.bottom()) - t };
    }
};

// 2D affine transform: [a c tx; b d ty; 0 0 1]. p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Matrix {
    float a { 1 }, b { 0 }, c { 0 }, d { 1 }, tx { 0 }, ty { 0 };

    static Matrix translation(float x, float y) { return { 1, 0, 0, 1, x, y }; }

    // this * o: apply o first, then this.
    Matrix operator*(const Matrix& o) const {
        return { a * o.a + c * o.b,         b * o.a + d * o.b,         a * o.c + c * o.d,
                 b * o.c + d * o.d,         a * o.tx + c * o.ty + tx,  b * o.tx + d * o.ty + ty };
    }
    Point apply(Point p) const { return { a * p.x + c * p.y + tx, b * p.x + d * p.y + ty }; }
    Matrix inverted() const {
        float det = a * d - b * c;
        // A matrix that flattens the plane, such as a scale of 0, has no inverse; the zero matrix
        // returned sends finite points to (0, 0).
        if (det == 0)
            return { 0, 0, 0, 0, 0, 0 };
        float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        // The offset is undone through the inverse: scale 2 with tx 10 gives scale 0.5 with tx -5.
        return { ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty) };
    }
    // Axis-aligned bounds of r transformed by this matrix.
    Rect mapRect(const Rect& r) const {
        // Under rotation any corner can become an extreme, so all four are mapped.
        Point p[4] = { apply({ r.x, r.y }), apply({ r.right(), r.y }), apply({ r.x, r.bottom() }),
                       apply({ r.right(), r.bottom() }) };
        float l = p[0].x, t = p[0].y, rr = p[0].x, bb = p[0].y;
        for (auto& q : p) {
            l = std::min(l, q.x);
            t = std::min(t, q.y);
            rr = std::max(rr, q.x);
            bb = std::max(bb, q.y);
        }
        return { l, t, rr - l, bb - t };
    }
};

} // namespace velunta
