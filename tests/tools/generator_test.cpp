/*
 * Checks a content pack from the outside: a catalogue goes in, PackGenerator or the command-line
 * tool writes a manifest, pictures, sounds and a video, and the tests read them back with
 * SDL_image, an MP3 decoder and libavformat. Two fixtures each generate a pack once per suite into
 * a static folder that their tests share, one from the small inline catalogue and one from the
 * full catalogue file. Tests of the tool start it through runTool and judge its exit code and
 * printed text. Small helpers turn manifests, pictures and drawn text into forms that are easy to
 * compare.
 */
#include "Catalogue.h"
#include "PackGenerator.h"
#include "PictureArt.h"
#include "ToolsTestSupport.h"

#include <SDL_image.h>
#include <cstdlib>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>
#include <sys/wait.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace fs = std::filesystem;
using namespace velunta;
using namespace velunta::test;

namespace {

// Pictures of each colour type (scene, cut-outs, flat arrow, printed page), sounds spread over the
// format variants, and a short video.
const char* SMALL_CATALOGUE =
    "path\tkind\tmodules\tmin_ms\twidth\theight\tnotes\n"
    "image/menu/bg_menu_clean.png\tpicture\tshell\t\t320\t180\tbackground\n"
    "image/menu/btn_materi_inti.png\tpicture\tshell\t\t320\t90\tbutton\n"
    "image/menu/icon_bantuan.png\tpicture\tshell\t\t55\t55\ticon\n"
    "image/materi1/m1_arrow1.png\tpicture\tpengertian\t\t90\t60\tarrow\n"
    "image/materi1/m1_step1.png\tpicture\tpengertian\t\t260\t120\tcard\n"
    "image/menu/karakter_siswa.png\tpicture\tshell\t\t250\t330\tcharacter\n"
    "image/menu/dekorasi_daun.png\tpicture\tshell\t\t170\t120\tdecoration\n"
    "image/penutup/refleksi_interaktif/checklist.png\tpicture\tsimpulan_refleksi\t\t90\t90\tcheck mark\n"
    "image/materi1/m1_title.png\tpicture\tpengertian\t\t760\t100\tcard\n"
    "image/materi9/m9_paragraf.png\tpicture\tpengertian\t\t380\t130\tprinted page\n"
    "audio/materi1.mp3\tnarration\tpengertian\t3000\t\t\t\n"
    "audio/materi2.mp3\tnarration\tpengertian\t2500\t\t\tsuggested about 4000 ms\n"
    "audio/bg_intro.mp3\tmusic\tintro\t5000\t\t\t\n"
    "audio/klik_button.mp3\tsound\tshell\t\t\t\t\n"
    "audio/struktur1.mp3\tnarration\tstruktur\t3000\t\t\t\n"
    "video/pedaq_api.mp4\tvideo\tcontoh_teks_lho\t2000\t160\t90\t\n";

// Returns the paths as a set, so callers can compare without regard to order. A set would hide
// duplicates, so a failed insert is reported here; that failure is not fatal and the rest of the
// list is still read.
std::set<std::string> manifestPaths(const fs::path& manifest) {
    std::set<std::string> paths;
    auto json = nlohmann::json::parse(readBytes(manifest));
    for (auto& f : json.at("files"))
        EXPECT_TRUE(paths.insert(f.at("path").get<std::string>()).second) << "listed twice: " << f.at("path");
    return paths;
}

// The fatal assertion returns from this helper only, not from the test that called it: after a
// picture that will not load, later pictures go unchecked here but the calling test carries on.
void expectPicturesDecodeAtTheirSize(const Catalogue& catalogue, const fs::path& contentDir) {
    for (auto& e : catalogue.entries()) {
        if (e.kind != ContentKind::Picture)
            continue;
        SDL_Surface* surface = IMG_Load((contentDir / e.path).c_str());
        ASSERT_NE(surface, nullptr) << e.path << ": " << IMG_GetError();
        EXPECT_EQ(surface->w, e.width) << e.path;
        EXPECT_EQ(surface->h, e.height) << e.path;
        SDL_FreeSurface(surface);
    }
}

// The pack is built once before the first test of the suite and removed after the last. Tests see
// each other's changes to it, so one that alters the pack must leave it fit for those that run
// after it, or stand last.
class SmallPack : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        s_dir = makeTempDir("small-pack");
        PackGenerator generator(Catalogue::parse(SMALL_CATALOGUE), s_dir);
        generator.setJobs(4);
        ASSERT_EQ(generator.run(), PackGenerator::Result::Generated);
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    // Takes a path as the catalogue writes it, for example "audio/materi1.mp3", and gives the
    // file's place inside the generated pack.
    static fs::path content(const std::string& path) { return s_dir / "struktur" / "content" / path; }

