// The designed pack's tables and drawing: every content file has its design, the rules lesson's
// sentence puts its words under the lesson's hotspots, narrations speak at their cues, and music
// loops without a jump.
#include "Catalogue.h"
#include "Design.h"
#include "PictureArt.h"
#include "SoundMaker.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <set>

using namespace velunta;

namespace {

const CatalogueEntry& entryOf(const Catalogue& catalogue, const std::string& path) {
    for (auto& e : catalogue.entries())
        if (e.path == path)
            return e;
    throw std::runtime_error("not in the catalogue: " + path);
}

std::string lowerWord(std::string word) {
    word.erase(std::remove_if(word.begin(), word.end(), [](unsigned char c) { return std::ispunct(c); }),
               word.end());
    std::transform(word.begin(), word.end(), word.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return word;
}

} // namespace

TEST(Design, EveryPictureAndNarrationOfTheCatalogueHasItsDesignAndEveryCueNamesAPicture) {
    Catalogue catalogue = Catalogue::load(VELUNTA_CATALOGUE_FILE);
    std::set<std::string> paths;
    for (auto& e : catalogue.entries()) {
        paths.insert(e.path);
        if (e.kind == ContentKind::Picture) {
            EXPECT_NE(findDesign(e.path), nullptr) << e.path;
        } else if (e.kind == ContentKind::Narration) {
            EXPECT_NE(findNarration(e.path), nullptr) << e.path;
        }
    }
    for (auto& script : designs::narrations()) {
        SCOPED_TRACE(script.path);
        EXPECT_TRUE(paths.count(script.path));
        int last = -1;
        for (auto& cue : script.cues) {
            EXPECT_GE(cue.ms, last) << "cues out of reading order";
            last = cue.ms;
            if (cue.picture) {
                EXPECT_TRUE(paths.count(cue.picture) && findDesign(cue.picture)) << cue.picture;
            }
            EXPECT_TRUE(cue.say || (cue.picture && !spokenWords(*findDesign(cue.picture)).empty()));
        }
    }
}

// The rules lesson fits the sentence into 1050 x 145 and lays its hotspots over it in fractions of
// the fitted size; each hotspot must cover its word, and no other word may reach into a hotspot.
TEST(Design, TheRulesSentencePutsEachWordUnderItsHotspot) {
    struct Hotspot {
        const char* word;
        double fx, fy, fw, fh;
    };
    const Hotspot HOTSPOTS[] = {
        {"piranti", 0.055, 0.1, 0.11, 0.34}, {"wadah", 0.455, 0.1, 0.11, 0.34},
        {"bulat", 0.695, 0.1, 0.09, 0.34},   {"terbuat", 0.845, 0.1, 0.12, 0.34},
        {"dan", 0.395, 0.52, 0.075, 0.34},   {"digunakan", 0.465, 0.52, 0.15, 0.34},
    };
    Catalogue catalogue = Catalogue::load(VELUNTA_CATALOGUE_FILE);
    const CatalogueEntry& entry = entryOf(catalogue, "image/materi13/m13_kalimat.png");
    DrawnPicture picture = PictureArt::draw(entry);
    double scale = std::min(1050.0 / picture.width, 145.0 / picture.height);
    double W = picture.width * scale, H = picture.height * scale;
    std::vector<DrawnText> words;
    for (auto& line : picture.lines)
        words.insert(words.end(), line.words.begin(), line.words.end());
    ASSERT_EQ(picture.lines.size(), designs::sentence().size());

    for (auto& spot : HOTSPOTS) {
        SCOPED_TRACE(spot.word);
        double x0 = W * spot.fx, y0 = H * spot.fy, x1 = x0 + W * spot.fw, y1 = y0 + H * spot.fh;
        int found = 0;
        for (auto& w : words) {
            double wx0 = w.x * scale, wy0 = w.y * scale, wx1 = (w.x + w.w) * scale, wy1 = (w.y + w.h) * scale;
            bool inside = wx0 >= x0 && wx1 <= x1 && wy0 >= y0 && wy1 <= y1;
            bool overlaps = wx0 < x1 && wx1 > x0 && wy0 < y1 && wy1 > y0;
            if (lowerWord(w.text) == spot.word) {
                ++found;
                EXPECT_TRUE(inside) << "word at " << wx0 << "-" << wx1 << " x " << wy0 << "-" << wy1
                                    << ", hotspot " << x0 << "-" << x1 << " x " << y0 << "-" << y1;
            } else {
                EXPECT_FALSE(overlaps) << "\"" << w.text << "\" reaches into the hotspot";
            }
        }
        EXPECT_EQ(found, 1);
    }
}

TEST(Design, EveryWordOfAPictureLiesInsideThePicture) {
    Catalogue catalogue = Catalogue::load(VELUNTA_CATALOGUE_FILE);
    for (auto& e : catalogue.entries()) {
        if (e.kind != ContentKind::Picture)
            continue;
        DrawnPicture picture = PictureArt::draw(e);
        for (auto& line : picture.lines)
            for (auto& w : line.words)
                EXPECT_TRUE(w.x >= 0 && w.y >= 0 && w.x + w.w <= e.width + 0.5 && w.y + w.h <= e.height + 0.5)
                    << e.path << ": \"" << w.text << "\" at " << w.x << "," << w.y << " size " << w.w << "x"
                    << w.h;
    }
}

namespace {

double loudness(const std::vector<float>& samples, int rate, int fromMs, int toMs) {
    double sum = 0;
    size_t from = size_t(int64_t(fromMs) * rate / 1000),
           to = std::min(samples.size(), size_t(int64_t(toMs) * rate / 1000));
    for (size_t i = from; i < to; ++i)
        sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) : 0;
}

} // namespace

