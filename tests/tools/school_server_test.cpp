/*
 * Drives the school-data endpoints over HTTP and checks both the replies and what they leave in
 * the database, the upload folder and the request log. The usual path is to upload a cover, save a
 * work under the name the server gave it, then read the work back from the list or the gallery.
 * Ids and cover numbers count up from 1 in a fresh store, so the order of the requests inside a
 * test decides the numbers it expects. Raw sockets send the requests that are broken on purpose,
 * and the closing test runs the server tool as a process of its own, twice on one data folder.
 */
#include "SchoolServerRig.h"

#include "GalleryPage.h"

#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace velunta;
using namespace velunta::test;
using nlohmann::json;

namespace {

using SchoolServerTest = SchoolServerRig;

// Sends raw bytes on a fresh connection, then reads what comes back until the server closes it
// or a second passes.
std::string rawExchange(int port, const std::string& bytes, bool halfClose) {
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    std::string reply;
    // A failed connect returns an empty reply, the same as a server that closes without answering.
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        // The server may close before it has read everything. Without MSG_NOSIGNAL the write would
        // then raise SIGPIPE and end the whole test program.
        send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        // Closing only the sending side tells the server that no more bytes will come, while its
        // reply can still be read.
        if (halfClose)
            shutdown(fd, SHUT_WR);
        // The limit holds for each recv, not for the whole exchange.
        timeval wait{1, 0};
        setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        char buffer[4096];
        ssize_t n;
        // recv gives 0 when the server closes and -1 on a timeout or an error, and both end the
        // loop with whatever has arrived so far.
        while ((n = recv(fd, buffer, sizeof buffer, 0)) > 0)
            reply.append(buffer, size_t(n));
    }
    close(fd);
    return reply;
}

} // namespace

TEST_F(SchoolServerTest, EveryRouteAnswersWithItsStatusAndType) {
    std::string cover = uploadCover();
    // The rows below, such as the missing cover_2.png, rely on this being the first and only
    // stored cover.
    ASSERT_EQ(cover, "cover_1.png");
    ASSERT_EQ(parsed(postForm(SchoolApi::SAVE_LHO, workFields(cover))).value("success", false), true);
    struct Case {
        const char* method;
        std::string path;
        long status;
        const char* type;
    };
    // An unknown path gives 404, and a known path with the wrong method gives 405. get_lho.phpx
    // and get_lhoXphp are near misses: the route must match to its end, and its dot must be a real
    // dot. A null type means that the type is not checked.
    const Case CASES[] = {
        {"GET", SchoolApi::GET_LHO, 200, SchoolApi::JSON_TYPE},
        {"GET", SchoolApi::COVER_PREFIX + cover, 200, "image/png"},
        {"GET", std::string(SchoolApi::COVER_PREFIX) + SchoolApi::NO_IMAGE, 200, "image/png"},
        {"GET", SchoolApi::GALLERY, 200, "text/html; charset=utf-8"},
        {"GET", "/struktur/content/small.txt", 200, "application/octet-stream"},
        {"GET", "/server_api/lho/nope.php", 404, nullptr},
        {"GET", "/server_api/lho/get_lho.phpx", 404, nullptr},
        {"GET", "/server_api/lho/get_lhoXphp", 404, nullptr},
        {"POST", "/server_api/nilai_lho/save.php", 404, nullptr},
        {"GET", std::string(SchoolApi::COVER_PREFIX) + "cover_2.png", 404, nullptr},
        {"GET", SchoolApi::SAVE_DIAGNOSTIK, 405, nullptr},
        {"GET", SchoolApi::SAVE_EVALUASI, 405, nullptr},
        {"GET", SchoolApi::UPLOAD_COVER, 405, nullptr},
        {"PUT", SchoolApi::SAVE_LHO, 405, nullptr},
        {"POST", SchoolApi::GET_LHO, 405, nullptr},
        {"DELETE", SchoolApi::COVER_PREFIX + cover, 405, nullptr},
        {"POST", SchoolApi::GALLERY, 405, nullptr},
    };
    for (const auto& c : CASES) {
        // A POST carries the form content type with an empty body; the other methods go out
        // without a body.
        Fetched f = std::string(c.method) == "POST" ? m_client->post(url(c.path), FORM, "")
                                                    : m_client->send(c.method, url(c.path));
        EXPECT_EQ(f.status, c.status) << c.method << " " << c.path;
        if (c.type) {
            EXPECT_EQ(f.content_type, c.type) << c.path;
        }
    }
    EXPECT_EQ(m_client->get(url(SchoolApi::COVER_PREFIX + cover)).body, pngBytes());
    Fetched noImage = m_client->get(url(std::string(SchoolApi::COVER_PREFIX) + SchoolApi::NO_IMAGE));
    EXPECT_EQ(noImage.body.substr(0, 8), pngBytes(8));
    // The placeholder picture is compared with the generator's own output, as no upload stands
    // behind it.
    EXPECT_EQ(noImage.body, GalleryPage::noImagePng());
}

