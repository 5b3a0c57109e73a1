#include <SDL_image.h>

#include <cstdio>
#include <filesystem>

#include "RenderFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Container.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t BLUE = 0xFF0000FF;

class RenderTest : public RenderFixture {};

TEST_F(RenderTest, FrameWithoutChangesIssuesNoRenderCall) {
    auto bmp = std::make_shared<Bitmap>(solidPicture(10, 10, RED));
    stage->addChild(bmp);
    EXPECT_TRUE(renderer().renderFrame(*stage));
    EXPECT_GT(renderer().drawCalls(), 0u);

    EXPECT_FALSE(renderer().renderFrame(*stage));
    EXPECT_EQ(renderer().drawCalls(), 0u);

    bmp->setX(5); // a change draws again
    EXPECT_TRUE(renderer().renderFrame(*stage));
    EXPECT_GT(renderer().drawCalls(), 0u);

    bmp->setX(5); // the same value is no change
    bmp->setAlpha(1);
    EXPECT_FALSE(renderer().renderFrame(*stage));
    EXPECT_EQ(renderer().drawCalls(), 0u);
}

struct Placement {
    float x, y, scaleX, scaleY, rotation, alpha;
};

struct CompositionCase {
    const char* name;
    Placement outer, inner;
    int inX, inY;       // a stage point the child covers
    Rgb inside;
    int outX, outY;     // a stage point it does not
};

// A 10 x 10 opaque red bitmap inside a container; white background.
const CompositionCase COMPOSITION[] = {
    { "translate adds", { 100, 100, 1, 1, 0, 1 }, { 10, 5, 1, 1, 0, 1 }, 115, 110, { 255, 0, 0 }, 105, 110 },
    { "scale multiplies position and size", { 100, 100, 2, 2, 0, 1 }, { 10, 0, 1, 1, 0, 1 }, 139, 119, { 255, 0, 0 }, 119, 110 },
    { "non-uniform scale", { 0, 0, 3, 1, 0, 1 }, { 0, 0, 1, 1, 0, 1 }, 28, 5, { 255, 0, 0 }, 5, 12 },
    { "rotation turns clockwise", { 300, 300, 1, 1, 90, 1 }, { 0, 0, 2, 1, 0, 1 }, 295, 315, { 255, 0, 0 }, 305, 305 },
    { "alpha multiplies down the tree", { 50, 50, 1, 1, 0, 0.5f }, { 0, 0, 1, 1, 0, 0.5f }, 55, 55, { 255, 191, 191 }, 65, 55 },
    { "alpha zero draws nothing", { 50, 50, 1, 1, 0, 0 }, { 0, 0, 1, 1, 0, 1 }, 55, 55, { 255, 255, 255 }, 65, 55 },
};

class CompositionTest : public RenderFixture, public ::testing::WithParamInterface<CompositionCase> {};

TEST_P(CompositionTest, ChildLandsWhereTheComposedTransformPutsIt) {
    const auto& c = GetParam();
    auto outer = std::make_shared<Container>();
    auto bmp = std::make_shared<Bitmap>(solidPicture(10, 10, RED));
    auto place = [](DisplayObject& o, const Placement& p) {
        o.setX(p.x), o.setY(p.y), o.setScaleX(p.scaleX), o.setScaleY(p.scaleY), o.setRotation(p.rotation);
        o.setAlpha(p.alpha);
    };
    place(*outer, c.outer);
    place(*bmp, c.inner);
    outer->addChild(bmp);
    stage->addChild(outer);
    draw();
    EXPECT_TRUE(near(c.inX, c.inY, c.inside));
    EXPECT_TRUE(near(c.outX, c.outY, { 255, 255, 255 }));
    // The geometry agrees with what was drawn.
    Rect b = bmp->getBounds(nullptr);
    if (c.inner.alpha * c.outer.alpha > 0) {
        EXPECT_TRUE(b.contains(c.inX + 0.5f, c.inY + 0.5f)) << b.x << "," << b.y << " " << b.width << "x" << b.height;
    }
    EXPECT_FALSE(b.contains(c.outX + 0.5f, c.outY + 0.5f));
}

