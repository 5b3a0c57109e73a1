/*
 * Checks how manifest text turns into a download plan. Tests pass JSON through plan(), which gives
 * DownloadPlan::fromText a set of paths to treat as already stored, and then inspect the outcome,
 * the two lists and the counters. Missing boot content, which has priority 0, belongs in
 * downloadList and other missing files in backgroundList, both sorted by priority and then by
 * path. The static helpers for priority, comparison, status text, number text and byte limits are
 * also called directly. Each test builds its own manifest and set, so the tests do not depend on
 * their order.
 */
#include <gtest/gtest.h>

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "shell/startup/DownloadPlan.h"

using namespace velunta;
using Outcome = DownloadPlan::Outcome;
using Paths = std::vector<std::string>;

namespace {

// The lambda is the existence test that fromText asks about paths. With the default empty set
// nothing counts as stored, so a usable path always ends up in one of the lists.
DownloadPlan::Result plan(const std::string& text, const std::set<std::string>& present = {}) {
    return DownloadPlan::fromText(text, [&](const std::string& p) { return present.count(p) > 0; });
}

} // namespace

TEST(DownloadPlan, PriorityOfEachContentGroup) {
    struct Case {
        const char* path;
        int priority;
    };
    // Priority 100 is the fallback for paths that fit no group. Numbers in names are compared
    // whole and not as prefixes: audio/materi1.mp3 gets 10 but audio/materi10.mp3 gets 100, and
    // the leading zero puts image/materi01/ in the fallback too. The same number can also rank
    // differently by folder, as image/materi10/ has 20.
    const Case cases[] = {
        // boot content
        { "image/menu/bg_menu_clean.png", 0 },
        { "image/menu_penutup/btn.png", 0 },
        { "image/penutup/1/a.png", 0 },
        { "audio/bg_bali_gamelan.mp3", 0 },
        { "audio/klik_button.mp3", 0 },
        { "audio/bg_intro.mp3", 0 },
        { "audio/bg_motivasi.mp3", 0 },
        { "audio/diagnostik_x.mp3", 0 },
        { "audio/bg_diagnostik2.mp3", 0 },
        { "image/pengantar_quiz/a.png", 0 },
        // folder tests need the closing slash
        { "image/menu_materi/btn.png", 5 },
        { "image/menu", 100 },
        { "image/menux/a.png", 100 },
        { "audio/materi1.mp3", 10 },
        { "audio/materi3.mp3", 10 },
        { "audio/materi4.mp3", 100 },
        { "audio/materi10.mp3", 100 },
        { "audio/materi11.mp3", 100 },
        { "image/materi1/m1_title.png", 10 },
        { "image/materi7/a.png", 10 },
        { "image/materi8/a.png", 20 },
        { "image/materi10/m10_title.png", 20 },
        { "image/materi12/a.png", 20 },
        { "image/materi01/a.png", 100 },
        { "audio/struktur1.mp3", 20 },
        { "audio/kaidah2.mp3", 30 },
        { "image/materi13/a.png", 30 },
        { "image/materi16/a.png", 30 },
        { "image/materi14/a.png", 30 },
        { "audio/contoh1.mp3", 40 },
        { "audio/contoh3.mp3", 100 },
        { "image/materi17/a.png", 40 },
        { "image/materi18/a.png", 100 },
        { "video/pedaq_api.mp4", 45 },
        { "video/other.mp4", 100 },
        { "audio/asesmen_formatif_1.mp3", 50 },
        { "audio/lkpd1.mp3", 60 },
        { "image/bg_materi1.png", 100 },
        { "audio/bg_materi.mp3", 100 },
        { "image/menu_pendahuluan/a.png", 100 },
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DownloadPlan::contentPriority(c.path), c.priority) << c.path;
        // Boot content and priority 0 must mean the same thing for every row, because one decides
        // the list and the other the order.
        EXPECT_EQ(DownloadPlan::isBootContent(c.path), c.priority == 0) << c.path;
    }
}

