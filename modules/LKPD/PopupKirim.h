#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/display/Container.h"
#include "platform/text/TextField.h"

namespace velunta {
class Widgets;
}

namespace velunta::lkpd {

// The library clip `popup_kirim`: a card with the title `judulTxt`, the message `pesanTxt` and the
// button `okBtn`, which a "loading" popup hides. The card is as tall as its message needs, and
// keeps its middle where it is when the message changes. Its texts are plain: whatever the
// server's error says is shown as written.
class PopupKirim {
public:
    static constexpr float WIDTH = 600;

    explicit PopupKirim(Widgets& widgets);

    ContainerPtr clip() const { return m_clip; }
    void setTitle(const std::string& title) { m_title->setText(title); }
    void setMessage(const std::string& message);
    std::string title() const { return m_title->text(); }
    std::string message() const { return m_message->text(); }
    DisplayObject& okButton() const { return *m_ok; }
    void showOk(bool shown);
    float height() const { return m_height; }

private:
    void layout();

    Widgets& m_widgets;
    ContainerPtr m_clip;
    DisplayObjectPtr m_card;
    TextFieldPtr m_title;
    TextFieldPtr m_message;
    ContainerPtr m_ok;
    float m_height { 0 };
};

} // namespace velunta::lkpd
