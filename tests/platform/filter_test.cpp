#include "RenderFixture.h"
#include "platform/display/Container.h"
#include "platform/display/Filter.h"
#include "platform/display/Shape.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

class FilterTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        renderer().setBackgroundColour(0xC0C0C0);
    }

    static ShapePtr card(float w = 200, float h = 100, uint32_t colour = 0xFFFFFF) {
        auto s = std::make_shared<Shape>();
        s->beginFill(colour);
        s->drawRect(0, 0, w, h);
        s->endFill();
        return s;
    }

    static std::shared_ptr<DropShadowFilter> cardShadow() {
        return std::make_shared<DropShadowFilter>(7, 90, 0x000000, 0.32f, 10, 10, 1.1f, 2);
    }

    int grey(int x, int y) const { return at(x, y).g; }
};

TEST_F(FilterTest, DropShadowLiesSoftlyUnderTheCard) {
    auto c = card();
    c->setX(100);
    c->setY(100);
    c->setFilters({ cardShadow() });
    stage->addChild(c);
    draw();
    EXPECT_TRUE(near(200, 150, { 255, 255, 255 })); // the card itself is untouched
    int justBelow = grey(200, 203), further = grey(200, 210), above = grey(200, 96), far = grey(200, 240);
    EXPECT_LT(justBelow, 192 - 30);  // a clear shadow under the bottom edge
    EXPECT_GT(further, justBelow);   // fading out
    EXPECT_LT(further, 192);
    EXPECT_GE(above, 192 - 6);       // shifted down: barely anything above
    EXPECT_EQ(far, 192);
    // Grey, not tinted.
    Rgb p = at(200, 203);
    EXPECT_EQ(p.r, p.g);
    EXPECT_EQ(p.g, p.b);
}

TEST_F(FilterTest, GlowHalosOutsideAndInnerGlowStaysInside) {
    auto outer = card(100, 100, 0x0000FF);
    outer->setX(100);
    outer->setY(100);
    outer->setFilters({ std::make_shared<GlowFilter>(0xFF0000, 1, 12, 12, 2, 2) });
    auto inner = card(100, 100, 0x0000FF);
    inner->setX(400);
    inner->setY(100);
    inner->setFilters({ std::make_shared<GlowFilter>(0xFF0000, 1, 12, 12, 2, 2, true) });
    stage->addChild(outer);
    stage->addChild(inner);
    draw();
    // Outer: red around, blue inside, background far away.
    Rgb halo = at(150, 97);
    EXPECT_GT(halo.r, halo.b + 40);
    EXPECT_TRUE(near(150, 150, { 0, 0, 255 }));
    EXPECT_TRUE(near(150, 60, { 192, 192, 192 }));
    // Inner: red along the inside of the edge, pure blue in the middle, nothing outside.
    Rgb rim = at(450, 101);
    EXPECT_GT(rim.r, 80);
    EXPECT_TRUE(near(450, 150, { 0, 0, 255 }));
    EXPECT_TRUE(near(450, 97, { 192, 192, 192 }));
}

TEST_F(FilterTest, ContainerFilterComesFromItsWholeSubtree) {
    auto group = std::make_shared<Container>();
    auto a = card(50, 50, 0x0000FF);
    auto b = card(50, 50, 0x0000FF);
    b->setX(200);
    group->addChild(a);
    group->addChild(b);
    group->setX(100);
    group->setY(100);
    group->setFilters({ std::make_shared<GlowFilter>(0xFF0000, 1, 10, 10, 2, 2) });
    stage->addChild(group);
    draw();
    EXPECT_GT(at(325, 97).r, at(325, 97).b + 40); // around the second child too
    EXPECT_TRUE(near(200, 125, { 192, 192, 192 })); // the gap between them is far from both
}

// Cards that move, scale and fade every frame inside a scaling container keep their blur.
TEST_F(FilterTest, BlurIsCachedUntilTheContentChanges) {
    auto deck = std::make_shared<Container>();
    stage->addChild(deck);
    std::vector<ShapePtr> cards;
    for (int i = 0; i < 3; ++i) {
        auto c = card(100, 60);
        c->setX(50.0f + 150 * i);
        c->setFilters({ cardShadow() });
        deck->addChild(c);
        cards.push_back(c);
    }
    renderer().renderFrame(*stage);
    EXPECT_EQ(renderer().filterRasterCount(), 3u);
    for (int f = 1; f <= 20; ++f) {
        deck->setScale(1 + f * 0.01f);
        for (auto& c : cards) {
            c->setScale(1 + f * 0.02f);
            c->setAlpha(1 - f * 0.03f);
            c->setY(static_cast<float>(f));
        }
        ASSERT_TRUE(renderer().renderFrame(*stage));
    }
    EXPECT_EQ(renderer().filterRasterCount(), 3u);

    cards[1]->drawRect(0, 0, 120, 60); // new content: that card alone again
    renderer().renderFrame(*stage);
    EXPECT_EQ(renderer().filterRasterCount(), 4u);

    // Changed parameters count as a change too.
    static_cast<DropShadowFilter&>(*cards[0]->filters()[0]).distance = 12;
    DisplayObject::invalidateDisplay();
    renderer().renderFrame(*stage);
    EXPECT_EQ(renderer().filterRasterCount(), 5u);

    // On a container, anything moving inside it is new content.
    deck->setFilters({ std::make_shared<GlowFilter>(0xFF0000) });
    renderer().renderFrame(*stage);
    uint64_t n = renderer().filterRasterCount();
    cards[2]->setX(10);
    renderer().renderFrame(*stage);
    EXPECT_GT(renderer().filterRasterCount(), n);
}