// The comparator returns -1, 0 or 1 and not a bool, so each expected value also fixes the
// direction. The path is compared only when the priorities are equal.
TEST(DownloadPlan, SortIsPriorityThenUtf16CodeUnits) {
    const auto cmp = DownloadPlan::sortContentPriority;
    EXPECT_EQ(cmp("image/menu_materi/z.png", "audio/materi1.mp3"), -1); // 5 before 10
    EXPECT_EQ(cmp("audio/zz.mp3", "image/aa.png"), -1);                  // audio before image at 100
    // Both folders have priority 10, so the path decides, and 2 sorts before 3.
    EXPECT_EQ(cmp("image/materi2/a.png", "image/materi3/a.png"), -1);
    EXPECT_EQ(cmp("image/menu/B.png", "image/menu/a.png"), -1);           // upper case first
    EXPECT_EQ(cmp("image/menu/a/b.png", "image/menu/a0.png"), -1);        // "/" before digits
    EXPECT_EQ(cmp("image/menu/ab", "image/menu/abc"), -1);                // a prefix first
    EXPECT_EQ(cmp("image/menu/abc", "image/menu/ab"), 1);
    EXPECT_EQ(cmp("image/menu/x", "image/menu/x"), 0);
    // U+1F600 is two surrogates (D83D DE00), which lie below U+FF5E in UTF-16 though not in UTF-8.
    EXPECT_EQ(cmp("x/\xF0\x9F\x98\x80", "x/\xEF\xBD\x9E"), -1);
    EXPECT_EQ(cmp("x/\xEF\xBD\x9E", "x/\xF0\x9F\x98\x80"), 1);
}

TEST(DownloadPlan, ManifestOutcomesAndStatusTexts) {
    struct Case {
        const char* text;
        Outcome outcome;
    };
    // A missing or null files value gives FilesMissing, while a value of another type gives
    // FilesNotArray, even 0 or false. The key is case-sensitive, and a top-level array counts as
    // an object without files. Inside the list, null, objects and arrays are tolerated, but one
    // number, text or boolean entry makes the whole manifest Invalid, even beside a good entry.
    const Case cases[] = {
        { "", Outcome::Invalid },
        { "<html>502</html>", Outcome::Invalid },
        { "{\"files\": [", Outcome::Invalid },
        { "42", Outcome::Invalid },
        { "\"files\"", Outcome::Invalid },
        { "null", Outcome::Invalid },
        { "true", Outcome::Invalid },
        { "{\"files\": [1]}", Outcome::Invalid },
        { "{\"files\": [\"image/menu/a.png\"]}", Outcome::Invalid },
        { "{\"files\": [{\"path\": \"a\"}, false]}", Outcome::Invalid },
        { "[]", Outcome::FilesMissing },
        { "[{\"path\": \"a\"}]", Outcome::FilesMissing },
        { "{}", Outcome::FilesMissing },
        { "{\"version\": 3, \"files\": null}", Outcome::FilesMissing },
        { "{\"Files\": []}", Outcome::FilesMissing },
        { "{\"files\": {}}", Outcome::FilesNotArray },
        { "{\"files\": \"a.png\"}", Outcome::FilesNotArray },
        { "{\"files\": 0}", Outcome::FilesNotArray },
        { "{\"files\": false}", Outcome::FilesNotArray },
        { "{\"files\": []}", Outcome::Ready },
        { "{\"files\": [null, {}, []]}", Outcome::Ready },
    };
    for (const auto& c : cases)
        EXPECT_EQ(plan(c.text).outcome, c.outcome) << c.text;

    EXPECT_EQ(DownloadPlan::statusText(Outcome::Invalid), "Manifest tidak valid.");
    EXPECT_EQ(DownloadPlan::statusText(Outcome::FilesMissing), "Daftar konten tidak ditemukan.");
    EXPECT_EQ(DownloadPlan::statusText(Outcome::FilesNotArray), "Daftar konten tidak valid.");
    // Ready has an empty text because there is no problem to report.
    EXPECT_EQ(DownloadPlan::statusText(Outcome::Ready), "");
}

