#include "Catalogue.h"
#include "PackGenerator.h"
#include "PictureArt.h"
#include "ToolsTestSupport.h"

#include <SDL_image.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <cstdlib>
#include <set>
#include <sys/wait.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace fs = std::filesystem;
using namespace velunta;
using namespace velunta::test;

namespace {

// One picture of every kind, sounds spread over the format variants, and a short video.
const char* SMALL_CATALOGUE = "path\tkind\tmodules\tmin_ms\twidth\theight\tnotes\n"
                              "image/menu/bg_menu_clean.png\tpicture\tshell\t\t320\t180\tbackground\n"
                              "image/menu/btn_materi_inti.png\tpicture\tshell\t\t320\t90\tbutton\n"
                              "image/menu/icon_bantuan.png\tpicture\tshell\t\t55\t55\ticon\n"
                              "image/materi1/m1_arrow1.png\tpicture\tpengertian\t\t90\t60\tarrow\n"
                              "image/materi1/m1_step1.png\tpicture\tpengertian\t\t260\t120\tcard\n"
                              "image/menu/karakter_siswa.png\tpicture\tshell\t\t250\t330\tcharacter\n"
                              "image/menu/dekorasi_daun.png\tpicture\tshell\t\t170\t120\tdecoration\n"
                              "image/penutup/refleksi_interaktif/checklist.png\tpicture\tsimpulan_refleksi\t\t90\t90\tcheck mark\n"
                              "image/materi1/m1_title.png\tpicture\tpengertian\t\t760\t100\tcard\n"
                              "audio/materi1.mp3\tnarration\tpengertian\t3000\t\t\t\n"
                              "audio/materi2.mp3\tnarration\tpengertian\t2500\t\t\tsuggested about 4000 ms\n"
                              "audio/bg_intro.mp3\tmusic\tintro\t5000\t\t\t\n"
                              "audio/klik_button.mp3\tsound\tshell\t\t\t\t\n"
                              "audio/struktur1.mp3\tnarration\tstruktur\t3000\t\t\t\n"
                              "video/pedaq_api.mp4\tvideo\tcontoh_teks_lho\t2000\t160\t90\t\n";

std::set<std::string> manifestPaths(const fs::path& manifest)
{
    std::set<std::string> paths;
    auto json = nlohmann::json::parse(readBytes(manifest));
    for (auto& f : json.at("files"))
        EXPECT_TRUE(paths.insert(f.at("path").get<std::string>()).second) << "listed twice: " << f.at("path");
    return paths;
}

void expectPicturesDecodeAtTheirSize(const Catalogue& catalogue, const fs::path& contentDir)
{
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

class SmallPack : public testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_dir = makeTempDir("small-pack");
        PackGenerator generator(Catalogue::parse(SMALL_CATALOGUE), s_dir);
        generator.setJobs(4);
        ASSERT_EQ(generator.run(), PackGenerator::Result::Generated);
    }
    static void TearDownTestSuite() { fs::remove_all(s_dir); }

    static fs::path content(const std::string& path) { return s_dir / "struktur" / "content" / path; }

    static inline fs::path s_dir;
};

}

TEST_F(SmallPack, ManifestListsExactlyTheCatalogueWithTheFileSizes)
{
    Catalogue catalogue = Catalogue::parse(SMALL_CATALOGUE);
    std::set<std::string> expected;
    for (auto& e : catalogue.entries())
        expected.insert(e.path);
    EXPECT_EQ(manifestPaths(s_dir / "struktur" / "manifest.json"), expected);
    auto json = nlohmann::json::parse(readBytes(s_dir / "struktur" / "manifest.json"));
    for (auto& f : json["files"])
        EXPECT_EQ(f["bytes"].get<uintmax_t>(), fs::file_size(content(f["path"]))) << f["path"];
}

