// The recap's sending against the stand-in school-data server: what is posted, every outcome's
// popup and send button, one request at a time, and a request still pending when the module goes.
#include "QuizRig.h"
#include "modules/kuis/QuizArt.h"
#include "modules/kuis/ScoreSubmission.h"
#include "platform/timeline/ModuleLibrary.h"
#include "platform/timeline/TimelineBuilder.h"

using namespace velunta;
using namespace velunta::kuis;
using namespace velunta::testing;

namespace {

constexpr SubmissionCopy DIAGNOSTIC { false, "server_api/nilai_lho/save_diagnostik.php", "selesai", " DIAGNOSTIK" };
constexpr SubmissionCopy INTERACTIVE { true, "server_api/nilai_lho/save_evaluasi.php", "selesai", "" };

// A recap screen (frame 1) and a closing label (frame 2), a record, and the submission on them.
struct RecapRig : QuizRig {
    explicit RecapRig(const SubmissionCopy& copy, const SchoolServer* server) : copy(copy) {
        if (server)
            useServer(server->host());
        art::addQuizClips(library);
        TimelineBuilder b(2);
        b.label(2, "selesai");
        constexpr art::RecapScore DIAG[] = { { "Nilai", "txtNilaiKuisDiagnostik" } };
        constexpr art::RecapScore SETS[] = { { "Kuis 1", "txtNilaiKuis4" },
                                             { "Kuis 2", "txtNilaiKuis41" },
                                             { "Kuis 3", "txtNilaiKuis42" },
                                             { "Rata-rata", "txtRata2" } };
        if (copy.interactive)
            art::placeRecap(b, 1, "Rekap", SETS);
        else
            art::placeRecap(b, 1, "Rekap", DIAG);
        b.script(1, [](Clip& c) { c.stop(); });
        b.script(2, [this](Clip& c) {
            c.stop();
            ++closings;
        });
        screen = std::make_shared<Clip>(b.build());
        root->addChild(screen);
        screen->tick();
        record.hasil_nis = "0012";
        record.hasil_nama = "Siti Aminah & \"Budi\"=1";
        record.hasil_kelas = "X IPA 1";
        record.hasil_sekolah = "SMA Negeri 1 Mataram";
        record.hasil_nilai_diagnostik = 70;
        record.hasil_nilai_kuis4 = 70;
        record.hasil_nilai_kuis41 = 80;
        record.hasil_nilai_kuis42 = 50;
        submission = std::make_unique<ScoreSubmission>(*context, library, *screen, record, copy);
        submission->enterRecap();
    }
    ~RecapRig() { submission.reset(); }

    DisplayObject* sendButton() const { return screen->getChildByName("btnKirimNilai"); }
    // The popups on top, bottom first.
    std::vector<Clip*> popups() const {
        std::vector<Clip*> out;
        for (auto& c : screen->children())
            if (c->name() == "popup_kirim")
                out.push_back(static_cast<Clip*>(c.get()));
        return out;
    }
    std::string title(Clip* popup) const { return popup->getChildByName("judulTxt")->textContent(); }
    std::string message(Clip* popup) const { return popup->getChildByName("pesanTxt")->textContent(); }
    void ok(Clip* popup) {
        click(*popup->getChildByName("okBtn"));
        frame(); // what was taken off goes at the end of the turn
    }
    // Send, then OK on the confirmation popup, which comes on top.
    void send() {
        click(*sendButton());
        ASSERT_FALSE(popups().empty());
        ASSERT_EQ(title(popups().back()), "Konfirmasi Nilai");
        ok(popups().back());
    }
    bool waitForPopup() {
        return settle([this] { return !submission->sedangKirimNilai(); });
    }

    SubmissionCopy copy;
    ModuleLibrary library;
    QuizRecord record;
    ClipPtr screen;
    std::unique_ptr<ScoreSubmission> submission;
    int closings { 0 };
};

} // namespace