TEST(DownloadPlan, EntriesWithoutAUsablePathAreSkipped) {
    struct Case {
        const char* entry;
        const char* path; // "" = skipped
    };
    // The path value is turned into text the way a script would do it, after null, false, zero,
    // empty text, objects and arrays have been dropped. The text must then be a relative path
    // without backslashes, control characters, or empty, "." or ".." segments. Dots matter only as
    // a whole segment, so image/..a/b..png stays usable. The escapes are read twice, by C++ and by
    // JSON: a\\\\b in this source is a\\b in the manifest and a\b as the path.
    const Case cases[] = {
        { "null", "" },
        { "{}", "" },
        { "[\"audio/a.mp3\"]", "" },
        { "{\"name\": \"audio/a.mp3\"}", "" },
        { "{\"path\": null}", "" },
        { "{\"path\": false}", "" },
        { "{\"path\": 0}", "" },
        { "{\"path\": 0.0}", "" },
        { "{\"path\": -0}", "" },
        { "{\"path\": \"\"}", "" },
        { "{\"path\": {}}", "" },
        { "{\"path\": [\"audio/a.mp3\"]}", "" },
        { "{\"path\": \"/etc/passwd\"}", "" },
        { "{\"path\": \"../x\"}", "" },
        { "{\"path\": \"image/../../x\"}", "" },
        { "{\"path\": \"image/..\"}", "" },
        { "{\"path\": \"a\\\\b\"}", "" },
        { "{\"path\": \"..\\\\x\"}", "" },
        { "{\"path\": \"a\\u0000b\"}", "" },
        { "{\"path\": \"a\\tb\"}", "" },
        { "{\"path\": \"a\\nb\"}", "" },
        { "{\"path\": \"a\\u007fb\"}", "" },
        { "{\"path\": \"image//a.png\"}", "" },
        { "{\"path\": \"./image/a.png\"}", "" },
        { "{\"path\": \"image/./a.png\"}", "" },
        { "{\"path\": \"image/menu/\"}", "" },
        { "{\"path\": \".\"}", "" },
        // usable
        { "{\"path\": \"audio/a.mp3\", \"size\": 3}", "audio/a.mp3" },
        { "{\"path\": \"image/..a/b..png\"}", "image/..a/b..png" },
        { "{\"path\": \"image/a b?c#d.png\"}", "image/a b?c#d.png" },
        { "{\"path\": 12}", "12" },
        { "{\"path\": 1.5}", "1.5" },
        { "{\"path\": 100.0}", "100" },
        { "{\"path\": -3}", "-3" },
        { "{\"path\": 1e21}", "1e+21" },
        { "{\"path\": true}", "true" },
    };
    for (const auto& c : cases) {
        auto r = plan(std::string("{\"files\": [") + c.entry + "]}");
        // An unusable path costs only its own entry and the manifest stays Ready. ASSERT stops
        // here on any other outcome, as the lists would then say nothing about the path rules.
        ASSERT_EQ(r.outcome, Outcome::Ready) << c.entry;
        // The lists are joined because this test is about whether a path is planned at all, not
        // about which list its priority puts it in.
        Paths all = r.downloadList;
        all.insert(all.end(), r.backgroundList.begin(), r.backgroundList.end());
        EXPECT_EQ(all, std::string(c.path).empty() ? Paths {} : Paths { c.path }) << c.entry;
    }
}

TEST(DownloadPlan, NumberTextFollowsScriptRules) {
    struct Case {
        double v;
        const char* text;
    };
    // Plain digits are used from 0.000001 up to just below 1e21, and exponent form outside that
    // range. The exponent has a plus sign when positive and no padding zero, so 1e-7 must not come
    // out as 1e-07, which is what printf would write.
    const Case cases[] = { { 7, "7" },           { 0.5, "0.5" },       { 123456789012, "123456789012" },
                           { 1e20, "100000000000000000000" }, { 1e21, "1e+21" }, { 1.25e22, "1.25e+22" },
                           { 0.000001, "0.000001" }, { 1e-7, "1e-7" }, { 1.5e-7, "1.5e-7" },
                           { -0.25, "-0.25" } };
    for (const auto& c : cases)
        EXPECT_EQ(DownloadPlan::numberText(c.v), c.text) << c.v;
}