TEST_F(SmallPack, PicturesDecodeAtTheirSizeInEveryPngVariant)
{
    Catalogue catalogue = Catalogue::parse(SMALL_CATALOGUE);
    expectPicturesDecodeAtTheirSize(catalogue, s_dir / "struktur" / "content");

    std::set<int> colourTypes;
    std::vector<std::string> interlaced;
    for (auto& e : catalogue.entries()) {
        if (e.kind != ContentKind::Picture)
            continue;
        std::string bytes = readBytes(content(e.path));
        ASSERT_GT(bytes.size(), 29u);
        colourTypes.insert(bytes[25]);
        if (bytes[28] == 1)
            interlaced.push_back(e.path);
    }
    EXPECT_EQ(colourTypes, (std::set<int> { 0, 2, 3, 6 })); // grey, RGB, palette, RGBA
    EXPECT_EQ(interlaced, std::vector<std::string> { "image/menu/icon_bantuan.png" });

    // Cut-out pictures are transparent outside their shape: the button's rounded corner, the
    // check mark's surround.
    for (const char* path : { "image/menu/btn_materi_inti.png", "image/penutup/refleksi_interaktif/checklist.png" }) {
        SDL_Surface* loaded = IMG_Load(content(path).c_str());
        ASSERT_NE(loaded, nullptr);
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
        uint8_t r, g, b, a;
        SDL_GetRGBA(static_cast<uint32_t*>(rgba->pixels)[0], rgba->format, &r, &g, &b, &a);
        EXPECT_EQ(a, 0) << path;
        SDL_FreeSurface(rgba);
        SDL_FreeSurface(loaded);
    }
}

TEST(PictureArt, LabelIsTheFileNameInCapitals)
{
    const std::pair<const char*, const char*> CASES[] = {
        { "image/menu/btn_materi_inti.png", "MATERI INTI" },
        { "image/menu/title_menu_utama.png", "MENU UTAMA" },
        { "image/menu/bg_menu_clean.png", "MENU" },
        { "image/bg_materi1.png", "MATERI 1" },
        { "image/materi10/m10_check_text.png", "CHECK TEXT" },
        { "image/pengantar_quiz/pq_mari_buktikan.png", "MARI BUKTIKAN" },
    };
    for (auto& [path, label] : CASES)
        EXPECT_EQ(PictureArt::labelFor(path), label) << path;
}

TEST_F(SmallPack, SoundsDecodeAndLastTheirLengthInVariedFormats)
{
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
            EXPECT_GE(sound.ms, 5000);
        } else {
            EXPECT_LT(sound.ms, 1000);
        }
        std::string bytes = readBytes(content(e.path));
        (bytes.rfind("ID3", 0) == 0 ? tagged : untagged)++;
        (bytes.find("Xing") != std::string::npos ? vbr : cbr)++;
    }
    EXPECT_EQ(rates, (std::set<long> { 22050, 44100, 48000 }));
    EXPECT_EQ(channels, (std::set<int> { 1, 2 }));
    EXPECT_GT(tagged, 0);
    EXPECT_GT(untagged, 0);
    EXPECT_GT(vbr, 0);
    EXPECT_GT(cbr, 0);
    // The narration that suggests a longer length than its minimum gets it.
    EXPECT_GE(decodeMp3(content("audio/materi2.mp3")).ms, 4000);
}

TEST_F(SmallPack, VideoIsH264WithAacOfItsLength)
{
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
    EXPECT_EQ(codecs, (std::set<AVCodecID> { AV_CODEC_ID_H264, AV_CODEC_ID_AAC }));
    EXPECT_GE(format->duration, 1900 * int64_t(AV_TIME_BASE) / 1000);
    avformat_close_input(&format);
}

TEST_F(SmallPack, ASecondRunSkipsUntilAFileIsGoneOrTheCatalogueChanges)
{
    PackGenerator generator(Catalogue::parse(SMALL_CATALOGUE), s_dir);
    EXPECT_EQ(generator.run(), PackGenerator::Result::UpToDate);
    fs::remove(content("audio/klik_button.mp3"));
    EXPECT_EQ(generator.run(), PackGenerator::Result::Generated);
    EXPECT_TRUE(fs::exists(content("audio/klik_button.mp3")));
    EXPECT_EQ(generator.run(), PackGenerator::Result::UpToDate);

    PackGenerator changed(Catalogue::parse(std::string(SMALL_CATALOGUE) + "image/extra.png\tpicture\tshell\t\t20\t20\t\n"), s_dir);
    EXPECT_EQ(changed.run(), PackGenerator::Result::Generated);
    EXPECT_TRUE(manifestPaths(s_dir / "struktur" / "manifest.json").count("image/extra.png"));
}