TEST_F(SchoolServerTest, ScoresAreStoredWithTheirKindAndRefusedWithAReason) {
    const std::string DIAG = SchoolApi::SAVE_DIAGNOSTIK, EVAL = SchoolApi::SAVE_EVALUASI;
    // The helpers take the fields by value, so each case changes its own copy of a valid score.
    auto with = [](std::vector<std::pair<std::string, std::string>> fields, const std::string& name,
                   const std::string& value) {
        for (auto& [n, v] : fields)
            if (n == name)
                v = value;
        return fields;
    };
    auto without = [](std::vector<std::pair<std::string, std::string>> fields, const std::string& name) {
        std::erase_if(fields, [&](auto& f) { return f.first == name; });
        return fields;
    };
    auto twice = [](std::vector<std::pair<std::string, std::string>> fields, const std::string& name) {
        fields.emplace_back(name, "lagi");
        return fields;
    };
    const std::string WHOLE = "Nilai harus bilangan bulat dari 0 sampai 100.";
    const std::string DECIMALS = "Nilai harus angka dengan dua desimal dari 0.00 sampai 100.00.";
    struct Case {
        std::string path;
        std::vector<std::pair<std::string, std::string>> fields;
        std::string error; // "" for a success
    };
    // A diagnostik score is a whole number from 0 to 100 without leading zeros or spaces; an
    // evaluasi score needs exactly two decimals. So 70.00 is refused by one and 67 by the other.
    // Of the bad bytes, C0 AF is an overlong form and ED A0 80 a surrogate, and UTF-8 allows
    // neither.
    const Case CASES[] = {
        {DIAG, scoreFields("0"), ""},
        {DIAG, scoreFields("70"), ""},
        {DIAG, scoreFields("100"), ""},
        {EVAL, scoreFields("0.00"), ""},
        {EVAL, scoreFields("66.67"), ""},
        {EVAL, scoreFields("100.00"), ""},
        {DIAG, with(scoreFields("70"), "nama", " Budi "), ""}, // stored as sent
        {DIAG, scoreFields("101"), WHOLE},
        {DIAG, scoreFields("-1"), WHOLE},
        {DIAG, scoreFields("70.00"), WHOLE},
        {DIAG, scoreFields("070"), WHOLE},
        {DIAG, scoreFields(" 70"), WHOLE},
        {DIAG, scoreFields("1e2"), WHOLE},
        {DIAG, scoreFields("abc"), WHOLE},
        {EVAL, scoreFields("100.01"), DECIMALS},
        {EVAL, scoreFields("66.6"), DECIMALS},
        {EVAL, scoreFields("66.667"), DECIMALS},
        {EVAL, scoreFields("67"), DECIMALS},
        {EVAL, scoreFields(".50"), DECIMALS},
        {EVAL, scoreFields("66,67"), DECIMALS},
        {DIAG, scoreFields(""), "Kolom nilai wajib diisi."},
        {DIAG, with(scoreFields("70"), "nis", ""), "Kolom nis wajib diisi."},
        {DIAG, with(scoreFields("70"), "nama", " \t\n "), "Kolom nama wajib diisi."},
        {EVAL, without(scoreFields("50.00"), "kelas"), "Kolom kelas wajib diisi."},
        {DIAG, without(scoreFields("70"), "sekolah"), "Kolom sekolah wajib diisi."},
        {DIAG, twice(scoreFields("70"), "nilai"), "Kolom nilai dikirim lebih dari sekali."},
        {DIAG, with(scoreFields("70"), "nama", "Bud\xFF"), "Kolom nama bukan teks UTF-8 yang sah."},
        {DIAG, with(scoreFields("70"), "kelas", "\xC0\xAF"), "Kolom kelas bukan teks UTF-8 yang sah."},
        {DIAG, with(scoreFields("70"), "sekolah", "\xED\xA0\x80"),
         "Kolom sekolah bukan teks UTF-8 yang sah."},
    };
    // Counts the accepted scores of both kinds, since they share one table and one run of ids: the
    // diagnostik scores get 1 to 3, the evaluasi scores 4 to 6 and " Budi " 7.
    int64_t stored = 0;
    for (const auto& c : CASES) {
        json reply = parsed(postForm(c.path, c.fields));
        if (c.error.empty()) {
            // The count rises only on this branch, so a refused score must not use up an id
            // either.
            EXPECT_EQ(reply, (json{{"success", true}, {"id", ++stored}}))
                << c.path << " " << c.fields.back().second;
        } else {
            EXPECT_EQ(reply, refusal(c.error)) << c.path << " " << c.fields.back().second;
        }
    }
    EXPECT_EQ(rows("scores"), stored);
    EXPECT_EQ(rows("scores WHERE kind = 'evaluasi'"), 3);
    EXPECT_EQ(rows("scores WHERE nama = ' Budi '"), 1);
    // In LIKE each underscore stands for exactly one character, so the pattern fixes the length of
    // the timestamp, its three fraction digits and the closing Z.
    EXPECT_EQ(rows("scores WHERE received_at LIKE '20__-__-__T__:__:__.___Z'"), stored);

    // A body that is not a form is refused as such, whatever it holds.
    EXPECT_EQ(parsed(m_client->post(url(DIAG), "application/json", R"({"nis": "1"})")),
              refusal("Nilai harus dikirim sebagai formulir (application/x-www-form-urlencoded)."));
    // A charset parameter after the form type must not make the server refuse the form.
    EXPECT_EQ(parsed(m_client->post(url(DIAG), FORM + "; charset=UTF-8", formEncode(scoreFields("5"))))
                  .value("success", false),
              true);
}

