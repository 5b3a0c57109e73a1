#pragma once
#include <memory>
#include <string>
#include <vector>

#include "common/widgets/ListenerBook.h"
#include "modules/kuis/QuizTypes.h"
#include "platform/core/Closeable.h"
#include "platform/net/HttpRequest.h"
#include "platform/timeline/Clip.h"

namespace velunta {
class ModuleContext;
class ModuleLibrary;
} // namespace velunta

namespace velunta::kuis {

// The two copies of the recap: what they send and where they lead.
struct SubmissionCopy {
    bool interactive;         // the three set scores and their average, else the diagnostic score
    const char* endpoint;     // "server_api/nilai_lho/save_diagnostik.php"
    const char* closingLabel; // the label after a confirmed send
    const char* logWord;      // " DIAGNOSTIK" in the send and reply lines, or ""
};

// The recap screen's sending: the send button `btnKirimNilai` opens the confirmation popup
// "Konfirmasi Nilai"; its OK posts the identity and one score to the school-data server (every
// field percent-encoded as UTF-8) and a result popup reports the outcome. Only a reply whose
// `success` is the boolean true counts; OK on it leads to the closing screen. After any failure
// the send button works again. One request at a time: while one is pending, the button is dimmed
// and takes no pointer input.
class ScoreSubmission {
public:
    // `screen` is the module's timeline: the recap's objects by instance name, the display the
    // popups go on top of, and what moves to the closing label.
    ScoreSubmission(ModuleContext& context, const ModuleLibrary& library, Clip& screen, QuizRecord& record,
                    SubmissionCopy copy);
    ~ScoreSubmission();
    ScoreSubmission(const ScoreSubmission&) = delete;
    ScoreSubmission& operator=(const ScoreSubmission&) = delete;

    // The recap frame's entry steps.
    void enterRecap();

    void konfirmasiKirimNilai();
    void tampilPopupKonfirmasiNilai(const std::string& title, const std::string& text);
    void prosesKirimNilai();
    void nilaiBerhasilResponse(const HttpResponse& response);
    void nilaiGagalIO(const std::string& error);
    void nilaiGagalSecurity(const std::string& error);
    void nilaiHttpStatus(long status);
    void cleanupLoaderNilai();
    void tampilPopupInfoNilai(const std::string& title, const std::string& text, bool success);
    void tutupPopupInfoNilai(Clip& popup, bool kirimSukses);
    void cleanupRekapNilai();

    bool sedangKirimNilai() const { return m_sedang_kirim_nilai; }
    const std::string& apiSaveNilai() const { return m_api_save_nilai; }
    // The `nilai` field as it is sent: the score's digits, or the average with two decimals.
    std::string nilaiText() const;

private:
    ClipPtr showPopup(const std::string& title, const std::string& text);
    void removePopup(Clip& popup);
    void failed(const std::string& text);
    DisplayObject* sendButton() const;

    ModuleContext& m_context;
    const ModuleLibrary& m_library;
    Clip& m_screen;
    QuizRecord& m_record;
    SubmissionCopy m_copy;

    std::string m_api_save_nilai;
    bool m_sedang_kirim_nilai { false };
    std::weak_ptr<Clip> m_popup_kirim; // the open confirmation popup
    std::shared_ptr<Closeable> m_request;
    ListenerBook m_listeners;
};

} // namespace velunta::kuis
