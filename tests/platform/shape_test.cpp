#include "RenderFixture.h"
#include "platform/display/Shape.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

class ShapeTest : public RenderFixture {
protected:
    ShapePtr add() {
        auto s = std::make_shared<Shape>();
        stage->addChild(s);
        return s;
    }
};

const Rgb WHITE { 255, 255, 255 };
const Rgb RED { 255, 0, 0 };
const Rgb BLUE { 0, 0, 255 };

TEST_F(ShapeTest, FilledRectangleCoversExactlyItsArea) {
    auto s = add();
    s->beginFill(0xFF0000);
    s->drawRect(100, 50, 200, 40);
    s->endFill();
    draw();
    EXPECT_TRUE(near(100, 50, RED));
    EXPECT_TRUE(near(299, 89, RED));
    EXPECT_TRUE(near(99, 60, WHITE));
    EXPECT_TRUE(near(300, 60, WHITE));
    EXPECT_TRUE(near(150, 90, WHITE));
    Rect b = s->contentBounds();
    EXPECT_FLOAT_EQ(b.x, 100);
    EXPECT_FLOAT_EQ(b.width, 200);
    EXPECT_FLOAT_EQ(b.height, 40);
}

TEST_F(ShapeTest, OutlineIsDrawnOverTheFillAndCountsInTheBounds) {
    auto s = add();
    s->lineStyle(4, 0x0000FF);
    s->beginFill(0xFF0000);
    s->drawRect(100, 100, 100, 100);
    s->endFill();
    draw();
    EXPECT_TRUE(near(150, 150, RED));
    EXPECT_TRUE(near(150, 100, BLUE));  // on the edge
    EXPECT_TRUE(near(150, 98, BLUE));   // half the stroke lies outside
    EXPECT_TRUE(near(150, 96, WHITE));
    Rect b = s->contentBounds();
    EXPECT_FLOAT_EQ(b.x, 98);
    EXPECT_FLOAT_EQ(b.y, 98);
    EXPECT_FLOAT_EQ(b.width, 104);
    EXPECT_FLOAT_EQ(b.height, 104);
}

TEST_F(ShapeTest, RoundRectWithEllipseAsHighAsItHasFullyRoundedEnds) {
    // A 200 x 20 bar with fully rounded ends: at the very tip only the middle row is covered.
    auto s = add();
    s->beginFill(0xFF0000);
    s->drawRoundRect(100, 100, 200, 20, 20);
    s->endFill();
    // A larger ellipse than the height is the same pill.
    auto t = add();
    t->beginFill(0xFF0000);
    t->drawRoundRect(100, 200, 200, 20, 60, 60);
    t->endFill();
    draw();
    for (int y0 : { 100, 200 }) {
        EXPECT_TRUE(near(101, y0 + 10, RED, 60)) << y0;   // the tip of the round end, mid height
        EXPECT_TRUE(near(101, y0 + 1, WHITE, 10)) << y0;  // its corner is empty
        EXPECT_TRUE(near(298, y0 + 1, WHITE, 10)) << y0;
        EXPECT_TRUE(near(200, y0 + 1, RED, 10)) << y0;    // the straight middle is full height
        EXPECT_TRUE(near(200, y0 + 18, RED, 10)) << y0;
        EXPECT_TRUE(near(110, y0 + 10, RED)) << y0;
    }
}

TEST_F(ShapeTest, SmallCornerEllipseRoundsOnlyTheCorners) {
    auto s = add();
    s->beginFill(0x0000FF);
    s->drawRoundRect(100, 100, 100, 100, 20);
    s->endFill();
    draw();
    EXPECT_TRUE(near(100, 100, WHITE, 10)); // corner cut
    EXPECT_TRUE(near(100, 150, BLUE, 10));  // edge straight
    EXPECT_TRUE(near(150, 100, BLUE, 10));
    EXPECT_TRUE(near(103, 103, BLUE, 120)); // on the arc: partly covered
}

