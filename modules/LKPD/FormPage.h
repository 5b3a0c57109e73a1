#pragma once
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/widgets/ListenerBook.h"
#include "modules/LKPD/WorksheetRules.h"
#include "platform/desktop/FilePicker.h"
#include "platform/display/Container.h"
#include "platform/net/HttpRequest.h"
#include "platform/text/TextField.h"

namespace velunta {
class ModuleContext;
}

namespace velunta::lkpd {

class PopupKirim;
class Worksheet;

// The form, frame 1 of the worksheet clip: six texts, the cover preview, and the buttons that pick
// the cover (`coverBtn`), send the work (`kirimBtn`), go to the gallery (`nextBtn`) and open the
// gallery web page (`qr_button`). A send is the cover's upload, then the texts' save; one popup at
// a time says how it goes.
//
// A picked file becomes the cover only once it has passed the size tests, been read and decoded:
// a pick that fails keeps the earlier cover and its preview, so what is sent is always what the
// preview shows.
class FormPage {
public:
    static constexpr float PREVIEW_W = 270, PREVIEW_H = 200;

    FormPage(ModuleContext& context, Worksheet& sheet);
    ~FormPage();

    // The form's objects, made once.
    DisplayObjectPtr view();
    void setup();
    void cleanup();

    // Operations of the form, as its buttons and the popup's OK start them.
    void showPopup(const Message& message, const std::string& mode); // tampilPopupKirim
    void closePopup();                                                // tutupPopupKirim
    void removePopup();                                               // hapusPopupKirim
    void pickCover();                                                 // pilihCover
    void send();                                                      // kirimCerita
    void openGallery();                                               // bukaGaleri
    void openWebsite();                                               // bukaWebsite

    bool isBusy() const { return m_busy; }
    const std::string& popupMode() const { return m_popup_mode; }
    PopupKirim* popup() const { return m_popup.get(); }
    bool hasCover() const { return m_cover.has_value(); }
    const std::string& coverName() const;
    const std::string& storedCoverName() const { return m_cover_file_name; }
    Container& preview() const { return *m_preview; }
    DisplayObject& sendButton() const { return *m_send; }
    TextField& textField(size_t index) const { return *m_texts.at(index); }
    FormTexts texts() const;

private:
    void build();
    void dropPick();
    void coverPicked(const PickedFile& file);
    void coverRead(const PickedFile& file, std::vector<uint8_t> bytes);
    void previewReady(const PickedFile& file, std::shared_ptr<const std::vector<uint8_t>> bytes,
                      DisplayObjectPtr picture);
    void uploadDone(const HttpResponse& response);
    void uploadFailed(const HttpError& error);
    void save();
    void saveDone(const HttpResponse& response);
    void saveFailed(const HttpError& error);
    // A reply that refuses the send: its trace lines, its popup, the send ends.
    void refused(const Reply& reply, const std::string& what, const std::string& body);
    void failSend(const Message& message);
    void resetSend();
    void setSendActive(bool active);
    void dropRequests();
    void clearPreview();

    ModuleContext& m_context;
    Worksheet& m_sheet;
    ContainerPtr m_view;
    std::array<TextFieldPtr, 6> m_texts;
    ContainerPtr m_preview; // imgHolder
    DisplayObjectPtr m_preview_hint;
    ContainerPtr m_cover_button, m_send, m_next, m_web;
    ListenerBook m_buttons;

    std::optional<PickedFile> m_cover; // fileRef: the chosen cover
    std::shared_ptr<const std::vector<uint8_t>> m_cover_bytes;
    std::shared_ptr<Closeable> m_picker; // coverPicker
    std::shared_ptr<Closeable> m_read;
    std::shared_ptr<Closeable> m_decode;
    std::shared_ptr<Closeable> m_upload;
    std::shared_ptr<Closeable> m_save;
    std::string m_cover_file_name; // coverFileName
    bool m_busy { false };         // sedangKirim
    std::unique_ptr<PopupKirim> m_popup;
    std::string m_popup_mode;
    ListenerBook m_popup_listeners;
};

} // namespace velunta::lkpd