TEST_F(SchoolServerTest, CoverUploadsAreCheckedAndStoredUnderTheServersOwnName) {
    const std::string JPEG = std::string("\xFF\xD8\xFF\xE0", 4) + "jfif";
    struct Case {
        std::vector<FormPart> parts;
        std::string filename; // the stored name, or ""
        std::string error;
    };
    // The stored name owes nothing to the sent one: /etc/passwd has no extension, yet its PNG
    // bytes are kept as cover_6.png. The size limit is inclusive, so MAX_COVER_BYTES passes and
    // one byte more is refused. The last case holds only four bytes of the PNG signature, which is
    // too few to count as a PNG.
    const Case CASES[] = {
        {{{"file", pngBytes(), "sampul.png"}, {"filename", "sampul.png"}}, "cover_1.png", ""},
        {{{"file", JPEG, "foto kelas.JPG", "image/jpeg"}, {"filename", "foto kelas.JPG"}}, "cover_2.jpg", ""},
        {{{"file", pngBytes(SchoolApi::MAX_COVER_BYTES), "besar.png"}}, "cover_3.png", ""},
        {{{"file", pngBytes(), "../../../../tmp/evil.png"}}, "cover_4.png", ""},
        {{{"file", pngBytes(), "%2e%2e/%2e%2e/evil.png"}}, "cover_5.png", ""},
        {{{"file", pngBytes(), "/etc/passwd"}}, "cover_6.png", ""},
        {{{"file", pngBytes(), "..\\..\\evil.png"}}, "cover_7.png", ""},
        {{{"filename", "sampul.png"}}, "", "File cover tidak ditemukan dalam kiriman."},
        {{{"gambar", pngBytes(), "sampul.png"}}, "", "File cover tidak ditemukan dalam kiriman."},
        {{{"file", pngBytes(), "a.png"}, {"file", pngBytes(), "b.png"}}, "", "Kirim satu file cover saja."},
        {{{"file", "", "kosong.png"}}, "", "File cover kosong."},
        {{{"file", pngBytes(SchoolApi::MAX_COVER_BYTES + 1), "besar.png"}},
         "",
         "Ukuran cover maksimal 5 MB."},
        {{{"file", "GIF89a....", "animasi.png"}}, "", "File cover harus berupa gambar PNG atau JPEG."},
        {{{"file", "<?php system($_GET['c']); ?>", "shell.php", "application/x-php"}},
         "",
         "File cover harus berupa gambar PNG atau JPEG."},
        {{{"file", "\x89PNG", "pendek.png"}}, "", "File cover harus berupa gambar PNG atau JPEG."},
    };
    for (const auto& c : CASES) {
        json reply = parsed(postParts(c.parts));
        if (c.error.empty())
            EXPECT_EQ(reply, (json{{"success", true}, {"filename", c.filename}})) << c.parts[0].fileName;
        else
            EXPECT_EQ(reply, refusal(c.error)) << c.parts[0].fileName;
    }
    EXPECT_EQ(parsed(m_client->post(url(SchoolApi::UPLOAD_COVER), FORM, "file=x")),
              refusal("Cover harus dikirim sebagai multipart/form-data."));

    // Nothing but the stored covers and the database lands anywhere under the test's folder.
    std::set<std::string> files;
    // Paths are taken relative to m_root, so a file written anywhere below it, not just in the
    // cover folder, would show up as an extra entry.
    for (auto& entry : fs::recursive_directory_iterator(m_root))
        if (entry.is_regular_file())
            files.insert(fs::relative(entry.path(), m_root).string());
    // The -wal and -shm files belong to SQLite's write-ahead log and are there because the server
    // still has the database open.
    std::set<std::string> expected = {"pack/struktur/manifest.json", "pack/struktur/content/small.txt",
                                      "data/school.db", "data/school.db-wal", "data/school.db-shm"};
    // Seven of the cases were accepted, and the second was the JPEG.
    for (int i = 1; i <= 7; ++i)
        expected.insert("data/uploads/cover/cover_" + std::to_string(i) + (i == 2 ? ".jpg" : ".png"));
    EXPECT_EQ(files, expected);
    // This path lies outside m_root, so the listing above could not have caught it.
    EXPECT_FALSE(fs::exists("/tmp/evil.png"));
    EXPECT_EQ(readBytes(dataDir() / "uploads/cover/cover_2.jpg"), JPEG);
    EXPECT_EQ(fs::file_size(dataDir() / "uploads/cover/cover_3.png"), SchoolApi::MAX_COVER_BYTES);
    // The client's own names are kept, but only as data in the row.
    EXPECT_EQ(rows("covers WHERE client_name = 'foto kelas.JPG' AND filename_field = 'foto kelas.JPG'"), 1);
}

TEST_F(SchoolServerTest, CoverAddressesServeOnlyStoredCovers) {
    std::string cover = uploadCover();
    // A stored name whose file was swapped for a link must not lead out of the folder.
    std::string linked = uploadCover();
    // The name is still that of a stored cover, so looking the name up is not enough to refuse it;
    // the file itself has to be checked.
    fs::remove(dataDir() / "uploads/cover" / linked);
    fs::create_symlink(dataDir() / "school.db", dataDir() / "uploads/cover" / linked);
    const std::string PREFIX = SchoolApi::COVER_PREFIX;
    // The climbing paths come with plain dots, encoded dots, encoded slashes and encoded
    // backslashes, as each form is decoded at a different point. The others are near misses of a
    // real name, such as a trailing slash or an encoded NUL after .png.
    const std::string PATHS[] = {
        PREFIX + linked,
        PREFIX + "../../../school.db",
        PREFIX + "%2e%2e/%2e%2e/%2e%2e/school.db",
        PREFIX + "%2e%2e%2f%2e%2e%2f%2e%2e%2fschool.db",
        PREFIX + "..%5c..%5c..%5cschool.db",
        PREFIX + "/etc/passwd",
        PREFIX + "%2fetc%2fpasswd",
        PREFIX + cover + "/",
        PREFIX + "." + cover + ".part",
        PREFIX + "cover_99.png",
        PREFIX + "cover_1.png%00.txt",
    };
    TestClient raw; // sends the paths exactly as written
    for (const auto& path : PATHS) {
        Fetched f = raw.get(url(path));
        EXPECT_EQ(f.status, 404) << path;
        // A SQLite database starts with the text SQLite and /etc/passwd holds root:, so these two
        // checks catch leaked content whatever the status says.
        EXPECT_EQ(f.body.find("SQLite"), std::string::npos) << path;
        EXPECT_EQ(f.body.find("root:"), std::string::npos) << path;
    }
    EXPECT_EQ(raw.get(url(PREFIX + cover)).body, pngBytes());
}

