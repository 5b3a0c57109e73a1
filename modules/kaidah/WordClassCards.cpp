/*
 * Turns clicks on words of the sentence and on icons into cards that PopupCards shows. afterStart
 * hides the cards and attaches the listeners, but these do nothing until m_interaction is set,
 * either by tick once the sentence's row has fired or by narrationEnded. Clicks pass through open,
 * which finds the card by name, to showCard. The two static tables tie it together: page1 builds
 * its pictures from the same category names that are looked up here. cleanup switches interaction
 * off and drops the listeners, which hold references to the page.
 */
#include "modules/kaidah/WordClassCards.h"

#include "common/module/ModuleContext.h"
#include "common/widgets/Widgets.h"
#include "modules/kaidah/KaidahPages.h"
#include "platform/core/Log.h"
#include "platform/display/Event.h"

namespace velunta::kaidah {

// page1() makes both the hidden cards and the icon row from this table, while the row is centred
// from M13_ICON_COUNT, so the two counts must agree. With seven entries the row is 7 * 155 + 6 *
// 10 = 1145 wide and starts at x 67.5.
const std::array<WordClassCards::Category, 7>& WordClassCards::categories() {
    static constexpr std::array<Category, 7> CATEGORIES { {
        { "m13_nomina", "m13_iconNomina", "m13_kartu_nomina.png" },
        { "m13_verba", "m13_iconVerba", "m13_kartu_verba.png" },
        { "m13_adjektiva", "m13_iconAdjektiva", "m13_kartu_adjektiva.png" },
        { "m13_istilah", "m13_iconIstilah", "m13_kartu_istilah.png" },
        { "m13_definisi", "m13_iconDefinisi", "m13_kartu_definisi.png" },
        { "m13_deskripsi", "m13_iconDeskripsi", "m13_kartu_deskripsi.png" },
        { "m13_konjungsi", "m13_iconKonjungsi", "m13_kartu_konjungsi.png" },
    } };
    return CATEGORIES;
}

// Each `card` must be the card name of a category, because open looks it up on the page and shows
// nothing when it is not found.
const std::array<WordClassCards::Hotspot, 6>& WordClassCards::hotspots() {
    static constexpr std::array<Hotspot, 6> HOTSPOTS { {
        { "m13_hotPiranti", 0.055f, 0.1f, 0.11f, 0.34f, "m13_nomina" },
        { "m13_hotWadah", 0.455f, 0.1f, 0.11f, 0.34f, "m13_nomina" },
        { "m13_hotBulat", 0.695f, 0.1f, 0.09f, 0.34f, "m13_adjektiva" },
        { "m13_hotTerbuat", 0.845f, 0.1f, 0.12f, 0.34f, "m13_verba" },
        { "m13_hotDan", 0.395f, 0.52f, 0.075f, 0.34f, "m13_konjungsi" },
        { "m13_hotDigunakan", 0.465f, 0.52f, 0.15f, 0.34f, "m13_verba" },
    } };
    return HOTSPOTS;
}

// Static because it runs inside the initialiser of m_cards, while the object is still being built.
std::vector<std::string> WordClassCards::cardRoles() {
    std::vector<std::string> roles;
    for (const Category& c : categories())
        roles.emplace_back(c.card);
    return roles;
}

void WordClassCards::afterStart(LessonPage& page) {
    m_cards.hideAll(page);
    // The cards take no pointer input of their own.
    for (const Category& c : categories())
        if (PictureHolder* card = page.card(c.card))
            card->setMouseEnabled(false);
    buildHotspots(page);
    wireIcons(page);
}

// Each hotspot is a rounded rectangle filled white at alpha 0.01: unseen, but hit by the pointer
// as a whole, under the hand cursor. It takes clicks from the page's start; they act once
// interaction is on.
void WordClassCards::buildHotspots(LessonPage& page) {
    // Without the sentence, its target or layer 3 there are no hotspots, but afterStart still
    // wires the icons.
    PictureHolder* sentence = page.card(M13_SENTENCE);
    const LessonPage::Target* t = sentence ? page.target(sentence) : nullptr;
    Container* layer = page.layer(3);
    if (!t || !layer)
        return;
    // Sized from the target placement, not the sentence's present scale, which its entrance
    // animates up from 0.88. At a width of 1000, "m13_hotWadah" starts 455 right of the sentence's
    // left edge and is 110 wide.
    const float w = sentence->pictureWidth() * t->scaleX, h = sentence->pictureHeight() * t->scaleY;
    Widgets& widgets = page.context().widgets();
    for (const Hotspot& spot : hotspots()) {
        PanelStyle style;
        style.width = w * spot.fw;
        style.height = h * spot.fh;
        // The constant is the ellipse's full width, so 12 gives a radius of 6.
        style.cornerRadius = HOTSPOT_CORNER / 2;
        style.fillColour = 0xFFFFFF;
        style.fillAlpha = HOTSPOT_ALPHA;
        DisplayObjectPtr hot = widgets.makePanel(style);
        hot->setName(spot.name);
        hot->setX(t->x + w * spot.fx);
        hot->setY(t->y + h * spot.fy);
        hot->setButtonMode(true);
        hot->setUseHandCursor(true);
        layer->addChild(hot);
        // Points into the static table, so it stays valid after the loop; the handler copies the
        // pointer.
        const Hotspot* which = &spot;
        m_listeners.listen(*hot, events::CLICK, [this, &page, which](Event&) { open(page, which->card, which->name); });
        m_hotspots.push_back(std::move(hot));
    }
}

// The icons act once the row has risen: until then they are hidden, and hidden objects take no
// pointer input.
void WordClassCards::wireIcons(LessonPage& page) {
    for (const Category& c : categories()) {
        PictureHolder* icon = page.card(c.icon);
        if (!icon)
            continue;
        icon->setMouseEnabled(true);
        icon->setMouseChildren(false);
        icon->setButtonMode(true);
        icon->setUseHandCursor(true);
        const Category* which = &c;
        m_listeners.listen(*icon, events::CLICK, [this, &page, which](Event&) { open(page, which->card, which->icon); });
        m_listeners.listen(*icon, events::MOUSE_OVER, [this, &page, icon](Event&) {
            if (m_interaction && page.isAlive())
                PopupCards::pulse(page, *icon, HOVER_SCALE);
        });
        // Not tied to m_interaction, unlike the pulse, so an enlarged icon can still settle after
        // interaction goes off.
        m_listeners.listen(*icon, events::MOUSE_OUT, [&page, icon](Event&) { PopupCards::settle(page, *icon); });
    }
}

void WordClassCards::open(LessonPage& page, const char* card, const char* from) {
    if (!m_interaction || !page.isAlive())
        return;
    trace("M13 KLIK: ", std::string(from) + " -> " + card);
    if (PictureHolder* c = page.card(card))
        showCard(page, *c);
}

void WordClassCards::showCard(LessonPage& page, PictureHolder& card) {
    // Checked again here because showCard is public and can be called without open.
    if (!m_interaction || !page.isAlive())
        return;
    m_cards.show(page, card);
}

void WordClassCards::tick(LessonPage& page) {
    // Latches on: the trace is written once, and later ticks skip the row check.
    if (!m_interaction && page.rowFired(M13_SENTENCE_ROW)) {
        m_interaction = true;
        trace("M13 INTERAKSI: ", "ON");
    }
    m_cards.tick(page);
}

void WordClassCards::narrationEnded(LessonPage&) {
    if (!m_interaction)
        trace("M13 INTERAKSI: ", "ON");
    m_interaction = true;
}

void WordClassCards::cleanup(LessonPage&) {
    // The flag goes off first, then the listeners go before m_hotspots releases the objects they
    // were attached to.
    m_interaction = false;
    m_listeners.clearAll();
    m_cards.forget();
    m_hotspots.clear();
}

} // namespace velunta::kaidah