// Each piece is spoken from its cue on, so the voice and the cards agree; a piece that would
// start before the one before it ends waits for it.
TEST(Design, NarrationSpeaksEachPieceAtItsCueAndPadsToItsLength) {
    const int RATE = 22050;
    auto samples =
        SoundMaker::narration({{0, "Sirih."}, {4000, "Pinang."}, {4100, "Kapur."}}, 9000, 20000, RATE);
    EXPECT_GE(samples.size(), size_t(9 * RATE));
    EXPECT_GT(loudness(samples, RATE, 0, 800), 0.02);
    EXPECT_LT(loudness(samples, RATE, 2000, 3950), 0.001);
    EXPECT_GT(loudness(samples, RATE, 4000, 4800), 0.02);
    // "Kapur" follows "Pinang" after a short pause, not on top of it.
    double pinangEnd = 0;
    for (int ms = 4000; ms < 8000; ms += 20)
        if (loudness(samples, RATE, ms, ms + 20) > 0.002)
            pinangEnd = ms;
    EXPECT_GT(pinangEnd, 4800);
    EXPECT_LT(loudness(samples, RATE, int(pinangEnd) + 100, 9000), 0.001);
}

TEST(Design, NarrationThatRunsLongIsSpokenFaster) {
    const int RATE = 22050;
    std::vector<SpokenPiece> pieces = {
        {0, "Teks laporan hasil observasi melaporkan hasil pengamatan secara objektif dan sistematis."}};
    auto relaxed = SoundMaker::narration(pieces, 0, 60000, RATE);
    auto hurried = SoundMaker::narration(pieces, 0, int(relaxed.size() * 1000 / RATE) - 1500, RATE);
    EXPECT_LT(hurried.size(), relaxed.size());
}

// A loop point that jumps makes a click: the step from the last sample to the first is of the
// size of the steps just before and after it.
TEST(Design, MusicLoopsWithoutAJumpAtTheLoopPoint) {
    for (uint32_t seed : {1u, 77u, 12345u}) {
        auto loop = SoundMaker::music(seed, 6000, 22050);
        ASSERT_EQ(loop.size(), size_t(6 * 22050));
        double near = 0;
        for (size_t i = 1; i <= 100; ++i)
            near += std::fabs(loop[i] - loop[i - 1]) +
                    std::fabs(loop[loop.size() - i] - loop[loop.size() - i - 1]);
        near /= 200;
        EXPECT_LE(std::fabs(loop.front() - loop.back()), 4 * near + 1e-4) << seed;
        EXPECT_GT(loudness(loop, 22050, 0, 6000), 0.01) << seed;
    }
}
