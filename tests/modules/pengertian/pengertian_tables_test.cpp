/*
 * Checks the page tables as plain data, with no stage, clock or lesson running. One test compares
 * each page's totals, end rule, pin, sounds and files with a list written out here and checks that
 * roles, load order, stack order and rows agree with each other. Another checks that page 7's
 * items, popups and the continue button keep out of each other's way. The last reads the picture
 * catalogue and compares its sizes with the card boxes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <utility>

#include "modules/pengertian/ItemPopups.h"
#include "modules/pengertian/PengertianPages.h"

using namespace velunta;
using namespace velunta::pengertian;

namespace {

// Top left corner, width and height in stage units.
struct Rect4 {
    float x, y, w, h;
};
// The comparisons are strict, so rectangles that merely touch do not overlap: one from x 0 to 10
// and one starting at x 10 give 10 < 10, which is false.
bool overlaps(Rect4 a, Rect4 b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

} // namespace

TEST(PengertianTables, EveryPageHasItsTotalsRulesAndFiles) {
    struct Expect {
        int total;
        PageForm form;
        EndRule rule;
        int pin; // 0: none
        const char* background;
    };
    // In page order, page 1 at index 0. If PAGE_COUNT grows without a new entry here, the language
    // fills the entry with zeros, and the total of 0 then fails for that page.
    const Expect expect[PAGE_COUNT] = {
        { 13, PageForm::CoverTint, EndRule::ExitAtOnce, 0, "image/bg_materi1.png" },
        { 8, PageForm::CoverTint, EndRule::ExitAtOnce, 0, "image/bg_materi2.png" },
        { 9, PageForm::CoverTint, EndRule::ExitAtOnce, 0, "image/bg_materi3.png" },
        { 14, PageForm::CoverTint, EndRule::ExitAtOnce, 12454, "image/bg_materi3.png" },
        { 15, PageForm::CoverTint, EndRule::EndDelay, 0, "image/bg_materi3.png" },
        { 19, PageForm::CoverTint, EndRule::EndDelay, 0, "image/bg_materi3.png" },
        { 18, PageForm::Stretched, EndRule::EndDelay, 28394, "image/bg_materi10.png" },
        { 9, PageForm::Stretched, EndRule::EndDelay, 0, "image/bg_materi10.png" },
        { 11, PageForm::Stretched, EndRule::EndDelay, 16000, "image/bg_materi10.png" },
        { 8, PageForm::Stretched, EndRule::EndDelay, 18000, "image/bg_materi10.png" },
        { 11, PageForm::Stretched, EndRule::ExitAtOnce, 33829, "image/bg_materi10.png" },
    };
    int pictures = 0;
    for (int n = 1; n <= PAGE_COUNT; ++n) {
        SCOPED_TRACE("page " + std::to_string(n));
        LessonPageSpec s = pageSpec(n);
        const Expect& e = expect[n - 1];
        // The underscore matters: "m1_" does not match the names of page 11, "m1" would.
        std::string prefix = "m" + std::to_string(n) + "_";
        EXPECT_EQ(s.cards.size(), static_cast<size_t>(e.total));
        EXPECT_TRUE(std::all_of(s.cards.begin(), s.cards.end(), [](auto& c) { return c.counted; }));
        pictures += static_cast<int>(s.cards.size());
        EXPECT_EQ(s.form, e.form);
        EXPECT_EQ(s.endRule, e.rule);
        // A page without a pin reads as 0, the value the list above uses for none.
        EXPECT_EQ(s.pinMs.value_or(0), e.pin);
        EXPECT_EQ(s.endDelayMs, 10000);
        EXPECT_EQ(s.useContinueButton, n >= 7);
        EXPECT_EQ(n <= 6 ? s.cover.file : s.stretched.file, e.background);
        EXPECT_EQ(s.narration.file, "audio/materi" + std::to_string(n) + ".mp3");
        EXPECT_EQ(s.narration.loops, 0);
        EXPECT_FLOAT_EQ(s.narration.volume, 1);
        EXPECT_EQ(s.backsound.file, "audio/bg_materi.mp3");
        EXPECT_EQ(s.backsound.loops, 9999);
        EXPECT_FLOAT_EQ(s.backsound.volume, 0.2f);
        EXPECT_EQ(s.cardFolder, "image/materi" + std::to_string(n) + "/");

        std::set<std::string> roles, cued;
        std::set<int> loads, stacks;
        for (size_t i = 0; i < s.cards.size(); ++i) {
            auto& c = s.cards[i];
            // rfind from position 0 can only match at the very start, so a result of 0 means the
            // name begins with the prefix.
            EXPECT_EQ(c.role.rfind(prefix, 0), 0u) << c.role;
            EXPECT_EQ(c.file.rfind(prefix, 0), 0u) << c.file;
            // insert reports false for a role that is already there, so a duplicate fails by name.
            EXPECT_TRUE(roles.insert(c.role).second) << c.role;
            // A negative load or stack means the card's own index. If card 0 asks for 3 while card
            // 3 keeps its default, both insert 3 and the set ends up one short of the card count.
            loads.insert(c.load < 0 ? static_cast<int>(i) : c.load);
            stacks.insert(c.stack < 0 ? static_cast<int>(i) : c.stack);
            // Inside the stage; centred cards take their x from the fit.
            EXPECT_GE(c.box.y, 0) << c.role;
            EXPECT_LE(c.box.y + c.box.height, 720) << c.role;
            if (!c.centred) {
                EXPECT_GE(c.box.x, 0) << c.role;
                EXPECT_LE(c.box.x + c.box.width, 1280) << c.role;
            }
        }
        EXPECT_EQ(loads.size(), s.cards.size()) << "load order is a permutation";
        EXPECT_EQ(stacks.size(), s.cards.size()) << "stack order is a permutation";
        for (auto& r : s.rows) {
            EXPECT_EQ(r.name.rfind(prefix + "show", 0), 0u) << r.name;
            for (auto& c : r.cards) {
                // A row may name only cards of its own page, and a card may belong to one row at
                // most.
                EXPECT_TRUE(roles.count(c)) << r.name << " names " << c;
                EXPECT_TRUE(cued.insert(c).second) << c << " cued twice";
            }
        }
        // Every card has a row, except page 7's popups, which their items open.
        EXPECT_EQ(cued.size() + (n == 7 ? 6 : 0), s.cards.size());
    }
    // The sum of the totals above, counted from the tables themselves.
    EXPECT_EQ(pictures, 135);
}

TEST(PengertianTables, Page7ItemsStayLeftOfThePopupRegionAndTheButtonClearsTheShellsControls) {
    LessonPageSpec s = page7();
    for (auto& item : ItemPopups::items()) {
        auto it = std::find_if(s.cards.begin(), s.cards.end(), [&](auto& c) { return c.role == item.card; });
        ASSERT_NE(it, s.cards.end()) << item.card;
        // The popup region begins at x 850, so an open popup leaves the items uncovered and they
        // can still be clicked.
        EXPECT_LE(it->box.x + it->box.width, 850) << item.card;
        auto pop = std::find_if(s.cards.begin(), s.cards.end(), [&](auto& c) { return c.role == item.popup; });
        ASSERT_NE(pop, s.cards.end()) << item.popup;
        // The boxes of the popups are identical, so whichever one opens takes the same place.
        EXPECT_EQ(pop->layer, 1);
        EXPECT_EQ(pop->box.x, 850);
        EXPECT_EQ(pop->box.y, 365);
        EXPECT_EQ(pop->box.width, 400);
        EXPECT_EQ(pop->box.height, 300);
    }
    auto b = BUTTON_BOX;
    // Copied into the local type so that overlaps can compare it with the areas below, given as x,
    // y, width and height.
    Rect4 button { b.x, b.y, b.width, b.height };
    EXPECT_FALSE(overlaps(button, { 25, 22, 135, 52 })) << "Kembali";
    EXPECT_FALSE(overlaps(button, { 975, 18, 285, 60 })) << "download indicator";
    EXPECT_FALSE(overlaps(button, { 850, 365, 400, 300 })) << "popup region";
    EXPECT_LE(b.x + b.width, 1280);
    EXPECT_LE(b.y + b.height, 720);
}

// The stand-in pack draws each card at the size its page fits it into; a picture of another shape
// would show shrunk inside its box.
TEST(PengertianTables, TheStandInPackDrawsEveryCardAtItsBoxSize) {
    std::map<std::string, std::pair<float, float>> sizes;
    std::ifstream in(PENGERTIAN_CATALOGUE);
    ASSERT_TRUE(in) << PENGERTIAN_CATALOGUE;
    // One entry per line with cells split at tabs: the path is cell 0, the kind cell 1, width and
    // height cells 4 and 5.
    for (std::string line; std::getline(in, line);) {
        std::vector<std::string> f;
        std::stringstream cells(line);
        for (std::string cell; std::getline(cells, cell, '\t');)
            f.push_back(cell);
        // The count is tested first, so short lines are skipped before their cells are read, and
        // stof sees picture lines only. If a path occurs twice, the later line wins.
        if (f.size() >= 6 && f[1] == "picture")
            sizes[f[0]] = { std::stof(f[4]), std::stof(f[5]) };
    }
    for (int n = 1; n <= PAGE_COUNT; ++n) {
        const LessonPageSpec spec = pageSpec(n);
        for (const auto& card : spec.cards) {
            const std::string path = spec.cardFolder + card.file;
            auto it = sizes.find(path);
            // Has to stop the test here, because the next check reads through the iterator.
            ASSERT_NE(it, sizes.end()) << path;
            // Compared exactly, without a tolerance: a box 300 wide needs a picture of exactly
            // 300.
            EXPECT_EQ(it->second, std::make_pair(card.box.width, card.box.height)) << path;
        }
    }
}
