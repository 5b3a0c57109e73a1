// The worksheet's rules apart from its display: the form's checks, the server's replies, the
// popups' texts, the gallery's places and pages, the scrollbar and the cover's fit.
#include <gtest/gtest.h>

#include "modules/LKPD/WorksheetRules.h"

using namespace velunta::lkpd;
using nlohmann::json;

namespace {

// Baseline that passes all six text checks, in the index order the cases below use: name, school,
// group, members, title, text. It returns a new set on every call, so one case's changes can't
// leak into the next.
FormTexts filled() { return { "Siti", "SMA 1", "Kelompok 3", "Siti, Budi", "Kupu-kupu", "Isi." }; }

} // namespace

// Each case patches a fresh filled form and compares the refusal's title and text, with two empty
// strings standing for no refusal. The title and text cases also lack a cover, yet the text is
// what gets refused, which pins the cover check as the last one.
TEST(LkpdRules, TheFormsChecksGoInOrderAndOnlyWhiteSpaceIsEmpty) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, std::string>> changes; // text index, new text
        bool cover;
        const char* title;   // "" when the form may be sent
        const char* message;
    };
    // The several-empty case lists its changes as 5, 2, 3 and still expects the message for index
    // 2, so the form's order decides and not the order of the edits. The no-break case uses
    // multi-byte UTF-8 spaces, which a test of single ASCII bytes would take for real text. The
    // last case shows that spaces around a word don't make a field empty.
    const Case cases[] = {
        { "all filled, a cover", {}, true, "", "" },
        { "spaces, tabs, line breaks", { { 0, " \t\r\n " } }, true, "DATA BELUM LENGKAP",
          "Silakan isi nama terlebih dahulu." },
        { "no-break and ideographic spaces", { { 1, "\xC2\xA0\xE3\x80\x80\xE2\x80\x83" } }, true,
          "DATA BELUM LENGKAP", "Silakan isi nama sekolah terlebih dahulu." },
        { "several empty: the first", { { 5, "" }, { 2, "" }, { 3, "  " } }, true, "DATA BELUM LENGKAP",
          "Silakan isi nama kelompok terlebih dahulu." },
        { "members", { { 3, "\n" } }, true, "DATA BELUM LENGKAP",
          "Silakan isi nama anggota kelompok terlebih dahulu." },
        { "title", { { 4, "   " } }, false, "DATA BELUM LENGKAP", "Silakan isi judul teks lho terlebih dahulu." },
        { "text", { { 5, "\t\t" } }, false, "DATA BELUM LENGKAP", "Silakan isi teks lho terlebih dahulu." },
        { "no cover", {}, false, "COVER BELUM DIPILIH", "Silakan pilih gambar cover karya terlebih dahulu." },
        { "spaces around a word count", { { 0, "  Siti  " } }, true, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FormTexts texts = filled();
        for (auto& [i, t] : c.changes)
            texts[static_cast<size_t>(i)] = t;
        auto refusal = validate(texts, c.cover);
        EXPECT_EQ(refusal ? refusal->title : "", c.title);
        EXPECT_EQ(refusal ? refusal->text : "", c.message);
    }
}

// The limit is inclusive: 5 * 1024 * 1024 = 5242880 bytes pass and one byte more is too large.
// Zero and negative sizes get a different refusal, that of an unusable file, so the two popups
// must not be merged.
TEST(LkpdRules, ThePickedFilesSizeIsTestedAt5Megabytes) {
    EXPECT_EQ(sizeRefusal(0)->title, "FILE TIDAK VALID");
    EXPECT_EQ(sizeRefusal(-1)->text, "File cover tidak dapat digunakan.\n\nSilakan pilih gambar lain.");
    EXPECT_FALSE(sizeRefusal(1));
    EXPECT_FALSE(sizeRefusal(5242880));
    EXPECT_EQ(sizeRefusal(5242881)->title, "FILE TERLALU BESAR");
    EXPECT_EQ(sizeRefusal(6291456)->text, "Ukuran cover maksimal 5 MB.\n\nSilakan pilih gambar yang lebih kecil.");
}