TEST_F(SchoolServerTest, WorksNeedEveryTextAndAStoredCover) {
    std::string cover = uploadCover();
    // One field at a time is blanked while the others stay valid, so the refusal must name exactly
    // that field. White space alone counts as blank.
    for (size_t i = 0; i < WORK_FIELDS.size(); ++i) {
        for (const char* blank : {"", "  \n\t"}) {
            auto fields = workFields(cover);
            fields[i].second = blank;
            EXPECT_EQ(parsed(postForm(SchoolApi::SAVE_LHO, fields)),
                      refusal("Kolom " + fields[i].first + " wajib diisi."));
        }
    }
    // no-image.png can be fetched from the cover address but was never uploaded, so no work may
    // use it. COVER_1.PNG shows that the case of the name matters.
    for (const char* unknown :
         {"cover_99.png", "no-image.png", "../school.db", "uploads/cover/cover_1.png", "COVER_1.PNG"})
        EXPECT_EQ(parsed(postForm(SchoolApi::SAVE_LHO, workFields(unknown))),
                  refusal("Cover tidak ditemukan di server. Unggah cover terlebih dahulu."))
            << unknown;
    EXPECT_EQ(rows("works"), 0);

    EXPECT_EQ(parsed(postForm(SchoolApi::SAVE_LHO, workFields(cover))),
              (json{{"success", true}, {"id", 1}, {"status", "approved"}}));
    auto second = workFields(cover);
    // Index 4 is judul_cerita, the title checked in the list below.
    second[4].second = "Judul kedua";
    EXPECT_EQ(parsed(postForm(SchoolApi::SAVE_LHO, second)).value("id", 0), 2);

    json list = parsed(m_client->get(url(SchoolApi::GET_LHO)));
    ASSERT_TRUE(list.is_array());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0]["judul_cerita"], "Judul kedua"); // newest first
    // The expected entry holds the id and the fields as sent and nothing else, so a status or any
    // other extra key in the list would fail the comparison.
    json first = {{"id", 1}};
    for (auto& [name, value] : workFields(cover))
        first[name] = value;
    EXPECT_EQ(list[1], first);
}

TEST_F(SchoolServerTest, TextsComeBackExactlyAsSent) {
    std::string cover = uploadCover();
    auto fields = workFields(cover);
    const std::string TEXTS[] = {
        "'); DROP TABLE works; --",
        "Robert\"; DELETE FROM scores WHERE \"1\"=\"1",
        "a&b=c&d=%41+plus",
        "  spasi di depan dan belakang: Kupu\xE2\x80\x91kupu \xF0\x9F\xA6\x8B  ",
        "baris 1\nbaris 2\r\nbaris 3\n",
        std::string("nul\0di tengah", 13),
    };
    // The six texts replace the first six fields. The cover field is not among them, and it must
    // keep its stored name or the work would be refused.
    for (size_t i = 0; i < std::size(TEXTS); ++i)
        fields[i].second = TEXTS[i];
    ASSERT_EQ(parsed(postForm(SchoolApi::SAVE_LHO, fields)).value("success", false), true);
    json list = parsed(m_client->get(url(SchoolApi::GET_LHO)));
    ASSERT_EQ(list.size(), 1u);
    // The JSON list must return the texts unescaped; only the HTML page below may change how they
    // are written.
    for (auto& [name, value] : fields)
        EXPECT_EQ(list[0][name], value) << name;
    // The tables are all still there, each with exactly what was stored.
    EXPECT_EQ(rows("works"), 1);
    EXPECT_EQ(rows("scores"), 0);
    EXPECT_EQ(rows("covers"), 1);

    std::string page = m_client->get(url(SchoolApi::GALLERY)).body;
    EXPECT_NE(page.find("id=\"karya\""), std::string::npos);
    EXPECT_NE(page.find("Robert&quot;; DELETE FROM scores"), std::string::npos);
    EXPECT_NE(page.find("a&amp;b=c&amp;d=%41+plus"), std::string::npos);
    // The page shows the NUL as U+FFFD, the bytes EF BF BD. The literal is split in two because
    // the d of di is a hex digit and would otherwise be read as part of the \xBD escape.
    EXPECT_NE(page.find("nul\xEF\xBF\xBD"
                        "di tengah"),
              std::string::npos);
    EXPECT_NE(page.find("src=\"/server_api/lho/uploads/cover/" + cover + "\""), std::string::npos);
    // The one-character string is needed because a bare "\0" literal converts to an empty string,
    // which find reports at position 0 of any page.
    EXPECT_EQ(page.find(std::string(1, '\0')), std::string::npos);
}

TEST_F(SchoolServerTest, GalleryPageEscapesMarkup) {
    std::string cover = uploadCover();
    auto fields = workFields(cover);
    fields[4].second = "<script>alert('x')</script>";
    fields[1].second = "<img src=x onerror=alert(1)>";
    ASSERT_EQ(parsed(postForm(SchoolApi::SAVE_LHO, fields)).value("success", false), true);
    std::string page = m_client->get(url(SchoolApi::GALLERY)).body;
    // The check covers the whole page, so the gallery's own markup may not hold a plain <script>
    // tag either.
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<img src=x"), std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"), std::string::npos);
    EXPECT_NE(page.find("<html lang=\"id\">"), std::string::npos);
    EXPECT_NE(page.find("<meta charset=\"utf-8\">"), std::string::npos);
}

