/*
 * Collects six texts and a cover picture, then sends them in two requests: the cover is uploaded
 * first, and the file name the server returns goes into the save request with the texts. A pick
 * passes through picker, file read and decoding, and counts as the cover only once its preview can
 * be shown. Progress and failures appear in a single popup whose mode decides what closing it
 * does. m_busy spans the whole send and blocks a new pick, a second send and the way to the
 * gallery. setup() starts the page afresh but keeps the typed texts; cleanup() closes whatever is
 * still running.
 */
#include "modules/LKPD/FormPage.h"

#include <exception>

#include "common/module/ModuleContext.h"
#include "common/widgets/Widgets.h"
#include "modules/LKPD/LkpdArt.h"
#include "modules/LKPD/PopupKirim.h"
#include "modules/LKPD/Worksheet.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"

namespace velunta::lkpd {

namespace {

const FilePickRequest COVER_PICKER { "Pilih Cover LKPD",
                                     { "Gambar (*.jpg, *.jpeg, *.png)", "*.jpg;*.jpeg;*.png" } };

const char* const RULE = "==============================";

// What a label shows above each of the six texts, and how much each may hold.
struct TextBox {
    // Within this namespace the name hides velunta::TextBox from Widgets.h; this one only
    // describes a label and a limit.
    const char* label;
    int maxChars;
};
// Must stay in the order of FORM_TEXTS, because build() reads both with the same index and treats
// the last entry as the large text area.
constexpr TextBox TEXT_BOXES[6] = {
    { "Nama", 100 },          { "Nama Sekolah", 120 },   { "Nama Kelompok", 60 },
    { "Nama Anggota Kelompok", 300 }, { "Judul Teks LHO", 150 }, { "Isi Teks LHO", 20000 },
};

// A reply in the trace: one line, and not the whole of a page that is no reply.
std::string forTrace(const std::string& text) {
    constexpr size_t MOST = 400;
    // Counts bytes, not characters: a reply of 500 bytes is cut to 400 and gets three dots, one of
    // exactly 400 stays whole.
    std::string line = text.substr(0, MOST);
    // The unsigned comparison matters for UTF-8: where char is signed, bytes from 0x80 up would be
    // negative and turn into spaces as well.
    for (char& c : line)
        if (static_cast<unsigned char>(c) < 0x20)
            c = ' ';
    return text.size() > MOST ? line + "..." : line;
}

} // namespace

FormPage::FormPage(ModuleContext& context, Worksheet& sheet) : m_context(context), m_sheet(sheet) {}

FormPage::~FormPage() = default;

DisplayObjectPtr FormPage::view() {
    // The tree is built once and kept, which is what lets the typed texts survive a visit to
    // another page.
    if (!m_view)
        build();
    return m_view;
}

void FormPage::build() {
    Widgets& w = m_context.widgets();
    m_view = std::make_shared<Container>();
    m_view->setName("formLKPD");
    m_view->addChild(art::pageBackdrop(w, "LEMBAR KERJA PESERTA DIDIK",
                                       "Tulis teks LHO kelompokmu, pilih sampul, lalu kirim karyamu."));
    m_view->addChild(art::at(art::card(w, 1200, 588), 40, 112));

    // Left: five one-line texts; middle: the text itself.
    for (size_t i = 0; i < 6; ++i) {
        const bool isi = i == 5;
        // The five short texts step down by 74, the last label at 132 + 4 * 74 = 428 with its box
        // from 452 to 490, clear of the hints frame at 516. The sixth gets its own column at x
        // 460.
        const float x = isi ? 460 : 70, y = isi ? 132 : 132 + 74 * static_cast<float>(i);
        m_view->addChild(art::at(art::text(TEXT_BOXES[i].label, 16, true, art::LABEL, isi ? 440 : 360, 22), x, y));
        art::InputBox in = art::input(w, FORM_TEXTS[i].field, isi ? 440 : 360, isi ? 522 : 38, isi,
                                      TEXT_BOXES[i].maxChars);
        m_texts[i] = in.field;
        m_view->addChild(art::at(in.box, x, y + 24));
    }
    m_view->addChild(art::at(art::frame(w, 360, 160), 70, 516));
    m_view->addChild(art::at(art::text("Petunjuk", 16, true, art::LABEL, 330, 22), 85, 528));
    m_view->addChild(art::at(art::text("\xE2\x80\xA2 Semua kolom wajib diisi.\n"
                                  "\xE2\x80\xA2 Sampul: JPG atau PNG, paling besar 5 MB.\n"
                                  "\xE2\x80\xA2 Karya yang terkirim tampil di Galeri Karya.",
                                  15, false, art::INK, 335, 110, TextAlign::LEFT, true),
                        85, 554));

    // Right: the cover and the buttons.
    m_view->addChild(art::at(art::text("Sampul Karya", 16, true, art::LABEL, 280, 22), 935, 132));
    m_view->addChild(art::at(art::frame(w, PREVIEW_W, PREVIEW_H), 935, 156));
    // The hint is 24 high, so taking 12 off the middle of the frame centres it vertically.
    m_preview_hint = art::at(art::text("Belum ada sampul", 16, false, art::MUTED, PREVIEW_W, 24, TextAlign::CENTER),
                        935, 156 + PREVIEW_H / 2 - 12);
    m_view->addChild(m_preview_hint);
    m_preview = std::make_shared<Container>();
    m_preview->setName("imgHolder");
    m_view->addChild(art::at(m_preview, 935, 156));
    m_cover_button = art::button(w, "coverBtn", "PILIH SAMPUL", 270, 46, art::BLUE);
    m_send = art::button(w, "kirimBtn", "KIRIM KARYA", 270, 54, art::GREEN, 20);
    m_next = art::button(w, "nextBtn", "GALERI KARYA", 270, 46, art::BLUE);
    m_web = art::button(w, "qr_button", "GALERI WEB", 270, 46, art::DEEP);
    m_view->addChild(art::at(m_cover_button, 935, 372));
    m_view->addChild(art::at(m_send, 935, 436));
    m_view->addChild(art::at(m_next, 935, 508));
    m_view->addChild(art::at(m_web, 935, 572));
    m_view->addChild(art::at(art::text("Buka galeri karya di peramban", 13, false, art::MUTED, 270, 20, TextAlign::CENTER),
                        935, 624));
}

void FormPage::setup() {
    // Makes sure the tree exists, since the steps below use its buttons and preview.
    view();
    m_sheet.dataDetail = nullptr;
    // Anything left running from an earlier stay is closed before the state is reset, so that its
    // result is not meant for the fresh form.
    dropPick();
    dropRequests();
    m_cover.reset();
    m_cover_bytes.reset();
    m_cover_file_name.clear();
    m_busy = false;
    removePopup();
    // Back from the gallery the typed texts stay; the cover starts afresh, so its preview goes too.
    clearPreview();
    setSendActive(true);
    // Emptied before listening again, so a repeated setup() does not leave two handlers on one
    // button.
    m_buttons.clearAll();
    m_buttons.listen(*m_cover_button, events::CLICK, [this](Event&) { pickCover(); });
    m_buttons.listen(*m_send, events::CLICK, [this](Event&) { send(); });
    m_buttons.listen(*m_next, events::CLICK, [this](Event&) { openGallery(); });
    m_buttons.listen(*m_web, events::CLICK, [this](Event&) { openWebsite(); });
    trace("LKPD FORM");
}

void FormPage::cleanup() {
    m_buttons.clearAll();
    dropPick();
    dropRequests();
    removePopup();
    // A field that keeps the keyboard while hidden would take what is typed on the next page.
    if (auto* stage = dynamic_cast<Stage*>(m_view->root()))
        for (auto& t : m_texts)
            if (stage->focus() == t.get())
                stage->setFocus(nullptr);
}

const std::string& FormPage::coverName() const {
    // The function returns a reference, so the empty name needs storage that outlives the call.
    static const std::string NONE;
    return m_cover ? m_cover->name : NONE;
}

FormTexts FormPage::texts() const {
    FormTexts out;
    for (size_t i = 0; i < m_texts.size(); ++i)
        out[i] = m_texts[i]->text();
    return out;
}

// ---- popup ---------------------------------------------------------------------------------

void FormPage::showPopup(const Message& message, const std::string& mode) {
    // Only one popup exists at a time, so a new message replaces the old one. This must come
    // before the mode is stored, because removePopup() clears it.
    removePopup();
    m_popup_mode = mode;
    m_popup = std::make_unique<PopupKirim>(m_context.widgets());
    m_popup->setTitle(message.title);
    m_popup->setMessage(message.text);
    // A loading popup has no OK button, so the student cannot dismiss it; the send closes it by
    // showing its result.
    const bool loading = mode == "loading";
    m_popup->showOk(!loading);
    if (!loading)
        m_popup_listeners.listen(m_popup->okButton(), events::CLICK, [this](Event&) { closePopup(); });
    ContainerPtr clip = m_popup->clip();
    m_sheet.clip()->addChild(clip);
    const Rect b = clip->getBounds(nullptr);
    // Shifts the clip by the distance between the stage's centre and the centre of its bounds, so
    // its origin need not be its top left corner. Bounds from -10 with a width of 420 have their
    // centre at 200.
    clip->setX(clip->x() + Stage::WIDTH / 2.0f - (b.x + b.width / 2));
    clip->setY(clip->y() + Stage::HEIGHT / 2.0f - (b.y + b.height / 2));
    trace("POPUP KIRIM: ", message.title + " (" + mode + ")");
}

void FormPage::closePopup() {
    // The mode is copied first, because removePopup() clears it and the decision below still needs
    // it.
    const std::string mode = m_popup_mode;
    removePopup();
    if (mode == "success")
        m_sheet.moveTo(Worksheet::GALLERY); // the form's clean-up first
}

void FormPage::removePopup() {
    // The OK button belongs to the popup, so its listener goes while the popup still exists.
    m_popup_listeners.clearAll();
    if (m_popup) {
        ContainerPtr clip = m_popup->clip();
        if (auto* parent = clip->parent())
            parent->removeChild(clip.get());
        m_popup.reset();
    }
    m_popup_mode.clear();
}

// ---- the cover -----------------------------------------------------------------------------

void FormPage::dropPick() {
    // Covers the three stages of a pick. The handle is taken out of its member before it is
    // closed, so the page no longer holds it during close().
    for (auto* handle : { &m_picker, &m_read, &m_decode })
        if (auto h = std::move(*handle))
            h->close();
}

void FormPage::pickCover() {
    // The cover must not change while a send is using its name and bytes.
    if (m_busy)
        return;
    // A new pick replaces one still being read or decoded, so that the older picture does not
    // arrive late and take its place.
    dropPick();
    trace("Membuka system picker untuk cover...");
    FilePickHandlers handlers;
    handlers.onSelected = [this](const PickedFile& file) {
        m_picker.reset();
        coverPicked(file);
    };
    // Cancelling leaves the cover chosen earlier, and its preview, as they were.
    handlers.onCancelled = [this] {
        m_picker.reset();
        trace("Pemilihan cover dibatalkan.");
    };
    handlers.onError = [this](const FilePickError& error) {
        m_picker.reset();
        trace("ERROR membuka system picker:", " " + std::to_string(error.number) + " - " + error.message);
        showPopup({ "GAGAL MEMBUKA GALERI", "Galeri/pemilih gambar tidak dapat dibuka.\n\nSilakan coba kembali." },
                  "error");
    };
    m_picker = m_context.pickFile(COVER_PICKER, std::move(handlers));
}

void FormPage::coverPicked(const PickedFile& file) {
    trace("COVER DIPILIH:");
    trace("name = ", file.name);
    trace("url  = ", file.url);
    trace("path = ", file.nativePath);
    // Turns down a file by its reported size before any reading starts; the read below is given
    // MAX_COVER_BYTES as well.
    if (auto refusal = sizeRefusal(file.size)) {
        showPopup(*refusal, "error");
        return;
    }
    FileReadHandlers handlers;
    handlers.onRead = [this, file](std::vector<uint8_t> bytes) {
        m_read.reset();
        coverRead(file, std::move(bytes));
    };
    handlers.onFailed = [this](const std::string& error) {
        m_read.reset();
        trace("ERROR membaca file: ", error);
        showPopup({ "FILE GAGAL DIBACA", "Cover tidak dapat dibaca.\n\nSilakan pilih gambar lain." }, "error");
    };
    // A read can fail while being started, by an exception, or later through onFailed; the student
    // gets the same message both ways.
    try {
        m_read = m_context.readPickedFile(file, MAX_COVER_BYTES, std::move(handlers));
    } catch (const std::exception& e) {
        trace("ERROR membaca file: ", e.what());
        showPopup({ "FILE GAGAL DIBACA", "Cover tidak dapat dibaca.\n\nSilakan pilih gambar lain." }, "error");
    }
}

void FormPage::coverRead(const PickedFile& file, std::vector<uint8_t> bytes) {
    // The bytes are moved into one shared, constant buffer that serves the decoding now and the
    // upload later, without a second copy of the picture.
    auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
    try {
        m_decode = m_context.decodePicture(
            shared, file.name,
            [this, file, shared](DisplayObjectPtr picture) {
                m_decode.reset();
                previewReady(file, shared, std::move(picture));
            },
            [this](const std::string& error) {
                m_decode.reset();
                trace("ERROR preview cover: ", error);
                showPopup({ "PREVIEW GAGAL", "Gambar cover tidak dapat ditampilkan.\n\nSilakan pilih gambar lain." },
                          "error");
            });
    } catch (const std::exception& e) {
        trace("ERROR load preview: ", e.what());
        showPopup({ "PREVIEW GAGAL", "Preview cover tidak dapat ditampilkan.\n\nSilakan pilih gambar lain." },
                  "error");
    }
}

void FormPage::previewReady(const PickedFile& file, std::shared_ptr<const std::vector<uint8_t>> bytes,
                            DisplayObjectPtr picture) {
    // Only now does the pick become the cover.
    m_cover = file;
    // Name and bytes change together, so what send() uploads is the picture shown in the preview.
    // A pick that failed earlier on never gets here and leaves the former cover in place.
    m_cover_bytes = std::move(bytes);
    clearPreview();
    // Measured before the scale is set, since the fit is worked out from the picture's natural
    // size.
    const Rect natural = picture->contentBounds();
    const Fit fit = fitInBox(natural.width, natural.height, PREVIEW_W, PREVIEW_H);
    picture->setName("coverPreview");
    picture->setScale(fit.scale);
    picture->setX(fit.x);
    picture->setY(fit.y);
    m_preview->addChild(std::move(picture));
    m_preview_hint->setVisible(false);
    trace("Cover siap: ", file.name);
    trace("Ukuran: ", std::to_string(file.size) + " bytes");
}

// Brings back the hint along with emptying the frame, and does nothing before build() has made
// them.
void FormPage::clearPreview() {
    if (!m_preview)
        return;
    m_preview->removeChildren();
    m_preview_hint->setVisible(true);
}

// ---- sending -------------------------------------------------------------------------------

void FormPage::setSendActive(bool active) {
    m_send->setMouseEnabled(active);
    m_send->setAlpha(active ? 1.0f : 0.5f);
}

void FormPage::dropRequests() {
    for (auto* handle : { &m_upload, &m_save })
        if (auto h = std::move(*handle))
            h->close();
}

// Starts the chain send(), uploadDone(), save(), saveDone(). A failure at any of these steps ends
// in failSend(), which unlocks the form.
void FormPage::send() {
    if (m_busy)
        return;
    // The code below dereferences m_cover without a check, so validate() must return a refusal
    // when its second argument is false.
    if (auto refusal = validate(texts(), m_cover && !m_cover->name.empty())) {
        showPopup(*refusal, "error");
        return;
    }
    // Set before the request starts and left on through both requests; it goes off in saveDone()
    // on success or in resetSend() on failure.
    m_busy = true;
    setSendActive(false);
    showPopup(sendingMessage(), "loading");
    trace(RULE);
    trace("MULAI PENGIRIMAN KARYA");
    trace(RULE);
    trace("File: ", m_cover->name);
    trace("Mulai upload cover...");
    HttpHandlers handlers;
    handlers.onComplete = [this](const HttpResponse& r) { uploadDone(r); };
    handlers.onFailed = [this](const HttpError& e) { uploadFailed(e); };
    // An upload that cannot even start gets no callback to rely on, so the exception takes the
    // same way out as a failed request.
    try {
        HttpClient::UploadFile file { "file", "", m_cover->name, m_cover_bytes };
        m_upload = m_context.http().upload(UPLOAD_PATH, file, "filename", m_cover->name, std::move(handlers));
    } catch (const std::exception& e) {
        trace("ERROR memulai upload: ", e.what());
        failSend(uploadStartFailure());
    }
}

void FormPage::uploadDone(const HttpResponse& response) {
    m_upload.reset();
    const std::string body = response.text();
    trace("Response upload: ", forTrace(body));
    // A completed request is not yet a success: the body decides, and a reply that is not ok stops
    // the chain before anything is saved.
    UploadReply reply = readUploadReply(body);
    if (!reply.ok) {
        refused(reply, "upload", body);
        return;
    }
    m_cover_file_name = reply.filename;
    trace("Upload cover berhasil.");
    trace("Filename server: ", m_cover_file_name);
    // Changes the text of the loading popup in place, so it stays up between the two requests.
    if (m_popup)
        m_popup->setMessage(savingText());
    save();
}

void FormPage::uploadFailed(const HttpError& error) {
    m_upload.reset();
    trace("ERROR upload cover: ", httpErrorText(error));
    failSend(uploadIoFailure());
}

void FormPage::save() {
    trace("Mulai menyimpan teks lho...");
    const FormTexts now = texts(); // as typed, read as the save starts
    HttpClient::Fields fields;
    for (size_t i = 0; i < FORM_TEXTS.size(); ++i)
        fields.emplace_back(FORM_TEXTS[i].key, now[i]);
    // The value comes from the upload's reply, which is why the save cannot run before or beside
    // the upload.
    fields.emplace_back("cover_url", m_cover_file_name);
    HttpHandlers handlers;
    handlers.onComplete = [this](const HttpResponse& r) { saveDone(r); };
    handlers.onFailed = [this](const HttpError& e) { saveFailed(e); };
    try {
        m_save = m_context.http().postForm(SAVE_PATH, fields, std::move(handlers));
    } catch (const std::exception& e) {
        trace("ERROR memulai save: ", e.what());
        failSend(saveStartFailure());
    }
}

void FormPage::saveDone(const HttpResponse& response) {
    m_save.reset();
    const std::string body = response.text();
    trace("Response save: ", forTrace(body));
    SaveReply reply = readSaveReply(body);
    if (!reply.ok) {
        refused(reply, "save", body);
        return;
    }
    trace(RULE);
    trace("KARYA BERHASIL DIKUMPULKAN");
    if (!reply.id.empty())
        trace("ID: ", reply.id);
    if (!reply.status.empty())
        trace("STATUS: ", reply.status);
    trace(RULE);
    // The gallery and cover buttons respond again, while the send button waits for the next
    // setup().
    m_busy = false; // the send button stays off: this work is sent
    showPopup(reply.success, "success");
}

void FormPage::saveFailed(const HttpError& error) {
    m_save.reset();
    trace("ERROR simpan teks LHO: ", httpErrorText(error));
    failSend(saveIoFailure());
}

void FormPage::refused(const Reply& reply, const std::string& what, const std::string& body) {
    // Both cases end in the reply's own failure message; they differ in the trace, where a body
    // that could not be parsed is also logged, shortened by forTrace().
    if (reply.unreadable) {
        trace("ERROR parsing JSON " + what + ": ", reply.trace);
        trace("RAW RESPONSE: ", forTrace(body));
    } else {
        trace("ERROR " + what + " dari server: ", reply.trace);
    }
    failSend(reply.failure);
}

// Replaces the loading popup and frees the form. Texts and cover are kept, so the student can send
// again at once, which starts over with the upload.
void FormPage::failSend(const Message& message) {
    showPopup(message, "error");
    resetSend();
}

void FormPage::resetSend() {
    m_busy = false;
    setSendActive(true);
}

// ---- leaving -------------------------------------------------------------------------------

void FormPage::openGallery() {
    // Moving on during a send would have cleanup() close the request halfway.
    if (m_busy)
        return;
    m_sheet.moveTo(Worksheet::GALLERY);
}

// Needs no busy check, because the form stays open and a running send is not touched.
void FormPage::openWebsite() {
    const std::string url = m_context.http().urlOf(GALLERY_PAGE);
    trace("BUKA GALERI WEB: ", url);
    m_context.openUrl(url);
}

} // namespace velunta::lkpd
