// The app's own HTTP client against the school-data server: what the quizzes and the worksheet
// will send arrives exactly, and what the server answers reaches the client as it was sent.
#include "SchoolServerRig.h"

#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/net/HttpClient.h"
#include "platform/net/Json.h"
#include "platform/net/UploadContentType.h"

namespace fs = std::filesystem;
using namespace velunta;
using namespace velunta::test;

namespace {

// Each request helper starts one request on m_http, then drives m_loop until a handler has filled
// the Outcome, so a test reads as if the calls were synchronous.
class SchoolClientTest : public SchoolServerRig {
  protected:
    // done still false, with both optionals empty, means that settle gave up waiting.
    struct Outcome {
        bool done{false};
        std::optional<HttpResponse> response;
        std::optional<HttpError> error;
    };

    // The handlers keep a reference to outcome, so it must stay alive and in place until the
    // request has ended.
    HttpHandlers handlers(Outcome& outcome) {
        return {nullptr, [&outcome](const HttpResponse& r) { outcome.done = true, outcome.response = r; },
                [&outcome](const HttpError& e) { outcome.done = true, outcome.error = e; }};
    }
    // The bound of 200 rounds turns a request that never finishes into an Outcome with done false,
    // instead of a test that loops for ever.
    Outcome settle(Outcome& outcome) {
        for (int i = 0; i < 200 && !outcome.done; ++i)
            m_loop.waitForPost(50), m_loop.runCompletions();
        return outcome;
    }
    // A missing response is recorded as a failure with the client's error message and yields a
    // null JSON value, so the empty optional is never dereferenced.
    nlohmann::json replyOf(const Outcome& outcome) {
        EXPECT_TRUE(outcome.response) << (outcome.error ? outcome.error->message : "no reply");
        return outcome.response ? Json::parse(outcome.response->text()).value : nlohmann::json();
    }
    Outcome postForm(const std::string& path, const HttpClient::Fields& fields) {
        Outcome outcome;
        // The returned handle is held in a local, so it lives until settle has finished.
        auto request = m_http->postForm(url(path), fields, handlers(outcome));
        return settle(outcome);
    }
    // shownName travels twice, as the name of the file part and as the filename field, while the
    // path on disk is passed apart from both.
    Outcome upload(const fs::path& file, const std::string& shownName) {
        Outcome outcome;
        auto request = m_http->upload(url(SchoolApi::UPLOAD_COVER), {"file", file.string(), shownName},
                                      "filename", shownName, handlers(outcome));
        return settle(outcome);
    }
    Outcome get(const std::string& path) {
        Outcome outcome;
        auto request = m_http->get(url(path), handlers(outcome));
        return settle(outcome);
    }

    void TearDown() override {
        m_http.reset(); // its kept-alive connection closed before the server stops
        SchoolServerRig::TearDown();
    }

    // Declaration order matters: the loop is built on the clock and the client on the loop.
    // Members are destroyed in reverse, so none outlives what it was built on.
    SteadyClock m_clock;
    EventLoop m_loop{m_clock};
    std::unique_ptr<HttpClient> m_http = std::make_unique<HttpClient>(m_loop);
};

} // namespace

TEST(UploadContentType, ByExtensionInAnyCase) {
    // Only a dot in the last path component counts, and only the last extension: folder.png/foto
    // has none of its own, and sampul.png.txt ends in txt.
    const std::pair<const char*, const char*> CASES[] = {
        {"sampul.png", "image/png"},
        {"SAMPUL.PNG", "image/png"},
        {"foto.jpg", "image/jpeg"},
        {"foto.JPEG", "image/jpeg"},
        {"foto.gif", "application/octet-stream"},
        {"png", "application/octet-stream"},
        {"sampul.png.txt", "application/octet-stream"},
        {"folder.png/foto", "application/octet-stream"},
        {"", "application/octet-stream"},
    };
    for (auto& [name, type] : CASES)
        EXPECT_STREQ(UploadContentType::forFileName(name), type) << name;
}