// The recap shows the identity and the scores; the confirmation lists them; OK posts them, every
// field percent-encoded, and "Nilai Terkirim" follows; the button stays dim and sends no more;
// OK leads to the closing label.
TEST(ScoreSubmission, ASendAsksFirstPostsTheRecordAndOkOnSuccessLeadsOn) {
    for (const SubmissionCopy* copy : { &DIAGNOSTIC, &INTERACTIVE }) {
        SCOPED_TRACE(copy->endpoint);
        SchoolServer server;
        RecapRig rig(*copy, &server);
        EXPECT_EQ(rig.submission->apiSaveNilai(), server.host() + "/" + copy->endpoint);
        EXPECT_EQ(rig.textOf("txtRekapNama"), rig.record.hasil_nama);
        if (copy->interactive) {
            EXPECT_EQ(rig.textOf("txtNilaiKuis41"), "80");
            EXPECT_EQ(rig.textOf("txtRata2"), "66.67");
        } else {
            EXPECT_EQ(rig.textOf("txtNilaiKuisDiagnostik"), "70");
        }
        EXPECT_FLOAT_EQ(rig.sendButton()->alpha(), 1);

        rig.click(*rig.sendButton());
        ASSERT_EQ(rig.popups().size(), 1u);
        Clip* confirm = rig.popups()[0];
        EXPECT_EQ(rig.title(confirm), "Konfirmasi Nilai");
        const std::string expected =
            copy->interactive
                ? "NIS : 0012\nNama : Siti Aminah & \"Budi\"=1\nKelas : X IPA 1\nSekolah : SMA Negeri 1 Mataram\n\n"
                  "Kuis 1 : 70\nKuis 2 : 80\nKuis 3 : 50\n\nRata-rata : 66.67\n\nKirim hasil nilai ini?"
                : "NIS : 0012\nNama : Siti Aminah & \"Budi\"=1\nKelas : X IPA 1\nSekolah : SMA Negeri 1 Mataram\n\n"
                  "Nilai Kuis Diagnostik : 70\n\nKirim hasil kuis diagnostik ini?";
        EXPECT_EQ(rig.message(confirm), expected);
        const Rect box = confirm->getBounds(nullptr);
        EXPECT_NEAR(box.x + box.width / 2, 640, 1);
        EXPECT_NEAR(box.y + box.height / 2, 360, 1);

        rig.ok(confirm);
        EXPECT_TRUE(rig.submission->sedangKirimNilai());
        EXPECT_FLOAT_EQ(rig.sendButton()->alpha(), 0.5);
        EXPECT_FALSE(rig.sendButton()->mouseEnabled());
        EXPECT_TRUE(rig.popups().empty());
        ASSERT_TRUE(rig.waitForPopup());
        ASSERT_EQ(rig.popups().size(), 1u);
        Clip* result = rig.popups()[0];
        EXPECT_EQ(rig.title(result), "Nilai Terkirim");
        EXPECT_EQ(rig.message(result),
                  copy->interactive ? "Nilai berhasil disimpan.\n\nNama : Siti Aminah & \"Budi\"=1\nKuis 1 : 70\n"
                                      "Kuis 2 : 80\nKuis 3 : 50\n\nRata-rata : 66.67"
                                    : "Nilai kuis diagnostik berhasil disimpan.\n\nNama : Siti Aminah & \"Budi\"=1\n"
                                      "Nilai Diagnostik : 70");
        auto posted = server.scores(std::string("/") + copy->endpoint);
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].fields, (std::vector<std::pair<std::string, std::string>> {
                                        { "nis", "0012" },
                                        { "nama", "Siti Aminah & \"Budi\"=1" },
                                        { "kelas", "X IPA 1" },
                                        { "sekolah", "SMA Negeri 1 Mataram" },
                                        { "nilai", copy->interactive ? "66.67" : "70" } }))
            << "no field added by the & and = of a name";

        EXPECT_FLOAT_EQ(rig.sendButton()->alpha(), 0.5);
        rig.click(*rig.sendButton());
        EXPECT_EQ(rig.popups().size(), 1u) << "no second send after a success";
        rig.ok(result);
        EXPECT_TRUE(rig.popups().empty());
        EXPECT_EQ(rig.closings, 1);
    }
}

