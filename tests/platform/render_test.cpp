#include <SDL_image.h>

#include <cstdio>
#include <filesystem>

#include "RenderFixture.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Container.h"
#include "platform/core/Memory.h"
#include "platform/render/TexturePool.h"

using namespace velunta;
using namespace velunta::testing;

namespace {

constexpr uint32_t RED = 0xFFFF0000;
constexpr uint32_t BLUE = 0xFF0000FF;

class RenderTest : public RenderFixture {};

// A table case's name as a test name.
template <class Case>
std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    std::string n = info.param.name;
    for (auto& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch)))
            ch = '_';
    return n;
}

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

// An opaque red picture but for its top row, which is half-transparent: neither one colour nor all
// opaque.
PicturePtr patternPicture(int w, int h) {
    auto p = std::make_shared<Picture>(*solidPicture(w, h, RED));
    auto* px = reinterpret_cast<uint32_t*>(p->pixels.data());
    for (int i = 0; i < w; ++i)
        px[i] = 0x80400000u; // premultiplied
    return p;
}

// A card easing each frame a fifth of the way to its target, and fading in the same way: its values
// keep changing without end, but once what the stage shows cannot change, no frame draws.
TEST_F(RenderTest, FramesThatCannotLookDifferentDrawNothing) {
    auto card = std::make_shared<Bitmap>(patternPicture(40, 40), true);
    card->setAlpha(0);
    stage->addChild(card);
    int drawn = 0, lastDrawn = 0;
    for (int frame = 1; frame <= 200; ++frame) {
        card->setX(card->x() + (300.3f - card->x()) / 5);
        card->setAlpha(card->alpha() + (1 - card->alpha()) / 5);
        if (renderer().renderFrame(*stage)) {
            ++drawn;
            lastDrawn = frame;
        } else {
            EXPECT_EQ(renderer().drawCalls(), 0u);
        }
    }
    EXPECT_NE(card->x(), 300.3f - 1e-3f); // still moving when the drawing stopped
    EXPECT_LT(lastDrawn, 100);
    EXPECT_GT(drawn, 10);
    std::string error;
    ASSERT_TRUE(renderer().readStagePixels(pixels, error)) << error;
    EXPECT_TRUE(near(301, 5, { 255, 0, 0 }, 4)); // what shows is where the card is

    // Tiny moves add up: once they reach what the pixel grid shows, the frame draws.
    renderer().forceRedraw();
    EXPECT_TRUE(renderer().renderFrame(*stage));
    const float x = card->x();
    int frames = 0;
    while (!renderer().renderFrame(*stage) && frames < 100) {
        card->setX(card->x() + Renderer::UNSEEN_MOVE / 4);
        ++frames;
    }
    EXPECT_EQ(frames, 4);
    EXPECT_GE(card->x() - x, Renderer::UNSEEN_MOVE);
    // So does any change of content, however small its placement change.
    card->setPicture(patternPicture(40, 40));
    EXPECT_TRUE(renderer().renderFrame(*stage));
}