TEST_F(FilterTest, NestedFiltersAndFilteredObjectsThatGoAway) {
    auto group = std::make_shared<Container>();
    auto c = card(80, 80, 0x0000FF);
    c->setFilters({ std::make_shared<GlowFilter>(0x00FF00, 1, 8, 8, 2, 1) });
    group->addChild(c);
    group->setFilters({ cardShadow() });
    group->setX(100);
    group->setY(100);
    stage->addChild(group);
    draw();
    EXPECT_TRUE(near(140, 140, { 0, 0, 255 }));
    EXPECT_GT(at(140, 97).g, at(140, 97).r + 20); // the child's glow survives in the parent

    stage->removeChild(group.get());
    group.reset();
    c.reset();
    draw(); // the cache lets go of objects no longer drawn
    EXPECT_TRUE(near(140, 140, { 192, 192, 192 }));
}

TEST(FilterMath, BoxBlurSpreadsAlphaAndKeepsItsSum) {
    FilterRaster r;
    r.width = 21;
    r.height = 1;
    r.pixels.assign(21, 0);
    r.pixels[10] = 0xFF000000;
    auto a = Filter::blurredAlpha(r, 5, 0, 1);
    float sum = 0;
    for (float v : a)
        sum += v;
    EXPECT_NEAR(sum, 1.0f, 1e-4);
    EXPECT_NEAR(a[10], a[9], 1e-6);
    EXPECT_GT(a[10], 0);
    EXPECT_EQ(a[5], 0);
    auto twice = Filter::blurredAlpha(r, 5, 0, 2);
    EXPECT_EQ(a[6], 0);
    EXPECT_GT(twice[6], 0); // a second pass spreads it further
}

} // namespace

// A glow replaced on every frame over the same content (a pulsing button) draws the object's own
// pixels once and blurs them again for each new glow, and looks as a fresh draw of that glow does.
TEST_F(FilterTest, APulsingGlowReusesTheObjectsRaster) {
    auto button = std::make_shared<Container>();
    auto face = card(160, 50, 0x3050A0);
    button->addChild(face);
    button->setX(300);
    button->setY(200);
    button->setAlpha(0.6f);
    stage->addChild(button);
    const uint64_t sourcesBefore = renderer().sourceRasterCount();
    const uint64_t filtersBefore = renderer().filterRasterCount();
    float blur = 8;
    for (int f = 0; f < 60; ++f, blur += 0.3f) {
        button->setFilters({ std::make_shared<GlowFilter>(0xFFF3A6, 0.95f, blur, blur, 2, 2) });
        ASSERT_TRUE(renderer().renderFrame(*stage));
    }
    EXPECT_EQ(renderer().filterRasterCount() - filtersBefore, 60u);
    EXPECT_LE(renderer().sourceRasterCount() - sourcesBefore, 2u) << "the first glow, then the kept raster";
    std::vector<uint32_t> pulsed;
    std::string error;
    ASSERT_TRUE(renderer().readStagePixels(pulsed, error)) << error;

    // The same glow on a fresh object of the same look.
    stage->removeChild(button.get());
    auto fresh = std::make_shared<Container>();
    fresh->addChild(card(160, 50, 0x3050A0));
    fresh->setX(300);
    fresh->setY(200);
    fresh->setAlpha(0.6f);
    fresh->setFilters(button->filters());
    stage->addChild(fresh);
    ASSERT_TRUE(renderer().renderFrame(*stage));
    std::vector<uint32_t> drawn;
    ASSERT_TRUE(renderer().readStagePixels(drawn, error)) << error;
    EXPECT_EQ(pulsed, drawn);
    pixels = drawn;
    EXPECT_GT(at(380, 196).r, at(380, 196).b + 20) << "the warm halo above the button";

    // New content draws its raster anew.
    const uint64_t sources = renderer().sourceRasterCount();
    face->drawRect(0, 0, 170, 50);
    button->setFilters({ std::make_shared<GlowFilter>(0xFFF3A6, 0.95f, 10, 10, 2, 2) });
    stage->addChild(button);
    renderer().renderFrame(*stage);
    EXPECT_GT(renderer().sourceRasterCount(), sources);
}