TEST(DownloadPlan, MissingFilesAreOrderedAndSplit) {
    // Shuffled on purpose; two paths present, one missing boot path and one missing background
    // path listed twice (each planned once).
    const std::string manifest = R"({
      "version": "2024.1",
      "extra": {"ignored": true},
      "files": [
        {"path": "image/bg_materi1.png"},
        {"path": "audio/klik_button.mp3"},
        {"path": "video/pedaq_api.mp4"},
        {"path": "image/materi10/m10_title.png"},
        {"path": "image/menu/bg_menu_clean.png"},
        {"path": "audio/asesmen_formatif_1.mp3"},
        {"path": "image/materi2/a.png"},
        {"path": "image/menu/Logo.png"},
        {"path": "image/materi1/m1_title.png"},
        {"path": "audio/materi1.mp3"},
        {"path": "image/menu_materi/btn_lkpd.png"},
        {"path": "audio/bg_materi.mp3"},
        {"path": "image/materi10/m10_title.png"},
        {"path": "audio/bg_intro.mp3"},
        {"path": "image/menu/Logo.png"},
        {"path": "audio/kaidah1.mp3"},
        {"path": "image/materi17/a.png"},
        {"path": "audio/contoh1.mp3"},
        {"path": "audio/struktur1.mp3"},
        {"path": "image/penutup/p1/x.png"}
      ]})";
    // The manifest has 20 entries for 18 different paths. Two of those are present, which leaves
    // 16 to plan: 4 for boot and 12 for the background.
    auto r = plan(manifest, { "audio/klik_button.mp3", "image/materi2/a.png" });
    ASSERT_EQ(r.outcome, Outcome::Ready);
    EXPECT_EQ(r.versionText, "2024.1");
    // All four have priority 0, so only the path orders them. Logo.png comes before
    // bg_menu_clean.png because upper case sorts before lower case.
    EXPECT_EQ(r.downloadList, (Paths { "audio/bg_intro.mp3", "image/menu/Logo.png", "image/menu/bg_menu_clean.png",
                                       "image/penutup/p1/x.png" }));
    EXPECT_EQ(r.duplicates, 2);
    // The priorities run 5, 10, 10, 20, 20, 30, 40, 40, 45, 50, 100, 100. Within a pair of equals,
    // audio sorts before image.
    EXPECT_EQ(r.backgroundList,
              (Paths { "image/menu_materi/btn_lkpd.png", "audio/materi1.mp3", "image/materi1/m1_title.png",
                       "audio/struktur1.mp3", "image/materi10/m10_title.png", "audio/kaidah1.mp3", "audio/contoh1.mp3",
                       "image/materi17/a.png", "video/pedaq_api.mp4", "audio/asesmen_formatif_1.mp3",
                       "audio/bg_materi.mp3", "image/bg_materi1.png" }));

    // Everything present: both lists empty.
    std::set<std::string> all;
    // The 16 planned paths and the two given as present add up to every path in the manifest, so a
    // second plan must find nothing left to fetch.
    for (const auto& p : r.downloadList)
        all.insert(p);
    for (const auto& p : r.backgroundList)
        all.insert(p);
    all.insert({ "audio/klik_button.mp3", "image/materi2/a.png" });
    auto done = plan(manifest, all);
    EXPECT_EQ(done.outcome, Outcome::Ready);
    EXPECT_TRUE(done.downloadList.empty());
    EXPECT_TRUE(done.backgroundList.empty());
}

TEST(DownloadPlan, VersionTextAndFailingExistenceTest) {
    // A missing version and a null one stay distinguishable in the text.
    EXPECT_EQ(plan(R"({"files": []})").versionText, "undefined");
    EXPECT_EQ(plan(R"({"version": 3, "files": []})").versionText, "3");
    EXPECT_EQ(plan(R"({"version": null, "files": []})").versionText, "null");

    // An exception from the existence test must not escape fromText. It gives an Invalid outcome
    // with no partly filled download list.
    auto r = DownloadPlan::fromText(R"({"files": [{"path": "image/menu/a.png"}]})",
                                    [](const std::string&) -> bool { throw std::runtime_error("disk gone"); });
    EXPECT_EQ(r.outcome, Outcome::Invalid);
    EXPECT_TRUE(r.downloadList.empty());
}

namespace {

// Gives that many arrays inside each other: nested(2) is [[]].
std::string nested(int depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Without a path the entries are audio/x0, audio/x1 and so on, all different, so a test of the
// entry limit is not affected by duplicates. With a path, every entry repeats it.
std::string entries(size_t count, const std::string& path = "") {
    std::string s = R"({"files": [)";
    for (size_t i = 0; i < count; ++i)
        s += (i ? "," : "") + std::string(R"({"path": ")") + (path.empty() ? "audio/x" + std::to_string(i) : path) +
             "\"}";
    return s + "]}";
}

} // namespace

TEST(DownloadPlan, OversizedOrDeepManifestsAreUnusable) {
    struct Case {
        std::string name;
        std::string text;
        Outcome outcome;
    };
    // The manifest's own object is the first level: nested(63) as the version makes 64 levels and
    // is accepted, nested(64) makes 65 and is refused. Depth counts in entries too, where the
    // files array and the entry object add their levels. In the bracket case, the escaped quote
    // must not end the text, or the bracket after it would be read as nesting. The padding alone
    // has MAX_TEXT_BYTES characters, so the JSON around it takes the text over the limit.
    // MAX_ENTRIES itself is still allowed.
    const Case cases[] = {
        // The version nested 65,000 deep, as a hostile server sent it: once it overflowed the stack
        // of the version's dump for the trace.
        { "deep version", R"({"files": [], "version": )" + nested(65000) + "}", Outcome::Invalid },
        { "deep in an entry", R"({"files": [{"path": "a.png", "x": )" + nested(70) + "}]}", Outcome::Invalid },
        { "nested 64 deep", R"({"files": [], "version": )" + nested(63) + "}", Outcome::Ready },
        { "nested 65 deep", R"({"files": [], "version": )" + nested(64) + "}", Outcome::Invalid },
        // Brackets inside texts are not nesting.
        { "brackets in a text", R"({"files": [], "version": ")" + std::string(1000, '[') + R"(\"["})", Outcome::Ready },
        { "above 16 MB", R"({"files": [], "pad": ")" + std::string(DownloadPlan::MAX_TEXT_BYTES, ' ') + "\"}",
          Outcome::Invalid },
        { "100,000 entries", entries(DownloadPlan::MAX_ENTRIES), Outcome::Ready },
        { "100,001 entries", entries(DownloadPlan::MAX_ENTRIES + 1), Outcome::Invalid },
    };
    for (const auto& c : cases)
        EXPECT_EQ(plan(c.text).outcome, c.outcome) << c.name;

    // Nothing unbounded reaches the trace line of the version.
    auto longVersion = plan(R"({"files": [], "version": ")" + std::string(100000, 'v') + "\"}");
    // The version is cut, and a note with its full length is added. The extra 40 characters leave
    // room for that note.
    EXPECT_LT(longVersion.versionText.size(), DownloadPlan::VERSION_TEXT_MAX + 40);
    EXPECT_NE(longVersion.versionText.find("100000 characters"), std::string::npos);
}