// An opaque picture hides whatever lies wholly beneath it; nothing beneath one drawn with alpha
// below 1, or one that is not opaque, is left out.
TEST_F(RenderTest, WhatLiesWhollyUnderAnOpaquePictureIsNotDrawn) {
    auto under = std::make_shared<Bitmap>(solidPicture(10, 10, RED));
    under->setX(100);
    under->setY(100);
    stage->addChild(under);
    auto cover = std::make_shared<Bitmap>(solidPicture(400, 300, BLUE), true);
    cover->setX(50.5f);
    cover->setY(40.25f);
    cover->setScale(1.01f);
    stage->addChild(cover);
    draw();
    EXPECT_EQ(renderer().coveredCalls(), 1u);
    EXPECT_TRUE(near(105, 105, { 0, 0, 255 }));
    EXPECT_TRUE(near(30, 30, { 255, 255, 255 }));

    cover->setAlpha(0.5f);
    draw();
    EXPECT_EQ(renderer().coveredCalls(), 0u);
    EXPECT_TRUE(near(105, 105, { 127, 0, 127 }));
    EXPECT_TRUE(near(200, 200, { 127, 127, 255 }));

    cover->setAlpha(1);
    cover->setPicture(patternPicture(400, 300));
    draw();
    EXPECT_EQ(renderer().coveredCalls(), 0u);

    // One that covers the whole stage hides the background colour too.
    auto full = std::make_shared<Bitmap>(solidPicture(Stage::WIDTH, Stage::HEIGHT, BLUE));
    stage->addChild(full);
    draw();
    EXPECT_EQ(renderer().coveredCalls(), 2u);
    EXPECT_TRUE(near(0, 0, { 0, 0, 255 }));
    EXPECT_TRUE(near(Stage::WIDTH - 1, Stage::HEIGHT - 1, { 0, 0, 255 }));
}

struct BlendCase {
    const char* name;
    uint32_t argb; // straight colour of a one-colour picture
    bool varied;   // the pattern picture instead
    float alpha;
    Rgb over;      // drawn over white
};

// Opaque, one-colour and clear pictures are kept apart from the rest, and each still blends as a
// premultiplied picture does, at full alpha and below.
const BlendCase BLENDS[] = {
    { "opaque", 0xFF0000FF, false, 1, { 0, 0, 255 } },
    { "opaque faded", 0xFF0000FF, false, 0.25f, { 191, 191, 255 } },
    { "one translucent colour", 0x800000FF, false, 1, { 127, 127, 255 } },
    { "one translucent colour faded", 0x800000FF, false, 0.5f, { 191, 191, 255 } },
    { "clear", 0x00000000, false, 1, { 255, 255, 255 } },
    { "varied", 0, true, 0.5f, { 255, 127, 127 } },
};

class BlendTest : public RenderFixture, public ::testing::WithParamInterface<BlendCase> {};

TEST_P(BlendTest, EveryKindOfPictureBlendsTheSame) {
    const auto& c = GetParam();
    auto bmp = std::make_shared<Bitmap>(c.varied ? patternPicture(30, 30) : solidPicture(30, 30, c.argb));
    bmp->setX(10);
    bmp->setY(10);
    bmp->setAlpha(c.alpha);
    stage->addChild(bmp);
    draw();
    EXPECT_TRUE(near(20, 20, c.over));
    // Scaled and turned, it lands where the transform puts it in the same colour.
    bmp->setScale(2);
    bmp->setRotation(10);
    draw();
    EXPECT_TRUE(near(35, 45, c.over));
}

INSTANTIATE_TEST_SUITE_P(Table, BlendTest, ::testing::ValuesIn(BLENDS), caseName<BlendCase>);