namespace {

int runTool(const std::string& args, std::string& output)
{
    fs::path log = makeTempDir("tool-log") / "out.txt";
    int status = std::system((std::string("'") + VELUNTA_CONTENT_TOOL + "' " + args + " >'" + log.string() + "' 2>&1").c_str());
    output = readBytes(log);
    fs::remove_all(log.parent_path());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}

// Each run of the tool is a fresh process, as in ./run.sh: two runs with different numbers of
// jobs must write the same bytes.
TEST(ContentTool, EveryRunWritesTheSameBytes)
{
    fs::path dir = makeTempDir("tool-runs");
    writeBytes(dir / "catalogue.tsv", SMALL_CATALOGUE);
    std::string output;
    for (auto [name, jobs] : { std::pair { "a", "4" }, std::pair { "b", "1" } })
        ASSERT_EQ(runTool("'" + (dir / name).string() + "' --jobs " + jobs + " --catalogue '" + (dir / "catalogue.tsv").string() + "'", output), 0)
            << output;
    Catalogue catalogue = Catalogue::parse(SMALL_CATALOGUE);
    for (auto& e : catalogue.entries())
        EXPECT_TRUE(readBytes(dir / "a" / "struktur" / "content" / e.path) == readBytes(dir / "b" / "struktur" / "content" / e.path)) << e.path;
    EXPECT_EQ(readBytes(dir / "a" / "struktur" / "manifest.json"), readBytes(dir / "b" / "struktur" / "manifest.json"));

    EXPECT_EQ(runTool("'" + (dir / "a").string() + "' --catalogue '" + (dir / "catalogue.tsv").string() + "'", output), 0);
    EXPECT_NE(output.find("up to date"), std::string::npos) << output;
    fs::remove_all(dir);
}

TEST(ContentTool, BadArgumentsOrCatalogueGiveAUsageOrTheLine)
{
    std::string output;
    for (const char* args : { "", "--jobs 0 out", "out1 out2", "--unknown out" }) {
        EXPECT_EQ(runTool(args, output), 2) << args;
        EXPECT_EQ(output.rfind("usage: velunta-content", 0), 0u) << output;
    }
    fs::path dir = makeTempDir("tool-bad");
    writeBytes(dir / "catalogue.tsv", "image/ok.png\tpicture\tx\t\t10\t10\t\n../up.png\tpicture\tx\t\t10\t10\t\n");
    EXPECT_EQ(runTool("'" + (dir / "pack").string() + "' --catalogue '" + (dir / "catalogue.tsv").string() + "'", output), 1);
    EXPECT_NE(output.find("catalogue line 2: unsafe path \"../up.png\""), std::string::npos) << output;
    EXPECT_FALSE(fs::exists(dir / "pack" / "struktur" / "manifest.json"));
    fs::remove_all(dir);
}

TEST(PackGenerator, FailureIsReportedAndLeavesThePackStale)
{
    fs::path dir = makeTempDir("blocked-pack");
    // A file where a folder of the pack must go.
    writeBytes(dir / "struktur" / "content" / "image", "not a folder");
    PackGenerator generator(Catalogue::parse("image/a/b.png\tpicture\tx\t\t10\t10\t\n"), dir);
    EXPECT_THROW(generator.run(), std::exception);
    EXPECT_FALSE(generator.isUpToDate());
    fs::remove_all(dir);
}

// The whole pack, once: every narration lasts past its page's last cue.
TEST(FullPack, EveryFileIsListedAndEveryNarrationLastsItsCatalogueLength)
{
    Catalogue catalogue = Catalogue::load(VELUNTA_CATALOGUE_FILE);
    fs::path dir = makeTempDir("full-pack");
    PackGenerator generator(catalogue, dir);
    generator.setJobs(8);
    ASSERT_EQ(generator.run(), PackGenerator::Result::Generated);

    std::set<std::string> expected;
    for (auto& e : catalogue.entries())
        expected.insert(e.path);
    EXPECT_EQ(manifestPaths(dir / "struktur" / "manifest.json"), expected);

    fs::path contentDir = dir / "struktur" / "content";
    for (auto& e : catalogue.entries()) {
        if (e.kind != ContentKind::Narration && e.kind != ContentKind::Music)
            continue;
        DecodedSound sound = decodeMp3(contentDir / e.path);
        ASSERT_TRUE(sound.ok) << e.path;
        EXPECT_GE(sound.ms, std::max(e.targetMs(), e.kind == ContentKind::Music ? 5000 : 0)) << e.path;
    }
    expectPicturesDecodeAtTheirSize(catalogue, contentDir);
    fs::remove_all(dir);
}
