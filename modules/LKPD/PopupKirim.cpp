#include "modules/LKPD/PopupKirim.h"

#include "common/widgets/Widgets.h"
#include "modules/LKPD/LkpdArt.h"

namespace velunta::lkpd {

PopupKirim::PopupKirim(Widgets& widgets) : m_clip(std::make_shared<Container>()) {
    m_clip->setName("popup_kirim");
    m_clip->addChild(art::card(widgets, WIDTH, HEIGHT));
    auto band = widgets.makeRect(WIDTH - 36, 6, art::AMBER, 1);
    band->setX(18);
    m_clip->addChild(band);
    m_title = art::text("", 24, true, art::DEEP, WIDTH - 40, 34, TextAlign::CENTER);
    m_title->setName("judulTxt");
    m_title->setX(20);
    m_title->setY(24);
    m_clip->addChild(m_title);
    m_message = art::text("", 17, false, art::INK, WIDTH - 60, 200, TextAlign::CENTER, true);
    m_message->setName("pesanTxt");
    m_message->setX(30);
    m_message->setY(66);
    m_clip->addChild(m_message);
    m_ok = art::button(widgets, "okBtn", "OK", 160, 46, art::BLUE);
    m_ok->setX((WIDTH - 160) / 2);
    m_ok->setY(HEIGHT - 46 - 22);
    m_clip->addChild(m_ok);
}

} // namespace velunta::lkpd