TEST_F(SchoolClientTest, ScoresArriveExactlyAsTheQuizzesSendThem) {
    // The values hold spaces, &, =, quotes and %, which would split or change the fields if the
    // client did not encode them.
    const HttpClient::Fields FIELDS = {{"nis", "0012345"},
                                       {"nama", "Ni Luh Putu Ayu Sekar"},
                                       {"kelas", "X-2 & XI=3"},
                                       {"sekolah", "SMA \"Tunas\" Bangsa 100%"},
                                       {"nilai", "66.67"}};
    ASSERT_TRUE(m_server->setLogFile((m_root / "requests.log").string()));
    nlohmann::json reply = replyOf(postForm(SchoolApi::SAVE_EVALUASI, FIELDS));
    EXPECT_EQ(Json::boolean(reply, "success"), true);
    EXPECT_EQ(Json::integer(reply, "id"), 1);
    auto records = RequestLog::read((m_root / "requests.log").string());
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].method, "POST");
    // This compares the order of the fields as well as their text.
    EXPECT_EQ(records[0].fields, FIELDS);
}

// Follows one cover through the whole chain: the upload returns the stored name, the work is saved
// under that name, the list gives the work back, and the cover address returns the same bytes.
TEST_F(SchoolClientTest, AWorkGoesUpWithItsCoverAndComesBackInTheList) {
    fs::path file = m_root / "Sampul Kelompok 3.PNG";
    writeBytes(file, pngBytes(4096));
    ASSERT_TRUE(m_server->setLogFile((m_root / "requests.log").string()));
    nlohmann::json uploaded = replyOf(upload(file, file.filename().string()));
    EXPECT_EQ(Json::boolean(uploaded, "success"), true);
    auto cover = Json::string(uploaded, "filename");
    ASSERT_TRUE(cover);

    // at(0) throws if nothing was logged, which fails the test cleanly where [0] would be
    // undefined.
    auto logged = RequestLog::read((m_root / "requests.log").string()).at(0);
    const LoggedPart* part = logged.file("file");
    ASSERT_TRUE(part);
    EXPECT_EQ(part->fileName, "Sampul Kelompok 3.PNG");
    EXPECT_EQ(part->contentType, "image/png");
    EXPECT_EQ(part->size, 4096u);
    EXPECT_EQ(*logged.field("filename"), "Sampul Kelompok 3.PNG");

    HttpClient::Fields work = workFields(*cover);
    work[0].second = "  Siti Nurhaliza  "; // sent as typed
    work[5].second = "Pengamatan hari pertama:\nkupu-kupu hinggap di bunga sepatu.\n\n\xE2\x80\x94 selesai\n";
    // Each pass adds one sentence, so the text ends just past 60000 bytes.
    while (work[5].second.size() < 60000) // a long text, far above what a plain form reader takes
        work[5].second +=
            "Sayapnya berwarna jingga dengan bintik hitam; ia terbang rendah di antara semak.\n";
    nlohmann::json saved = replyOf(postForm(SchoolApi::SAVE_LHO, work));
    EXPECT_EQ(Json::string(saved, "status"), "approved");

    Outcome list = get(SchoolApi::GET_LHO);
    nlohmann::json works = replyOf(list);
    ASSERT_TRUE(works.is_array());
    ASSERT_EQ(works.size(), 1u);
    for (auto& [name, value] : work)
        EXPECT_EQ(Json::string(works[0], name), value) << name;

    Outcome picture = get(SchoolApi::COVER_PREFIX + *cover);
    ASSERT_TRUE(picture.response);
    // pngBytes must give the same bytes for the same length, since the expected picture is made
    // afresh here.
    EXPECT_EQ(picture.response->text(), pngBytes(4096));
}