TEST_F(SchoolServerTest, ModerationHoldsNewWorksOutOfTheLists) {
    std::string approved = uploadCover();
    ASSERT_EQ(parsed(postForm(SchoolApi::SAVE_LHO, workFields(approved))).value("status", ""), "approved");
    // The restart keeps the data and changes only the moderation setting, so the work saved before
    // it must stay approved and listed.
    stopServer();
    startServer({.moderate = true});
    // The second work uses the same cover as the first, as a stored cover is not used up by a
    // work.
    auto held = workFields(approved);
    held[4].second = "Menunggu persetujuan guru";
    EXPECT_EQ(parsed(postForm(SchoolApi::SAVE_LHO, held)),
              (json{{"success", true}, {"id", 2}, {"status", "pending"}}));
    json list = parsed(m_client->get(url(SchoolApi::GET_LHO)));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["id"], 1);
    EXPECT_EQ(m_client->get(url(SchoolApi::GALLERY)).body.find("Menunggu persetujuan"), std::string::npos);
    // The held work is stored in full and only left out of the list and the gallery.
    EXPECT_EQ(rows("works WHERE status = 'pending'"), 1);
}

TEST_F(SchoolServerTest, DataSurviveARestartOfTheServer) {
    std::string cover = uploadCover();
    ASSERT_EQ(parsed(postForm(SchoolApi::SAVE_LHO, workFields(cover))).value("id", 0), 1);
    ASSERT_EQ(parsed(postForm(SchoolApi::SAVE_DIAGNOSTIK, scoreFields("80"))).value("id", 0), 1);
    EXPECT_EQ(m_store->journalMode(), "wal");
    stopServer();
    startServer({});
    json list = parsed(m_client->get(url(SchoolApi::GET_LHO)));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]["cover_url"], cover);
    EXPECT_EQ(m_client->get(url(SchoolApi::COVER_PREFIX + cover)).body, pngBytes());
    // Numbering has to go on after a restart. Starting again at 1 would clash with the cover_1.png
    // that the saved work still uses.
    EXPECT_EQ(uploadCover(), "cover_2.png");
    // The diagnostik score took id 1 before the restart, and the evaluasi score goes on from
    // there.
    EXPECT_EQ(parsed(postForm(SchoolApi::SAVE_EVALUASI, scoreFields("90.00"))).value("id", 0), 2);
}

TEST_F(SchoolServerTest, FaultsReplaceOrDegradeAnEndpointsReply) {
    const std::string PATH = SchoolApi::SAVE_DIAGNOSTIK;
    const std::string GOOD = R"({"id":1,"success":true})";
    struct Case {
        const char* mode;
        CURLcode code;
        long status;
        std::string body; // "*": a good reply with the next id
        const char* type;
        bool stored;
    };
    // Three kinds of fault are mixed here. Some replace the endpoint, so nothing is stored; drop,
    // slow and chunked let it run and spoil or stretch only the delivery, so the row is there even
    // when the client sees an error. A status of 0 means that no status line arrived.
    const Case CASES[] = {
        {"500", CURLE_OK, 500, "Internal Server Error", "text/plain", false},
        {"404", CURLE_OK, 404, "Not Found", "text/plain", false},
        {"drop-before", CURLE_GOT_NOTHING, 0, "", nullptr, false},
        {"hang", CURLE_OPERATION_TIMEDOUT, 0, "", nullptr, false},
        {"html", CURLE_OK, 200, Fault::parse("html")->body, "text/html; charset=utf-8", false},
        {"badjson", CURLE_OK, 200, R"({"success": true, "id": 1)", SchoolApi::JSON_TYPE, false},
        {"null", CURLE_OK, 200, "null", SchoolApi::JSON_TYPE, false},
        {"drop", CURLE_PARTIAL_FILE, 200, "", SchoolApi::JSON_TYPE, true},
        {"slow", CURLE_OK, 200, "*", SchoolApi::JSON_TYPE, true},
        {"chunked", CURLE_OK, 200, "*", SchoolApi::JSON_TYPE, true},
    };
    int64_t stored = 0;
    for (const auto& c : CASES) {
        SCOPED_TRACE(c.mode);
        Fault fault = *Fault::parse(c.mode);
        // At this rate a good reply of some two dozen bytes still fits well inside the time limit
        // of the post, which only the hang is meant to reach.
        fault.bytes_per_second = 1000;
        m_server->setFault(PATH, fault);
        // A new client for each mode keeps a connection broken by one fault from affecting the
        // next.
        TestClient client;
        Fetched f = client.post(url(PATH), FORM, formEncode(scoreFields("75")), 1500);
        EXPECT_EQ(f.code, c.code) << curl_easy_strerror(f.code);
        EXPECT_EQ(f.status, c.status);
        // Must come before the comparison, which expects the id of the row just made. Each of the
        // first seven modes adds only the row of its evaluasi post, drop then makes rows 8 and 9,
        // and so slow expects id 10.
        if (c.stored)
            ++stored;
        if (c.body == "*") {
            EXPECT_EQ(parsed(f), (json{{"success", true}, {"id", stored}}));
        } else if (c.code == CURLE_OK) {
            // Reached only for transfers that completed, so the cut body of drop is not compared.
            EXPECT_EQ(f.body, c.body);
        }
        if (c.type) {
            EXPECT_EQ(f.content_type, c.type);
        }
        EXPECT_EQ(rows("scores"), stored);
        // Only the faulted path is affected.
        EXPECT_EQ(parsed(client.post(url(SchoolApi::SAVE_EVALUASI), FORM, formEncode(scoreFields("75.00"))))
                      .value("success", false),
                  true);
        // Counts the evaluasi post just above, which goes through in each round.
        ++stored;
    }
    // A fixed reply (--reply), as a test feeds a client replies it must refuse.
    for (const char* body : {R"({"success":"true"})", R"({"success":1})", R"({"success":true})"}) {
        m_server->setFault(SchoolApi::UPLOAD_COVER, Fault::bodyReply(body));
        Fetched f = postParts({{"file", pngBytes(), "a.png"}});
        EXPECT_EQ(f.body, body);
        EXPECT_EQ(f.content_type, SchoolApi::JSON_TYPE);
    }
    // The upload sent each time was a valid PNG, so the fixed reply must have taken the place of
    // the endpoint's work.
    EXPECT_EQ(rows("covers"), 0);
}

