/*
 * Draws the scenes' art in code: backdrops, plants, badges, panels, buttons, text and students. A
 * builder returns either one Shape from artShape() or a group from artGroup(), whose children
 * add() stacks from back to front. The draw helpers append to a Shape the caller owns, so several
 * can share one. Backdrops use stage coordinates with (0, 0) at the top left, while the smaller
 * pieces are drawn around an origin chosen for placing, scaling or turning them. The art depends
 * on the arguments alone, since even the irregular grass takes its variation from an index.
 */
#include "modules/opening_closing/SceneArt.h"

#include <cmath>
#include <memory>
#include <tuple>
#include <utility>

#include "platform/display/Stage.h"
#include "platform/text/TextField.h"

namespace velunta::opening {

namespace {

constexpr float PI = 3.14159265f;
constexpr float W = Stage::WIDTH;
constexpr float H = Stage::HEIGHT;
constexpr uint32_t SKIN = 0xF2C8A2;
constexpr uint32_t SHOE = 0x2F3140;
constexpr uint32_t HAIR = 0x3A2A1E;
constexpr uint32_t HIJAB = 0xF7F9FA;
constexpr uint32_t WOOD = 0x8B5A2B;

// A colour moved toward black (amount > 0) or white (amount < 0).
uint32_t shade(uint32_t rgb, float amount) {
    // Works on one 8-bit channel at a time. A channel of 200 becomes 140 for amount 0.3, and 211
    // for amount -0.2, which adds a fifth of the 55 left up to 255.
    auto channel = [&](int shift) {
        float c = static_cast<float>((rgb >> shift) & 0xFF);
        c = amount >= 0 ? c * (1 - amount) : c + (255 - c) * -amount;
        // The clamp matters for amounts beyond 1 or -1: a channel outside 0 to 255 would spill
        // into its neighbours when the three are joined.
        return static_cast<uint32_t>(std::lround(std::fmin(255.0f, std::fmax(0.0f, c))));
    };
    return channel(16) << 16 | channel(8) << 8 | channel(0);
}

// Position and rotation are set outright, replacing what the piece had. The rotation is in degrees
// about the piece's own origin, and each call lands on top of the earlier children.
void add(Container& group, const DisplayObjectPtr& piece, float x = 0, float y = 0, float rotation = 0) {
    piece->setX(x);
    piece->setY(y);
    piece->setRotation(rotation);
    group.addChild(piece);
}

// Only opens the fill: the caller draws the outline and ends the fill. `top` and `bottom` are in
// the shape's own coordinates, so they should match the outline's extent.
void verticalGradient(Shape& s, float top, float bottom, uint32_t from, uint32_t to) {
    s.beginGradientFill(Gradient::linear({0, top}, {0, bottom}, {{0, from}, {1, to}}));
}

// A closed polygon through the points, filled with the current fill.
void polygon(Shape& s, std::initializer_list<Point> points) {
    // At least one point is required, as the first is read before any check for the end.
    const Point* p = points.begin();
    s.moveTo(p->x, p->y);
    for (++p; p != points.end(); ++p)
        s.lineTo(p->x, p->y);
    s.lineTo(points.begin()->x, points.begin()->y);
}

// A small pseudo-random number in [0, 1) for index i: the same art every time.
float jitter(int i) {
    // The unsigned product wraps by design and spreads neighbouring indices apart, and the shift
    // folds the high bits into the low ones that the remainder uses. Results come in steps of
    // 0.001 up to 0.999, and index 0 gives 0.
    uint32_t h = static_cast<uint32_t>(i) * 2654435761u;
    h ^= h >> 15;
    return static_cast<float>(h % 1000) / 1000.0f;
}

// The stem is at the origin and the tip at (0, -len), so a rotation swings the leaf about its
// stem.
void drawLeaf(Shape& s, float len, uint32_t rgb) {
    // Clears a line style left by earlier drawing in the same shape, which would otherwise outline
    // the blade.
    s.lineStyle();
    s.beginFill(rgb);
    s.moveTo(0, 0);
    s.cubicCurveTo(len * 0.42f, -len * 0.18f, len * 0.38f, -len * 0.78f, 0, -len);
    s.cubicCurveTo(-len * 0.38f, -len * 0.78f, -len * 0.42f, -len * 0.18f, 0, 0);
    s.endFill();
    // The vein keeps a minimum width so that small leaves still show it: length 100 gives 3.5,
    // while length 30 would give 1.05 and gets 1.2.
    s.lineStyle(std::fmax(1.2f, len * 0.035f), shade(rgb, 0.3f), 0.8f);
    s.moveTo(0, 0);
    s.curveTo(len * 0.04f, -len * 0.5f, 0, -len * 0.9f);
    // Each height carries a pair of side veins, rising outward by a tenth of the length. The
    // highest pair ends at 0.85 of it, short of the midrib's end at 0.9.
    for (float t : {0.35f, 0.55f, 0.75f}) {
        s.moveTo(0, -len * t);
        s.lineTo(len * 0.16f, -len * (t + 0.1f));
        s.moveTo(0, -len * t);
        s.lineTo(-len * 0.16f, -len * (t + 0.1f));
    }
    s.lineStyle();
}

void drawStar(Shape& s, float r, uint32_t rgb) {
    s.beginFill(rgb);
    // Eleven steps for ten corners: the last one comes back to the first and closes the outline.
    for (int i = 0; i <= 10; ++i) {
        // Starting at -PI/2 puts the first point straight up, since y grows downward. Even steps
        // lie on the outer radius and odd ones at 0.45 of it, 36 degrees further on.
        const float a = -PI / 2 + i * PI / 5, rr = i % 2 ? r * 0.45f : r;
        i == 0 ? s.moveTo(rr * std::cos(a), rr * std::sin(a)) : s.lineTo(rr * std::cos(a), rr * std::sin(a));
    }
    s.endFill();
}

// The lens is centred on the origin and the handle runs to the lower right, so the piece is not
// centred as a whole. student() relies on the handle's end at 0.46 of the size.
void drawMagnifier(Shape& s, float size, uint32_t rim) {
    const float r = size * 0.3f;
    s.lineStyle(size * 0.12f, WOOD);
    // The handle goes first so that the rim covers its inner end, which starts about 1.13 lens
    // radii from the centre.
    s.moveTo(r * 0.8f, r * 0.8f);
    s.lineTo(size * 0.46f, size * 0.46f);
    s.lineStyle(size * 0.085f, rim);
    s.beginFill(0xCFEFFF, 0.5f);
    s.drawCircle(0, 0, r);
    s.endFill();
    s.lineStyle(size * 0.035f, colour::WHITE, 0.9f);
    s.moveTo(-r * 0.55f, -r * 0.15f);
    s.curveTo(-r * 0.5f, -r * 0.5f, -r * 0.15f, -r * 0.55f);
    s.lineStyle();
}

// An icon inside a circle of radius r around the origin.
void drawIcon(Shape& s, Icon icon, float r, uint32_t rgb) {
    // Sizes are fractions of r, so an icon scales with its badge. A case that sets a line style
    // clears it before leaving, because Star and Heart fill without clearing one themselves.
    switch (icon) {
    case Icon::Eye:
        s.lineStyle(r * 0.09f, rgb);
        s.beginFill(colour::WHITE);
        s.moveTo(-r * 0.62f, 0);
        s.curveTo(0, -r * 0.62f, r * 0.62f, 0);
        s.curveTo(0, r * 0.62f, -r * 0.62f, 0);
        s.endFill();
        s.lineStyle();
        s.beginFill(rgb);
        s.drawCircle(0, 0, r * 0.24f);
        s.endFill();
        s.beginFill(colour::INK);
        s.drawCircle(0, 0, r * 0.11f);
        s.endFill();
        s.beginFill(colour::WHITE);
        s.drawCircle(r * 0.08f, -r * 0.08f, r * 0.05f);
        s.endFill();
        break;
    case Icon::Pencil:
        s.lineStyle(r * 0.3f, rgb);
        s.moveTo(-r * 0.28f, r * 0.28f);
        s.lineTo(r * 0.38f, -r * 0.38f);
        s.lineStyle();
        s.beginFill(0xF6D7A7);
        // The base of this wooden tip is centred on (-0.28r, 0.28r), where the thick stroke of the
        // shaft begins, so the two join. The dark lead below shares its outermost point.
        polygon(s, {{-r * 0.4f, r * 0.16f}, {-r * 0.16f, r * 0.4f}, {-r * 0.56f, r * 0.56f}});
        s.endFill();
        s.beginFill(colour::INK);
        polygon(s, {{-r * 0.47f, r * 0.4f}, {-r * 0.4f, r * 0.47f}, {-r * 0.56f, r * 0.56f}});
        s.endFill();
        break;
    case Icon::Report:
        s.lineStyle(r * 0.07f, rgb);
        s.beginFill(colour::WHITE);
        // The extra corner between (0.2r, -0.55r) and (0.4r, -0.35r) makes the cut-off corner of
        // the sheet.
        polygon(s, {{-r * 0.4f, -r * 0.55f},
                    {r * 0.2f, -r * 0.55f},
                    {r * 0.4f, -r * 0.35f},
                    {r * 0.4f, r * 0.55f},
                    {-r * 0.4f, r * 0.55f}});
        s.endFill();
        s.lineStyle(r * 0.07f, rgb);
        for (int i = 0; i < 4; ++i) {
            s.moveTo(-r * 0.24f, -r * 0.22f + i * r * 0.2f);
            // The fourth line stops early, like the end of a paragraph.
            s.lineTo(r * (i == 3 ? 0.05f : 0.24f), -r * 0.22f + i * r * 0.2f);
        }
        s.lineStyle();
        break;
    case Icon::Check:
        s.lineStyle(r * 0.18f, rgb);
        s.moveTo(-r * 0.42f, 0);
        s.lineTo(-r * 0.1f, r * 0.32f);
        s.lineTo(r * 0.46f, -r * 0.36f);
        s.lineStyle();
        break;
    case Icon::Book:
        s.beginFill(rgb);
        // The outline starts at the top of the spine and goes round both pages, the right half
        // mirroring the left. A change to one page's points needs the same change with x negated
        // on the other.
        s.moveTo(0, -r * 0.32f);
        s.curveTo(-r * 0.3f, -r * 0.48f, -r * 0.62f, -r * 0.38f);
        s.lineTo(-r * 0.62f, r * 0.42f);
        s.curveTo(-r * 0.3f, r * 0.32f, 0, r * 0.48f);
        s.curveTo(r * 0.3f, r * 0.32f, r * 0.62f, r * 0.42f);
        s.lineTo(r * 0.62f, -r * 0.38f);
        s.curveTo(r * 0.3f, -r * 0.48f, 0, -r * 0.32f);
        s.endFill();
        s.lineStyle(r * 0.05f, colour::WHITE);
        s.moveTo(0, -r * 0.28f);
        s.lineTo(0, r * 0.42f);
        for (int i = 0; i < 3; ++i) {
            // Both pages get their line in the same pass, dropping slightly toward the spine as
            // the pages' upper edges do.
            const float y = -r * 0.18f + i * r * 0.18f;
            s.moveTo(-r * 0.48f, y);
            s.lineTo(-r * 0.12f, y + r * 0.04f);
            s.moveTo(r * 0.48f, y);
            s.lineTo(r * 0.12f, y + r * 0.04f);
        }
        s.lineStyle();
        break;
    case Icon::Magnifier:
        // At 1.25r the lens has radius 0.375r and the handle ends about 0.81r from the centre,
        // still inside the icon's circle.
        drawMagnifier(s, r * 1.25f, rgb);
        break;
    case Icon::Star:
        drawStar(s, r * 0.62f, rgb);
        break;
    case Icon::Heart:
        s.beginFill(rgb);
        s.moveTo(0, r * 0.5f);
        // The two curves meet in the notch at (0, -0.3r), and the second mirrors the first.
        s.cubicCurveTo(-r * 0.9f, -r * 0.1f, -r * 0.45f, -r * 0.75f, 0, -r * 0.3f);
        s.cubicCurveTo(r * 0.45f, -r * 0.75f, r * 0.9f, -r * 0.1f, 0, r * 0.5f);
        s.endFill();
        break;
    case Icon::Leaf:
        drawLeaf(s, r * 1.1f, rgb);
        break;
    }
}

ShapePtr iconShape(Icon icon, float r, uint32_t rgb) {
    auto s = artShape();
    drawIcon(*s, icon, r, rgb);
    if (icon == Icon::Leaf) // the leaf grows from its stem: stand it in the middle
        s->setY(r * 0.55f);
    return s;
}

// The foot of the trunk is at the origin, so a tree is placed by the ground it stands on. Its
// crown reaches 1.14 times `size` above that.
ShapePtr tree(float size) {
    auto s = artShape();
    s->beginFill(0x7A5234);
    s->drawRoundRect(-size * 0.07f, -size * 0.55f, size * 0.14f, size * 0.55f, size * 0.05f);
    s->endFill();
    const uint32_t canopy = 0x5E9E69;
    for (auto [x, y, r] : {std::tuple{-0.25f, -0.62f, 0.26f}, {0.25f, -0.62f, 0.26f}, {0.0f, -0.8f, 0.34f}}) {
        // The two lower crowns have radius 0.26 and come out a little darker; the top one, 0.34,
        // keeps the plain colour and is drawn last, over both.
        s->beginFill(r > 0.3f ? canopy : shade(canopy, 0.08f));
        s->drawCircle(x * size, y * size, r * size);
        s->endFill();
    }
    return s;
}

} // namespace

// The shapes drawn here all start from this function, so a change to the raster setting reaches
// the whole art.
ShapePtr artShape() {
    auto s = std::make_shared<Shape>();
    s->setRasterScale(1);
    return s;
}

// Children take no mouse events of their own, so a group behaves as one piece under the pointer.
ContainerPtr artGroup() {
    auto g = std::make_shared<Container>();
    g->setMouseChildren(false);
    return g;
}

namespace {

// Width and default format go in before the text so that it is laid out with them. `wrap` switches
// word wrap and multiple lines together: text() wraps at the given width, typedLine() stays on one
// line.
std::shared_ptr<TextField> field(const TextArt& t, bool wrap) {
    auto f = std::make_shared<TextField>();
    f->setSelectable(false);
    f->setMouseEnabled(false);
    f->setMouseWheelEnabled(false);
    f->setWordWrap(wrap);
    f->setMultiline(wrap);
    TextFormat format;
    format.size = t.size;
    format.bold = t.bold;
    format.colour = t.colour;
    format.align = t.centred ? TextAlign::CENTER : TextAlign::LEFT;
    format.leading = t.leading;
    f->setDefaultTextFormat(format);
    f->setBoxWidth(t.width);
    f->setText(t.text);
    f->setAutoSize(t.centred ? AutoSize::CENTER : AutoSize::LEFT);
    f->setRasterScale(1);
    return f;
}

} // namespace

ContainerPtr text(const TextArt& t) {
    auto f = field(t, true);
    auto g = artGroup();
    // The height is read after the text has been laid out. Centring on it means a block that wraps
    // to more lines grows equally up and down from the origin.
    add(*g, f, -t.width / 2, -f->boxHeight() / 2);
    return g;
}

TypedLine typedLine(const TextArt& t) {
    auto f = field(t, false);
    // With auto-size off, the width set next stays as given, whatever the length of the text.
    f->setAutoSize(AutoSize::NONE);
    f->setBoxWidth(t.width);
    TypedLine line;
    line.object = artGroup();
    line.height = f->boxHeight();
    // The line starts at x = 0 rather than being centred, so the character ends measured below
    // also hold in the group's coordinates.
    add(*line.object, f, 0, -line.height / 2);
    for (int i = 0; i < f->length(); ++i) {
        Rect r = f->charBoundaries(i);
        // Entry i is the right edge of character i: one at x 20 with width 8 gives 28. Empty text
        // leaves the list empty.
        line.charEnds.push_back(r.x + r.width);
    }
    return line;
}

ShapePtr sky(Sky kind) {
    auto s = artShape();
    // Dusk needs a third colour stop a little below the middle, which the two-colour helper does
    // not offer.
    if (kind == Sky::Dusk)
        s->beginGradientFill(Gradient::linear(
            {0, 0}, {0, H}, {{0, colour::DUSK_TOP}, {0.55f, 0xFBD3A4}, {1, colour::DUSK_BOTTOM}}));
    else
        verticalGradient(*s, 0, H, colour::SKY_TOP, colour::SKY_BOTTOM);
    s->drawRect(0, 0, W, H);
    s->endFill();
    return s;
}

// `alpha` belongs to the fill and is separate from the alpha that timeline keys give the piece.
// The closing curtain is faded through its keys.
ShapePtr solid(uint32_t rgb, float alpha) {
    auto s = artShape();
    s->beginFill(rgb, alpha);
    s->drawRect(0, 0, W, H);
    s->endFill();
    return s;
}

// Fills from a wavy crest line down to the bottom of the stage. `phase` shifts the wave, so layers
// with different phases do not run parallel.
ShapePtr hills(uint32_t rgb, float top, float phase) {
    auto s = artShape();
    verticalGradient(*s, top, H, rgb, shade(rgb, 0.14f));
    constexpr int CRESTS = 5;
    // Gives a y between `top` and `top` + 70, where larger is lower. For top 440 and phase 0.6 the
    // first point is at about 495.
    auto heightAt = [&](int k) { return top + 70 * (0.5f + 0.5f * std::sin(phase + k * 1.9f)); };
    const float step = W / CRESTS;
    s->moveTo(0, heightAt(0));
    for (int k = 0; k < CRESTS; ++k) {
        const float x0 = k * step, y0 = heightAt(k), y1 = heightAt(k + 1);
        // Each control point shares the y of its nearer end, so the curve is level at every join
        // and the segments meet without a kink.
        s->cubicCurveTo(x0 + step * 0.45f, y0, x0 + step * 0.55f, y1, x0 + step, y1);
    }
    s->lineTo(W, H);
    s->lineTo(0, H);
    s->endFill();
    return s;
}

ShapePtr grass() {
    auto s = artShape();
    verticalGradient(*s, 660, H, 0x5DAE62, colour::GRASS);
    s->moveTo(0, 692);
    for (int i = 0; i < 110; ++i) {
        // Blade heights run from 18 to just under 40 and the lean from -3 to just under 3. The
        // offset of 500 takes the lean from other jitter values, so it does not follow the height.
        const float x = i * (W / 110), h = 18 + 22 * jitter(i), lean = 6 * (jitter(i + 500) - 0.5f);
        s->curveTo(x + 3, 690 - h * 0.5f, x + 5 + lean, 690 - h);
        // The blade comes down exactly where the next one starts, which keeps the 110 blades one
        // unbroken edge that the corners below can close.
        s->curveTo(x + 7, 690 - h * 0.4f, x + W / 110, 692);
    }
    s->lineTo(W, H);
    s->lineTo(0, H);
    s->endFill();
    const uint32_t petals[] = {0xF59AB5, 0xFFFFFF, 0xF7D154};
    for (int i = 0; i < 14; ++i) {
        // Flowers are 90 apart and shift right by less than 30, so neighbours stay more than 60
        // apart and cannot overlap: petals reach only 8.1 from the centre.
        const float x = 40 + i * 90 + 30 * jitter(i + 90), y = 700 + 10 * jitter(i + 40);
        const uint32_t p = petals[i % 3];
        for (int k = 0; k < 5; ++k) {
            const float a = k * 2 * PI / 5;
            // Every petal is a fill of its own, as neighbours overlap: their centres are about 5.3
            // apart with a radius of 3.6.
            s->beginFill(p);
            s->drawCircle(x + 4.5f * std::cos(a), y + 4.5f * std::sin(a), 3.6f);
            s->endFill();
        }
        s->beginFill(0xF2A93B);
        s->drawCircle(x, y, 2.6f);
        s->endFill();
    }
    return s;
}

// The order of the add calls is the depth: sky, sun and clouds, far hills, trees, nearer hills,
// grass. The trees stand before the far hills, and the nearer hills cover whatever reaches below
// their crest.
ContainerPtr landscape(Sky kind) {
    auto g = artGroup();
    add(*g, sky(kind));
    // Dusk has neither sun nor clouds; its hills below also take their own tints.
    if (kind == Sky::Day) {
        add(*g, sun(52), 1070, 140);
        add(*g, cloud(170), 240, 120);
        add(*g, cloud(120), 930, 90);
    }
    add(*g, hills(kind == Sky::Dusk ? 0xC9D9B0 : colour::HILL_FAR, 440, 0.6f));
    for (auto [x, size] : {std::pair{150.0f, 150.0f}, {590.0f, 120.0f}, {1130.0f, 160.0f}})
        add(*g, tree(size), x, 540);
    add(*g, hills(kind == Sky::Dusk ? 0x9BBF88 : colour::HILL_MID, 520, 2.4f));
    add(*g, grass());
    return g;
}

// The glow reaches 2.2 radii and fades to nothing. The solid disc ends at 1/2.2, about 0.45 of the
// glow, which is where the middle stop lies, so only the faint outer part shows around it.
ShapePtr sun(float radius) {
    auto s = artShape();
    s->beginGradientFill(Gradient::radial(
        {0, 0}, radius * 2.2f, {{0, 0xFFF4C2, 0.85f}, {0.45f, 0xFFF4C2, 0.35f}, {1, 0xFFF4C2, 0}}));
    s->drawCircle(0, 0, radius * 2.2f);
    s->endFill();
    s->beginFill(0xFFE58F);
    s->drawCircle(0, 0, radius);
    s->endFill();
    return s;
}

ShapePtr cloud(float width) {
    auto s = artShape();
    const float h = width * 0.42f;
    // This tinted slab reaches down to 0.35h and the white one drawn last only to 0.26h, so a thin
    // shaded strip remains where the puffs do not cover it.
    s->beginFill(0xEAF4FA);
    s->drawRoundRect(-width / 2, -h * 0.05f, width, h * 0.4f, h * 0.4f);
    s->endFill();
    for (auto [x, y, r] :
         {std::tuple{-0.24f, -0.02f, 0.19f}, {0.04f, -0.16f, 0.26f}, {0.28f, 0.02f, 0.17f}}) {
        s->beginFill(colour::WHITE);
        // All three factors, y included, are fractions of the width, not of h.
        s->drawCircle(x * width, y * width, r * width);
        s->endFill();
    }
    s->beginFill(colour::WHITE);
    s->drawRoundRect(-width * 0.44f, -h * 0.1f, width * 0.88f, h * 0.36f, h * 0.36f);
    s->endFill();
    return s;
}

ShapePtr leaf(float length, uint32_t rgb) {
    auto s = artShape();
    drawLeaf(*s, length, rgb);
    return s;
}

ContainerPtr leafSpray(float length, float dirX, float dirY) {
    auto g = artGroup();
    // The angle is measured clockwise from straight up, the way leaf() points: direction (0, -1)
    // gives 0, (1, 0) gives 90 and (0, 1) gives 180. The length of the direction has no effect.
    const float base = std::atan2(dirX, -dirY) * 180 / PI;
    const uint32_t tones[] = {colour::LEAF, 0x4E9A45, colour::LEAF_LIGHT, colour::LEAF, 0x3F8A3F};
    const float spread[] = {-52, -26, 0, 26, 52};
    const float sizes[] = {0.72f, 0.9f, 1.0f, 0.86f, 0.7f};
    // The three arrays are read in step, so a further leaf needs an entry in each as well as a
    // higher count. The stems all sit on the origin.
    for (int i = 0; i < 5; ++i)
        add(*g, leaf(length * sizes[i], tones[i]), 0, 0, base + spread[i]);
    return g;
}

ShapePtr sparkle(float size, uint32_t rgb) {
    auto s = artShape();
    s->beginFill(rgb);
    s->moveTo(0, -size);
    // The control points lie close to the centre, which pulls the four sides inward and leaves
    // narrow points at distance `size`.
    s->curveTo(size * 0.12f, -size * 0.12f, size, 0);
    s->curveTo(size * 0.12f, size * 0.12f, 0, size);
    s->curveTo(-size * 0.12f, size * 0.12f, -size, 0);
    s->curveTo(-size * 0.12f, -size * 0.12f, 0, -size);
    s->endFill();
    s->beginFill(colour::WHITE, 0.9f);
    s->drawCircle(0, 0, size * 0.16f);
    s->endFill();
    return s;
}

ShapePtr magnifier(float size, uint32_t rim) {
    auto s = artShape();
    drawMagnifier(*s, size, rim);
    return s;
}

ContainerPtr emblem(float radius) {
    auto g = artGroup();
    auto disc = artShape();
    disc->beginFill(0x000000, 0.12f);
    // The shadow is slightly larger than the disc and set lower, so it shows mainly along the
    // bottom edge.
    disc->drawCircle(0, radius * 0.08f, radius * 1.02f);
    disc->endFill();
    // The gradient's centre is moved to the upper left, which makes the disc look lit from there.
    disc->beginGradientFill(Gradient::radial({-radius * 0.3f, -radius * 0.35f}, radius * 1.5f,
                                             {{0, 0x52C082}, {1, colour::DEEP_GREEN}}));
    disc->drawCircle(0, 0, radius);
    disc->endFill();
    disc->lineStyle(radius * 0.06f, colour::WHITE, 0.95f);
    disc->drawCircle(0, 0, radius * 0.86f);
    disc->lineStyle();
    add(*g, disc);
    add(*g, leaf(radius * 1.05f, colour::LEAF_LIGHT), -radius * 0.18f, radius * 0.52f, -28);
    add(*g, magnifier(radius * 0.95f, colour::WHITE), radius * 0.12f, -radius * 0.08f);
    return g;
}

ContainerPtr iconBadge(Icon icon, float radius, uint32_t rgb) {
    auto g = artGroup();
    auto disc = artShape();
    disc->beginFill(colour::WHITE);
    disc->drawCircle(0, 0, radius);
    disc->endFill();
    // The negative amount lightens the icon's colour by more than half for the ring. Its outer
    // edge is at 0.96 of the radius, within the white disc.
    disc->lineStyle(radius * 0.08f, shade(rgb, -0.55f));
    disc->drawCircle(0, 0, radius * 0.92f);
    add(*g, disc);
    add(*g, iconShape(icon, radius * 0.78f, rgb));
    return g;
}

ContainerPtr numberBadge(int number, float radius, uint32_t rgb) {
    auto g = artGroup();
    auto disc = artShape();
    disc->beginGradientFill(Gradient::linear({0, -radius}, {0, radius}, {{0, shade(rgb, -0.2f)}, {1, rgb}}));
    disc->drawCircle(0, 0, radius);
    disc->endFill();
    disc->lineStyle(radius * 0.1f, colour::WHITE, 0.9f);
    disc->drawCircle(0, 0, radius * 0.88f);
    add(*g, disc);
    // The box is as wide as the badge, so a number too wide for it wraps to a second line. Radius
    // 30 gives text of size 31.5 in a width of 60.
    add(*g, text({std::to_string(number), radius * 1.05f, colour::WHITE, radius * 2, true}));
    return g;
}

ContainerPtr checkBadge(float radius) {
    auto g = artGroup();
    auto disc = artShape();
    disc->beginFill(0x3BAA5C);
    disc->drawCircle(0, 0, radius);
    disc->endFill();
    disc->lineStyle(radius * 0.1f, colour::WHITE);
    disc->drawCircle(0, 0, radius * 0.86f);
    add(*g, disc);
    add(*g, iconShape(Icon::Check, radius * 0.9f, colour::WHITE));
    return g;
}

ShapePtr panel(const PanelArt& p) {
    auto s = artShape();
    // drawRoundRect takes the corner's diameter, hence twice the radius. The literal corner values
    // passed to it elsewhere are diameters too.
    const float x = -p.width / 2, y = -p.height / 2, corner = p.radius * 2;
    s->beginFill(0x000000, 0.12f);
    s->drawRoundRect(x + 2, y + 7, p.width, p.height, corner);
    s->endFill();
    // A width of 0 or less means no outline. The shadow is already drawn by now, so it never gets
    // one.
    if (p.lineWidth > 0)
        s->lineStyle(p.lineWidth, p.line);
    s->beginFill(p.fill, p.fillAlpha);
    s->drawRoundRect(x, y, p.width, p.height, corner);
    s->endFill();
    s->lineStyle();
    return s;
}

// Panel and words are both centred on the origin, but their widths are independent: the caller
// keeps the text's width below the panel's.
ContainerPtr caption(const TextArt& words, const PanelArt& back) {
    auto g = artGroup();
    add(*g, panel(back));
    add(*g, text(words));
    return g;
}

ContainerPtr plaque(const std::string& words, float width, float height, float textSize) {
    auto g = artGroup();
    auto s = artShape();
    const float x = -width / 2, y = -height / 2;
    s->beginFill(0x000000, 0.14f);
    s->drawRoundRect(x + 2, y + 6, width, height, height * 0.55f);
    s->endFill();
    s->lineStyle(4, colour::GOLD);
    verticalGradient(*s, y, y + height, 0x3A9466, 0x1C5A3C);
    s->drawRoundRect(x, y, width, height, height * 0.55f);
    s->endFill();
    s->lineStyle();
    add(*g, s);
    // The turn of -120 points the leaf outward and down, and the other end mirrors it. At 400 by
    // 80 its stem is at x -166.4, clear of the text box, which spans -140 to 140.
    add(*g, leaf(height * 0.42f, colour::AMBER), x + height * 0.42f, 0, -120);
    add(*g, leaf(height * 0.42f, colour::AMBER), -x - height * 0.42f, 0, 120);
    add(*g, text({words, textSize, colour::WHITE, width - height * 1.5f, true}));
    return g;
}

ContainerPtr iconCard(const std::string& label, Icon icon, uint32_t rgb, float width, float height) {
    auto g = artGroup();
    auto s = artShape();
    const float x = -width / 2, y = -height / 2;
    s->beginFill(0x000000, 0.14f);
    s->drawRoundRect(x + 2, y + 7, width, height, 36);
    s->endFill();
    s->lineStyle(4, colour::WHITE);
    verticalGradient(*s, y, y + height, shade(rgb, -0.25f), shade(rgb, 0.08f));
    s->drawRoundRect(x, y, width, height, 36);
    s->endFill();
    add(*g, s);
    add(*g, iconBadge(icon, height * 0.24f, rgb), 0, -height * 0.16f);
    // The label wraps at 8 inside each edge and grows both ways from this centre, so a long one
    // runs up toward the badge.
    add(*g, text({label, height * 0.2f, colour::WHITE, width - 16, true}), 0, height * 0.29f);
    return g;
}

ContainerPtr drawnButton(const std::string& label, Icon icon, uint32_t rgb, float width, float height) {
    auto g = artGroup();
    auto s = artShape();
    const float x = -width / 2, y = -height / 2;
    // This darker copy, 6 lower, stays visible under the face as the button's raised edge.
    s->beginFill(shade(rgb, 0.3f));
    s->drawRoundRect(x, y + 6, width, height, height);
    s->endFill();
    verticalGradient(*s, y, y + height, shade(rgb, -0.2f), rgb);
    s->drawRoundRect(x, y, width, height, height);
    s->endFill();
    add(*g, s);
    add(*g, iconBadge(icon, height * 0.36f, rgb), x + height * 0.52f, 0);
    // The shift to the right makes room for the badge. At 240 by 60 the badge ends at x -67.2 and
    // the label's box runs from -60 to 114.
    add(*g, text({label, height * 0.34f, colour::WHITE, width - height * 1.1f, true}), height * 0.45f, 0);
    return g;
}

// The origin is the middle of the left end, so scaling along x lengthens the bar to the right
// while that end stays put.
ShapePtr bar(float width, float height, uint32_t rgb, float alpha) {
    auto s = artShape();
    s->beginFill(rgb, alpha);
    s->drawRoundRect(0, -height / 2, width, height, height);
    s->endFill();
    return s;
}

ShapePtr arrow(float length, uint32_t rgb) {
    auto s = artShape();
    s->lineStyle(7, rgb);
    s->moveTo(-length / 2, 0);
    // The shaft stops 14 before the tip and the head begins 18 before it. The overlap of 4 hides
    // the joint, and the thick line never shows beyond the point.
    s->lineTo(length / 2 - 14, 0);
    s->lineStyle();
    s->beginFill(rgb);
    polygon(*s, {{length / 2 - 18, -12}, {length / 2, 0}, {length / 2 - 18, 12}});
    s->endFill();
    return s;
}

namespace {

// Coordinates are those of student(), with the feet at y 0 and up negative. The neck comes first
// so that the head covers its top.
void drawHead(Shape& s, const StudentLook& look) {
    s.beginFill(SKIN);
    s.drawRect(-8, -222, 16, 18);
    s.endFill();
    if (look.girl) {
        s.lineStyle(2, 0xDCE1E4);
        s.beginFill(HIJAB);
        s.moveTo(-38, -252);
        s.cubicCurveTo(-40, -300, 40, -300, 38, -252);
        s.lineTo(44, -206);
        s.curveTo(0, -190, -44, -206);
        s.lineTo(-38, -252);
        s.endFill();
        s.lineStyle();
        s.beginFill(SKIN);
        // The face is laid over the white cloth, which is left showing as a frame around it.
        s.drawEllipse(-26, -272, 52, 56);
        s.endFill();
    } else {
        s.beginFill(SKIN);
        // The ears precede the head, which hides their inner halves; the hair then goes over both.
        s.drawCircle(-31, -244, 7);
        s.drawCircle(31, -244, 7);
        s.endFill();
        s.beginFill(SKIN);
        s.drawCircle(0, -246, 31);
        s.endFill();
        s.beginFill(HAIR);
        s.moveTo(-32, -248);
        s.cubicCurveTo(-36, -292, 36, -292, 32, -248);
        s.curveTo(22, -266, 0, -264);
        s.curveTo(-20, -262, -32, -248);
        s.endFill();
    }
    // From here on both heads share the features, so either face has to keep its place for eyes,
    // cheeks and mouth to fit.
    s.beginFill(0x2B2B2B);
    s.drawCircle(-11, -244, 3.4f);
    s.drawCircle(11, -244, 3.4f);
    s.endFill();
    s.beginFill(0xF08C8C, 0.35f);
    s.drawCircle(-18, -233, 5);
    s.endFill();
    s.beginFill(0xF08C8C, 0.35f);
    s.drawCircle(18, -233, 5);
    s.endFill();
    s.lineStyle(2.4f, 0x8A4B3A);
    s.moveTo(-9, -231);
    s.curveTo(0, -223, 9, -231);
    s.lineStyle();
}

// A hanging arm from the shoulder on side `side` (-1: the viewer's left), as arm() hangs.
void drawHangingArm(Shape& s, const StudentLook& look, float side) {
    // Sleeve and forearm lie where those of arm() fall when it is turned by 180 about a shoulder
    // at y -200. Changing one without the other makes a student's two arms differ.
    const float x = side * 44;
    s.beginFill(look.shirt);
    s.lineStyle(2, 0xD5DADF);
    s.drawRoundRect(x - 9, -204, 18, 44, 14);
    s.endFill();
    s.lineStyle();
    s.beginFill(SKIN);
    s.drawRoundRect(x - 7, -166, 14, 42, 12);
    s.endFill();
    s.beginFill(SKIN);
    s.drawCircle(x, -122, 8.5f);
    s.endFill();
}

} // namespace

// Stands on the origin, the middle of the ground shadow. Later parts hide the joints of earlier
// ones: legs, shoes, skirt, shirt, arms, head and last the thing held.
ContainerPtr student(const StudentLook& look) {
    auto g = artGroup();
    auto s = artShape();
    s->beginFill(0x000000, 0.16f);
    s->drawEllipse(-52, -9, 104, 18);
    s->endFill();
    if (look.girl) {
        s->beginFill(SKIN);
        // The legs start at -66 and the skirt, drawn later, ends at -60, so no gap opens between
        // them.
        s->drawRect(-21, -66, 14, 56);
        s->drawRect(7, -66, 14, 56);
        s->endFill();
    } else {
        s->beginFill(look.bottom);
        s->drawRoundRect(-26, -132, 24, 124, 8);
        s->endFill();
        s->beginFill(look.bottom);
        s->drawRoundRect(2, -132, 24, 124, 8);
        s->endFill();
    }
    s->beginFill(SHOE);
    s->drawRoundRect(-31, -16, 28, 14, 10);
    s->endFill();
    s->beginFill(SHOE);
    s->drawRoundRect(3, -16, 28, 14, 10);
    s->endFill();
    if (look.girl) {
        s->beginFill(look.bottom);
        polygon(*s, {{-34, -142}, {34, -142}, {48, -60}, {-48, -60}});
        s->endFill();
    }
    // The shirt, and its collar.
    s->lineStyle(2, 0xD5DADF);
    s->beginFill(look.shirt);
    // The lengths reach over the lower garment: 78 ends at -132, 10 below the skirt's top, and 90
    // ends at -120, 12 below the top of the trousers.
    s->drawRoundRect(-37, -210, 74, look.girl ? 78 : 90, 22);
    s->endFill();
    s->lineStyle(2, 0xC4CBD2);
    s->moveTo(-10, -208);
    s->lineTo(0, -194);
    s->lineTo(10, -208);
    s->lineStyle();
    if (!look.girl) {
        s->beginFill(0x6F7F95);
        polygon(*s, {{-4, -196}, {4, -196}, {6, -160}, {0, -152}, {-6, -160}});
        s->endFill();
    }
    // A greeting draws both arms whatever wavesArm and `holds` say, so an arm() piece beside it
    // would be a third.
    if (look.greeting) {
        // Both forearms meet before the chest, hands together.
        for (float side : {-1.0f, 1.0f}) {
            // The limbs are thick strokes, a sleeve of 17 and a forearm of 13, mirrored by `side`.
            s->lineStyle(17, look.shirt);
            s->moveTo(side * 40, -198);
            s->lineTo(side * 30, -160);
            s->lineStyle(13, SKIN);
            s->moveTo(side * 28, -158);
            s->lineTo(side * 6, -176);
        }
        s->lineStyle();
        s->beginFill(SKIN);
        s->drawEllipse(-9, -196, 18, 30);
        s->endFill();
    } else {
        // A waving student gets no arm on the viewer's left, because arm() is placed there as a
        // separate piece that can turn.
        if (!look.wavesArm)
            drawHangingArm(*s, look, -1);
        if (look.holds == StudentLook::Holds::Nothing)
            drawHangingArm(*s, look, 1);
    }
    drawHead(*s, look);
    add(*g, s);
    if (look.holds == StudentLook::Holds::Book) {
        // The book is a shape of its own so that it can be tilted as a whole, together with the
        // hand that is drawn last, over its edge.
        auto book = artShape();
        book->beginFill(colour::BLUE);
        book->drawRoundRect(0, 0, 40, 52, 6);
        book->endFill();
        book->beginFill(colour::WHITE);
        book->drawRect(6, 6, 30, 40);
        book->endFill();
        book->lineStyle(2, colour::BLUE, 0.6f);
        for (int i = 0; i < 4; ++i) {
            book->moveTo(10, 14 + i * 8);
            book->lineTo(32, 14 + i * 8);
        }
        book->lineStyle();
        book->beginFill(SKIN);
        book->drawCircle(4, 40, 8.5f);
        book->endFill();
        add(*g, book, 18, -178, -8);
    } else if (look.holds == StudentLook::Holds::Magnifier) {
        auto hand = artShape();
        hand->beginFill(look.shirt);
        hand->lineStyle(2, 0xD5DADF);
        hand->drawRoundRect(35, -204, 18, 40, 14);
        hand->endFill();
        hand->lineStyle(13, SKIN);
        hand->moveTo(46, -166);
        // The hand ends at (60, -196), the point the magnifier's handle must meet.
        hand->lineTo(60, -196);
        hand->lineStyle();
        add(*g, hand);
        // The quarter turn takes the handle's end from (32.2, 32.2) to (-32.2, 32.2), which from
        // (92, -228) lands at (59.8, -195.8), in the hand. A new size or position has to keep that
        // match.
        add(*g, magnifier(70, colour::DEEP_GREEN), 92, -228, 90);
    }
    return g;
}

// Drawn pointing up from the shoulder at the origin, so the timeline's rotation turns it about the
// shoulder.
ShapePtr arm(const StudentLook& look) {
    auto s = artShape();
    s->lineStyle(2, 0xD5DADF);
    s->beginFill(look.shirt);
    // The sleeve reaches 4 past the pivot, which keeps the joint covered while the arm turns.
    s->drawRoundRect(-9, -40, 18, 44, 14);
    s->endFill();
    s->lineStyle();
    s->beginFill(SKIN);
    s->drawRoundRect(-7, -76, 14, 42, 12);
    s->endFill();
    s->beginFill(SKIN);
    s->drawCircle(0, -80, 9);
    s->endFill();
    return s;
}

} // namespace velunta::opening
