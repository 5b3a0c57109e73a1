/*
 * Sends request records through RequestLog::format and back through RequestLog::parse, then tests
 * them against conditions with RequestLog::matches. The text form is line based, with words parted
 * by spaces, so names and values holding spaces, line breaks, NUL or invalid UTF-8 have to be
 * escaped on the way out and restored on the way in. One sample upload record serves both the
 * parsing and the matching tests.
 */
#include "RequestLog.h"

#include <gtest/gtest.h>

using namespace velunta;

namespace {

// Values a form can carry that would break a naive line or word format.
const std::string NASTY[] = {
    "",
    " ",
    "Budi Santoso",
    "a&b=c",
    "100%",
    "%41 is not A",
    "tab\there",
    "line1\nline2\r\n",
    std::string("nul\0inside", 10),
    "\xFF\xFE not UTF-8 \xC0\xAF",
    "Sel\xC3\xA4m \xF0\x9F\x98\x80",
    "'); DROP TABLE scores;--",
    std::string(5000, 'x'),
};

LoggedRequest sample() {
    LoggedRequest r;
    r.method = "POST";
    r.path = "/server_api/lho/upload_cover.php";
    r.fields = {{"filename", "cover kelompok.png"}};
    // The explicit length of 16 keeps the head whole: its ninth byte is NUL, where a string built
    // from the bare literal would end.
    r.files = {{"file", "../cover kelompok.png", "image/png", 20480,
                std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)}};
    return r;
}

} // namespace

TEST(RequestLog, EveryByteOfNamesAndValuesComesBack) {
    LoggedRequest r;
    r.method = "POST";
    r.path = "/server_api/lho/save_lho.php";
    // Each value but the empty one also serves as its own field name, so names go through the same
    // escaping as values.
    for (const auto& value : NASTY)
        r.fields.emplace_back(value.empty() ? "name" : value, value);
    r.files.push_back({"file", NASTY[7], NASTY[4], 3, std::string("\0\n%", 3)});
    r.body = LoggedPart{"", "", "", 2, "\r\n"};

    std::string text = RequestLog::format(r);
    // A word never holds a space, so every detail line has its fixed number of spaces.
    for (size_t at = text.find("\tfield "); at != std::string::npos; at = text.find("\tfield ", at + 1)) {
        std::string line = text.substr(at, text.find('\n', at) - at);
        EXPECT_EQ(std::count(line.begin(), line.end(), ' '), 2) << line;
    }
    auto back = RequestLog::parse(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].method, r.method);
    EXPECT_EQ(back[0].path, r.path);
    EXPECT_EQ(back[0].fields, r.fields);
    ASSERT_EQ(back[0].files.size(), 1u);
    EXPECT_EQ(back[0].files[0].fileName, NASTY[7]);
    EXPECT_EQ(back[0].files[0].contentType, NASTY[4]);
    EXPECT_EQ(back[0].files[0].head, std::string("\0\n%", 3));
    ASSERT_TRUE(back[0].body);
    EXPECT_EQ(back[0].body->head, "\r\n");
}

// Five records go in and three come out. The path with the undecodable %ZZ is dropped, and so is
// the last record, which breaks off before its closing blank line. Under /a only the bad detail
// lines are lost, and the record itself stays.
TEST(RequestLog, ReadsRecordsInOrderAndSkipsWhatItDoesNotKnow) {
    std::string text =
        "/struktur/manifest.json\n\tmethod GET\n\n" + RequestLog::format(sample()) +
        "/a\n\tmethod GET\n\tcolour blue\n\tfield only-one-word\n\tfield bad %zz\n\tfile x y z 12 "
        "nothex\n\n"
        "not%ZZa-path\n\tmethod GET\n\n"
        "/still-being-written\n\tmethod POST\n\tfield nis 12";
    auto records = RequestLog::parse(text);
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].path, "/struktur/manifest.json");
    EXPECT_EQ(records[1].files.size(), 1u);
    EXPECT_EQ(records[1].files[0].size, 20480u);
    EXPECT_EQ(records[2].path, "/a");
    EXPECT_TRUE(records[2].fields.empty());
    EXPECT_TRUE(records[2].files.empty());
    // A reader that takes every line as a path (the driver so far) still finds every path.
    EXPECT_NE(text.find("\n/server_api/lho/upload_cover.php\n"), std::string::npos);
}

TEST(RequestLog, ConditionsMatchFieldsFileNamesSizesAndHeads) {
    const LoggedRequest r = sample();
    struct Case {
        const char* method;
        const char* path;
        std::vector<const char*> conditions;
        bool matches;
    };
    // Without a closing * the path must match whole, so upload_cover fails against
    // upload_cover.php. Values also compare whole after percent-decoding, which is why
    // filename=cover fails. file.head is a hex prefix: 89504e47 stands for the first four of the
    // sixteen head bytes.
    const Case CASES[] = {
        {"", "/server_api/lho/upload_cover.php", {}, true},
        {"POST", "/server_api/lho/*", {}, true},
        {"GET", "/server_api/lho/upload_cover.php", {}, false},
        {"", "/server_api/lho/upload_cover", {}, false},
        {"POST", "/server_api/lho/upload_cover.php", {"filename=cover%20kelompok.png"}, true},
        {"POST", "/server_api/lho/upload_cover.php", {"filename=cover kelompok.png"}, true},
        {"POST", "/server_api/lho/upload_cover.php", {"filename=cover"}, false},
        {"POST",
         "/server_api/lho/upload_cover.php",
         {"file=../cover%20kelompok.png", "file.size=20480"},
         true},
        {"POST", "/server_api/lho/upload_cover.php", {"file.size=20481"}, false},
        {"POST", "/server_api/lho/upload_cover.php", {"file.head=89504e47"}, true},
        {"POST", "/server_api/lho/upload_cover.php", {"file.head=ffd8"}, false},
        {"POST", "/server_api/lho/upload_cover.php", {"nis="}, false},
    };
    for (const auto& c : CASES) {
        std::vector<RequestCondition> conditions;
        for (const char* text : c.conditions)
            conditions.push_back(*RequestCondition::parse(text));
        EXPECT_EQ(RequestLog::matches(r, c.method, c.path, conditions), c.matches)
            << c.method << " " << c.path << " " << (c.conditions.empty() ? "" : c.conditions[0]);
    }
    // An empty value still needs its field: nis= holds here, where nis was sent empty, but failed
    // above, where the sample had no nis at all.
    LoggedRequest empty;
    empty.fields = {{"nis", ""}};
    EXPECT_TRUE(RequestCondition::parse("nis=")->holdsFor(empty));
    for (const char* bad : {"", "=x", "novalue", "a=%G1", "a%=1"})
        EXPECT_FALSE(RequestCondition::parse(bad)) << bad;
    // The first = parts name from value, and later ones belong to the value.
    EXPECT_EQ(RequestCondition::parse("a=b=c")->value, "b=c");
}