TEST_F(SchoolServerTest, BadBodiesNeverBreakTheServer) {
    const std::string PATH = SchoolApi::SAVE_DIAGNOSTIK;
    // Malformed form bodies are read as browsers read them, then refused for what is missing.
    const std::pair<std::string, std::string> FORMS[] = {
        {"%", "Kolom nis wajib diisi."},
        {"=&=&&&", "Kolom nis wajib diisi."},
        {"nis", "Kolom nis wajib diisi."},
        {"nis=%zz&nama=%&kelas=%4&sekolah=%%&nilai=%30", ""},
        {std::string(100000, '&'), "Kolom nis wajib diisi."},
        {"nis=1&nama=2&kelas=3&sekolah=4&nilai=5" + std::string("&x=") + std::string(7000000, 'y'), ""},
        {std::string("nis=1\0&nama=%00&kelas=3&sekolah=4&nilai=5", 41), ""},
    };
    // An empty error marks a form that must be stored. In nis=%zz the broken escape still counts
    // as text, and nilai=%30 decodes to 0, a valid score. The NUL cases are stored as well, since
    // a NUL is not white space.
    for (const auto& [body, error] : FORMS) {
        json reply = parsed(m_client->post(url(PATH), FORM, body));
        if (error.empty())
            EXPECT_EQ(reply.value("success", false), true) << body.substr(0, 60);
        else
            EXPECT_EQ(reply, refusal(error)) << body.substr(0, 60);
    }
    // One row for each of the three forms with an empty error.
    EXPECT_EQ(rows("scores"), 3);

    // Too big to keep: refused before it is read, with nothing stored.
    Fetched huge = m_client->post(url(PATH), FORM, std::string(DevServer::MAX_REQUEST_BODY + 1, 'a'));
    EXPECT_EQ(huge.status, 413);
    EXPECT_EQ(
        m_client
            ->post(url(SchoolApi::UPLOAD_COVER), MULTIPART, std::string(DevServer::MAX_REQUEST_BODY + 1, 'a'))
            .status,
        413);
    // Nine chunks follow, each of hex 100000 bytes, that is 1 MiB. A chunked request names no
    // total length, and the answer is 411 however much is sent.
    std::string chunked = "POST " + std::string(PATH) +
                          " HTTP/1.1\r\nHost: x\r\nTransfer-Encoding: chunked\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\n\r\n";
    for (int i = 0; i < 9; ++i)
        chunked += "100000\r\n" + std::string(0x100000, 'a') + "\r\n";
    // rfind with position 0 looks only at the start of the reply, so the result is 0 exactly when
    // the reply begins with this status line.
    EXPECT_EQ(rawExchange(m_server->port(), chunked, false).rfind("HTTP/1.1 411", 0), 0u);
    // A body that ends only when the client closes: never read, however long.
    std::string endless = "POST /anything HTTP/1.1\r\nHost: x\r\n\r\n" + std::string(100000, 'a');
    EXPECT_EQ(rawExchange(m_server->port(), endless, false).rfind("HTTP/1.1 411", 0), 0u);

    // Multipart cut short: no closing boundary, then no end at all.
    std::string open = multipartBody({{"file", pngBytes(), "a.png"}}, false);
    // The body lacks its closing boundary but has a correct Content-Length, so the fault lies in
    // the multipart form and not in the transfer.
    EXPECT_EQ(m_client->post(url(SchoolApi::UPLOAD_COVER), MULTIPART, open).status, 400);
    EXPECT_EQ(m_client->post(url(SchoolApi::UPLOAD_COVER), MULTIPART, open.substr(0, open.size() / 2)).status,
              400);
    EXPECT_EQ(m_client->post(url(SchoolApi::UPLOAD_COVER), "multipart/form-data", open).status,
              400); // no boundary
    // Promises 5000 body bytes and sends 100. The half-close then lets the server see the early
    // end rather than wait for the rest.
    std::string cut = "POST " + std::string(SchoolApi::UPLOAD_COVER) +
                      " HTTP/1.1\r\nHost: x\r\nContent-Type: " + MULTIPART +
                      "\r\nContent-Length: 5000\r\n\r\n" + open.substr(0, 100);
    rawExchange(m_server->port(), cut, true);
    // These replies are not checked; what matters is what the requests leave behind and that the
    // server goes on answering.
    rawExchange(m_server->port(), "GARBAGE\r\n\r\n", true);
    rawExchange(m_server->port(), std::string(70000, 'G') + "\r\n\r\n", true);
    EXPECT_EQ(rows("covers"), 0);
    // The database check alone would miss a half-written file left in the folder without a row.
    EXPECT_TRUE(fs::is_empty(dataDir() / "uploads/cover"));

    // The server still answers, on the same connection and on a fresh one.
    EXPECT_EQ(parsed(postForm(PATH, scoreFields("1"))).value("success", false), true);
    // The temporary TestClient opens a connection of its own, while postForm just above went
    // through the fixture's client.
    EXPECT_EQ(
        parsed(TestClient().post(url(PATH), FORM, formEncode(scoreFields("2")))).value("success", false),
        true);
}

