/*
 * Takes a score from the recap screen to the server: the send button opens a confirmation popup,
 * its OK posts the form, and the reply or failure ends in an info popup. One flag,
 * m_sedang_kirim_nilai, is set when a post begins and cleared by its outcome, and it guards both
 * the confirmation and the post. enterRecap() has to run first, because it computes the average
 * that the texts and the posted value read.
 */
#include "modules/kuis/ScoreSubmission.h"

#include <exception>
#include <optional>

#include "common/module/ModuleContext.h"
#include "modules/kuis/QuizArt.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/module/ModuleScope.h"
#include "platform/net/Json.h"
#include "platform/text/TextField.h"
#include "platform/timeline/ModuleLibrary.h"

namespace velunta::kuis {

namespace {

constexpr const char* SEND_BUTTON = "btnKirimNilai";
constexpr const char* TITLE_FAILED = "Pengiriman Gagal";

// An object that is missing or is not a text field is skipped, since dynamic_cast gives null for
// both.
void setText(DisplayObject* target, const std::string& text) {
    if (auto* field = dynamic_cast<TextField*>(target))
        field->setText(text);
}

// Puts a line feed between the lines and none at the end. An empty string in the list gives a
// blank line: { "a", "", "b" } becomes "a\n\nb".
std::string joinLines(std::initializer_list<std::string> lines) {
    std::string out;
    bool first = true;
    for (const std::string& line : lines) {
        if (!first)
            out += "\n";
        out += line;
        first = false;
    }
    return out;
}

// The reply's `error` as the popup shows it: null when it is absent or empty, false, 0 or null.
std::optional<std::string> errorText(const nlohmann::json& reply) {
    const nlohmann::json* error = Json::member(reply, "error");
    if (!error || error->is_null())
        return std::nullopt;
    if (error->is_string())
        return error->get<std::string>().empty() ? std::nullopt : std::optional(error->get<std::string>());
    if (error->is_boolean())
        return error->get<bool>() ? std::optional<std::string>("true") : std::nullopt;
    // A number other than zero is shown as its JSON text, so 5 gives "5" while 0 counts as no
    // error text.
    if (error->is_number_integer() || error->is_number_unsigned())
        return error->get<int64_t>() == 0 ? std::nullopt : std::optional(Json::dump(*error));
    if (error->is_number_float())
        return error->get<double>() == 0 ? std::nullopt : std::optional(Json::dump(*error));
    // Objects and arrays reach this line, even empty ones, and are shown as JSON.
    return Json::dump(*error);
}

} // namespace

ScoreSubmission::ScoreSubmission(ModuleContext& context, const ModuleLibrary& library, Clip& screen,
                                 QuizRecord& record, SubmissionCopy copy)
    : m_context(context), m_library(library), m_screen(screen), m_record(record), m_copy(copy) {}

// The request's handlers capture this, so a pending one is closed before the members go.
ScoreSubmission::~ScoreSubmission() { cleanupLoaderNilai(); }

DisplayObject* ScoreSubmission::sendButton() const { return m_screen.getChildByName(SEND_BUTTON); }

// Scores of 70, 80 and 50 give "66.67" in the interactive copy; a diagnostic score of 70 gives
// "70".
std::string ScoreSubmission::nilaiText() const {
    return m_copy.interactive ? twoDecimals(m_record.hasil_rata2) : wholeText(m_record.hasil_nilai_diagnostik);
}

void ScoreSubmission::enterRecap() {
    m_api_save_nilai = m_context.http().urlOf(m_copy.endpoint);
    m_sedang_kirim_nilai = false;
    m_popup_kirim.reset();
    // Comes before the texts below and before a send, as both read hasil_rata2. The value stays
    // unrounded (200 / 3 for 70, 80 and 50) and is rounded only when it is written out.
    if (m_copy.interactive)
        m_record.hasil_rata2 = (m_record.hasil_nilai_kuis4 + m_record.hasil_nilai_kuis41 + m_record.hasil_nilai_kuis42) / 3;
    setText(m_screen.getChildByName("txtRekapNIS"), m_record.hasil_nis);
    setText(m_screen.getChildByName("txtRekapNama"), m_record.hasil_nama);
    setText(m_screen.getChildByName("txtRekapKelas"), m_record.hasil_kelas);
    setText(m_screen.getChildByName("txtRekapSekolah"), m_record.hasil_sekolah);
    if (m_copy.interactive) {
        setText(m_screen.getChildByName("txtNilaiKuis4"), wholeText(m_record.hasil_nilai_kuis4));
        setText(m_screen.getChildByName("txtNilaiKuis41"), wholeText(m_record.hasil_nilai_kuis41));
        setText(m_screen.getChildByName("txtNilaiKuis42"), wholeText(m_record.hasil_nilai_kuis42));
        setText(m_screen.getChildByName("txtRata2"), twoDecimals(m_record.hasil_rata2));
    } else {
        setText(m_screen.getChildByName("txtNilaiKuisDiagnostik"), wholeText(m_record.hasil_nilai_diagnostik));
    }
    if (DisplayObject* send = sendButton()) {
        art::setClickable(*send, true);
        // Clearing first keeps a second entry of the recap from adding a second click handler to
        // the same button.
        m_listeners.clear(*send);
        m_listeners.listen(*send, events::CLICK, [this](Event&) { konfirmasiKirimNilai(); });
    }
}

void ScoreSubmission::konfirmasiKirimNilai() {
    // The button is dimmed during a request, but this method can also be called directly.
    if (m_sedang_kirim_nilai)
        return;
    const QuizRecord& r = m_record;
    std::string text;
    if (m_copy.interactive)
        text = joinLines({ "NIS : " + r.hasil_nis, "Nama : " + r.hasil_nama, "Kelas : " + r.hasil_kelas,
                           "Sekolah : " + r.hasil_sekolah, "", "Kuis 1 : " + wholeText(r.hasil_nilai_kuis4),
                           "Kuis 2 : " + wholeText(r.hasil_nilai_kuis41), "Kuis 3 : " + wholeText(r.hasil_nilai_kuis42),
                           "", "Rata-rata : " + twoDecimals(r.hasil_rata2), "", "Kirim hasil nilai ini?" });
    else
        text = joinLines({ "NIS : " + r.hasil_nis, "Nama : " + r.hasil_nama, "Kelas : " + r.hasil_kelas,
                           "Sekolah : " + r.hasil_sekolah, "",
                           "Nilai Kuis Diagnostik : " + wholeText(r.hasil_nilai_diagnostik), "",
                           "Kirim hasil kuis diagnostik ini?" });
    tampilPopupKonfirmasiNilai("Konfirmasi Nilai", text);
}

// Makes, attaches, fills and centres a popup, in that order: the fields exist only after the tick,
// and the bounds are measured once the texts are in, since these may change them. Gives null when
// the library makes no clip, and both callers then leave without adding a listener.
ClipPtr ScoreSubmission::showPopup(const std::string& title, const std::string& text) {
    ClipPtr popup = m_library.createClip("popup_kirim");
    if (!popup)
        return nullptr;
    popup->setName("popup_kirim");
    m_screen.addChild(popup);
    popup->tick(); // enters its frame: its fields are made
    popup->stop();
    setText(popup->getChildByName("judulTxt"), title);
    setText(popup->getChildByName("pesanTxt"), text);
    // The centre of its drawn bounds, in its own coordinates, on the stage's centre.
    const Rect bounds = popup->contentBounds();
    // Bounds that start at -20 and are 440 wide have their centre at 200, so on a stage 1280 wide
    // x becomes 640 - 200 = 440.
    popup->setX(Stage::WIDTH / 2.0f - (bounds.x + bounds.width / 2));
    popup->setY(Stage::HEIGHT / 2.0f - (bounds.y + bounds.height / 2));
    m_screen.raiseToTop(popup.get());
    return popup;
}

void ScoreSubmission::removePopup(Clip& popup) {
    // The OK handler of an info popup holds a bare pointer to the popup, so the listener goes
    // before the popup does.
    if (DisplayObject* ok = popup.getChildByName("okBtn"))
        m_listeners.clear(*ok);
    if (Container* parent = popup.parent()) {
        // Its OK button's click may be the code running now.
        m_context.scope().loop().releaseAtEndOfTurn(parent->removeChild(&popup));
    }
}

void ScoreSubmission::tampilPopupKonfirmasiNilai(const std::string& title, const std::string& text) {
    // An older confirmation is replaced, so two are never tracked at once. The lock gives null
    // when that popup is already gone.
    if (auto open = m_popup_kirim.lock())
        removePopup(*open);
    m_popup_kirim.reset();
    ClipPtr popup = showPopup(title, text);
    if (!popup)
        return;
    // Only a weak reference is kept; the display tree decides how long the popup lives.
    m_popup_kirim = popup;
    if (DisplayObject* ok = popup->getChildByName("okBtn"))
        m_listeners.listen(*ok, events::CLICK, [this](Event&) { prosesKirimNilai(); });
}

void ScoreSubmission::prosesKirimNilai() {
    if (m_sedang_kirim_nilai)
        return;
    // Set before the button and popup are touched, so a repeated call finds the flag and returns.
    m_sedang_kirim_nilai = true;
    if (DisplayObject* send = sendButton())
        art::setClickable(*send, false);
    if (auto open = m_popup_kirim.lock())
        removePopup(*open);
    m_popup_kirim.reset();

    const QuizRecord& r = m_record;
    // The same text is traced and posted, so the log shows the value that was sent.
    const std::string nilai = nilaiText();
    const std::string word = m_copy.logWord;
    // The round brackets matter: with braces this would be a string of two characters instead of
    // thirty.
    const std::string line(30, '=');
    trace(line);
    trace("MULAI KIRIM NILAI" + word);
    trace("NIS: ", r.hasil_nis);
    if (m_copy.interactive) {
        trace("KUIS4: ", wholeText(r.hasil_nilai_kuis4));
        trace("KUIS41: ", wholeText(r.hasil_nilai_kuis41));
        trace("KUIS42: ", wholeText(r.hasil_nilai_kuis42));
        trace("RATA2: ", nilai);
    } else {
        trace("NILAI DIAGNOSTIK: ", nilai);
    }
    trace(line);

    HttpHandlers handlers;
    // A completed request is not yet a saved score: nilaiBerhasilResponse() still has to accept
    // the JSON in its body.
    handlers.onComplete = [this](const HttpResponse& response) {
        nilaiHttpStatus(response.status);
        nilaiBerhasilResponse(response);
    };
    handlers.onFailed = [this](const HttpError& error) {
        switch (error.kind) {
        case HttpFailure::SecurityError:
            nilaiGagalSecurity(httpErrorText(error));
            break;
        case HttpFailure::HttpStatus:
            // An error status is only noted; the failure that comes with it is an I/O one.
            nilaiHttpStatus(error.status);
            nilaiGagalIO(httpErrorText(error));
            break;
        case HttpFailure::IoError:
        // A refused body takes the same path as a lost connection, so the student sees the advice
        // to try again.
        case HttpFailure::BodyRefused:
            nilaiGagalIO(httpErrorText(error));
            break;
        }
    };
    try {
        // The handle is kept so that cleanupLoaderNilai() can close the request. The handlers
        // capture this, which is why it must not outlast this object.
        m_request = m_context.http().postForm(m_copy.endpoint,
                                              { { "nis", r.hasil_nis },
                                                { "nama", r.hasil_nama },
                                                { "kelas", r.hasil_kelas },
                                                { "sekolah", r.hasil_sekolah },
                                                { "nilai", nilai } },
                                              std::move(handlers));
    } catch (const std::exception& e) {
        // When the post throws, the state is put back just as failed() does it, but the popup
        // shows the exception's own text.
        cleanupLoaderNilai();
        m_sedang_kirim_nilai = false;
        if (DisplayObject* send = sendButton())
            art::setClickable(*send, true);
        tampilPopupInfoNilai(TITLE_FAILED, joinLines({ "Nilai belum berhasil dikirim.", "", e.what() }), false);
    }
}

// Each handler path and the destructor come through here. A repeated call does nothing, because
// the pointer is null by then.
void ScoreSubmission::cleanupLoaderNilai() {
    // A request that has ended gives no further notice; one still pending is cancelled.
    if (m_request)
        m_request->close();
    m_request = nullptr;
}

void ScoreSubmission::nilaiHttpStatus(long status) {
    trace("HTTP STATUS SAVE NILAI" + std::string(m_copy.logWord) + ": ", std::to_string(status));
}

// The common end of a failed reply or request. The flag is cleared and the button made clickable
// again, so the student can retry; passing false makes the popup's OK close it and stay on the
// recap.
void ScoreSubmission::failed(const std::string& text) {
    m_sedang_kirim_nilai = false;
    if (DisplayObject* send = sendButton())
        art::setClickable(*send, true);
    tampilPopupInfoNilai(TITLE_FAILED, text, false);
}

void ScoreSubmission::nilaiBerhasilResponse(const HttpResponse& response) {
    cleanupLoaderNilai();
    const std::string raw = response.text();
    trace("RESPONSE SAVE NILAI" + std::string(m_copy.logWord) + ": ", raw);
    JsonResult parsed = Json::parse(raw, 64);
    // A body that is not JSON, such as an HTML page, is a failure even if the request itself
    // completed.
    if (!parsed.ok) {
        trace("ERROR PARSE JSON: ", parsed.error);
        failed("Response server tidak valid.");
        return;
    }
    const nlohmann::json& reply = parsed.value;
    const nlohmann::json* success = Json::member(reply, "success");
    // The test is strict: a missing field, 1 or the string "true" all fail it. The popup then
    // shows the server's own error text if there is one, else the fixed sentence.
    if (!success || !success->is_boolean() || !success->get<bool>()) {
        failed(errorText(reply).value_or("Server gagal menyimpan nilai."));
        return;
    }
    trace("NILAI BERHASIL DISIMPAN");
    // The id is only traced; a reply without one still counts as saved.
    if (const nlohmann::json* id = Json::member(reply, "id"); id && !id->is_null())
        trace("ID: ", id->is_string() ? id->get<std::string>() : Json::dump(*id));
    // The flag is cleared but the button stays dimmed, so no click sends the saved score again
    // before the next enterRecap().
    m_sedang_kirim_nilai = false;
    const QuizRecord& r = m_record;
    std::string text;
    if (m_copy.interactive)
        text = joinLines({ "Nilai berhasil disimpan.", "", "Nama : " + r.hasil_nama,
                           "Kuis 1 : " + wholeText(r.hasil_nilai_kuis4), "Kuis 2 : " + wholeText(r.hasil_nilai_kuis41),
                           "Kuis 3 : " + wholeText(r.hasil_nilai_kuis42), "",
                           "Rata-rata : " + twoDecimals(r.hasil_rata2) });
    else
        text = joinLines({ "Nilai kuis diagnostik berhasil disimpan.", "", "Nama : " + r.hasil_nama,
                           "Nilai Diagnostik : " + wholeText(r.hasil_nilai_diagnostik) });
    tampilPopupInfoNilai("Nilai Terkirim", text, true);
}

// The technical reason goes only to the trace, while the student gets fixed advice.
void ScoreSubmission::nilaiGagalIO(const std::string& error) {
    cleanupLoaderNilai();
    trace("IO ERROR NILAI: ", error);
    failed(joinLines({ "Nilai belum tersimpan.", "Periksa koneksi lalu coba kembali." }));
}

// Unlike nilaiGagalIO(), the text gives no advice to retry, though failed() still makes the button
// work again.
void ScoreSubmission::nilaiGagalSecurity(const std::string& error) {
    cleanupLoaderNilai();
    trace("SECURITY ERROR NILAI: ", error);
    failed("Akses ke server ditolak.");
}

// This popup is not stored in m_popup_kirim, so its own OK has to remove it and needs to know
// which popup it belongs to.
void ScoreSubmission::tampilPopupInfoNilai(const std::string& title, const std::string& text, bool success) {
    ClipPtr popup = showPopup(title, text);
    if (!popup)
        return;
    // The popup carries its outcome (`kirimSukses`) to its OK.
    Clip* holder = popup.get();
    if (DisplayObject* ok = popup->getChildByName("okBtn"))
        m_listeners.listen(*ok, events::CLICK,
                           [this, holder, kirimSukses = success](Event&) { tutupPopupInfoNilai(*holder, kirimSukses); });
}

// kirimSukses is taken by value, so it can still be read after removePopup() has cleared the
// listener that carried it.
void ScoreSubmission::tutupPopupInfoNilai(Clip& popup, bool kirimSukses) {
    removePopup(popup);
    if (!kirimSukses)
        return;
    // Done before the jump, because the send button is looked up by name on the current screen and
    // the closing frame need not have it.
    cleanupRekapNilai();
    m_screen.gotoAndStop(m_copy.closingLabel);
}

void ScoreSubmission::cleanupRekapNilai() {
    if (DisplayObject* send = sendButton())
        m_listeners.clear(*send);
    if (auto open = m_popup_kirim.lock())
        removePopup(*open);
    m_popup_kirim.reset();
}

} // namespace velunta::kuis