    static inline fs::path s_dir;
};

} // namespace

TEST_F(SmallPack, ManifestListsExactlyTheCatalogueWithTheFileSizes) {
    Catalogue catalogue = Catalogue::parse(SMALL_CATALOGUE);
    std::set<std::string> expected;
    for (auto& e : catalogue.entries())
        expected.insert(e.path);
    // Comparing whole sets catches both a catalogue entry missing from the manifest and a manifest
    // entry the catalogue does not have.
    EXPECT_EQ(manifestPaths(s_dir / "struktur" / "manifest.json"), expected);
    auto json = nlohmann::json::parse(readBytes(s_dir / "struktur" / "manifest.json"));
    for (auto& f : json["files"])
        EXPECT_EQ(f["bytes"].get<uintmax_t>(), fs::file_size(content(f["path"]))) << f["path"];
}

TEST_F(SmallPack, PicturesDecodeAtTheirSizeInEveryColourType) {
    Catalogue catalogue = Catalogue::parse(SMALL_CATALOGUE);
    expectPicturesDecodeAtTheirSize(catalogue, s_dir / "struktur" / "content");

    std::set<int> colourTypes;
    std::vector<std::string> interlaced;
    for (auto& e : catalogue.entries()) {
        if (e.kind != ContentKind::Picture)
            continue;
        std::string bytes = readBytes(content(e.path));
        // The header fields read below sit at fixed offsets: 8 bytes of signature, 4 of chunk
        // length and 4 of chunk type put the width at 16 and the height at 20, then bit depth at
        // 24, colour type at 25 and interlace method at 28. The size check keeps those reads
        // inside the string.
        ASSERT_GT(bytes.size(), 29u);
        colourTypes.insert(bytes[25]);
        if (bytes[28] == 1)
            interlaced.push_back(e.path);
    }
    // Set equality asks for each of the four types at least once and also rejects type 4, grey
    // with alpha. Removing or changing a picture row in the small catalogue can therefore fail
    // this test although the pack is sound.
    EXPECT_EQ(colourTypes, (std::set<int>{0, 2, 3, 6})); // grey, RGB, palette, RGBA
    EXPECT_EQ(interlaced, std::vector<std::string>{"image/menu/icon_bantuan.png"});
}