TEST_F(SchoolServerTest, MemoryKeepsOnlyTheLatestRecords) {
    // Each record holds about 7.5 MB, so ten of them come to some 75 MB, more than the server is
    // expected to keep.
    const std::string big = "nis=1&nama=2&kelas=3&sekolah=4&nilai=5&catatan=" + std::string(7500000, 'y');
    for (int i = 0; i < 10; ++i)
        m_client->post(url(SchoolApi::SAVE_DIAGNOSTIK), FORM, big);
    m_client->get(url(SchoolApi::GET_LHO));
    auto records = m_server->requests();
    // Eleven requests were made. Fewer than eleven records means that old ones were dropped, and
    // more than two means that the server does not fall back to the last one alone.
    EXPECT_LT(records.size(), 11u);
    EXPECT_GT(records.size(), 2u);
    EXPECT_EQ(records.back().path, SchoolApi::GET_LHO);
    // Dropping a record from memory does not touch the score that the request stored.
    EXPECT_EQ(rows("scores"), 10);
}

TEST_F(SchoolServerTest, RequestLogHoldsWhatTheServerReceived) {
    fs::path logFile = m_root / "requests.log";
    ASSERT_TRUE(m_server->setLogFile(logFile.string()));
    auto fields = scoreFields("70");
    // The length of 24 takes in the NUL and the FF after it. FF is not valid UTF-8, so this field
    // makes the score one to be refused, and the log must still hold it byte for byte.
    fields[1].second = std::string("Budi & \"Sigit\" = 100%\n\0\xFF", 24);
    postForm(SchoolApi::SAVE_DIAGNOSTIK, fields);
    postParts(
        {{"file", pngBytes(300), "sampul kelompok.png", "image/png"}, {"filename", "sampul kelompok.png"}});
    // The query is not part of the logged path, as the check on records[2] shows.
    m_client->get(url("/struktur/manifest.json?t=5"));
    m_client->send("GET", url(SchoolApi::SAVE_LHO));
    m_client->post(url(SchoolApi::SAVE_LHO), "application/json", "{\"user\": 1}");

    auto records = RequestLog::read(logFile.string());
    // The file and the server's memory must agree; five small requests are far from the point
    // where memory drops records.
    EXPECT_EQ(records.size(), m_server->requests().size());
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[0].method, "POST");
    EXPECT_EQ(records[0].path, SchoolApi::SAVE_DIAGNOSTIK);
    EXPECT_EQ(records[0].fields, fields);
    // The second condition holds a raw & and a further =. Only its first = parts name from value,
    // and the percent escapes carry the quotes, the line break, the NUL and the FF.
    EXPECT_TRUE(
        RequestLog::matches(records[0], "POST", SchoolApi::SAVE_DIAGNOSTIK,
                            {*RequestCondition::parse("nilai=70"),
                             *RequestCondition::parse("nama=Budi%20&%20%22Sigit%22%20=%20100%25%0A%00%FF")}));

    ASSERT_EQ(records[1].files.size(), 1u);
    EXPECT_EQ(records[1].files[0].name, "file");
    EXPECT_EQ(records[1].files[0].fileName, "sampul kelompok.png");
    EXPECT_EQ(records[1].files[0].contentType, "image/png");
    EXPECT_EQ(records[1].files[0].size, 300u);
    // The log keeps the full size of 300 but only the first 16 bytes of the content.
    EXPECT_EQ(records[1].files[0].head, pngBytes(16));
    EXPECT_EQ(*records[1].field("filename"), "sampul kelompok.png");

    EXPECT_EQ(records[2].method, "GET");
    EXPECT_EQ(records[2].path, "/struktur/manifest.json");
    EXPECT_EQ(records[3].path, SchoolApi::SAVE_LHO); // refused with 405, logged all the same
    // A body that is not a form has no fields to list, so it is logged as one part, here with all
    // of its 11 bytes.
    ASSERT_TRUE(records[4].body);
    EXPECT_EQ(records[4].body->size, 11u);
    EXPECT_EQ(records[4].body->head, "{\"user\": 1}");
}

// The second argument picks the rule: false for whole numbers, true for exactly two decimals.
TEST(SchoolScoreText, WholeNumbersAndTwoDecimals) {
    for (const char* ok : {"0", "5", "70", "99", "100"})
        EXPECT_TRUE(SchoolApi::isScoreText(ok, false)) << ok;
    // The bytes D9 A5 are the Arabic-Indic digit five, which must not pass as an ASCII digit.
    for (const char* bad :
         {"", "00", "07", "101", "1000", "-0", "+5", "5.", "5.0", " 5", "5 ", "\xD9\xA5", "0x1"})
        EXPECT_FALSE(SchoolApi::isScoreText(bad, false)) << bad;
    for (const char* ok : {"0.00", "0.50", "33.33", "66.67", "99.99", "100.00"})
        EXPECT_TRUE(SchoolApi::isScoreText(ok, true)) << ok;
    // A general number parser would accept some of these, such as .00 or 0.0, so the text has to
    // be checked character by character.
    for (const char* bad :
         {"", "0", "0.0", "0.000", ".00", "00.00", "100.01", "101.00", "-1.00", "1.-1", "1e1.00", "66.6x"})
        EXPECT_FALSE(SchoolApi::isScoreText(bad, true)) << bad;
}