// The value has to equal 1 once it is turned into a number; being merely non-zero or non-empty is
// not enough. So 2 and -1 fail, " 1 " passes with its spaces ignored, "1x" fails because the whole
// string must be numeric, and the string "true" fails because it is no number. Arrays and objects
// don't count, even [1].
TEST(LkpdRules, SuccessCountsOnlyWhenItLooselyEqualsTrue) {
    const std::pair<const char*, bool> cases[] = {
        { "true", true },      { "1", true },        { "1.0", true },      { "\"1\"", true },
        { "\" 1 \"", true },   { "\"1.0\"", true },  { "false", false },   { "0", false },
        { "2", false },        { "-1", false },      { "\"true\"", false }, { "\"yes\"", false },
        { "\"\"", false },     { "\" \"", false },   { "\"1x\"", false },  { "null", false },
        { "[1]", false },      { "{}", false },
    };
    for (auto [text, counts] : cases) {
        json v = json::parse(text);
        EXPECT_EQ(countsAsTrue(&v), counts) << text;
    }
    // A null pointer is a separate input from the JSON null in the table, which arrives as a
    // pointer to a value; neither counts.
    EXPECT_FALSE(countsAsTrue(nullptr));
}

// Two kinds of failure are kept apart by title. A body that can't be parsed, the empty one
// included, gives UPLOAD GAGAL. A body that parses but doesn't count as success, has no usable
// filename or isn't an object gives UPLOAD COVER GAGAL, with the server's own error text if there
// is one and a default sentence otherwise.
TEST(LkpdRules, UploadRepliesTable) {
    struct Case {
        const char* body;
        bool ok;
        const char* filename;
        const char* title;
        const char* message;
    };
    // A numeric filename is taken as its text, 7 becoming "7", while a null or absent one turns a
    // success into a failure. Markup in the server's error must come through unchanged, neither
    // stripped nor decoded.
    const Case cases[] = {
        { R"({"success":true,"filename":"cover_1.png"})", true, "cover_1.png", "", "" },
        { R"({"success":"1","filename":"cover_2.png"})", true, "cover_2.png", "", "" },
        { R"({"success":1,"filename":7})", true, "7", "", "" },
        { R"({"success":"true","filename":"cover_3.png"})", false, "", "UPLOAD COVER GAGAL",
          "Cover gagal dikirim ke server.\n\nSilakan coba kembali." },
        { R"({"success":true})", false, "", "UPLOAD COVER GAGAL",
          "Cover gagal dikirim ke server.\n\nSilakan coba kembali." },
        { R"({"success":true,"filename":null})", false, "", "UPLOAD COVER GAGAL",
          "Cover gagal dikirim ke server.\n\nSilakan coba kembali." },
        { R"({"success":false,"error":"Ukuran cover maksimal 5 MB."})", false, "", "UPLOAD COVER GAGAL",
          "Ukuran cover maksimal 5 MB.\n\nSilakan coba kembali." },
        { R"({"success":false,"error":"<b>x</b> &amp;"})", false, "", "UPLOAD COVER GAGAL",
          "<b>x</b> &amp;\n\nSilakan coba kembali." },
        { R"({"success":false,"error":null})", false, "", "UPLOAD COVER GAGAL",
          "Cover gagal dikirim ke server.\n\nSilakan coba kembali." },
        { "null", false, "", "UPLOAD COVER GAGAL", "Cover gagal dikirim ke server.\n\nSilakan coba kembali." },
        { "[true]", false, "", "UPLOAD COVER GAGAL", "Cover gagal dikirim ke server.\n\nSilakan coba kembali." },
        { "<html><body>Error</body></html>", false, "", "UPLOAD GAGAL",
          "Respons server tidak dapat diproses.\n\nSilakan coba kembali." },
        { "", false, "", "UPLOAD GAGAL", "Respons server tidak dapat diproses.\n\nSilakan coba kembali." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        UploadReply r = readUploadReply(c.body);
        // All the fields are compared in every row, so a success must leave the failure popup
        // empty and a failure must leave the filename empty.
        EXPECT_EQ(r.ok, c.ok);
        EXPECT_EQ(r.filename, c.filename);
        EXPECT_EQ(r.failure.title, c.title);
        EXPECT_EQ(r.failure.text, c.message);
    }
    // A reply nested far too deep is no reply of this server, and nothing walks it.
    std::string deep = std::string(100000, '[') + std::string(100000, ']');
    // The brackets balance, so the text is well-formed JSON and only its depth can make it
    // unreadable. Handling 100000 levels by recursion could exhaust the stack.
    EXPECT_TRUE(readUploadReply(deep).unreadable);
}

TEST(LkpdRules, SaveRepliesTable) {
    // Starts with its own blank line so that it can follow either the work's number or, when there
    // is no id, the opening sentence directly.
    const std::string moderation = "\n\nKarya akan ditampilkan di Galeri Karya setelah proses moderasi.\n\n"
                                   "Tekan OK untuk melihat galeri.";
    struct Case {
        const char* body;
        bool ok;
        std::string title;
        std::string message;
    };
    // The id may be a number or a string and is optional: null or absent drops the number line but
    // the send still counts as a success. The last two rows separate a readable reply without
    // success from one that can't be parsed; here both share a title and differ only in the
    // message.
    const Case cases[] = {
        { R"({"success":1,"id":17,"status":"pending"})", true, "KARYA BERHASIL DIKIRIM",
          "Karya Anda telah berhasil dikirim.\n\nNomor karya: 17" + moderation },
        { R"({"success":true,"id":"A-9"})", true, "KARYA BERHASIL DIKIRIM",
          "Karya Anda telah berhasil dikirim.\n\nNomor karya: A-9" + moderation },
        { R"({"success":true,"id":null})", true, "KARYA BERHASIL DIKIRIM", "Karya Anda telah berhasil dikirim." + moderation },
        { R"({"success":"1"})", true, "KARYA BERHASIL DIKIRIM", "Karya Anda telah berhasil dikirim." + moderation },
        { R"({"success":0,"error":"Kolom user wajib diisi."})", false, "PENGIRIMAN GAGAL",
          "Kolom user wajib diisi.\n\nSilakan coba kembali." },
        { R"({"success":"true","id":3})", false, "PENGIRIMAN GAGAL", "Karya belum berhasil disimpan.\n\nSilakan coba kembali." },
        { "{}", false, "PENGIRIMAN GAGAL", "Karya belum berhasil disimpan.\n\nSilakan coba kembali." },
        { "{oops", false, "PENGIRIMAN GAGAL", "Respons server tidak dapat diproses.\n\nSilakan coba kembali." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        SaveReply r = readSaveReply(c.body);
        EXPECT_EQ(r.ok, c.ok);
        // The expected outcome picks which popup is read, so a reply judged the wrong way shows up
        // in its title and text as well as in the flag.
        EXPECT_EQ(c.ok ? r.success.title : r.failure.title, c.title);
        EXPECT_EQ(c.ok ? r.success.text : r.failure.text, c.message);
    }
    // The table leaves the status unchecked, so it is tested here on its own.
    EXPECT_EQ(readSaveReply(R"({"success":1,"id":17,"status":"approved"})").status, "approved");
}

// A record's texts as the cards and the detail show them; its cover as one path segment, or the
// server's no-image.png.
TEST(LkpdRules, RecordTextsAndCoverAddresses) {
    json record = json::parse(R"({"judul_cerita":"Kupu-kupu","nama_sekolah":null,"id":4,"ok":true,"score":2.0})");
    // Null, absent and non-object input all give an empty text, so a caller needs no check of its
    // own. Other scalars are written out, and a whole-valued 2.0 loses its fraction.
    EXPECT_EQ(fieldText(record, "judul_cerita"), "Kupu-kupu");
    EXPECT_EQ(fieldText(record, "nama_sekolah"), "");
    EXPECT_EQ(fieldText(record, "nama_kelompok"), "");
    EXPECT_EQ(fieldText(record, "id"), "4");
    EXPECT_EQ(fieldText(record, "ok"), "true");
    EXPECT_EQ(fieldText(record, "score"), "2");
    EXPECT_EQ(fieldText(json::parse("[1]"), "judul_cerita"), "");
    // The string "null" is treated like a real null, an empty string or a missing key. In any
    // other name the reserved characters are percent-encoded: the slash becomes %2F, so
    // "../../school.db" stays a single segment below the cover folder, and the percent sign
    // becomes %25, so it can't be read as the start of an escape.
    const std::pair<const char*, const char*> covers[] = {
        { R"({"cover_url":"cover_7.png"})", "server_api/lho/uploads/cover/cover_7.png" },
        { R"({"cover_url":"null"})", "server_api/lho/uploads/cover/no-image.png" },
        { R"({"cover_url":""})", "server_api/lho/uploads/cover/no-image.png" },
        { R"({"cover_url":null})", "server_api/lho/uploads/cover/no-image.png" },
        { R"({})", "server_api/lho/uploads/cover/no-image.png" },
        { R"({"cover_url":"../../school.db"})", "server_api/lho/uploads/cover/..%2F..%2Fschool.db" },
        { R"({"cover_url":"a b?c=1#d%.png"})", "server_api/lho/uploads/cover/a%20b%3Fc%3D1%23d%25.png" },
    };
    for (auto [text, path] : covers)
        EXPECT_EQ(coverPath(json::parse(text)), path) << text;
}

TEST(LkpdRules, CardsStandFourAPageAndSwipesTurnPastTheThreshold) {
    EXPECT_EQ(pageCount(0), 0);
    EXPECT_EQ(pageCount(4), 1);
    EXPECT_EQ(pageCount(5), 2);
    EXPECT_EQ(pageCount(9), 3);
    // Cards fill a page row by row, two to a row, and pages stand 1280 apart on one strip. Card 5
    // is on page 5 / 4 = 1 in slot 5 % 4 = 1, the right column of the top row: x = 1280 + 590 =
    // 1870, y = 40.
    const std::pair<int, CardPlace> places[] = {
        { 0, { 0, 100, 40 } },        { 1, { 0, 590, 40 } },        { 2, { 0, 100, 220 } },
        { 3, { 0, 590, 220 } },       { 5, { 1, 1280 + 590, 40 } }, { 8, { 2, 2 * 1280 + 100, 40 } },
    };
    for (auto [i, want] : places) {
        CardPlace got = cardPlace(i);
        EXPECT_EQ(got.page, want.page) << i;
        EXPECT_FLOAT_EQ(got.x, want.x) << i;
        EXPECT_FLOAT_EQ(got.y, want.y) << i;
    }
    struct Swipe {
        int page, pages;
        float moved;
        int to;
    };
    // A swipe must move more than 120, so 120 itself stays and 121 turns. Left (negative) goes
    // forward, right goes back. However long the move, it turns one page at most: 500 from page 2
    // leads to page 1. Both ends hold, and with no pages at all the index remains 0.
    const Swipe swipes[] = {
        { 0, 3, -121, 1 }, { 0, 3, -120, 0 }, { 0, 3, 120, 0 }, { 1, 3, 121, 0 },  { 0, 3, 300, 0 },
        { 2, 3, -500, 2 }, { 2, 3, 500, 1 },  { 0, 1, -300, 0 }, { 0, 0, -300, 0 }, { 1, 3, 0, 1 },
    };
    for (const Swipe& s : swipes)
        EXPECT_EQ(pageAfterSwipe(s.page, s.pages, s.moved), s.to) << s.page << " " << s.moved;
}

// The two functions take their last arguments in opposite order: travel then last line for
// lineForThumb, last line then travel for thumbForLine.
TEST(LkpdRules, TheThumbAndTheTextLineFollowEachOther) {
    // 20 last lines, a travel of 210 px.
    EXPECT_EQ(lineForThumb(0, 210, 20), 1);
    EXPECT_EQ(lineForThumb(210, 210, 20), 20);
    EXPECT_EQ(lineForThumb(400, 210, 20), 20);
    EXPECT_EQ(lineForThumb(-5, 210, 20), 1);
    EXPECT_EQ(lineForThumb(105, 210, 20), 1 + 9);
    EXPECT_FLOAT_EQ(thumbForLine(1, 20, 210), 0);
    EXPECT_FLOAT_EQ(thumbForLine(20, 20, 210), 210);
    EXPECT_FLOAT_EQ(thumbForLine(11, 21, 210), 105);
    // With a single last line there are no steps to divide the travel by, so the thumb rests at
    // the top.
    EXPECT_FLOAT_EQ(thumbForLine(5, 1, 210), 0);
}

TEST(LkpdRules, ACoverFitsWholeAndCentredInItsBox) {
    struct Case {
        float w, h, boxW, boxH;
        Fit want;
    };
    // The scale is the smaller of the two box-to-picture ratios, and small pictures are enlarged
    // too. For 65 x 26 in 130 x 130 the ratios are 2 and 5, so the scale is 2, the height becomes
    // 52 and y = (130 - 52) / 2 = 39. A zero width has no ratio and gives scale 1 at the box's
    // corner.
    const Case cases[] = {
        { 135, 100, 270, 200, { 2, 0, 0 } },
        { 540, 200, 270, 200, { 0.5f, 0, 50 } },
        { 100, 400, 270, 200, { 0.5f, 110, 0 } },
        { 65, 26, 130, 130, { 2, 0, 39 } },
        { 0, 10, 130, 130, { 1, 0, 0 } },
    };
    for (const Case& c : cases) {
        Fit f = fitInBox(c.w, c.h, c.boxW, c.boxH);
        EXPECT_FLOAT_EQ(f.scale, c.want.scale) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(f.x, c.want.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(f.y, c.want.y) << c.w << "x" << c.h;
    }
}
