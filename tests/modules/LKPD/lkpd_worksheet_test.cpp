// The worksheet module on a real context against the stand-in school-data server: the
// introduction's sounds, the cover pick, the send and its failures, the gallery's swipes and the
// detail's scrollbar, and its end in the middle of a send.
#include "WorksheetRig.h"

#include "Fault.h"
#include "platform/net/Json.h"

using namespace velunta;
using namespace velunta::testing;
using lkpd::Worksheet;

namespace {

using WorksheetTest = WorksheetRig;

const std::string UPLOAD = "/server_api/lho/upload_cover.php";
const std::string SAVE = "/server_api/lho/save_lho.php";
const std::string LIST = "/server_api/lho/get_lho.php";
const std::string COVERS = "/server_api/lho/uploads/cover/";

} // namespace

// Music from the start; narration 1, then 2 when it ends, then 3; continue stops what is playing
// and no later narration follows; the music goes on under the worksheet.
TEST_F(WorksheetTest, TheNarrationsFollowEachOtherUntilContinue) {
    open();
    FakeChannel* music = sounds.playing("bglkpd");
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->loops, 9999);
    EXPECT_DOUBLE_EQ(music->volume, 0.2);
    FakeChannel* first = sounds.playing("lkpd");
    ASSERT_NE(first, nullptr);
    EXPECT_DOUBLE_EQ(first->volume, 1.0);
    EXPECT_EQ(sounds.playing("lkpd2"), nullptr);
    frames(static_cast<int>(first->length / 33) + 2);
    EXPECT_EQ(sounds.playing("lkpd"), nullptr);
    FakeChannel* second = sounds.playing("lkpd2");
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(module->lkpdAktif());
    module->buttonlkpd2lanjut();
    EXPECT_TRUE(second->stopped);
    EXPECT_FALSE(module->lkpdAktif());
    EXPECT_EQ(module->top().currentLabel(), "lkpd3");
    EXPECT_EQ(sheet().frame(), Worksheet::FORM);
    frames(600);
    EXPECT_EQ(sounds.channels["carried:lkpd3"].size(), 0u);
    EXPECT_EQ(sounds.playing("bglkpd"), music);

    // Without a press the introduction stays after the third narration, with its music.
    unload();
    open();
    frames(900);
    EXPECT_EQ(sounds.channels["carried:lkpd3"].size(), 1u);
    EXPECT_EQ(sounds.playing("lkpd3"), nullptr);
    EXPECT_NE(sounds.playing("bglkpd"), nullptr);
    EXPECT_EQ(module->top().currentFrame(), 1);
}

// A narration that gets no channel ends the chain there, with nothing shown.
TEST_F(WorksheetTest, ANarrationWithoutAChannelEndsTheChain) {
    sounds.refused = { "carried:lkpd2" };
    open();
    frames(static_cast<int>(sounds.playing("lkpd")->length / 33) + 2);
    frames(600);
    EXPECT_TRUE(sounds.channels["carried:lkpd3"].empty());
    EXPECT_NE(sounds.playing("bglkpd"), nullptr);
    EXPECT_EQ(module->top().currentFrame(), 1);
}