// An opaque texture takes new opaque pixels of its size in place (a video's next picture), and
// refuses others, to be made again instead.
TEST_F(RenderTest, OpaqueTextureTakesOnlyOpaquePixelsInPlace) {
    auto red = solidPicture(20, 20, RED);
    auto blue = solidPicture(20, 20, BLUE);
    SDL_Texture* tex = renderer().uploadPremultiplied(red->pixels.data(), 20, 20, 80);
    ASSERT_TRUE(tex);
    EXPECT_TRUE(renderer().updatePremultiplied(tex, blue->pixels.data(), 20, 20, 80));
    auto translucent = solidPicture(20, 20, 0x800000FF);
    EXPECT_FALSE(renderer().updatePremultiplied(tex, translucent->pixels.data(), 20, 20, 80));
    EXPECT_FALSE(renderer().updatePremultiplied(tex, blue->pixels.data(), 10, 10, 40));
    SDL_DestroyTexture(tex);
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

INSTANTIATE_TEST_SUITE_P(Table, CompositionTest, ::testing::ValuesIn(COMPOSITION), caseName<CompositionCase>);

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

// A picture put where one of the same size was let go of is drawn with its own pixels and kind,
// whatever the texture it is filled into showed before.
struct ReuseCase {
    const char* name;
    uint32_t before, after; // straight ARGB
    Rgb seen; // of `after` over white
};
class ReuseTest : public RenderFixture, public ::testing::WithParamInterface<ReuseCase> { };

TEST_P(ReuseTest, PictureOfTheSameSizeShowsItsOwnPixels) {
    const ReuseCase& c = GetParam();
    auto first = std::make_shared<Bitmap>(solidPicture(64, 64, c.before));
    stage->addChild(first);
    draw();
    stage->removeChildren();
    first.reset(); // its texture goes back to the renderer
    stage->addChild(std::make_shared<Bitmap>(solidPicture(64, 64, c.after)));
    draw();
    EXPECT_TRUE(near(32, 32, c.seen));
}

INSTANTIATE_TEST_SUITE_P(Kinds, ReuseTest,
                         ::testing::Values(ReuseCase { "opaque_then_opaque", RED, BLUE, { 0, 0, 255 } },
                                           ReuseCase { "opaque_then_translucent", RED, 0x800000FF, { 127, 127, 255 } },
                                           ReuseCase { "translucent_then_opaque", 0x800000FF, RED, { 255, 0, 0 } },
                                           ReuseCase { "clear_then_opaque", 0x00000000, BLUE, { 0, 0, 255 } }),
                         caseName<ReuseCase>);

TEST(TexturePoolTest, KeepsGivenBackTexturesForALittleWhileWithinItsBytes) {
    SDL_Surface* out = SDL_CreateRGBSurfaceWithFormat(0, 16, 16, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* sdl = SDL_CreateSoftwareRenderer(out);
    ASSERT_TRUE(sdl) << SDL_GetError();
    {
        TexturePool pool(sdl);
        SDL_Texture* a = pool.take(SDL_PIXELFORMAT_ARGB8888, 32, 16);
        ASSERT_TRUE(a);
        pool.giveBack(a);
        EXPECT_EQ(pool.keptBytes(), 32u * 16 * 4);
        EXPECT_NE(pool.take(SDL_PIXELFORMAT_ARGB8888, 16, 32), a); // another size: a new one
        EXPECT_EQ(pool.take(SDL_PIXELFORMAT_ARGB8888, 32, 16), a);
        EXPECT_EQ(pool.keptCount(), 0u);

        pool.giveBack(a);
        for (uint64_t f = 1; f < TexturePool::MAX_AGE; ++f)
            pool.age();
        EXPECT_EQ(pool.keptCount(), 1u);
        pool.age();
        EXPECT_EQ(pool.keptCount(), 0u);

        // A render target is never kept; more than MAX_BYTES in all lets the oldest go.
        pool.giveBack(SDL_CreateTexture(sdl, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 8, 8));
        EXPECT_EQ(pool.keptCount(), 0u);
        const int side = 1024; // 4 MB each
        for (size_t i = 0; i <= TexturePool::MAX_BYTES / (side * side * 4); ++i)
            pool.giveBack(pool.take(SDL_PIXELFORMAT_ARGB8888, side, side + static_cast<int>(i)));
        EXPECT_LE(pool.keptBytes(), TexturePool::MAX_BYTES);
        EXPECT_LT(pool.keptCount(), TexturePool::MAX_BYTES / (side * side * 4) + 1);

        // A module's close gives every kept texture back.
        returnFreedMemory();
        EXPECT_EQ(pool.keptCount(), 0u);
        EXPECT_EQ(pool.keptBytes(), 0u);
    }
    SDL_DestroyRenderer(sdl);
    SDL_FreeSurface(out);
}

TEST(RenderOutput, MissingRendererIsAClearError) {
    std::string error;
    EXPECT_FALSE(Renderer::create(nullptr, error));
    EXPECT_FALSE(error.empty());
}

} // namespace