INSTANTIATE_TEST_SUITE_P(Table, CompositionTest, ::testing::ValuesIn(COMPOSITION),
                         [](const auto& info) {
                             std::string n = info.param.name;
                             for (auto& ch : n)
                                 if (!isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return n;
                         });

TEST_F(RenderTest, TranslucentPictureBlendsAsPremultiplied) {
    // Half-transparent blue over white is light blue, not darkened by a second multiply.
    stage->addChild(std::make_shared<Bitmap>(solidPicture(20, 20, 0x800000FF)));
    auto faded = std::make_shared<Bitmap>(solidPicture(20, 20, BLUE));
    faded->setX(40);
    faded->setAlpha(0.5f);
    stage->addChild(faded);
    draw();
    EXPECT_TRUE(near(10, 10, { 127, 127, 255 }));
    EXPECT_TRUE(near(50, 10, { 127, 127, 255 }));
}

TEST_F(RenderTest, InvisibleObjectsAndTheirChildrenAreNotDrawn) {
    auto box = std::make_shared<Container>();
    box->addChild(std::make_shared<Bitmap>(solidPicture(10, 10, RED)));
    box->setVisible(false);
    stage->addChild(box);
    draw();
    EXPECT_TRUE(near(5, 5, { 255, 255, 255 }));
}

// A held stage keeps the picture last drawn beneath the tree in place of its colour: a screen
// taken down leaves the one before it in view, under whatever is drawn meanwhile.
TEST_F(RenderTest, HeldStageKeepsTheLastPictureBeneathTheTree) {
    auto screen = std::make_shared<Bitmap>(solidPicture(Stage::WIDTH, Stage::HEIGHT, RED));
    stage->addChild(screen);
    draw();
    stage->setLastPictureHeld(true);
    stage->removeChild(screen.get());
    auto button = std::make_shared<Bitmap>(solidPicture(10, 10, BLUE));
    stage->addChild(button);
    EXPECT_TRUE(renderer().renderFrame(*stage));
    draw();
    EXPECT_TRUE(near(100, 100, { 255, 0, 0 }));
    EXPECT_TRUE(near(5, 5, { 0, 0, 255 }));
    button->setX(50); // still drawn over the held picture as it changes
    draw();
    EXPECT_TRUE(near(5, 5, { 255, 0, 0 }));
    EXPECT_TRUE(near(55, 5, { 0, 0, 255 }));

    // Released: the stage's own colour where the tree draws nothing, at once.
    stage->setLastPictureHeld(false);
    EXPECT_TRUE(renderer().renderFrame(*stage));
    std::string error;
    ASSERT_TRUE(renderer().readStagePixels(pixels, error)) << error;
    EXPECT_TRUE(near(100, 100, { 255, 255, 255 }));
    EXPECT_TRUE(near(55, 5, { 0, 0, 255 }));
}

TEST_F(RenderTest, PictureWithTooFewPixelsIsSkipped) {
    auto broken = std::make_shared<Picture>();
    broken->width = 100;
    broken->height = 100;
    broken->stride = 400;
    broken->pixels.resize(16); // not the 40000 bytes it claims
    stage->addChild(std::make_shared<Bitmap>(broken));
    draw();
    EXPECT_TRUE(near(50, 50, { 255, 255, 255 }));
}

TEST_F(RenderTest, ScreenshotIsAPngOfTheStage) {
    auto bmp = std::make_shared<Bitmap>(solidPicture(10, 10, RED));
    bmp->setX(20);
    stage->addChild(bmp);
    draw();
    auto path = std::filesystem::temp_directory_path() / ("velunta_shot_" + std::to_string(getpid()) + ".png");
    std::string error;
    ASSERT_TRUE(renderer().screenshot(path.string(), error)) << error;
    SDL_Surface* loaded = IMG_Load(path.string().c_str());
    ASSERT_TRUE(loaded) << IMG_GetError();
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    ASSERT_TRUE(argb);
    EXPECT_EQ(argb->w, Stage::WIDTH);
    EXPECT_EQ(argb->h, Stage::HEIGHT);
    auto px = [&](int x, int y) { return static_cast<uint32_t*>(argb->pixels)[y * argb->pitch / 4 + x]; };
    EXPECT_EQ(px(25, 5), 0xFFFF0000u);
    EXPECT_EQ(px(5, 5), 0xFFFFFFFFu);
    SDL_FreeSurface(argb);
    SDL_FreeSurface(loaded);
    std::filesystem::remove(path);

    EXPECT_FALSE(renderer().screenshot("/nonexistent-dir/shot.png", error));
    EXPECT_NE(error.find("/nonexistent-dir/shot.png"), std::string::npos);
}

// The stage is stretched over an output of any size, width and height scaled apart.
TEST(RenderOutput, StageIsStretchedToTheOutputWithoutKeepingAspect) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 640, 1440, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(out);
    ASSERT_TRUE(sdl);
    std::string error;
    auto r = Renderer::create(sdl, error);
    ASSERT_TRUE(r) << error;
    Stage stage;
    auto bmp = std::make_shared<Bitmap>(solidPicture(640, 360, RED)); // the stage's top left quarter
    stage.addChild(bmp);
    r->renderFrame(stage);
    auto px = [&](int x, int y) { return static_cast<uint32_t*>(out->pixels)[y * out->pitch / 4 + x] & 0xFFFFFF; };
    EXPECT_EQ(px(300, 700), 0xFF0000u);  // half the width, twice the height
    EXPECT_EQ(px(340, 700), 0xFFFFFFu);
    EXPECT_EQ(px(300, 740), 0xFFFFFFu);
    r.reset();
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(out);
}

// A recreated renderer moves the epoch; every cached texture is made again on its next draw, and
// the old renderer's textures are never touched again.
TEST(RenderOutput, RecreatedRendererRemakesTexturesLazily) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, Stage::WIDTH, Stage::HEIGHT, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(out);
    std::string error;
    auto r = Renderer::create(sdl, error);
    ASSERT_TRUE(r) << error;
    Stage stage;
    auto bmp = std::make_shared<Bitmap>(solidPicture(10, 10, RED));
    stage.addChild(bmp);
    r->renderFrame(stage);
    uint64_t before = r->epoch();

    r->detach();
    SDL_DestroyRenderer(sdl);
    sdl = SDL_CreateSoftwareRenderer(out);
    ASSERT_TRUE(r->attach(sdl, error)) << error;
    EXPECT_NE(r->epoch(), before);
    SDL_FillRect(out, nullptr, 0);
    EXPECT_TRUE(r->renderFrame(stage)); // a new renderer draws even though nothing changed
    EXPECT_EQ(static_cast<uint32_t*>(out->pixels)[5 * out->pitch / 4 + 5] & 0xFFFFFF, 0xFF0000u);

    // A bitmap that outlives its renderer lets go of its texture safely.
    r.reset();
    SDL_DestroyRenderer(sdl);
    bmp.reset();
    stage.removeChildren();
    SDL_FreeSurface(out);
}

TEST(RenderOutput, MissingRendererIsAClearError) {
    std::string error;
    EXPECT_FALSE(Renderer::create(nullptr, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