// Only a pick that passes the size tests, the read and the decode becomes the cover; a failed one
// keeps the earlier cover and its preview. The preview is fitted and centred in 270 x 200.
TEST_F(WorksheetTest, APickThatFailsKeepsTheEarlierCover) {
    openForm();
    pick(cover("kecil.png", 135, 100));
    ASSERT_TRUE(form().hasCover());
    EXPECT_EQ(form().coverName(), "kecil.png");
    ASSERT_EQ(form().preview().numChildren(), 1);
    DisplayObject& small = *form().preview().childAt(0);
    EXPECT_FLOAT_EQ(small.scaleX(), 2);
    EXPECT_FLOAT_EQ(small.x(), 0);
    EXPECT_FLOAT_EQ(small.y(), 0);
    EXPECT_EQ(small.contentPath(), "kecil.png");

    writeFile("kosong.png", "");
    writeFile("bukan.png", std::string(300, 'x'));
    struct Case {
        std::string file;
        const char* title;
    };
    const Case cases[] = {
        { cover("besar.png", 64, 48, 5242881), "FILE TERLALU BESAR" },
        { (dir / "files" / "kosong.png").string(), "FILE TIDAK VALID" },
        { (dir / "files").string(), "FILE TIDAK VALID" }, // a folder has no size
        { (dir / "files" / "bukan.png").string(), "PREVIEW GAGAL" },
        { (dir / "files" / "hilang.png").string(), "FILE TIDAK VALID" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        form().removePopup();
        pick(c.file);
        EXPECT_EQ(popupTitle(), c.title);
        EXPECT_EQ(form().coverName(), "kecil.png");
        ASSERT_EQ(form().preview().numChildren(), 1);
        EXPECT_EQ(form().preview().childAt(0)->contentPath(), "kecil.png");
    }
    EXPECT_EQ(popupMessage(), "File cover tidak dapat digunakan.\n\nSilakan pilih gambar lain.");

    // 5,242,880 bytes pass; a wide picture shows at half its size, centred.
    form().removePopup();
    pick(cover("pas.png", 540, 200, 5242880));
    EXPECT_EQ(popupTitle(), "");
    EXPECT_EQ(form().coverName(), "pas.png");
    DisplayObject& wide = *form().preview().childAt(0);
    EXPECT_FLOAT_EQ(wide.scaleX(), 0.5f);
    EXPECT_FLOAT_EQ(wide.y(), 50);

    // Cancelled: nothing changes; unable to open: its message.
    picker->answer({ drive::PickAnswer::Kind::Cancel, "" });
    form().pickCover();
    settle();
    EXPECT_EQ(popupTitle(), "");
    picker->answer({ drive::PickAnswer::Kind::Error, "" });
    form().pickCover();
    settle();
    EXPECT_EQ(popupTitle(), "GAGAL MEMBUKA GALERI");
    EXPECT_EQ(popupMessage(), "Galeri/pemilih gambar tidak dapat dibuka.\n\nSilakan coba kembali.");
    EXPECT_EQ(form().coverName(), "pas.png");
}

// The send: the cover as a multipart upload under its own name, then the six texts as typed with
// the stored name; success leaves the send button off, and OK leads to the gallery.
TEST_F(WorksheetTest, ASendUploadsTheCoverThenSavesTheTextsAsTyped) {
    openForm();
    lkpd::FormTexts texts = someTexts();
    texts[0] = "  Siti  ";
    texts[5] = "Baris satu.\nBaris dua & \"tiga\" = 100%";
    fillTexts(texts);
    pick(cover("Sampul \"3\".png", 135, 100, 4000));
    form().send();
    EXPECT_TRUE(form().isBusy());
    EXPECT_EQ(popupTitle(), "MENGIRIM KARYA");
    EXPECT_EQ(form().popupMode(), "loading");
    EXPECT_FALSE(form().popup()->okButton().visible());
    EXPECT_FLOAT_EQ(form().sendButton().alpha(), 0.5f);
    form().send(); // a second press while busy starts nothing
    form().pickCover();
    form().openGallery();
    EXPECT_EQ(sheet().frame(), Worksheet::FORM);
    // The web page opens also while busy.
    form().openWebsite();
    ASSERT_EQ(browser.opened().size(), 1u);
    EXPECT_EQ(browser.opened()[0], server->baseUrl() + "/#karya");

    ASSERT_TRUE(settleUntil([&] { return popupTitle() == "KARYA BERHASIL DIKIRIM"; }));
    EXPECT_EQ(received(UPLOAD), 1);
    EXPECT_EQ(received(SAVE), 1);
    auto requests = server->requests();
    const LoggedRequest* upload = nullptr;
    const LoggedRequest* save = nullptr;
    for (const auto& r : requests) {
        if (r.path == UPLOAD)
            upload = &r;
        if (r.path == SAVE)
            save = &r;
    }
    ASSERT_TRUE(upload && save);
    ASSERT_EQ(upload->files.size(), 1u);
    EXPECT_EQ(upload->files[0].size, 4000u);
    EXPECT_EQ(*upload->field("filename"), "Sampul \"3\".png");
    for (size_t i = 0; i < texts.size(); ++i)
        EXPECT_EQ(*save->field(lkpd::FORM_TEXTS[i].key), texts[i]) << lkpd::FORM_TEXTS[i].key;
    EXPECT_EQ(*save->field("cover_url"), "cover_1.png");
    EXPECT_EQ(form().storedCoverName(), "cover_1.png");
    EXPECT_NE(popupMessage().find("Nomor karya: 1"), std::string::npos);
    EXPECT_FALSE(form().isBusy());
    EXPECT_FALSE(form().sendButton().mouseEnabled());
    EXPECT_FLOAT_EQ(form().sendButton().alpha(), 0.5f);
    click(form().popup()->okButton());
    EXPECT_EQ(sheet().frame(), Worksheet::GALLERY);
    EXPECT_EQ(form().popup(), nullptr);
}

// What the server answers decides: a failed send shows its message, keeps the texts and the
// cover, and the next press uploads the cover again.
TEST_F(WorksheetTest, ServerRepliesAndFailuresTable) {
    struct Case {
        const char* name;
        std::optional<Fault> upload;
        std::optional<Fault> save;
        const char* title;
        const char* message;
    };
    const Case cases[] = {
        { "upload \"1\"", Fault::bodyReply(R"({"success":"1","filename":"x.png"})"),
          Fault::bodyReply(R"({"success":1,"id":17})"), "KARYA BERHASIL DIKIRIM", "Nomor karya: 17" },
        { "upload \"true\"", Fault::bodyReply(R"({"success":"true","filename":"x.png"})"), std::nullopt,
          "UPLOAD COVER GAGAL", "Cover gagal dikirim ke server." },
        { "upload without filename", Fault::bodyReply(R"({"success":true})"), std::nullopt, "UPLOAD COVER GAGAL",
          "Cover gagal dikirim ke server." },
        { "upload HTML", Fault::parse("html"), std::nullopt, "UPLOAD GAGAL", "Respons server tidak dapat diproses." },
        { "upload dropped", Fault::parse("drop-before"), std::nullopt, "UPLOAD COVER GAGAL",
          "Cover belum berhasil dikirim.\n\nPeriksa koneksi internet lalu coba kembali." },
        { "upload 500", Fault::parse("500"), std::nullopt, "UPLOAD COVER GAGAL", "Periksa koneksi internet" },
        { "save refused", std::nullopt, Fault::bodyReply(R"({"success":false,"error":"<i>Kolom</i> kosong"})"),
          "PENGIRIMAN GAGAL", "<i>Kolom</i> kosong\n\nSilakan coba kembali." },
        { "save HTML", std::nullopt, Fault::parse("html"), "PENGIRIMAN GAGAL", "Respons server tidak dapat diproses." },
        { "save dropped", std::nullopt, Fault::parse("drop-before"), "PENYIMPANAN GAGAL",
          "Karya belum berhasil disimpan.\n\nPeriksa koneksi internet lalu coba kembali." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        server->clearFaults();
        if (c.upload)
            server->setFault(UPLOAD, *c.upload);
        if (c.save)
            server->setFault(SAVE, *c.save);
        openForm();
        fillTexts(someTexts());
        pick(cover("sampul.png", 135, 100));
        const int uploadsBefore = received(UPLOAD);
        form().send();
        ASSERT_TRUE(settleUntil([&] { return form().popupMode() != "loading"; }));
        EXPECT_EQ(popupTitle(), c.title);
        EXPECT_NE(popupMessage().find(c.message), std::string::npos) << popupMessage();
        if (std::string(c.title) != "KARYA BERHASIL DIKIRIM") {
            EXPECT_FALSE(form().isBusy());
            EXPECT_TRUE(form().sendButton().mouseEnabled());
            EXPECT_FLOAT_EQ(form().sendButton().alpha(), 1);
            EXPECT_EQ(form().texts(), someTexts());
            EXPECT_EQ(form().coverName(), "sampul.png");
            // Again: the cover goes up anew.
            form().send();
            ASSERT_TRUE(settleUntil([&] { return form().popupMode() != "loading"; }));
            EXPECT_GE(received(UPLOAD), uploadsBefore + 2);
        }
        unload();
    }
}

// A server that takes the request and never answers: the platform's no-data limit ends it as an
// I/O failure, and the send can be made again.
TEST_F(WorksheetTest, AHungServerEndsAsAnIoFailure) {
    http->setStallTimeoutMs(300);
    server->setFault(UPLOAD, *Fault::parse("hang"));
    openForm();
    fillTexts(someTexts());
    pick(cover("sampul.png", 135, 100));
    form().send();
    ASSERT_TRUE(settleUntil([&] { return form().popupMode() == "error"; }));
    EXPECT_EQ(popupTitle(), "UPLOAD COVER GAGAL");
    EXPECT_FALSE(form().isBusy());
}

// The module goes in the middle of a send (the shell's "Kembali"): the request is dropped and no
// popup, no sound and no later notice follows.
TEST_F(WorksheetTest, UnloadingDuringTheUploadAbandonsIt) {
    server->setFault(UPLOAD, *Fault::parse("hang"));
    openForm();
    fillTexts(someTexts());
    pick(cover("sampul.png", 135, 100));
    form().send();
    ASSERT_TRUE(settleUntil([&] { return received(UPLOAD) == 1; }));
    FakeChannel* music = sounds.playing("bglkpd");
    TraceCapture trace;
    unload();
    EXPECT_TRUE(music->stopped);
    EXPECT_TRUE(settleUntil([&] { return loop.pendingAsync() == 0; }));
    frames(10);
    EXPECT_TRUE(trace.has("HTTP CANCELLED"));
    EXPECT_FALSE(trace.has("POPUP KIRIM"));
    EXPECT_EQ(received(SAVE), 0);
}

// Back from the gallery the typed texts stay; the cover and its preview start afresh and the
// send button takes presses again.
TEST_F(WorksheetTest, BackFromTheGalleryKeepsTheTexts) {
    openForm();
    fillTexts(someTexts());
    pick(cover("sampul.png", 135, 100));
    form().openGallery();
    EXPECT_EQ(sheet().frame(), Worksheet::GALLERY);
    settle();
    sheet().moveTo(Worksheet::FORM);
    EXPECT_EQ(form().texts(), someTexts());
    EXPECT_FALSE(form().hasCover());
    EXPECT_EQ(form().preview().numChildren(), 0);
    EXPECT_TRUE(form().sendButton().mouseEnabled());
    form().send();
    EXPECT_EQ(popupTitle(), "COVER BELUM DIPILIH");
}

namespace {

// `n` works as the list's reply, their covers named by `cover(i)`.
std::string listOf(int n, const std::function<nlohmann::json(int)>& cover) {
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < n; ++i) {
        nlohmann::json w = { { "user", "Siswa " + std::to_string(i + 1) },
                             { "nama_sekolah", "Sekolah " + std::to_string(i + 1) },
                             { "nama_kelompok", "Kelompok " + std::to_string(i + 1) },
                             { "nama_anggota", "Anggota" },
                             { "judul_cerita", "Karya " + std::to_string(i + 1) },
                             { "isi_cerita", "Isi." } };
        nlohmann::json c = cover(i);
        if (!c.is_discarded())
            w["cover_url"] = c;
        list.push_back(w);
    }
    return list.dump();
}

} // namespace

// Nine works: three pages of 4, 4 and 1 cards, three dots; a drag of more than 120 px turns the
// page, one of 120 keeps it, the ends stay put; covers come from the server's folder by their one
// path segment, or its no-image.png.
TEST_F(WorksheetTest, TheGalleryPagesAndSwipes) {
    const nlohmann::json covers[] = { "cover_1.png", "null", "", nullptr, nlohmann::json::value_t::discarded,
                                      "a/b?c#d%.png", "cover_1.png", "cover_1.png", "cover_1.png" };
    server->setFault(LIST, Fault::bodyReply(listOf(9, [&](int i) { return covers[i]; }), "application/json"));
    openForm();
    form().openGallery();
    ASSERT_TRUE(settleUntil([&] { return gallery().cardCount() == 9; }));
    settle();
    EXPECT_EQ(gallery().totalPages(), 3);
    ASSERT_EQ(gallery().dots().numChildren(), 3);
    EXPECT_FLOAT_EQ(gallery().dots().childAt(0)->alpha(), 1);
    EXPECT_FLOAT_EQ(gallery().dots().childAt(1)->alpha(), 0.3f);
    EXPECT_FLOAT_EQ(gallery().card(8).x(), 2 * 1280 + 100);
    EXPECT_FLOAT_EQ(gallery().card(8).y(), 40);
    EXPECT_FLOAT_EQ(gallery().card(5).x(), 1280 + 590);
    EXPECT_FLOAT_EQ(gallery().card(0).width(), 450);
    EXPECT_FLOAT_EQ(gallery().card(0).height(), 140);
    EXPECT_EQ(received(COVERS + "no-image.png"), 4);
    EXPECT_EQ(received(COVERS + "a/b?c#d%.png"), 1) << "the whole name arrives as the path";
    EXPECT_EQ(received(COVERS + "a/b"), 0);
    // A cover that is not there leaves its card without one.
    EXPECT_FALSE(gallery().cover(5).isLoaded());
    EXPECT_EQ(gallery().cover(1).pictureWidth(), 400) << "no-image.png";
    EXPECT_FLOAT_EQ(gallery().cover(1).width(), 120);
    EXPECT_FLOAT_EQ(gallery().cover(1).height(), 90);

    const float y = lkpd::GalleryPage::STRIP_Y + 100;
    struct Step {
        float from, to;
        int page;
    };
    const Step steps[] = {
        { 700, 579, 1 },  // 121 to the left
        { 700, 580, 1 },  // exactly 120: stays
        { 700, 1000, 0 }, // back
        { 700, 1000, 0 }, // on the first page, to the right: stays
        { 900, 600, 1 }, { 900, 600, 2 }, { 900, 400, 2 }, // the last page: stays
    };
    for (const Step& s : steps) {
        drag(s.from, y, s.to, y);
        EXPECT_EQ(gallery().pageIndex(), s.page) << s.from << " to " << s.to;
        EXPECT_FLOAT_EQ(gallery().strip().x(), -1280.0f * s.page);
        EXPECT_FLOAT_EQ(gallery().dots().childAt(s.page)->alpha(), 1);
    }
    // A release outside the window ends the drag too; a click beside the strip changes nothing.
    stage->pointerDown(600, y);
    stage->pointerMove(300, y);
    EXPECT_TRUE(gallery().isDragging());
    stage->pointerUp(-50, 900);
    EXPECT_FALSE(gallery().isDragging());
    EXPECT_EQ(gallery().pageIndex(), 2);
    click(640, 650);
    EXPECT_EQ(gallery().pageIndex(), 2);
    EXPECT_EQ(sheet().frame(), Worksheet::GALLERY);
}

// The list is not JSON, not an array, or empty: no cards and no dots, and nothing is shown.
TEST_F(WorksheetTest, AListThatIsNoListShowsNothing) {
    for (const char* body : { "<html>Error</html>", "{\"works\":[]}", "null", "[]" }) {
        SCOPED_TRACE(body);
        server->setFault(LIST, Fault::bodyReply(body, "application/json"));
        openForm();
        form().openGallery();
        settle();
        EXPECT_EQ(gallery().cardCount(), 0);
        EXPECT_EQ(gallery().dots().numChildren(), 0);
        EXPECT_FLOAT_EQ(gallery().strip().x(), 0);
        EXPECT_EQ(form().popup(), nullptr);
        unload();
    }
}

// A press that carried the strip along is a swipe, not a click on its card; a click opens the
// card's detail: its seven texts, the scrollbar for a long text, the cover fitted in 130 x 130.
TEST_F(WorksheetTest, ACardsDetailScrollsItsLongText) {
    std::string longText;
    for (int i = 1; i <= 60; ++i)
        longText += "Baris pengamatan nomor " + std::to_string(i) + ".\n";
    nlohmann::json works = nlohmann::json::array();
    works.push_back({ { "user", "Siti" }, { "nama_sekolah", "SMA 1" }, { "nama_kelompok", "K3" },
                      { "nama_anggota", "Siti, Budi" }, { "judul_cerita", "Panjang" }, { "isi_cerita", longText },
                      { "cover_url", "null" } });
    works.push_back({ { "judul_cerita", "Pendek" }, { "isi_cerita", "Satu baris." } });
    server->setFault(LIST, Fault::bodyReply(works.dump(), "application/json"));
    openForm();
    form().openGallery();
    ASSERT_TRUE(settleUntil([&] { return gallery().cardCount() == 2; }));
    Rect card = gallery().card(0).getBounds(nullptr);
    drag(card.x + 100, card.y + 50, card.x + 150, card.y + 50);
    EXPECT_EQ(sheet().frame(), Worksheet::GALLERY) << "a swipe of 50 px opens nothing";
    click(card.x + 100, card.y + 50);
    ASSERT_EQ(sheet().frame(), Worksheet::DETAIL);
    settle();
    EXPECT_EQ(detail().isi().text(), longText);
    EXPECT_TRUE(detail().scrollbar().visible());
    EXPECT_EQ(detail().isi().scrollV(), 1);
    EXPECT_FLOAT_EQ(detail().thumb().y(), 0);
    const int last = detail().isi().maxScrollV();
    ASSERT_GT(last, 10);
    // no-image.png, 400 x 300, fitted into 130 x 130 and centred.
    ASSERT_TRUE(detail().cover().isLoaded());
    EXPECT_FLOAT_EQ(detail().cover().scaleX(), 130.0f / 400);
    EXPECT_NEAR(detail().cover().y(), (130 - 300 * 130.0f / 400) / 2, 0.01);

    // The thumb follows the pointer within its travel, and each frame the text follows the thumb.
    Rect thumb = detail().thumb().getBounds(nullptr);
    stage->pointerDown(thumb.x + 5, thumb.y + 5);
    stage->pointerMove(thumb.x + 5, thumb.y + 5 + detail().travel() / 2);
    EXPECT_EQ(detail().isi().scrollV(), 1);
    frames(1);
    EXPECT_EQ(detail().isi().scrollV(), lkpd::lineForThumb(detail().travel() / 2, detail().travel(), last));
    // To the bottom of its travel (and past it): the last line, also when the release comes in
    // the same turn as the last move.
    stage->pointerMove(thumb.x + 5, thumb.y + 600);
    stage->pointerUp(thumb.x + 300, thumb.y + 600);
    EXPECT_FLOAT_EQ(detail().thumb().y(), detail().travel());
    EXPECT_EQ(detail().isi().scrollV(), last);
    frames(2);
    EXPECT_EQ(detail().isi().scrollV(), last);
    // The wheel over the text: away from the student goes up, and the thumb follows.
    Rect text = detail().isi().getBounds(nullptr);
    stage->pointerMove(text.x + 50, text.y + 50);
    stage->wheel(3);
    EXPECT_EQ(detail().isi().scrollV(), last - 3);
    EXPECT_NEAR(detail().thumb().y(), detail().travel() * (last - 4) / (last - 1), 0.01);
    stage->wheel(100);
    EXPECT_EQ(detail().isi().scrollV(), 1);
    EXPECT_FLOAT_EQ(detail().thumb().y(), 0);

    // Back: a freshly loaded gallery on its first page.
    const int lists = received(LIST);
    sheet().moveTo(Worksheet::GALLERY);
    ASSERT_TRUE(settleUntil([&] { return gallery().cardCount() == 2; }));
    EXPECT_EQ(received(LIST), lists + 1);
    EXPECT_EQ(gallery().pageIndex(), 0);
    // A short text: no scrollbar, and the wheel does nothing.
    click(gallery().card(1));
    ASSERT_EQ(sheet().frame(), Worksheet::DETAIL);
    EXPECT_FALSE(detail().scrollbar().visible());
    EXPECT_EQ(detail().isi().text(), "Satu baris.");
    stage->wheel(-2);
    EXPECT_EQ(detail().isi().scrollV(), 1);
}