TEST(DownloadPlan, EachPathIsPlannedOnceAndFileFolderPairsAreSkipped) {
    // A boot path listed a thousand times is fetched once.
    auto copies = plan(entries(1000, "image/menu/bg_menu_clean.png"));
    EXPECT_EQ(copies.downloadList, Paths { "image/menu/bg_menu_clean.png" });
    // Every listing after the first counts as a duplicate: 1000 - 1 = 999.
    EXPECT_EQ(copies.duplicates, 999);

    // A path that is also another path's folder cannot be stored beside it: both are skipped, also
    // when one of them is in the store already; look-alike folders are not pairs.
    auto r = plan(R"({"files": [
        {"path": "image/materi1/a.png"}, {"path": "image/materi1/a.png/x.png"},
        {"path": "image/materi2/deep/b/c.png"}, {"path": "image/materi2/deep"},
        {"path": "image/materi3/a.png"}, {"path": "image/materi3/a.png2/x.png"}, {"path": "image/materi3/a/x.png"},
        {"path": "audio/m.mp3/y.mp3"}, {"path": "audio/m.mp3"}
    ]})",
                  { "audio/m.mp3" });
    // Only the three look-alikes of image/materi3 remain. Folders are compared as whole segments,
    // so a.png is not a folder of a.png2/x.png.
    EXPECT_EQ(r.backgroundList,
              (Paths { "image/materi3/a.png", "image/materi3/a.png2/x.png", "image/materi3/a/x.png" }));
    // Three pairs clash and both members count, giving 6. The folder need not be the direct
    // parent, as image/materi2/deep clashes with a file two levels down, and audio/m.mp3 counts
    // although it is already present.
    EXPECT_EQ(r.fileFolderClashes, 6);
}

TEST(DownloadPlan, EntryBytesAndTheLimitOfEachKind) {
    auto r = plan(R"({"files": [
        {"path": "image/a.png", "bytes": 2743}, {"path": "image/b.png", "bytes": 0},
        {"path": "image/c.png", "bytes": "2743"}, {"path": "image/d.png", "bytes": -5},
        {"path": "image/e.png", "bytes": 12.5}, {"path": "image/f.png", "bytes": null},
        {"path": "image/g.png"}, {"path": "image/a.png", "bytes": 99}
    ]})");
    // Only a whole number from zero up, written as a JSON number, is kept as an expected size.
    // Text, negative, fractional, null and missing values leave the path without one. For the
    // repeated image/a.png the first entry wins, so 2743 stays and 99 is ignored.
    EXPECT_EQ(r.expectedBytes,
              (std::unordered_map<std::string, int64_t> { { "image/a.png", 2743 }, { "image/b.png", 0 } }));

    // Shifting by 20 turns megabytes into bytes, so 64LL << 20 is 67,108,864. The limit goes by
    // the top folder, and unknown folders get the same limit as images. The LL is needed because
    // 2048 << 20 is 2,147,483,648, one more than a 32-bit int can hold.
    EXPECT_EQ(DownloadPlan::byteLimit("image/menu/bg_menu_clean.png"), 64LL << 20);
    EXPECT_EQ(DownloadPlan::byteLimit("audio/materi1.mp3"), 256LL << 20);
    EXPECT_EQ(DownloadPlan::byteLimit("video/pedaq_api.mp4"), 2048LL << 20);
    EXPECT_EQ(DownloadPlan::byteLimit("other/file.bin"), 64LL << 20);
}