TEST_F(SchoolClientTest, FixedRepliesReachTheClientWithTheirOwnTypes) {
    // What a test feeds the worksheet and the quizzes through --reply: true, "true" and 1 stay apart.
    struct Case {
        std::string body;
        // Exactly one of the three optionals is set in each case. The two left empty check that
        // their accessors do not convert: the number 1 must not read as true, nor the text "true"
        // as a boolean.
        std::optional<bool> boolean;
        std::optional<std::string> text;
        std::optional<int64_t> number;
    };
    const Case CASES[] = {
        {R"({"success":true,"id":17})", true, std::nullopt, std::nullopt},
        {R"({"success":"true"})", std::nullopt, "true", std::nullopt},
        {R"({"success":"1","filename":"cover_1.png"})", std::nullopt, "1", std::nullopt},
        {R"({"success":1})", std::nullopt, std::nullopt, 1},
        {R"({"success":true})", true, std::nullopt, std::nullopt},
    };
    for (const auto& c : CASES) {
        m_server->setFault(SchoolApi::SAVE_DIAGNOSTIK, Fault::bodyReply(c.body));
        Outcome outcome = postForm(SchoolApi::SAVE_DIAGNOSTIK, scoreFields("70"));
        ASSERT_TRUE(outcome.response);
        EXPECT_EQ(outcome.response->text(), c.body);
        nlohmann::json reply = replyOf(outcome);
        EXPECT_EQ(Json::boolean(reply, "success"), c.boolean) << c.body;
        EXPECT_EQ(Json::string(reply, "success"), c.text) << c.body;
        EXPECT_EQ(Json::integer(reply, "success"), c.number) << c.body;
    }
    // The score sent each time was a valid one, so a row here would mean that the endpoint had run
    // behind its fixed reply.
    EXPECT_EQ(rows("scores"), 0);

    // The two faults fail at different levels: html arrives as a normal response whose body does
    // not parse, while drop-before gives no response, only an error.
    m_server->setFault(SchoolApi::SAVE_DIAGNOSTIK, *Fault::parse("html"));
    Outcome html = postForm(SchoolApi::SAVE_DIAGNOSTIK, scoreFields("70"));
    ASSERT_TRUE(html.response);
    EXPECT_FALSE(Json::parse(html.response->text()).ok);
    m_server->setFault(SchoolApi::SAVE_DIAGNOSTIK, *Fault::parse("drop-before"));
    Outcome dropped = postForm(SchoolApi::SAVE_DIAGNOSTIK, scoreFields("70"));
    ASSERT_TRUE(dropped.error);
    EXPECT_EQ(dropped.error->kind, HttpFailure::IoError);
}

// A cover sent from bytes in memory arrives whole; a file name holding quotes, line breaks or a
// header of its own cannot break out of its part: the name is escaped in the part's header (as
// browsers do), while the `filename` field, in the part's body, carries it exactly.
TEST_F(SchoolClientTest, CoverBytesGoUpUnderAnEscapedFileName) {
    ASSERT_TRUE(m_server->setLogFile((m_root / "requests.log").string()));
    const std::string png = pngBytes(3000);
    auto bytes = std::make_shared<const std::vector<uint8_t>>(png.begin(), png.end());
    // The first three names hold quotes or line breaks that could end the quoted name in the
    // part's header; the last is a plain one for comparison.
    const std::string names[] = {
        "Sampul \"3\".png",
        "a\r\nContent-Disposition: form-data; name=\"filename\"\r\n\r\nevil.png",
        "x\"; name=\"other.png",
        "sampul.png",
    };
    for (size_t i = 0; i < std::size(names); ++i) {
        SCOPED_TRACE(i);
        const std::string& name = names[i];
        Outcome outcome;
        // The path is left empty, and the content comes from the shared bytes instead.
        HttpClient::UploadFile file{"file", "", name, bytes};
        auto request = m_http->upload(url(SchoolApi::UPLOAD_COVER), file, "filename", name, handlers(outcome));
        nlohmann::json reply = replyOf(settle(outcome));
        EXPECT_EQ(Json::boolean(reply, "success"), true) << reply;
        // Each upload adds one record to the log, so upload i is record i.
        auto logged = RequestLog::read((m_root / "requests.log").string()).at(i);
        ASSERT_EQ(logged.files.size(), 1u) << "one file part, none smuggled in";
        EXPECT_EQ(logged.files[0].name, "file");
        EXPECT_EQ(logged.files[0].size, png.size());
        EXPECT_EQ(logged.files[0].fileName.find_first_of("\"\r\n"), std::string::npos) << logged.files[0].fileName;
        // If the second name had broken out of its header, its own filename part would appear here
        // as a second field.
        ASSERT_EQ(logged.fields.size(), 1u);
        EXPECT_EQ(*logged.field("filename"), name);
    }
}
