/*
 * Checks the catalogue from both sides: the project's own file must load and carry the sizes and
 * lengths its kinds need, and made-up entries and lines must be read or refused by the stated
 * rules. The refusal test also pins the message, which has to name both the line and the reason.
 */
#include "Catalogue.h"

#include <gtest/gtest.h>

using velunta::Catalogue;
using velunta::CatalogueError;
using velunta::ContentKind;

TEST(Catalogue, ProjectCatalogueGivesEveryPictureAndVideoASize)
{
    Catalogue catalogue = Catalogue::load(VELUNTA_CATALOGUE_FILE);
    ASSERT_FALSE(catalogue.entries().empty());
    for (auto& e : catalogue.entries()) {
        SCOPED_TRACE(e.path);
        if (e.kind == ContentKind::Picture || e.kind == ContentKind::Video) {
            EXPECT_TRUE(e.width > 0 && e.height > 0);
        }
        if (e.kind == ContentKind::Narration || e.kind == ContentKind::Music || e.kind == ContentKind::Video) {
            EXPECT_GT(e.min_ms, 0);
        }
        // A video needs a length as well as a size, so it is checked in all three conditions, here
        // against the largest frame allowed.
        if (e.kind == ContentKind::Video) {
            EXPECT_TRUE(e.width <= 1280 && e.height <= 720);
        }
    }
}

TEST(Catalogue, TargetLengthTakesTheLongestSuggestion)
{
    struct Case {
        int min_ms;
        const char* notes;
        int expected;
    };
    // In the second row 35605 and 30500 are passed over for the 35600 that follows "about". The
    // third row's 25000 is not taken as a suggestion, so min_ms stands, and in the last row the
    // suggested 4000 is below min_ms, so 9000 stays.
    const Case CASES[] = {
        { 15000, "minimum duration 15000 ms (suggested about 18000 ms, the pin)", 18000 },
        { 30500, "pin 35605 ms; min 30500 ms, about 35600 ms intended", 35600 },
        { 12000, "suggest narration 1 + 2 >= 25000 ms", 12000 },
        { 22600, "last cue 21600 ms, no pin; minimum duration 22600 ms", 22600 },
        { 9000, "suggested about 4000 ms", 9000 },
    };
    for (auto& c : CASES) {
        velunta::CatalogueEntry e;
        e.min_ms = c.min_ms;
        e.notes = c.notes;
        EXPECT_EQ(e.targetMs(), c.expected) << c.notes;
    }
}

TEST(Catalogue, RefusesUnsafeOrUnknownLinesNamingTheLine)
{
    struct Case {
        const char* line;
        const char* why;
    };
    // The columns are separated by tabs, in the order of the header below. The last row is well
    // formed by itself and fails because it repeats the path of the good line before it.
    const Case CASES[] = {
        { "/etc/passwd.png\tpicture\tx\t\t10\t10\t", "unsafe path" },
        { "image/../secret.png\tpicture\tx\t\t10\t10\t", "unsafe path" },
        { "../image/a.png\tpicture\tx\t\t10\t10\t", "unsafe path" },
        { "image\\a.png\tpicture\tx\t\t10\t10\t", "unsafe path" },
        { "image//a.png\tpicture\tx\t\t10\t10\t", "unsafe path" },
        { "image/./a.png\tpicture\tx\t\t10\t10\t", "unsafe path" },
        { "image/a.png/\tpicture\tx\t\t10\t10\t", "unsafe path" },
        { "image/a b.png\tpicture\tx\t\t10\t10\t", "unsafe path" },
        { "\tpicture\tx\t\t10\t10\t", "unsafe path" },
        { "audio/a.mp3\tpodcast\tx\t1000\t\t\t", "unknown kind \"podcast\"" },
        { "image/a.png\tpicture\tx\t\t\t\t", "needs a width and height" },
        { "audio/a.mp3\tnarration\tx\tlong\t\t\t", "bad min_ms" },
        { "image/ok.png\tpicture\tx\t\t10\t10\t", "duplicate path" },
    };
    for (auto& c : CASES) {
        // Line 3: after the header and one good line.
        std::string text = std::string("path\tkind\tmodules\tmin_ms\twidth\theight\tnotes\n") + "image/ok.png\tpicture\tx\t\t10\t10\t\n" + c.line + "\n";
        try {
            Catalogue::parse(text);
            ADD_FAILURE() << "accepted: " << c.line;
        } catch (const CatalogueError& e) {
            std::string message = e.what();
            // Lines count from 1 with the header included, so the bad line is the third.
            EXPECT_NE(message.find("line 3"), std::string::npos) << message;
            EXPECT_NE(message.find(c.why), std::string::npos) << message;
        }
    }
}