// Each sound is decoded in full for its length, rate and channels, then its raw bytes are searched
// for format markers. The totals after the loop check the spread over the whole set, so they
// depend on which sounds the small catalogue holds.
TEST_F(SmallPack, SoundsDecodeAndLastTheirLengthInVariedFormats) {
    Catalogue catalogue = Catalogue::parse(SMALL_CATALOGUE);
    std::set<long> rates;
    std::set<int> channels;
    int tagged = 0, untagged = 0, vbr = 0, cbr = 0;
    for (auto& e : catalogue.entries()) {
        if (e.kind == ContentKind::Picture || e.kind == ContentKind::Video)
            continue;
        SCOPED_TRACE(e.path);
        DecodedSound sound = decodeMp3(content(e.path));
        ASSERT_TRUE(sound.ok);
        rates.insert(sound.rate);
        channels.insert(sound.channels);
        if (e.kind == ContentKind::Narration) {
            EXPECT_GE(sound.ms, e.targetMs());
        } else if (e.kind == ContentKind::Music) {
            // 5000 is the minimum length given for bg_intro.mp3, the one music row of the small
            // catalogue.
            EXPECT_GE(sound.ms, 5000);
        } else {
            EXPECT_LT(sound.ms, 1000);
        }
        // An ID3v2 tag stands at the very start of a file, so only position 0 counts. The "Xing"
        // marker lies inside the first audio frame, after any such tag, so it is searched for
        // anywhere; a file with it counts as variable bit rate.
        std::string bytes = readBytes(content(e.path));
        (bytes.rfind("ID3", 0) == 0 ? tagged : untagged)++;
        (bytes.find("Xing") != std::string::npos ? vbr : cbr)++;
    }
    // The five sounds between them must use exactly these three rates, and both mono and stereo.
    EXPECT_EQ(rates, (std::set<long>{22050, 44100, 48000}));
    EXPECT_EQ(channels, (std::set<int>{1, 2}));
    EXPECT_GT(tagged, 0);
    EXPECT_GT(untagged, 0);
    EXPECT_GT(vbr, 0);
    EXPECT_GT(cbr, 0);
    // The narration that suggests a longer length than its minimum gets it.
    EXPECT_GE(decodeMp3(content("audio/materi2.mp3")).ms, 4000);
}

TEST_F(SmallPack, VideoIsH264WithAacOfItsLength) {
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, content("video/pedaq_api.mp4").c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    std::set<AVCodecID> codecs;
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        AVCodecParameters* p = format->streams[i]->codecpar;
        codecs.insert(p->codec_id);
        if (p->codec_type == AVMEDIA_TYPE_VIDEO) {
            EXPECT_EQ(p->width, 160);
            EXPECT_EQ(p->height, 90);
        }
    }
    // The set ignores stream order and would merge two streams of the same codec, so this proves
    // which codecs occur, not how many streams there are.
    EXPECT_EQ(codecs, (std::set<AVCodecID>{AV_CODEC_ID_H264, AV_CODEC_ID_AAC}));
    // Container durations count in AV_TIME_BASE units, a millionth of a second. 1900 * 1000000 /
    // 1000 is 1.9 s, which leaves 100 ms of slack under the 2000 ms in the catalogue.
    EXPECT_GE(format->duration, 1900 * int64_t(AV_TIME_BASE) / 1000);
    avformat_close_input(&format);
}

// Starts from the pack the fixture has just made, so the first run must find nothing to do. It
// ends by regenerating the shared pack from a longer catalogue, after which the manifest no longer
// matches SMALL_CATALOGUE; tests that rely on that match have to run before this one, as they do
// in declaration order.
TEST_F(SmallPack, ASecondRunSkipsUntilAFileIsGoneOrTheCatalogueChanges) {
    PackGenerator generator(Catalogue::parse(SMALL_CATALOGUE), s_dir);
    EXPECT_EQ(generator.run(), PackGenerator::Result::UpToDate);
    fs::remove(content("audio/klik_button.mp3"));
    EXPECT_EQ(generator.run(), PackGenerator::Result::Generated);
    EXPECT_TRUE(fs::exists(content("audio/klik_button.mp3")));
    EXPECT_EQ(generator.run(), PackGenerator::Result::UpToDate);

    // SMALL_CATALOGUE ends with a newline, so the added text forms a row of its own. The output
    // folder is the same, which leaves the catalogue as the only difference from the run before.
    PackGenerator changed(
        Catalogue::parse(std::string(SMALL_CATALOGUE) + "image/extra.png\tpicture\tshell\t\t20\t20\t\n"),
        s_dir);
    EXPECT_EQ(changed.run(), PackGenerator::Result::Generated);
    EXPECT_TRUE(manifestPaths(s_dir / "struktur" / "manifest.json").count("image/extra.png"));
}

