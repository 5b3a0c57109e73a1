/*
 * Checks font loading, glyph lookup and raster caching with real Liberation Sans and DejaVu Sans
 * files. The plain Fonts tests fill temporary folders and load their own Fonts object, while the
 * TextTest ones use the fixture's loaded fonts and capturing context. The cache checks read one
 * signal: draw() gives a raster when a render uploaded a texture and null when it did not. A
 * raster from draw() is copied wherever it must outlast a later upload.
 */
#include <filesystem>
#include <string>

#include "text_test_support.h"

using namespace velunta;
using namespace velunta::texttest;
namespace fs = std::filesystem;

namespace {

// The process id keeps parallel runs apart, and the removal clears what an earlier run with the
// same id left behind. Callers delete the folder themselves at the end of the test.
fs::path freshDir(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("velunta_fonts_" + name + "_" + std::to_string(::getpid()));
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// Relative to the system's truetype folder. The leading folder name matters: copyFonts tells
// primary files from fallback files by it.
const char* ALL_FILES[] = { "liberation2/LiberationSans-Regular.ttf", "liberation2/LiberationSans-Bold.ttf",
                            "liberation2/LiberationSans-Italic.ttf", "liberation2/LiberationSans-BoldItalic.ttf",
                            "dejavu/DejaVuSans.ttf",                 "dejavu/DejaVuSans-Bold.ttf",
                            "dejavu/DejaVuSans-Oblique.ttf",         "dejavu/DejaVuSans-BoldOblique.ttf" };

// Copies are flattened, so dejavu/DejaVuSans.ttf lands as DejaVuSans.ttf directly in the target.
// The target must exist and hold none of these files yet, since copy_file throws on an existing
// one. The rfind at position 0 is a starts-with test.
void copyFonts(const fs::path& to, bool withFallback) {
    for (const char* f : ALL_FILES)
        if (withFallback || std::string(f).rfind("liberation2", 0) == 0)
            fs::copy_file(fs::path("/usr/share/fonts/truetype") / f, to / fs::path(f).filename());
}

} // namespace

TEST_F(TextTest, GlyphsTheSansFontLacksComeFromTheFallbackNeverAsABox) {
    // Returns a copy because draw() points into ctx.uploads, which may move its elements at the
    // next upload. If nothing was uploaded the raster is empty, and its inked() of 0 fails the
    // checks below.
    auto rasterOf = [&](const std::string& s) {
        auto tf = field(s, 24, 40, 40);
        const CaptureContext::Raster* r = draw(*tf);
        return r ? *r : CaptureContext::Raster {};
    };
    const CaptureContext::Raster box = rasterOf("\xEF\xBF\xBF"); // U+FFFF: no font has it
    // Without ink here the comparison in the loop would prove nothing, as any visible glyph
    // differs from a blank picture.
    ASSERT_GT(box.inked(), 0);
    for (const char* s : { "✓", "↓", "Ⅱ", "▶" }) {
        SCOPED_TRACE(s);
        CaptureContext::Raster r = rasterOf(s);
        EXPECT_GT(r.inked(), 0);
        EXPECT_NE(r.pixels, box.pixels);
    }
    // Faces are compared by address, which works because one file at one pixel size has a single
    // face object.
    FontFace* liberation = fonts.face(Fonts::PRIMARY, 24, false, false);
    EXPECT_EQ(fonts.faceFor(U'a', 24, false, false), liberation);
    EXPECT_EQ(fonts.faceFor(U'\u2713', 24, false, false), fonts.face(Fonts::FALLBACK, 24, false, false));
    EXPECT_EQ(fonts.faceFor(U'\u2713', 24, true, false), fonts.face(Fonts::FALLBACK, 24, true, false));
    // A fallback glyph takes its own width in the layout.
    auto tf = field("a✓a", 24);
    EXPECT_GT(tf->charBoundaries(1).width, 0);
    EXPECT_FLOAT_EQ(tf->charBoundaries(2).x, tf->charBoundaries(1).x + tf->charBoundaries(1).width);
}

// Having half of the fonts counts as having none: in the second case the Liberation files are
// present, yet even the primary face must be null. The error has to name both the file and the
// folder searched.
TEST(Fonts, MissingFontFileGivesAClearErrorAndNoFaces) {
    struct Case {
        const char* name;
        bool withPrimary;
        const char* missing;
    };
    const Case cases[] = { { "none", false, "LiberationSans-Regular.ttf" }, { "nofallback", true, "DejaVuSans.ttf" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::path dir = freshDir(c.name);
        if (c.withPrimary)
            copyFonts(dir, false);
        Fonts fonts({ dir.string() });
        std::string err = fonts.load();
        EXPECT_NE(err.find(c.missing), std::string::npos) << err;
        EXPECT_NE(err.find(dir.string()), std::string::npos) << err;
        EXPECT_EQ(fonts.error(), err);
        EXPECT_FALSE(fonts.isLoaded());
        EXPECT_EQ(fonts.face(Fonts::PRIMARY, 12, false, false), nullptr);
        EXPECT_EQ(fonts.faceFor(U'a', 12, false, false), nullptr);
        fs::remove_all(dir);
    }
}

// The global fonts pointer refers to a local object here, so it must be cleared before the test
// returns. The inner scope makes sure the field is destroyed while that pointer is still set.
TEST(Fonts, TextFieldsWithoutFontsStillLayOutAndDraw) {
    fs::path dir = freshDir("empty");
    Fonts fonts({ dir.string() });
    fonts.load();
    Platform::get().fonts = &fonts;
    CaptureContext ctx;
    {
        TextField tf;
        tf.setWordWrap(true);
        tf.setText("aaa bbb ccc\nddd");
        // The line feed alone gives two lines. The bound leaves open how many more wrapping adds
        // when there is no face to measure words with.
        EXPECT_GE(tf.numLines(), 2);
        tf.setBackground(true);
        tf.render(ctx, {}, 1);
        EXPECT_EQ(ctx.uploads.size(), 1u); // the background, and no glyphs
    }
    Platform::get().fonts = nullptr;
    fs::remove_all(dir);
}

TEST(Fonts, TheInstallFolderComesBeforeTheSystemFolders) {
    fs::path install = freshDir("install");
    fs::create_directories(install / "fonts");
    copyFonts(install / "fonts", true);
    std::vector<std::string> folders = Fonts::defaultFolders(install.string());
    // Stops the test before folders[0] is read, and asks for at least one folder after the install
    // one.
    ASSERT_GE(folders.size(), 2u);
    EXPECT_EQ(folders[0], (install / "fonts").string());
    Fonts fonts(folders);
    ASSERT_EQ(fonts.load(), "");
    EXPECT_EQ(fs::path(fonts.path(Fonts::PRIMARY, true, true)), install / "fonts" / "LiberationSans-BoldItalic.ttf");
    EXPECT_EQ(fs::path(fonts.path(Fonts::FALLBACK, false, false)), install / "fonts" / "DejaVuSans.ttf");
    // One face per file and pixel size.
    EXPECT_EQ(fonts.face(Fonts::PRIMARY, 18, false, false), fonts.face(Fonts::PRIMARY, 18, false, false));
    EXPECT_NE(fonts.face(Fonts::PRIMARY, 18, false, false), fonts.face(Fonts::PRIMARY, 19, false, false));
    fs::remove_all(install);
}

TEST_F(TextTest, RasterIsCachedUntilItsContentOrScaleChanges) {
    auto tf = field("aaa", 20, 100, 30);
    TextFormat red = tf->defaultTextFormat();
    red.colour = 0xFF0000;
    tf->setTextFormat(red);
    const CaptureContext::Raster* r = draw(*tf);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, 100);
    EXPECT_EQ(r->height, 30);
    bool pureRed = true;
    // Only fully opaque pixels can be compared with the plain colour. Values are premultiplied, so
    // a half-covered edge pixel is about 0x80800000 and would not match 0xFF0000.
    for (uint32_t p : r->pixels)
        if ((p >> 24) == 255 && (p & 0xFFFFFF) != 0xFF0000)
            pureRed = false;
    EXPECT_TRUE(pureRed);
    EXPECT_EQ(ctx.draws.back().dest.width, 100); // drawn over the box, whatever the raster size

    EXPECT_EQ(draw(*tf), nullptr);           // unchanged: same texture
    EXPECT_EQ(draw(*tf, Matrix::translation(50, 50)), nullptr);
    r = draw(*tf, { 2, 0, 0, 2, 0, 0 });      // shown twice as large: rastered twice as large
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, 200);
    // The destination stays in the field's own units. The world matrix does the doubling, so a 200
    // px raster is still drawn over a 100 wide box.
    EXPECT_EQ(ctx.draws.back().dest.width, 100);
    tf->setText("bbb");
    EXPECT_NE(draw(*tf, { 2, 0, 0, 2, 0, 0 }), nullptr);
    // The single line fits the box, so 1 is already its top line and there is nothing new to
    // raster.
    tf->setScrollV(1);
    EXPECT_EQ(draw(*tf, { 2, 0, 0, 2, 0, 0 }), nullptr);

