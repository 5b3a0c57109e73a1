#pragma once
#include <cstdint>
#include <vector>

namespace velunta {

// Premultiplied 32-bit pixels (0xAARRGGBB, Cairo's ARGB32) placed at (x, y) in an object's local
// coordinates.
struct FilterRaster {
    int width { 0 };
    int height { 0 };
    float x { 0 };
    float y { 0 };
    std::vector<uint32_t> pixels;
    // Drawn over the object (an inner glow) rather than beneath it.
    bool above { false };

    bool isEmpty() const { return width <= 0 || height <= 0; }
};

// A visual effect computed from an object's raster (the object or, for a container, its whole
// subtree, in local space). The renderer caches the result until the object's content or the
// filter's parameters change, and draws it with the object's transform and alpha.
struct Filter {
    virtual ~Filter() = default;

    // How far the effect reaches outside the object's own pixels.
    virtual int margin() const = 0;
    // The effect of `source` (already padded by margin() on every side).
    virtual FilterRaster apply(const FilterRaster& source) const = 0;
    // The parameters, for the cache to see a change.
    virtual std::vector<float> signature() const = 0;

    // Box blur of the alpha of `source`, `passes` times (quality), blurX x blurY wide. Values 0..1.
    static std::vector<float> blurredAlpha(const FilterRaster& source, float blurX, float blurY, int passes);
};

// A soft halo in one colour around the object (or along the inside of its edges when inner).
struct GlowFilter : Filter {
    GlowFilter() = default;
    GlowFilter(uint32_t colour_, float alpha_ = 1, float blurX_ = 6, float blurY_ = 6, float strength_ = 2,
               int quality_ = 1, bool inner_ = false)
        : colour(colour_), alpha(alpha_), blurX(blurX_), blurY(blurY_), strength(strength_), quality(quality_),
          inner(inner_) {}

    uint32_t colour { 0xFF0000 };
    float alpha { 1 };
    float blurX { 6 };
    float blurY { 6 };
    float strength { 2 };
    int quality { 1 };
    bool inner { false };

    int margin() const override;
    FilterRaster apply(const FilterRaster& source) const override;
    std::vector<float> signature() const override;
};

// The object's silhouette, blurred, offset by distance along angle (degrees, 90 = straight down),
// beneath the object.
struct DropShadowFilter : Filter {
    DropShadowFilter() = default;
    DropShadowFilter(float distance_, float angle_ = 45, uint32_t colour_ = 0, float alpha_ = 1, float blurX_ = 4,
                     float blurY_ = 4, float strength_ = 1, int quality_ = 1)
        : distance(distance_), angle(angle_), colour(colour_), alpha(alpha_), blurX(blurX_), blurY(blurY_),
          strength(strength_), quality(quality_) {}

    float distance { 4 };
    float angle { 45 };
    uint32_t colour { 0x000000 };
    float alpha { 1 };
    float blurX { 4 };
    float blurY { 4 };
    float strength { 1 };
    int quality { 1 };

    int margin() const override;
    FilterRaster apply(const FilterRaster& source) const override;
    std::vector<float> signature() const override;
};

} // namespace velunta