// Every reply that is not a boolean true success, and every failure, gives "Pengiriman Gagal" with
// its text, and the send button works again.
TEST(ScoreSubmission, EveryFailureSaysWhyAndTheButtonWorksAgain) {
    struct Case {
        const char* name;
        const char* fault; // a fault mode, or a body that the server answers in place of its own
        bool body;
        const char* text;
    };
    const Case cases[] = {
        { "success as text", R"({"success":"true"})", true, "Server gagal menyimpan nilai." },
        { "success as 1", R"({"success":1})", true, "Server gagal menyimpan nilai." },
        { "null", "null", false, "Server gagal menyimpan nilai." },
        { "no success, no error", R"({"id":4})", true, "Server gagal menyimpan nilai." },
        { "error 0", R"({"error":0})", true, "Server gagal menyimpan nilai." },
        { "error empty", R"({"success":false,"error":""})", true, "Server gagal menyimpan nilai." },
        { "error false", R"({"error":false})", true, "Server gagal menyimpan nilai." },
        { "error text", R"({"success":false,"error":"Kolom nis wajib diisi."})", true, "Kolom nis wajib diisi." },
        { "error number", R"({"error":5})", true, "5" },
        { "an array", "[true]", true, "Server gagal menyimpan nilai." },
        { "html", "html", false, "Response server tidak valid." },
        { "cut JSON", "badjson", false, "Response server tidak valid." },
        { "status 500", "500", false, "Nilai belum tersimpan.\nPeriksa koneksi lalu coba kembali." },
        { "dropped", "drop-before", false, "Nilai belum tersimpan.\nPeriksa koneksi lalu coba kembali." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SchoolServer server;
        server.server->setFault(SchoolApi::SAVE_DIAGNOSTIK, c.body ? Fault::bodyReply(c.fault) : *Fault::parse(c.fault));
        RecapRig rig(DIAGNOSTIC, &server);
        rig.send();
        ASSERT_TRUE(rig.waitForPopup());
        ASSERT_EQ(rig.popups().size(), 1u);
        EXPECT_EQ(rig.title(rig.popups()[0]), "Pengiriman Gagal");
        EXPECT_EQ(rig.message(rig.popups()[0]), c.text);
        EXPECT_FLOAT_EQ(rig.sendButton()->alpha(), 1);
        EXPECT_TRUE(rig.sendButton()->mouseEnabled());
        // The failure popup stays; a new send works and its result stacks above it.
        server.server->clearFaults();
        rig.send();
        ASSERT_TRUE(rig.waitForPopup());
        ASSERT_EQ(rig.popups().size(), 2u);
        EXPECT_EQ(rig.title(rig.popups()[1]), "Nilai Terkirim");
        EXPECT_EQ(server.storedScores(), 1) << "the resend is the one row";
        // Each result popup stays until its own OK: the one on top leads on, the other closes alone.
        rig.ok(rig.popups()[1]);
        EXPECT_EQ(rig.closings, 1);
        ASSERT_EQ(rig.popups().size(), 1u);
        rig.ok(rig.popups()[0]);
        EXPECT_TRUE(rig.popups().empty());
        EXPECT_EQ(rig.closings, 1);
    }
}

// A TLS peer that the client cannot verify is refused: "Akses ke server ditolak.".
TEST(ScoreSubmission, AServerThatFailsVerificationIsRefused) {
    SchoolServer server(true);
    ASSERT_EQ(server.host().rfind("https://", 0), 0u);
    RecapRig rig(DIAGNOSTIC, &server);
    rig.send();
    ASSERT_TRUE(rig.waitForPopup());
    ASSERT_EQ(rig.popups().size(), 1u);
    EXPECT_EQ(rig.title(rig.popups()[0]), "Pengiriman Gagal");
    EXPECT_EQ(rig.message(rig.popups()[0]), "Akses ke server ditolak.");
    EXPECT_FLOAT_EQ(rig.sendButton()->alpha(), 1);
    EXPECT_TRUE(server.scores(SchoolApi::SAVE_DIAGNOSTIK).empty());
}

// While a request is pending the send button takes no click and a send does nothing; closing the
// module's scope cancels the request, and nothing shows afterwards.
TEST(ScoreSubmission, OneRequestAtATimeAndNoneOutlivesTheModule) {
    SchoolServer server;
    server.server->setFault(SchoolApi::SAVE_DIAGNOSTIK, *Fault::parse("hang"));
    RecapRig rig(DIAGNOSTIC, &server);
    rig.send();
    ASSERT_TRUE(rig.settle([&] { return server.scores(SchoolApi::SAVE_DIAGNOSTIK).size() == 1; }));
    rig.click(*rig.sendButton());
    rig.submission->konfirmasiKirimNilai();
    rig.submission->prosesKirimNilai();
    EXPECT_TRUE(rig.popups().empty());
    EXPECT_TRUE(rig.submission->sedangKirimNilai());
    EXPECT_FLOAT_EQ(rig.sendButton()->alpha(), 0.5);

    rig.scope.stopAll();
    server.server->stop(); // the hung reply ends now
    for (int i = 0; i < 20; ++i) {
        rig.loop.waitForPost(5);
        rig.frame();
    }
    EXPECT_TRUE(rig.popups().empty());
    EXPECT_EQ(server.scores(SchoolApi::SAVE_DIAGNOSTIK).size(), 1u);
}

// The interactive recap averages the three set scores and sends the average with two decimals.
TEST(ScoreSubmission, TheAverageIsShownAndSentWithTwoDecimals) {
    struct Case {
        double kuis4, kuis41, kuis42;
        const char* average;
    };
    const Case cases[] = {
        { 0, 0, 0, "0.00" }, { 100, 0, 0, "33.33" }, { 70, 80, 50, "66.67" }, { 100, 100, 100, "100.00" },
    };
    SchoolServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.average);
        RecapRig rig(INTERACTIVE, &server);
        rig.record.hasil_nilai_kuis4 = c.kuis4;
        rig.record.hasil_nilai_kuis41 = c.kuis41;
        rig.record.hasil_nilai_kuis42 = c.kuis42;
        rig.submission->enterRecap();
        EXPECT_EQ(rig.textOf("txtRata2"), c.average);
        rig.send();
        ASSERT_TRUE(rig.waitForPopup());
        EXPECT_EQ(rig.title(rig.popups().back()), "Nilai Terkirim");
        EXPECT_EQ(*server.scores(SchoolApi::SAVE_EVALUASI).back().field("nilai"), c.average);
    }
}