    // Background and border; an empty plain field draws nothing at all.
    tf->setText("");
    // A null from draw() could also mean that a cached texture was drawn again, so the draw calls
    // are counted as well.
    size_t drawsBefore = ctx.draws.size();
    EXPECT_EQ(draw(*tf), nullptr);
    EXPECT_EQ(ctx.draws.size(), drawsBefore);
    tf->setBackground(true);
    tf->setBackgroundColour(0x00FF00);
    tf->setBorder(true);
    tf->setBorderColour(0x0000FF);
    r = draw(*tf);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->pixels[0], 0xFF0000FFu);
    // Row 15, column 50 is the middle of the 100 x 30 raster, well inside the border that pixel 0
    // shows.
    EXPECT_EQ(r->pixels[15 * 100 + 50], 0xFF00FF00u);
}

TEST_F(TextTest, FixedRasterScaleRastersOnceWhileTheFieldMovesGrowsAndTurns) {
    auto tf = field("Amati", 20, 100, 30);
    tf->setRasterScale(2);
    const CaptureContext::Raster* r = draw(*tf);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, 200);
    // Shrinking, growing, a quarter turn and a threefold scale must all reuse the one 200 px
    // raster.
    for (Matrix m : { Matrix { 0.3f, 0, 0, 0.3f, 10, 10 }, Matrix { 1.1f, 0, 0, 1.1f, 0, 0 }, Matrix { 0, 1, -1, 0, 50, 0 },
                      Matrix { 3, 0, 0, 3, 0, 0 } })
        EXPECT_EQ(draw(*tf, m), nullptr);
    EXPECT_EQ(ctx.draws.back().dest.width, 100);
    tf->setText("Catat"); // new content is rasterised again, at the same scale
    r = draw(*tf, { 0.5f, 0, 0, 0.5f, 0, 0 });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, 200);
    // With 0 the raster follows the matrix: 100 wide shown at 0.5 gives 50, where the fixed scale
    // gave 200.
    tf->setRasterScale(0); // following the shown scale again
    r = draw(*tf, { 0.5f, 0, 0, 0.5f, 0, 0 });
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->width, 50);
}

TEST_F(TextTest, DrawnGlyphsKeptStayWithinTheirBudgetAndDrawTheSameAfterADrop) {
    auto tf = field("Ágil qué 12 ✓", 30, 300, 60);
    const CaptureContext::Raster first = *draw(*tf);
    ASSERT_GT(first.inked(), 0);
    // Large glyphs at many sizes, as a zooming page asks for, pass the budget several times.
    for (int size = 60; size < 400; size += 7) {
        for (char32_t cp = U'A'; cp <= U'Z'; ++cp)
            ASSERT_NE(fonts.face(Fonts::PRIMARY, size, false, false)->glyph(cp), nullptr);
        EXPECT_LE(fonts.glyphBytes(), Fonts::GLYPH_BYTES);
    }
    // Going through another text changes the content, so the draw below has to raster the first
    // text anew instead of reusing its texture.
    tf->setText("x");
    tf->setText("Ágil qué 12 ✓");
    const CaptureContext::Raster again = *draw(*tf);
    EXPECT_EQ(again.width, first.width);
    EXPECT_EQ(again.pixels, first.pixels);
}
