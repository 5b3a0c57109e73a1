/*
 * Builds a popup whose card is redrawn to fit its message. The constructor makes the title,
 * message and button once, then setMessage and showOk both end in layout, which measures the text,
 * places the button and swaps the card behind them. The title has a fixed box, so changing it
 * needs no layout.
 */
#include "modules/LKPD/PopupKirim.h"

#include <algorithm>
#include <cmath>

#include "common/widgets/Widgets.h"
#include "modules/LKPD/LkpdArt.h"

namespace velunta::lkpd {

namespace {
constexpr float MESSAGE_Y = 72, MESSAGE_MOST = 420, OK_W = 160, OK_H = 46, PAD = 24, LEAST = 180;
} // namespace

PopupKirim::PopupKirim(Widgets& widgets) : m_widgets(widgets), m_clip(std::make_shared<Container>()) {
    m_clip->setName("popup_kirim");
    m_title = art::text("", 24, true, art::DEEP, WIDTH - 40, 34, TextAlign::CENTER);
    m_title->setName("judulTxt");
    m_clip->addChild(art::at(m_title, 20, 26));
    m_message = art::text("", 17, false, art::INK, WIDTH - 60, MESSAGE_MOST, TextAlign::CENTER, true);
    m_message->setName("pesanTxt");
    m_clip->addChild(art::at(m_message, 30, MESSAGE_Y));
    m_ok = art::button(widgets, "okBtn", "OK", OK_W, OK_H, art::BLUE);
    m_ok->setX((WIDTH - OK_W) / 2);
    m_clip->addChild(m_ok);
    layout();
}

void PopupKirim::setMessage(const std::string& message) {
    m_message->setText(message);
    layout();
}

void PopupKirim::showOk(bool shown) {
    m_ok->setVisible(shown);
    layout();
}

void PopupKirim::layout() {
    const float text = std::min(MESSAGE_MOST, std::ceil(m_message->textHeight()) + 6);
    // A message box 27 high with the button shown gives 72 + 27 + 24 + 70 = 193; with the button
    // hidden the sum is 123, so the least height of 180 applies.
    const float height = std::max(LEAST, MESSAGE_Y + text + PAD + (m_ok->visible() ? OK_H + PAD : 0));
    m_message->setBoxHeight(text);
    m_ok->setY(height - OK_H - PAD);
    if (height == m_height && m_card)
        return;
    // The middle stays put: a message that grows grows the card both ways.
    if (m_height > 0)
        m_clip->setY(m_clip->y() + (m_height - height) / 2);
    m_height = height;
    if (m_card)
        m_clip->removeChild(m_card.get());
    auto card = std::make_shared<Container>();
    card->addChild(art::card(m_widgets, WIDTH, height));
    card->addChild(art::at(m_widgets.makeRect(WIDTH - 36, 6, art::AMBER, 1), 18, 0));
    m_card = card;
    // Index 0 puts the new card behind the texts and the button, which were added before it.
    m_clip->addChildAt(m_card, 0);
}

} // namespace velunta::lkpd
