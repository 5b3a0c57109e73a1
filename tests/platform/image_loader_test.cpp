/*
 * Makes PNG and JPEG files in memory, loads them through ImageLoader, and checks both the decoded
 * pixels and how often each callback ran. One formula, samplesAt, feeds the PNG encoder and the
 * expected colours, so the decoder is compared with the source values and not with another
 * decoder. The fixture stores bytes under a temporary content folder, starts a load, turns the
 * event loop until work is done, and reads an Outcome that the callbacks filled. Callbacks hold
 * references to that Outcome, and a load delivers only while its handle is kept, so both must live
 * until the loop has settled.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <jpeglib.h>
#include <string>
#include <sys/stat.h>
#include <vector>
#include <zlib.h>

#include "platform/core/EventLoop.h"
#include "platform/fs/Files.h"
#include "platform/image/ImageLoader.h"
#include "platform/image/PictureLimits.h"

using namespace velunta;
namespace fs = std::filesystem;

namespace {

// Holds straight or premultiplied colour depending on which function made it. The channels are int
// so that near can subtract them and get a negative difference without wrapping.
struct Rgba {
    int r, g, b, a;
};

// A minimal PNG writer, so that every colour type, bit depth and interlace method can be made
// exactly. Samples are given at the file's own bit depth.
struct PngSpec {
    int colorType; // 0 grey, 2 RGB, 3 palette, 4 grey+alpha, 6 RGBA
    int depth;
    bool interlaced;
};

// Writes the most significant byte first, the order PNG uses for its integers: 9 becomes 0, 0, 0,
// 9.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<uint8_t>(v >> s));
}

// Appends one PNG chunk: length, type, data, checksum. The length counts the data alone, while the
// CRC covers type and data, which is why both are joined in body first. An empty IEND therefore
// has length 0 but a CRC over four bytes. The type must have at least four characters.
void chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
    putU32(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putU32(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
}

// Samples per pixel in the file, not in the decoded picture: a palette pixel is one index even
// though it decodes to four channels.
int channels(int colorType) { return colorType == 0 || colorType == 3 ? 1 : colorType == 2 ? 3 : colorType == 4 ? 2 : 4; }

// Width 9 leaves a partly filled last byte in rows below 8 bits (9 one-bit pixels need 2 bytes),
// and the size is large enough for all seven interlace passes to hold at least one pixel.
constexpr int W = 9, H = 7;

// The file's samples for pixel (x, y), and what a decoder must make of them (8-bit, straight alpha).
std::vector<int> samplesAt(const PngSpec& s, int x, int y) {
    const int max = (1 << s.depth) - 1;
    // The modulo keeps a sample within its depth, and k shifts the channels apart so that swapped
    // channels show up. At depth 8, pixel (1, 1) of an RGB file gives 20, 49, 78.
    auto val = [&](int k) { return (x * 7 + y * 13 + k * 29) % (max + 1); };
    if (s.colorType == 3)
        return { (x + y * 3) % std::min(max + 1, 6) };
    std::vector<int> out;
    for (int k = 0; k < channels(s.colorType); ++k)
        out.push_back(val(k));
    return out;
}

// Mixes opaque, partly transparent and fully transparent entries, so palette files also exercise
// tRNS and premultiplication. Entry 2 is blue with alpha 0 and must come out as all zeros once
// premultiplied.
const Rgba PALETTE[6] = { { 255, 0, 0, 255 }, { 0, 255, 0, 128 }, { 0, 0, 255, 0 }, { 10, 20, 30, 255 }, { 200, 100, 50, 64 }, { 1, 2, 3, 200 } };

// Gives straight alpha; a caller comparing with a decoded picture must pass the result through
// premultiplied first.
Rgba expectedAt(const PngSpec& s, int x, int y) {
    auto v = samplesAt(s, x, y);
    const int max = (1 << s.depth) - 1;
    // Below 16 bits the division is exact, because 255 is a multiple of 1, 3, 15 and 255: a 2-bit
    // sample of 1 becomes 85. For 16 bits the high byte is kept.
    auto to8 = [&](int sample) { return s.depth == 16 ? sample >> 8 : sample * 255 / max; };
    switch (s.colorType) {
    case 0: return { to8(v[0]), to8(v[0]), to8(v[0]), 255 };
    case 2: return { to8(v[0]), to8(v[1]), to8(v[2]), 255 };
    case 3: return PALETTE[v[0]];
    case 4: return { to8(v[0]), to8(v[0]), to8(v[0]), to8(v[1]) };
    default: return { to8(v[0]), to8(v[1]), to8(v[2]), to8(v[3]) };
    }
}

using Chunk = std::pair<const char*, std::vector<uint8_t>>;

// A PNG file of the given header, with `before` ahead of the image data made from the raw rows.
std::vector<uint8_t> assemblePng(uint32_t w, uint32_t h, int depth, int colorType, bool interlaced,
                                 const std::vector<uint8_t>& raw, const std::vector<Chunk>& before = {}) {
    std::vector<uint8_t> png = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
    std::vector<uint8_t> ihdr;
    putU32(ihdr, w);
    putU32(ihdr, h);
    // After depth and colour type come the compression and filter methods, both 0 in PNG, and then
    // the interlace flag, making the 13 bytes of IHDR.
    ihdr.insert(ihdr.end(), { static_cast<uint8_t>(depth), static_cast<uint8_t>(colorType), 0, 0,
                              static_cast<uint8_t>(interlaced) });
    chunk(png, "IHDR", ihdr);
    // The order given by the caller is kept, which matters because PNG wants PLTE ahead of tRNS
    // and both ahead of IDAT.
    for (const auto& [type, data] : before)
        chunk(png, type, data);
    // compressBound gives the worst-case size for the buffer; compress then overwrites size with
    // the length used, and the resize drops the unused tail so it does not end up in IDAT.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> z(size);
    compress(z.data(), &size, raw.data(), static_cast<uLong>(raw.size()));
    z.resize(size);
    chunk(png, "IDAT", z);
    chunk(png, "IEND", {});
    return png;
}

std::vector<uint8_t> makePng(const PngSpec& s) {
    std::vector<uint8_t> raw;
    // Appends the rows of one pass, taking every dx-th column from x0 and every dy-th row from y0.
    // A plain picture is a single pass with steps of 1.
    auto addRows = [&](int x0, int y0, int dx, int dy) {
        // Rounds up, so a partial step still counts: with W = 9, x0 = 4 and dx = 8 the pass is one
        // pixel wide. A pass with no pixels must add nothing, not even filter bytes, or the later
        // rows would be misread.
        int pw = (W - x0 + dx - 1) / dx, ph = (H - y0 + dy - 1) / dy;
        if (pw <= 0 || ph <= 0)
            return;
        for (int y = y0; y < H; y += dy) {
            raw.push_back(0); // filter: none
            // Reset for each row, since every PNG row starts on a byte boundary.
            int acc = 0, bits = 0;
            for (int x = x0; x < W; x += dx) {
                for (int sample : samplesAt(s, x, y)) {
                    if (s.depth == 16) {
                        raw.push_back(static_cast<uint8_t>(sample >> 8));
                        raw.push_back(static_cast<uint8_t>(sample));
                    } else {
                        // Packs the leftmost pixel into the highest bits. The depths used here
                        // divide 8, so bits lands exactly on 8 and a sample is never split across
                        // bytes.
                        acc = (acc << s.depth) | sample;
                        bits += s.depth;
                        if (bits == 8) {
                            raw.push_back(static_cast<uint8_t>(acc));
                            acc = bits = 0;
                        }
                    }
                }
            }
            // Moves the leftover bits to the top of the last byte and pads with zeros: the ninth
            // 1-bit pixel is shifted left by 7.
            if (bits > 0)
                raw.push_back(static_cast<uint8_t>(acc << (8 - bits)));
        }
    };
    if (s.interlaced) {
        // The seven Adam7 passes as x start, y start, x step, y step. Together they visit each
        // pixel once, and they must be written in this order.
        const int passes[7][4] = { { 0, 0, 8, 8 }, { 4, 0, 8, 8 }, { 0, 4, 4, 8 }, { 2, 0, 4, 4 }, { 0, 2, 2, 4 }, { 1, 0, 2, 2 }, { 0, 1, 1, 2 } };
        for (auto& p : passes)
            addRows(p[0], p[1], p[2], p[3]);
    } else {
        addRows(0, 0, 1, 1);
    }
    // 16-bit samples scaled up from 8-bit ones, so that the expected 8-bit value is exact.
    std::vector<Chunk> before;
    if (s.colorType == 3) {
        std::vector<uint8_t> plte, trns;
        // A palette may not have more entries than the depth can index, so a 1-bit file gets 2 of
        // the 6. The alphas go to tRNS in the same order as the colours.
        for (int i = 0; i < std::min(6, 1 << s.depth); ++i) {
            const Rgba& c = PALETTE[i];
            plte.insert(plte.end(), { static_cast<uint8_t>(c.r), static_cast<uint8_t>(c.g), static_cast<uint8_t>(c.b) });
            trns.push_back(static_cast<uint8_t>(c.a));
        }
        before = { { "PLTE", plte }, { "tRNS", trns } };
    }
    return assemblePng(W, H, s.depth, s.colorType, s.interlaced, raw, before);
}

// A grey 8-bit PNG of the given size, all black.
std::vector<uint8_t> makePngSized(uint32_t w, uint32_t h) {
    // Each row is one filter byte plus w grey bytes; zero means both "no filter" and black, so one
    // zero-filled block serves for everything.
    return assemblePng(w, h, 8, 0, false, std::vector<uint8_t>(static_cast<size_t>(w + 1) * h, 0));
}

// A JPEG of a smooth gradient, baseline or progressive, colour or grey.
std::vector<uint8_t> makeJpeg(bool grey, bool progressive, int w = 32, int h = 24) {
    jpeg_compress_struct c {};
    // Must live as long as c, which keeps a pointer to it.
    jpeg_error_mgr err {};
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // Starting from null and 0 makes libjpeg allocate the output buffer itself. Pointer and size
    // are final only after jpeg_finish_compress, and the buffer is then ours to free.
    unsigned char* mem = nullptr;
    unsigned long memSize = 0;
    jpeg_mem_dest(&c, &mem, &memSize);
    c.image_width = w;
    c.image_height = h;
    c.input_components = grey ? 1 : 3;
    c.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    // Derives its settings from in_color_space, so that must be set before; quality and
    // progression adjust those defaults and so come after.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    if (progressive)
        jpeg_simple_progression(&c);
    jpeg_start_compress(&c, TRUE);
    std::vector<uint8_t> row(static_cast<size_t>(w) * c.input_components);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            if (grey) {
                row[x] = static_cast<uint8_t>(x * 8);
            } else {
                row[x * 3] = 200;
                // Stays below 256 for the default 24 rows (at most 230). The 64-row pictures wrap
                // round, but their pixels are not compared with anything.
                row[x * 3 + 1] = static_cast<uint8_t>(y * 10);
                row[x * 3 + 2] = 40;
            }
        }
        JSAMPROW rows[1] = { row.data() };
        jpeg_write_scanlines(&c, rows, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    // Copies the bytes out before the library's buffer is freed.
    std::vector<uint8_t> out(mem, mem + memSize);
    free(mem);
    return out;
}

// Reorders the stored B, G, R, A bytes into Rgba, still premultiplied. Rows are found by stride.
Rgba pixelAt(const Picture& p, int x, int y) {
    const uint8_t* px = p.pixels.data() + static_cast<size_t>(y) * p.stride + x * 4; // B, G, R, A
    return { px[2], px[1], px[0], px[3] };
}

// Adding 127 rounds to nearest: 50 at alpha 64 is 12.55 and becomes 13, where plain division would
// give 12.
Rgba premultiplied(Rgba c) { return { (c.r * c.a + 127) / 255, (c.g * c.a + 127) / 255, (c.b * c.a + 127) / 255, c.a }; }

bool near(Rgba a, Rgba b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance &&
        std::abs(a.a - b.a) <= tolerance;
}

// What one load reported. Counters are used instead of flags so that a callback running twice, or
// both callbacks running, is noticed.
struct Outcome {
    int completes { 0 };
    int failures { 0 };
    PicturePtr picture;
    int width { 0 }, height { 0 };
    std::string error;
};

// Member order matters: loop refers to clock, files to loop, and loader to both loop and files, so
// each is built after what it needs and destroyed before it. The process id in dir keeps test
// processes running at the same time apart.
struct ImageFixture : ::testing::Test {
    fs::path dir = fs::temp_directory_path() / ("velunta-img-" + std::to_string(::getpid()));
    ManualClock clock;
    EventLoop loop { clock };
    Files files { loop, dir.string(), dir.string() };
    ImageLoader loader { loop, files };

    ~ImageFixture() override { fs::remove_all(dir); }

    void put(const std::string& rel, const std::vector<uint8_t>& bytes) {
        fs::path p = dir / "content" / rel;
        fs::create_directories(p.parent_path());
        // The stream is a temporary, closed at the end of the statement, so the bytes are on disk
        // before a load begins.
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // The caller must keep the returned handle and leave o in place until the loop settles.
    // Dropping the handle cancels delivery, as ClosedOrDroppedLoadsNeverDeliver checks.
    ImageLoadPtr start(const std::string& rel, Outcome& o) {
        return loader.load(
            rel,
            [&o](PicturePtr p, int w, int h) {
                ++o.completes;
                o.picture = std::move(p);
                o.width = w;
                o.height = h;
            },
            [&o](const std::string& e) {
                ++o.failures;
                o.error = e;
            });
    }
    // Runs the loop until no work is in flight and every posted notice has run.
    void settle() {
        // The limit of 400 rounds makes a stuck worker show up as a failed expectation instead of
        // a test that hangs.
        for (int i = 0; i < 400 && loop.pendingAsync() > 0; ++i)
            loop.waitForPost(50), loop.runCompletions();
        // Needed even when nothing was pending, because a failure can be posted without a worker,
        // as for a missing file.
        loop.runCompletions();
    }
    Outcome loadNow(const std::string& rel) {
        Outcome o;
        // Named so that it survives settle; a discarded result would end the load before it could
        // deliver.
        auto handle = start(rel, o);
        settle();
        return o;
    }
};

} // namespace

TEST_F(ImageFixture, DecodesEveryPngColourTypeAndBitDepthInterlacedOrNot) {
    // The fifteen pairs of colour type and depth that PNG permits; the inner loop runs each one
    // plain and interlaced.
    const PngSpec specs[] = {
        { 0, 1, false }, { 0, 2, false }, { 0, 4, false }, { 0, 8, false }, { 0, 16, false },
        { 2, 8, false }, { 2, 16, false },
        { 3, 1, false }, { 3, 2, false }, { 3, 4, false }, { 3, 8, false },
        { 4, 8, false }, { 4, 16, false },
        { 6, 8, false }, { 6, 16, false },
    };
    for (auto spec : specs) {
        for (bool interlaced : { false, true }) {
            spec.interlaced = interlaced;
            std::string rel = "image/t" + std::to_string(spec.colorType) + "_" + std::to_string(spec.depth) + (interlaced ? "i" : "") + ".png";
            SCOPED_TRACE(rel);
            put(rel, makePng(spec));
            Outcome o = loadNow(rel);
            // Stops the test here on failure, since the lines below dereference the picture.
            ASSERT_EQ(o.completes, 1) << o.error;
            EXPECT_EQ(o.failures, 0);
            ASSERT_TRUE(o.picture);
            EXPECT_EQ(o.width, W);
            EXPECT_EQ(o.height, H);
            EXPECT_EQ(o.picture->sourcePath, rel);
            EXPECT_EQ(o.picture->stride, W * 4);
            int wrong = 0;
            for (int y = 0; y < H; ++y)
                for (int x = 0; x < W; ++x) {
                    Rgba want = premultiplied(expectedAt(spec, x, y));
                    Rgba got = pixelAt(*o.picture, x, y);
                    // A difference of 1 allows for another way of rounding the premultiplication.
                    // wrong goes up only on a mismatch, so at most three pixels are reported per
                    // file.
                    if (!near(got, want, 1) && wrong++ < 3)
                        ADD_FAILURE() << "(" << x << "," << y << ") got " << got.r << "," << got.g << "," << got.b << "," << got.a
                                      << " want " << want.r << "," << want.g << "," << want.b << "," << want.a;
                }
        }
    }
}

TEST_F(ImageFixture, DecodesJpegBaselineProgressiveGreyAndColour) {
    for (bool grey : { false, true }) {
        for (bool progressive : { false, true }) {
            std::string rel = std::string("image/j") + (grey ? "g" : "c") + (progressive ? "p" : "b") + ".jpg";
            SCOPED_TRACE(rel);
            put(rel, makeJpeg(grey, progressive));
            Outcome o = loadNow(rel);
            ASSERT_EQ(o.completes, 1) << o.error;
            EXPECT_EQ(o.width, 32);
            EXPECT_EQ(o.height, 24);
            // From makeJpeg at (10, 10): grey is 10 * 8 = 80 and green is 10 * 10 = 100, while red
            // and blue are constant. The tolerance of 8 below covers JPEG's loss.
            Rgba want = grey ? Rgba { 80, 80, 80, 255 } : Rgba { 200, 100, 40, 255 };
            EXPECT_TRUE(near(pixelAt(*o.picture, 10, 10), want, 8));
        }
    }
}

TEST_F(ImageFixture, BadFilesAlwaysFailAndNeverComplete) {
    auto png = makePng({ 6, 8, false });
    auto jpeg = makeJpeg(false, false, 64, 64);
    auto progressive = makeJpeg(false, true, 64, 64);
    put("bad/half.png", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2));
    put("bad/half.jpg", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
    put("bad/halfp.jpg", std::vector<uint8_t>(progressive.begin(), progressive.begin() + progressive.size() / 2));
    put("bad/text.png", { 'n', 'o', 't', ' ', 'a', ' ', 'p', 'n', 'g' });
    put("bad/empty.png", {});
    auto corrupt = png;
    // The signature and IHDR fill the first 33 bytes and IEND the last 12, and both stay intact.
    // Damage starts at offset 40, the last letter of the IDAT type, so the header still reads well
    // and the failure has to come later.
    for (size_t i = 40; i < corrupt.size() - 12; ++i)
        corrupt[i] ^= 0x5a; // IDAT garbled
    put("bad/garbled.png", corrupt);
    for (const char* rel : { "bad/half.png", "bad/half.jpg", "bad/halfp.jpg", "bad/text.png", "bad/empty.png", "bad/garbled.png",
             "bad/missing.png", "../outside.png", "" }) {
        SCOPED_TRACE(rel);
        Outcome o = loadNow(rel);
        EXPECT_EQ(o.completes, 0);
        EXPECT_EQ(o.failures, 1);
        EXPECT_FALSE(o.error.empty());
    }
}

TEST_F(ImageFixture, ClosedOrDroppedLoadsNeverDeliver) {
    put("image/a.png", makePng({ 2, 8, false }));

    Outcome closedAtOnce;
    auto a = start("image/a.png", closedAtOnce);
    // Closed before the loop has had a turn, so no callback can have run yet.
    a->close();

    Outcome dropped;
    start("image/a.png", dropped); // handle discarded

    // Decoded and posted already, closed before the notice runs.
    Outcome inFlight;
    auto c = start("image/a.png", inFlight);
    // Waits without calling runCompletions, unlike settle, so the result can be posted while its
    // callback has not run. That is the gap in which c is closed.
    for (int i = 0; i < 400 && loop.pendingAsync() > 0; ++i)
        loop.waitForPost(50);
    c->close();

    // Two loads whose notices run in one turn, each closing the other: only the first delivers.
    Outcome first, second;
    ImageLoadPtr f, s;
    // f and s are captured by reference because s is not assigned until the next statement. This
    // works since callbacks run only in a later loop turn, when both handles are set.
    f = loader.load("image/a.png", [&](PicturePtr, int, int) { ++first.completes; s->close(); }, nullptr);
    s = loader.load("image/a.png", [&](PicturePtr, int, int) { ++second.completes; f->close(); }, nullptr);
    for (int i = 0; i < 400 && loop.pendingAsync() > 0; ++i)
        loop.waitForPost(50);

    settle();
    for (auto* o : { &closedAtOnce, &dropped, &inFlight })
        EXPECT_EQ(o->completes + o->failures, 0);
    // Either load may come first, so only the sum is fixed: 2 would mean close did not stop a
    // notice already queued, and 0 that neither delivered.
    EXPECT_EQ(first.completes + second.completes, 1);
    EXPECT_EQ(loop.pendingAsync(), 0);
}

namespace {

// A PNG whose header claims the given size, with a few bytes of image data after it.
std::vector<uint8_t> pngClaiming(uint32_t width, uint32_t height) {
    // Holds one filter byte and at most 64 RGBA pixels, so a claimed width of 65535 costs 257 raw
    // bytes. The header checksum matches the claimed size, leaving the size itself as the reason
    // to refuse.
    return assemblePng(width, height, 8, 6, false, std::vector<uint8_t>(1 + 4 * std::min<uint32_t>(width, 64), 0));
}

// A JPEG made at its real size whose frame header is then rewritten to claim another.
std::vector<uint8_t> jpegClaiming(uint16_t width, uint16_t height) {
    auto jpeg = makeJpeg(false, false, 16, 16);
    // Starts after the two-byte start marker and looks for a baseline (C0) or progressive (C2)
    // frame header. Marker, length and precision take 5 bytes, then height and width follow, high
    // byte first. The bound keeps all four writes inside the file, and stopping at the first match
    // leaves the compressed data alone.
    for (size_t i = 2; i + 9 < jpeg.size(); ++i) {
        if (jpeg[i] == 0xFF && (jpeg[i + 1] == 0xC0 || jpeg[i + 1] == 0xC2)) {
            jpeg[i + 5] = static_cast<uint8_t>(height >> 8);
            jpeg[i + 6] = static_cast<uint8_t>(height);
            jpeg[i + 7] = static_cast<uint8_t>(width >> 8);
            jpeg[i + 8] = static_cast<uint8_t>(width);
            break;
        }
    }
    return jpeg;
}

} // namespace

TEST_F(ImageFixture, PicturesAboveTheSizeLimitAreRefusedBeforeDecoding) {
    struct Case {
        const char* rel;
        std::vector<uint8_t> bytes;
        bool loads;
    };
    // The limit applies to each side separately: 8193 x 1 is refused although it has few pixels,
    // while 8192 x 2 loads.
    const Case cases[] = {
        // A 2.7 KB file claiming 65535 x 65535 once took 16 GB before it failed.
        { "image/huge.png", pngClaiming(65535, 65535), false },
        { "image/wide.png", pngClaiming(8193, 1), false },
        { "image/tall.png", pngClaiming(1, 8193), false },
        { "image/huge.jpg", jpegClaiming(65500, 65500), false },
        { "image/gif.png", { 'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0 }, false },
        { "image/edge.png", makePngSized(8192, 2), true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rel);
        put(c.rel, c.bytes);
        Outcome o = loadNow(c.rel);
        EXPECT_EQ(o.completes, c.loads ? 1 : 0) << o.error;
        EXPECT_EQ(o.failures, c.loads ? 0 : 1);
        // The GIF bytes must fail too, but they are no PNG with a claimed size, so the limit
        // message is not expected of them.
        if (!c.loads && std::string(c.rel) != "image/gif.png") {
            EXPECT_NE(o.error.find("above the limit"), std::string::npos) << o.error;
        }
    }
    // The same check holds for bytes from anywhere (a server's reply).
    std::string error;
    // Decodes in the calling thread and reports failure by a null result and the error text, with
    // no loop turn needed.
    EXPECT_EQ(ImageLoader::decodeBytes(pngClaiming(20000, 20000), "cover", &error), nullptr);
    EXPECT_NE(error.find("above the limit"), std::string::npos) << error;
    // Checked at compile time: 8192 is the last side allowed, and a side of zero is refused.
    static_assert(PictureLimits::allows(8192, 8192) && !PictureLimits::allows(8193, 8192) &&
                  !PictureLimits::allows(0, 10));
}

TEST_F(ImageFixture, DamagedStoreEntriesFailAtOnceAndNeverBlockAWorker) {
    // Beside the content folder but still under dir, so links to it lead out of the store and the
    // fixture's cleanup removes it.
    const fs::path outside = dir / "outside";
    const auto png = makePng({ 2, 8, false });
    fs::create_directories(outside);
    std::ofstream(outside / "secret.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    put("image/materi1/ok.png", png);
    fs::create_directories(dir / "content/image/materi1/folder.png");
    // Opening a FIFO for reading normally blocks until a writer appears, and none ever does here;
    // reading /dev/zero never reaches an end. Either could hold a worker for good if it were read
    // like a plain file.
    ASSERT_EQ(::mkfifo((dir / "content/image/materi1/fifo.png").c_str(), 0644), 0);
    fs::create_symlink("/dev/zero", dir / "content/image/materi1/zero.png");
    // The target is a good PNG, so a failure here must come from the link and not from the bytes.
    // The next link tests the same for a folder in the middle of the path.
    fs::create_symlink(outside / "secret.png", dir / "content/image/materi1/linked.png");
    fs::create_symlink(outside, dir / "content/image/linkedfolder");
    for (const char* rel : { "image/materi1/folder.png", "image/materi1/fifo.png", "image/materi1/zero.png",
                             "image/materi1/linked.png", "image/linkedfolder/secret.png" }) {
        SCOPED_TRACE(rel);
        Outcome o = loadNow(rel);
        EXPECT_EQ(o.completes, 0);
        EXPECT_EQ(o.failures, 1);
    }
    // The workers are still free for a good picture.
    EXPECT_EQ(loadNow("image/materi1/ok.png").completes, 1);
}

TEST_F(ImageFixture, AMissingFileFailsWithoutAWorker) {
    Outcome o;
    auto handle = start("image/materi1/m1_missing.png", o);
    // Nothing is left in flight: no worker was asked to read it. The failure still comes in a
    // later turn.
    EXPECT_EQ(loop.pendingAsync(), 0);
    EXPECT_EQ(o.failures, 0);
    // One turn without waiting is enough, because the failure was already posted when load
    // returned.
    loop.runCompletions();
    EXPECT_EQ(o.failures, 1);
    EXPECT_EQ(o.completes, 0);
}

// Bytes in memory (a server's reply, a picked file) decode on a worker as a file does, within the
// same limits, naming where they came from; a closed decode never delivers.
TEST_F(ImageFixture, BytesDecodeOffTheMainThreadWithTheSameRules) {
    struct Case {
        std::vector<uint8_t> bytes;
        bool loads;
    };
    std::vector<uint8_t> good = makePng({ 6, 8, false });
    std::vector<uint8_t> cut(good.begin(), good.begin() + static_cast<long>(good.size() / 2));
    // A good file, one cut in half, no bytes at all, and a header claiming too large a size.
    const Case cases[] = { { good, true }, { cut, false }, { {}, false }, { pngClaiming(65535, 65535), false } };
    for (const Case& c : cases) {
        Outcome o;
        auto handle = loader.decode(std::make_shared<const std::vector<uint8_t>>(c.bytes), "server_api/x.png",
                                    [&o](PicturePtr p, int w, int) { ++o.completes, o.picture = p, o.width = w; },
                                    [&o](const std::string& e) { ++o.failures, o.error = e; });
        // Even empty bytes must not report from inside decode, so a caller can store the handle
        // before any callback runs.
        EXPECT_EQ(o.completes + o.failures, 0) << "a later turn";
        settle();
        EXPECT_EQ(o.completes, c.loads ? 1 : 0) << o.error;
        EXPECT_EQ(o.failures, c.loads ? 0 : 1);
        if (c.loads) {
            EXPECT_EQ(o.width, W);
            EXPECT_EQ(o.picture->sourcePath, "server_api/x.png");
        }
    }
    Outcome closed;
    auto handle = loader.decode(std::make_shared<const std::vector<uint8_t>>(good), "x",
                                [&](PicturePtr, int, int) { ++closed.completes; },
                                [&](const std::string&) { ++closed.failures; });
    // Closed before any loop turn; the worker may still finish, but neither callback may run, and
    // settle must leave nothing in flight.
    handle->close();
    settle();
    EXPECT_EQ(closed.completes + closed.failures, 0);
    EXPECT_EQ(loop.pendingAsync(), 0);
}