TEST_F(ShapeTest, CircleAndEllipseAreRoundAndAntiAliased) {
    auto s = add();
    s->beginFill(0xFF0000);
    s->drawCircle(200, 200, 50);
    s->drawEllipse(400, 100, 200, 50);
    s->endFill();
    draw();
    EXPECT_TRUE(near(200, 200, RED));
    EXPECT_TRUE(near(200, 152, RED));
    EXPECT_TRUE(near(160, 160, WHITE)); // outside the circle, inside its box
    EXPECT_TRUE(near(500, 125, RED));
    EXPECT_TRUE(near(405, 105, WHITE));
    // Somewhere along the rim (on the diagonal) a pixel is only partly covered.
    bool partial = false;
    for (int d = 30; d <= 40; ++d) {
        Rgb p = at(200 + d, 200 + d);
        partial |= p.g > 20 && p.g < 235;
    }
    EXPECT_TRUE(partial);
}

TEST_F(ShapeTest, CircleInsideCircleInOneFillLeavesARing) {
    auto s = add();
    s->beginFill(0xFF0000);
    s->drawCircle(200, 200, 50);
    s->drawCircle(200, 200, 25);
    s->endFill();
    draw();
    EXPECT_TRUE(near(200, 200, WHITE));
    EXPECT_TRUE(near(200, 160, RED));
}

TEST_F(ShapeTest, LinesAndClosedPolygonFill) {
    auto s = add();
    s->lineStyle(2, 0x0000FF);
    s->moveTo(100, 300);
    s->lineTo(300, 300);
    s->lineStyle();
    s->beginFill(0xFF0000);
    s->moveTo(400, 400);
    s->lineTo(500, 400);
    s->lineTo(500, 500); // closed back to the start for the fill
    s->endFill();
    draw();
    EXPECT_TRUE(near(200, 300, BLUE, 10));
    EXPECT_TRUE(near(200, 305, WHITE));
    EXPECT_TRUE(near(490, 420, RED));
    EXPECT_TRUE(near(420, 490, WHITE));
    Rect b = s->contentBounds();
    EXPECT_FLOAT_EQ(b.x, 99);
    EXPECT_FLOAT_EQ(b.y, 299);
    EXPECT_FLOAT_EQ(b.right(), 500);
    EXPECT_FLOAT_EQ(b.bottom(), 500);
}

struct AlphaCase {
    float fillAlpha, objectAlpha;
    Rgb want;
};

TEST_F(ShapeTest, FillAlphaMultipliesUnderObjectAlpha) {
    const AlphaCase cases[] = {
        { 1, 1, { 255, 0, 0 } },
        { 0.5f, 1, { 255, 128, 128 } },
        { 1, 0.5f, { 255, 128, 128 } },
        { 0.5f, 0.5f, { 255, 191, 191 } },
        { 0, 1, { 255, 255, 255 } },
    };
    int x = 0;
    for (auto& c : cases) {
        auto s = add();
        s->beginFill(0xFF0000, c.fillAlpha);
        s->drawRect(0, 0, 20, 20);
        s->setX(static_cast<float>(x));
        s->setAlpha(c.objectAlpha);
        x += 30;
    }
    draw();
    x = 0;
    for (auto& c : cases) {
        EXPECT_TRUE(near(x + 10, 10, c.want, 4)) << c.fillAlpha << " x " << c.objectAlpha;
        x += 30;
    }
}

TEST_F(ShapeTest, RasterIsRemadeOnlyWhenCommandsChange) {
    auto s = add();
    s->beginFill(0xFF0000);
    s->drawRect(0, 0, 20, 20);
    draw();
    EXPECT_TRUE(near(10, 10, RED));
    s->setX(100); // moved: same raster, new place
    draw();
    EXPECT_TRUE(near(110, 10, RED));
    EXPECT_TRUE(near(10, 10, WHITE));
    s->clear();
    s->beginFill(0x0000FF);
    s->drawRect(0, 0, 40, 40);
    draw();
    EXPECT_TRUE(near(135, 35, BLUE));
    s->clear();
    draw();
    EXPECT_TRUE(near(110, 10, WHITE));
    EXPECT_TRUE(s->contentBounds().isEmpty());
}

TEST_F(ShapeTest, EnlargedShapeStaysSharp) {
    // Drawn at four times its size, a rectangle's edge is still a hard step, not a blur.
    auto s = add();
    s->beginFill(0xFF0000);
    s->drawRect(0, 0, 20, 20);
    s->setScale(4);
    s->setX(100);
    draw();
    EXPECT_TRUE(near(178, 40, RED, 3));
    EXPECT_TRUE(near(181, 40, WHITE, 3));
}