namespace {

// Passes args to the shell as they stand, so callers put single quotes round paths, and a path
// must not itself contain one. Standard output and error both land in output, which is replaced on
// each call. Returns the exit code, or -1 when the command did not exit normally.
int runTool(const std::string& args, std::string& output) {
    fs::path log = makeTempDir("tool-log") / "out.txt";
    // The order of the redirections matters: 2>&1 must follow the redirection to the log, or error
    // messages would go to the test's own output and the checks on usage and error text would not
    // find them.
    int status = std::system(
        (std::string("'") + VELUNTA_CONTENT_TOOL + "' " + args + " >'" + log.string() + "' 2>&1").c_str());
    output = readBytes(log);
    fs::remove_all(log.parent_path());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

// Each run of the tool is a fresh process, as in ./run.sh: two runs with different numbers of
// jobs must write the same bytes.
TEST(ContentTool, EveryRunWritesTheSameBytes) {
    fs::path dir = makeTempDir("tool-runs");
    writeBytes(dir / "catalogue.tsv", SMALL_CATALOGUE);
    std::string output;
    for (auto [name, jobs] : {std::pair{"a", "4"}, std::pair{"b", "1"}})
        ASSERT_EQ(runTool("'" + (dir / name).string() + "' --jobs " + jobs + " --catalogue '" +
                              (dir / "catalogue.tsv").string() + "'",
                          output),
                  0)
            << output;
    // The contents are compared inside EXPECT_TRUE so that a mismatch prints the path; EXPECT_EQ
    // would dump both binary files. The manifests below are JSON text, so there the printed
    // difference is useful.
    Catalogue catalogue = Catalogue::parse(SMALL_CATALOGUE);
    for (auto& e : catalogue.entries())
        EXPECT_TRUE(readBytes(dir / "a" / "struktur" / "content" / e.path) ==
                    readBytes(dir / "b" / "struktur" / "content" / e.path))
            << e.path;
    EXPECT_EQ(readBytes(dir / "a" / "struktur" / "manifest.json"),
              readBytes(dir / "b" / "struktur" / "manifest.json"));

    // A third run into folder "a" gives no --jobs although that pack was made with 4, so the
    // number of jobs must not make a pack count as out of date.
    EXPECT_EQ(runTool("'" + (dir / "a").string() + "' --catalogue '" + (dir / "catalogue.tsv").string() + "'",
                      output),
              0);
    EXPECT_NE(output.find("up to date"), std::string::npos) << output;
    fs::remove_all(dir);
}

// Two kinds of failure have their own exit codes: wrong arguments give 2 and a text that begins
// with the usage line, while a catalogue that cannot be accepted gives 1 and names the line.
TEST(ContentTool, BadArgumentsOrCatalogueGiveAUsageOrTheLine) {
    std::string output;
    for (const char* args : {"", "--jobs 0 out", "out1 out2", "--unknown out"}) {
        EXPECT_EQ(runTool(args, output), 2) << args;
        EXPECT_EQ(output.rfind("usage: velunta-content", 0), 0u) << output;
    }
    fs::path dir = makeTempDir("tool-bad");
    writeBytes(dir / "catalogue.tsv",
               "image/ok.png\tpicture\tx\t\t10\t10\t\n../up.png\tpicture\tx\t\t10\t10\t\n");
    EXPECT_EQ(
        runTool("'" + (dir / "pack").string() + "' --catalogue '" + (dir / "catalogue.tsv").string() + "'",
                output),
        1);
    EXPECT_NE(output.find("catalogue line 2: unsafe path \"../up.png\""), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir / "pack" / "struktur" / "manifest.json"));
    fs::remove_all(dir);
}

// The worksheet's stand-in covers: a whole PNG of the size asked for, padded to an exact file size
// with a chunk that decoders skip.
TEST(ContentTool, CoverPicturesHaveTheirSizeAndDecode) {
    fs::path dir = makeTempDir("tool-cover");
    std::string output;
    // A byte count of 0 means the size argument is left off and the file may have its natural
    // length. The other two ask for 5 MiB (5 * 1024 * 1024 = 5242880) and 6 MiB; all three write
    // to the same file name, so each run has to replace the cover before it.
    for (auto [w, h, bytes] : {std::tuple{135, 100, 0ull}, std::tuple{540, 200, 5242880ull}, std::tuple{64, 48, 6291456ull}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(bytes));
        fs::path file = dir / "cover.png";
        ASSERT_EQ(runTool("--cover '" + file.string() + "' " + std::to_string(w) + " " + std::to_string(h) +
                              (bytes ? " " + std::to_string(bytes) : ""),
                          output),
                  0)
            << output;
        std::string png = readBytes(file);
        if (bytes) {
            EXPECT_EQ(png.size(), bytes);
        }
        // The stream reads straight from png's memory without copying, so png must outlive it.
        // IMG_LoadPNG_RW leaves the stream open, hence the explicit close; the decoded surface has
        // its own pixels and stays valid afterwards.
        SDL_RWops* rw = SDL_RWFromConstMem(png.data(), int(png.size()));
        SDL_Surface* decoded = IMG_LoadPNG_RW(rw);
        SDL_RWclose(rw);
        ASSERT_TRUE(decoded) << IMG_GetError();
        EXPECT_EQ(decoded->w, w);
        EXPECT_EQ(decoded->h, h);
        SDL_FreeSurface(decoded);
    }
    // A width of 0 is a well-formed command with an impossible value and gives 1; a missing height
    // is a wrong argument list and gives 2.
    EXPECT_EQ(runTool("--cover '" + (dir / "x.png").string() + "' 0 10", output), 1);
    EXPECT_EQ(runTool("--cover '" + (dir / "x.png").string() + "' 10", output), 2);
    fs::remove_all(dir);
}

// A failed run ends in an exception, not in a Result value, and afterwards the pack must not pass
// as up to date, or the next run would skip the work that was never finished.
TEST(PackGenerator, FailureIsReportedAndLeavesThePackStale) {
    fs::path dir = makeTempDir("blocked-pack");
    // A file where a folder of the pack must go.
    writeBytes(dir / "struktur" / "content" / "image", "not a folder");
    PackGenerator generator(Catalogue::parse("image/a/b.png\tpicture\tx\t\t10\t10\t\n"), dir);
    EXPECT_THROW(generator.run(), std::exception);
    EXPECT_FALSE(generator.isUpToDate());
    fs::remove_all(dir);
}

namespace {

// Pixels are stored row by row without gaps, four bytes each in the order red, green, blue, alpha.
// With w = 10, the alpha of (2, 1) is at (1 * 10 + 2) * 4 + 3 = 51. Coordinates are not checked,
// so callers must keep them inside w and h.
struct Rgba {
    std::vector<uint8_t> pixels;
    int w{0}, h{0};
    uint8_t alpha(int x, int y) const { return pixels[(size_t(y) * w + x) * 4 + 3]; }
};

// A file that cannot be loaded gives an empty picture with w and h 0, so callers must check the
// size before they read a pixel.
Rgba loadRgba(const fs::path& file) {
    Rgba out;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    if (!loaded)
        return out;
    // Converting first brings palette, grey and RGB pictures to the one layout that alpha()
    // expects.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    out.w = rgba->w;
    out.h = rgba->h;
    for (int y = 0; y < rgba->h; ++y) {
        // A surface's pitch can be larger than w * 4 because rows may be padded, so rows are
        // copied one at a time and the padding is dropped.
        auto* row = static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * rgba->pitch;
        out.pixels.insert(out.pixels.end(), row, row + size_t(rgba->w) * 4);
    }
    SDL_FreeSurface(rgba);
    SDL_FreeSurface(loaded);
    return out;
}

// The whole pack, generated once for the checks below.
class FullPack : public testing::Test {
  protected:
    // The catalogue is kept beside the folder because the tests walk its entries to know what the
    // pack should hold. The tests of this suite only read the shared pack; those that run the tool
    // write to folders of their own.
    static void SetUpTestSuite() {
        s_catalogue = Catalogue::load(VELUNTA_CATALOGUE_FILE);
        s_dir = makeTempDir("full-pack");
        PackGenerator generator(s_catalogue, s_dir);
        generator.setJobs(8);
        ASSERT_EQ(generator.run(), PackGenerator::Result::Generated);
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    static fs::path content(const std::string& path) { return s_dir / "struktur" / "content" / path; }

    static inline Catalogue s_catalogue;
    static inline fs::path s_dir;
};

} // namespace

TEST_F(FullPack, EveryFileIsListedAndEveryNarrationLastsItsCatalogueLength) {
    std::set<std::string> expected;
    for (auto& e : s_catalogue.entries())
        expected.insert(e.path);
    EXPECT_EQ(manifestPaths(s_dir / "struktur" / "manifest.json"), expected);

    for (auto& e : s_catalogue.entries()) {
        if (e.kind != ContentKind::Narration && e.kind != ContentKind::Music)
            continue;
        DecodedSound sound = decodeMp3(content(e.path));
        ASSERT_TRUE(sound.ok) << e.path;
        EXPECT_GE(sound.ms, std::max(e.targetMs(), e.kind == ContentKind::Music ? 5000 : 0)) << e.path;
        // Speech runs a little past its page's last cue at most (a short one may take a few
        // sentences), so pages that wait for its end keep their pace.
        if (e.kind == ContentKind::Narration) {
            // The upper limit is the larger of two: a target of 3000 ms allows up to 12000, one of
            // 20000 allows 21000. The two meet at a target of 11000 ms.
            EXPECT_LE(sound.ms, std::max(e.targetMs() + 1000, 12000)) << e.path;
        }
    }
    expectPicturesDecodeAtTheirSize(s_catalogue, s_dir / "struktur" / "content");
}

// Backgrounds and the printed page cover their box; every other picture is a cut-out whose
// corners are clear, so no box shows around it on a page.
TEST_F(FullPack, CutOutsHaveClearCornersAndScenesAreOpaque) {
    for (auto& e : s_catalogue.entries()) {
        if (e.kind != ContentKind::Picture)
            continue;
        Rgba picture = loadRgba(content(e.path));
        // This has to be fatal: a picture that failed to load has width 0 and no pixels, and the
        // corner reads below would run outside the vector.
        ASSERT_EQ(picture.w, e.width) << e.path;
        Art art = PictureArt::artFor(e.path);
        bool opaque = PictureArt::isOpaque(art);
        // The grass strip lies along the stage's bottom edge: only its upper corners are clear.
        int lowest = art == Art::Grass ? 0 : picture.h - 1;
        for (auto [x, y] : {std::pair{0, 0}, {picture.w - 1, 0}, {0, lowest}, {picture.w - 1, lowest}}) {
            if (opaque)
                EXPECT_EQ(picture.alpha(x, y), 255) << e.path << " at " << x << "," << y;
            else
                EXPECT_EQ(picture.alpha(x, y), 0) << e.path << " at " << x << "," << y;
        }
    }
}

TEST_F(FullPack, TheVideoIsThirtySecondsWithAKeyframeEverySecondOrTwoAndSound) {
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, content("video/pedaq_api.mp4").c_str(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    EXPECT_GE(format->duration, 30 * int64_t(AV_TIME_BASE));
    int video = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    int audio = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    ASSERT_GE(video, 0);
    ASSERT_GE(audio, 0);
    AVPacket* packet = av_packet_alloc();
    // -1 stands for no keyframe seen yet, so the first one sets lastKey without counting as a gap.
    double lastKey = -1, widestGap = 0;
    int64_t audioBytes = 0;
    while (av_read_frame(format, packet) >= 0) {
        if (packet->stream_index == video && (packet->flags & AV_PKT_FLAG_KEY)) {
            // Packet times count in the stream's own time base; multiplying by it gives seconds,
            // the unit of the limits below.
            double at = double(packet->pts) * av_q2d(format->streams[video]->time_base);
            if (lastKey >= 0)
                widestGap = std::max(widestGap, at - lastKey);
            lastKey = at;
        }
        if (packet->stream_index == audio)
            audioBytes += packet->size;
        // Each packet's data must be released before the next read reuses the packet.
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    // widestGap only covers the time between two keyframes. Asking for the last one after 28 s
    // bounds the remaining stretch of the thirty-second video too, and fails if no keyframe was
    // found.
    EXPECT_GT(lastKey, 28.0);
    EXPECT_LE(widestGap, 2.0);
    // A silent AAC track packs to a few bytes a frame; the beeping one does not.
    EXPECT_GT(audioBytes, 30 * 4000);
}

namespace {

// The words of a text, lower case, letters and digits only.
std::vector<std::string> wordsOf(const std::string& text) {
    // The last element is the word being built. A separator opens a new one only if that word has
    // letters, so runs of separators add nothing, and an empty word left at the end is dropped:
    // "Materi 1: api" gives "materi", "1", "api", and an empty text gives no words.
    std::vector<std::string> words(1);
    for (unsigned char c : text) {
        if (std::isalnum(c))
            words.back() += char(std::tolower(c));
        else if (!words.back().empty())
            words.emplace_back();
    }
    if (words.back().empty())
        words.pop_back();
    return words;
}

// "m12_kartu_umum" -> "kartu umum": the file name without its page prefix, as words.
std::string roleName(const std::string& fileName) {
    std::string role = fileName;
    size_t underscore = role.find('_');
    bool pagePrefix = underscore != std::string::npos &&
                      (role.substr(0, underscore) == "pq" ||
                       (role[0] == 'm' && underscore > 1 &&
                        std::all_of(role.begin() + 1, role.begin() + long(underscore), ::isdigit)));
    if (pagePrefix)
        role = role.substr(underscore + 1);
    std::replace(role.begin(), role.end(), '_', ' ');
    return role;
}

// "m12" or "materi12": a page's number as the files name it.
bool isPageNumber(const std::string& word) {
    // Finds where the digits should begin. "materi" must be tried before "m", which it also starts
    // with: for "materi12" an offset of 1 would test "ateri12" and fail. A word with neither start
    // gets its own length as offset, so the size test below rejects it, as it does a bare
    // "materi".
    size_t digits = word.rfind("materi", 0) == 0 ? 6 : word.rfind('m', 0) == 0 ? 1 : word.size();
    return word.size() > digits && std::all_of(word.begin() + long(digits), word.end(), ::isdigit);
}

} // namespace

// The layout record beside the pack says what each picture draws; no picture draws its own file
// name, path, role name or an English placeholder, and each one that draws words draws them in
// the record.
TEST_F(FullPack, NoPictureWritesItsFileOrRoleNameOrAPlaceholder) {
    auto layout = nlohmann::json::parse(readBytes(s_dir / "pack-layout.json"));
    static const std::set<std::string> PLACEHOLDERS = {
        "title",      "subtitle", "step",   "speech",      "bubble", "check", "text",  "popup",  "dekor",
        "dekorasi",   "btn",      "button", "icon",        "label",  "panel", "badge", "choice", "target",
        "background", "bg",       "clean",  "placeholder", "image",  "png",   "mp3"};
    static const std::vector<std::string> ROLE_WORDS = {
        "title",     "subtitle", "popup", "label", "dekor",     "kartu",  "btn",      "icon",
        "bg",        "panel",    "badge", "step",  "checklist", "choice", "target",   "paragraf",
        "instruksi", "feedback", "arrow", "panah", "menu",      "speech", "karakter", "character",
        "student",   "siswa",    "text",  "clean", "frame",     "visual", "dekorasi"};
    size_t withWords = 0;
    for (auto& e : s_catalogue.entries()) {
        if (e.kind != ContentKind::Picture)
            continue;
        SCOPED_TRACE(e.path);
        // Must come before the lookups below: operator[] on a JSON object adds a missing key
        // instead of failing, and a picture without a record would pass as one that draws no
        // words.
        ASSERT_TRUE(layout["pictures"].contains(e.path));
        std::string drawn;
        for (auto& line : layout["pictures"][e.path])
            drawn += " " + line["text"].get<std::string>();
        // Each line was added with a space in front, so drawn is empty only for a picture that has
        // no lines at all.
        std::transform(drawn.begin(), drawn.end(), drawn.begin(),
                       [](unsigned char c) { return char(std::tolower(c)); });
        withWords += !drawn.empty();
        std::string name = fs::path(e.path).stem().string();
        std::string role = roleName(name);
        EXPECT_EQ(drawn.find(e.path), std::string::npos);
        EXPECT_EQ(drawn.find(name), std::string::npos);
        // Role names are looked for only if they contain one of the listed words, as "arrow1" from
        // "m1_arrow1" does. Other role names may appear in the drawn text.
        bool roleLike = std::any_of(ROLE_WORDS.begin(), ROLE_WORDS.end(),
                                    [&](auto& w) { return role.find(w) != std::string::npos; });
        if (roleLike) {
            EXPECT_EQ(drawn.find(role), std::string::npos) << "role name \"" << role << "\" in: " << drawn;
        }
        auto words = wordsOf(drawn);
        for (size_t i = 0; i < words.size(); ++i) {
            EXPECT_FALSE(PLACEHOLDERS.count(words[i]) || isPageNumber(words[i]))
                << "\"" << words[i] << "\" in: " << drawn;
            // wordsOf splits "Materi 3" into "materi" and "3", which isPageNumber cannot see as
            // one word, so the pair is checked here. "materi" followed by an ordinary word is
            // allowed.
            bool materiNumber =
                words[i] == "materi" && i + 1 < words.size() && std::isdigit((unsigned char)words[i + 1][0]);
            EXPECT_FALSE(materiNumber) << drawn;
        }
    }
    // Guards the checks above from passing on empty records: more than 200 pictures must really
    // draw words.
    EXPECT_GT(withWords, 200u);
}

// The whole pack twice, each run a fresh process (as ./run.sh and the driver scripts run it) with
// its own number of jobs: the same bytes, the same manifest and layout record.
TEST_F(FullPack, TwoRunsOfTheToolWriteTheSameBytes) {
    fs::path dir = makeTempDir("full-pack-twice");
    std::string output;
    // No --catalogue is given, so the tool falls back on its own default, whose files are then
    // looked up by the entries of the fixture's catalogue.
    for (auto [name, jobs] : {std::pair{"a", "8"}, std::pair{"b", "3"}})
        ASSERT_EQ(runTool("'" + (dir / name).string() + "' --jobs " + jobs, output), 0) << output;
    for (auto& e : s_catalogue.entries())
        EXPECT_TRUE(readBytes(dir / "a" / "struktur" / "content" / e.path) ==
                    readBytes(dir / "b" / "struktur" / "content" / e.path))
            << e.path;
    for (const char* file : {"struktur/manifest.json", "pack-layout.json"})
        EXPECT_TRUE(readBytes(dir / "a" / file) == readBytes(dir / "b" / file)) << file;
    fs::remove_all(dir);
}

TEST_F(FullPack, TheContactSheetShowsEveryPictureOfAFolder) {
    fs::path sheet = makeTempDir("sheet") / "sheet.png";
    std::string output;
    ASSERT_EQ(runTool("--sheet '" + sheet.string() + "' '" + content("image/penutup").string() + "'", output),
              0)
        << output;
    EXPECT_NE(output.find("contact sheet of 61 pictures"), std::string::npos) << output;
    Rgba picture = loadRgba(sheet);
    // Each picture takes a cell of 312 by 246 with 12 more pixels over the whole sheet: 6 * 312 +
    // 12 = 1884 wide. 61 pictures fill ten rows of 6 and start an eleventh, so the height is 11 *
    // 246 + 12 = 2718. Adding pictures to this folder changes the expected count, and past 66 the
    // height as well.
    EXPECT_EQ(picture.w, 6 * 312 + 12);
    EXPECT_EQ(picture.h, 11 * 246 + 12); // 61 pictures in rows of 6

    fs::path empty = makeTempDir("sheet-empty");
    EXPECT_EQ(runTool("--sheet '" + sheet.string() + "' '" + empty.string() + "'", output), 1);
    EXPECT_NE(output.find("no pictures under"), std::string::npos) << output;
    fs::remove_all(sheet.parent_path());
    fs::remove_all(empty);
}