namespace {

// velunta-devserver run as its own process on a free port, its output in a file.
class ToolProcess {
  public:
    // Tries up to 20 random ports from 20000 to 39999, as a port may be taken. The server counts
    // as ready once its output holds "school data in"; before that, a request could meet a closed
    // port. Returns false when no attempt got that far.
    bool start(const std::vector<std::string>& args, const fs::path& output) {
        for (int attempt = 0; attempt < 20; ++attempt) {
            int port = 20000 + int(random() % 20000);
            std::vector<std::string> all = {VELUNTA_DEVSERVER_TOOL, "--port", std::to_string(port)};
            all.insert(all.end(), args.begin(), args.end());
            // Output left by an earlier run may already hold the ready text, which would report
            // the new process as started too soon.
            fs::remove(output);
            m_pid = fork();
            if (m_pid == 0) {
                // execv wants a null-terminated array of pointers. They point into the strings of
                // all, which must not change after this.
                std::vector<char*> argv;
                for (auto& a : all)
                    argv.push_back(a.data());
                argv.push_back(nullptr);
                freopen(output.c_str(), "w", stdout);
                // stderr is opened for appending, since a second "w" would empty the file that
                // stdout has just opened.
                freopen(output.c_str(), "a", stderr);
                execv(argv[0], argv.data());
                // Reached only if execv failed. _exit leaves the child at once, without running
                // the exit handlers or flushing the buffers it copied from the test program.
                _exit(127);
            }
            // Up to 100 looks with 50 ms between them, so about five seconds for each port.
            for (int i = 0; i < 100; ++i) {
                std::string text = readBytes(output);
                if (text.find("school data in") != std::string::npos) {
                    m_port = port;
                    return true;
                }
                int status = 0;
                // A process that has already ended will never become ready, so the next port is
                // tried without waiting out the rest.
                if (waitpid(m_pid, &status, WNOHANG) == m_pid)
                    break;
                usleep(50000);
            }
            stop();
        }
        return false;
    }
    // Waits for the process to end, so that its files are free for the next run and no zombie
    // stays behind. Setting m_pid to -1 makes a second call harmless, and the test for a positive
    // pid matters because kill with -1 would signal every process it may reach.
    void stop() {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
        m_pid = -1;
    }
    ~ToolProcess() { stop(); }
    std::string url(const std::string& scheme, const std::string& path) const {
        return scheme + "://127.0.0.1:" + std::to_string(m_port) + path;
    }

  private:
    pid_t m_pid{-1};
    int m_port{0};
};

} // namespace

TEST(SchoolServerTool, ServesSchoolDataOverTlsWithRepliesAndFaultsAndKeepsItsData) {
    fs::path root = makeTempDir("school-tool");
    writeBytes(root / "pack/struktur/manifest.json", "{\"files\": []}");
    writeBytes(root / "listed.json", R"([{"success":"true"}])");
    const std::string CA = std::string(VELUNTA_DEVSERVER_CERT_DIR) + "/ca.pem";
    // The space in the folder name needs no quoting, because execv passes each argument as it is.
    const std::string DATA = (root / "school data").string(); // made on first use
    {
        // The block ends the process: its destructor stops the tool before the log is read and
        // before the second run opens the same data folder.
        ToolProcess tool;
        ASSERT_TRUE(tool.start({"--pack", (root / "pack").string(), "--data", DATA, "--tls", "--log",
                                (root / "log").string(), "--reply",
                                "server_api/lho/get_lho.php=" + (root / "listed.json").string(), "--fault",
                                "/server_api/lho/save_lho.php=html"},
                               root / "out.txt"))
            << readBytes(root / "out.txt");
        TestClient client;
        EXPECT_EQ(client.get(tool.url("https", "/"), 5000, CA).status, 200);
        Fetched score =
            client.post(tool.url("https", SchoolApi::SAVE_DIAGNOSTIK), FORM, formEncode(scoreFields("88")));
        EXPECT_EQ(score.body, R"({"id":1,"success":true})");
        EXPECT_EQ(client.get(tool.url("https", SchoolApi::GET_LHO)).body, R"([{"success":"true"}])");
        // No cover was uploaded, so the endpoint itself would refuse this work. The html fault
        // answers in its place.
        Fetched html =
            client.post(tool.url("https", SchoolApi::SAVE_LHO), FORM, formEncode(workFields("cover_1.png")));
        EXPECT_EQ(html.content_type, "text/html; charset=utf-8");
        // A fresh client without the CA file must reject the certificate, so the success of the
        // first request rests on that file.
        EXPECT_EQ(TestClient().get(tool.url("https", "/"), 5000).code, CURLE_PEER_FAILED_VERIFICATION);
    }
    auto logged = RequestLog::read((root / "log").string());
    // The page, the score, the list and the work make four requests, in that order, so the score
    // is record 1. The connection that failed its certificate check need not leave a record.
    ASSERT_GE(logged.size(), 4u);
    EXPECT_TRUE(RequestLog::matches(logged[1], "POST", SchoolApi::SAVE_DIAGNOSTIK,
                                    {*RequestCondition::parse("nilai=88")}));
    {
        ToolProcess tool;
        ASSERT_TRUE(tool.start({"--pack", (root / "pack").string(), "--data", DATA}, root / "out.txt"));
        // Id 2 shows that the score from the first run is still in the folder, now served without
        // TLS.
        EXPECT_EQ(TestClient()
                      .post(tool.url("http", SchoolApi::SAVE_DIAGNOSTIK), FORM, formEncode(scoreFields("90")))
                      .body,
                  R"({"id":2,"success":true})");
    }
    // A data folder that cannot be made is a clear error, not a usage.
    int status =
        std::system(("'" + std::string(VELUNTA_DEVSERVER_TOOL) + "' --pack x --data /proc/velunta-data >'" +
                     (root / "err.txt").string() + "' 2>&1")
                        .c_str());
    // std::system returns a wait status, not the exit code, so it is unpacked first. Code 1
    // together with the path in the output tells this error apart from a shell failure.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
    EXPECT_NE(readBytes(root / "err.txt").find("/proc/velunta-data"), std::string::npos);
    fs::remove_all(root);
}