TEST_F(ShapeTest, LinearAndRadialGradientsRunThroughTheirStops) {
    auto bar = add();
    bar->beginGradientFill(Gradient::linear({ 100, 0 }, { 300, 0 }, { { 0, 0xFF0000 }, { 1, 0x0000FF } }));
    bar->drawRect(50, 50, 300, 40); // beyond the ends the end colours go on
    bar->endFill();
    auto disc = add();
    disc->beginGradientFill(Gradient::radial({ 600, 300 }, 100, { { 0, 0xFFFFFF }, { 0.5f, 0x00FF00 }, { 1, 0x00FF00, 0 } }));
    disc->drawCircle(600, 300, 100);
    disc->endFill();
    auto none = add();
    none->beginGradientFill(Gradient::linear({ 0, 0 }, { 10, 0 }, {})); // no stops: no fill
    none->drawRect(900, 50, 50, 50);
    draw();
    EXPECT_TRUE(near(60, 70, RED));
    EXPECT_TRUE(near(101, 70, RED, 6));
    EXPECT_TRUE(near(200, 70, Rgb { 128, 0, 127 }, 6));
    EXPECT_TRUE(near(299, 70, BLUE, 6));
    EXPECT_TRUE(near(340, 70, BLUE));
    EXPECT_TRUE(near(600, 300, WHITE, 6));
    EXPECT_TRUE(near(650, 300, Rgb { 0, 255, 0 }, 6));
    EXPECT_TRUE(near(675, 300, Rgb { 128, 255, 128 }, 10)); // half way to transparent, over white
    EXPECT_TRUE(near(925, 75, WHITE));
    EXPECT_TRUE(none->contentBounds().isEmpty());
}

TEST_F(ShapeTest, CurvesBendThroughTheirControlPointsAndBoundTheirRealExtent) {
    // A quadratic arch from (100, 300) to (300, 300) pulled up by (200, 100): its peak lies at 200.
    auto arch = add();
    arch->beginFill(0xFF0000);
    arch->moveTo(100, 300);
    arch->curveTo(200, 100, 300, 300);
    arch->lineTo(100, 300);
    arch->endFill();
    // A cubic S stroke.
    auto s = add();
    s->lineStyle(4, 0x0000FF);
    s->moveTo(500, 300);
    s->cubicCurveTo(500, 100, 700, 500, 700, 300);
    draw();
    EXPECT_TRUE(near(200, 205, RED));
    EXPECT_TRUE(near(200, 195, WHITE));
    EXPECT_TRUE(near(150, 212, WHITE)); // the curve runs inside the straight line to its control
    EXPECT_TRUE(near(150, 230, RED));
    Rect b = arch->contentBounds();
    EXPECT_NEAR(b.y, 200, 0.5);
    EXPECT_NEAR(b.x, 100, 0.01);
    EXPECT_NEAR(b.width, 200, 0.01);
    // The S: at t = 1/2 it crosses (600, 300); its turning points lie near y = 242 and 358.
    EXPECT_TRUE(near(600, 300, BLUE, 30));
    EXPECT_TRUE(near(523, 242, BLUE, 60));
    EXPECT_TRUE(near(600, 240, WHITE));
    Rect sb = s->contentBounds();
    EXPECT_NEAR(sb.y, 242.3 - 2, 1);
    EXPECT_NEAR(sb.bottom(), 357.7 + 2, 1);
}

TEST_F(ShapeTest, FixedRasterScaleIsRasterisedOnceWhateverTheShownScale) {
    auto fixed = add();
    fixed->setRasterScale(2);
    fixed->beginFill(0xFF0000);
    fixed->drawCircle(20, 20, 20);
    auto follows = add();
    follows->beginFill(0x0000FF);
    follows->drawCircle(20, 20, 20);
    follows->setY(300);
    draw();
    const uint64_t first = renderer().textureUploads();
    EXPECT_EQ(first, 2u);
    for (float scale : { 0.5f, 1.0f, 1.9f, 3.0f }) {
        fixed->setScale(scale);
        fixed->setRotation(scale * 40);
        draw();
    }
    fixed->setRotation(0);
    fixed->setX(400);
    draw();
    EXPECT_EQ(renderer().textureUploads(), first) << "moving, turning and growing never rasterise again";
    EXPECT_TRUE(near(460, 60, RED, 8)) << "shown where it is placed, at scale 3";
    follows->setScale(3);
    draw();
    EXPECT_EQ(renderer().textureUploads(), first + 1) << "an enlarged shape without a fixed scale is made again";
}

} // namespace
