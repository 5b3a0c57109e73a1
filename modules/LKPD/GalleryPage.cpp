/*
 * Shows the listed works as cards on a strip that is dragged sideways and settles on whole pages.
 * view() builds the empty objects and must come before setup(), which waits until the page is on
 * the stage, then attaches the listeners and asks for the list. The reply replaces the cards, the
 * strip's width and the dots. A press, its moves and its release pass through dragStart(),
 * dragging() and dragStop(), which leaves the distance in m_last_move, where openDetail() reads it
 * to tell a click from a swipe. cleanup() undoes what setup() attached.
 */
#include "modules/LKPD/GalleryPage.h"

#include <cmath>

#include "common/module/ModuleContext.h"
#include "common/widgets/Widgets.h"
#include "modules/LKPD/LkpdArt.h"
#include "modules/LKPD/Worksheet.h"
#include "modules/LKPD/WorksheetRules.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/net/Json.h"

namespace velunta::lkpd {

namespace {
// The strip's press band ends at 118 + 400 = 518, so the dots stand 30 below it.
constexpr float DOTS_Y = 548;
constexpr int MAX_LIST_DEPTH = 64;
} // namespace

GalleryPage::GalleryPage(ModuleContext& context, Worksheet& sheet) : m_context(context), m_sheet(sheet) {}

GalleryPage::~GalleryPage() = default;

DisplayObjectPtr GalleryPage::view() {
    Widgets& w = m_context.widgets();
    m_view = std::make_shared<Container>();
    m_view->setName("galeriLKPD");
    m_view->addChild(art::pageBackdrop(w, "GALERI KARYA",
                                       "Geser kartu ke kiri atau ke kanan; klik kartu untuk membaca karyanya."));
    m_strip = std::make_shared<Container>();
    m_strip->setName("mcpoint");
    m_strip->setY(STRIP_Y);
    // The strip takes a press anywhere in its band, between the cards too.
    m_strip_area = w.makeRect(PAGE_WIDTH, STRIP_H, art::WHITE, 0);
    m_strip->addChild(m_strip_area);
    m_view->addChild(m_strip);
    m_dots = std::make_shared<Container>();
    m_dots->setName("mcDotContainer");
    m_dots->setY(DOTS_Y);
    m_view->addChild(m_dots);
    m_back = art::button(w, "kembaliBtn", "KEMBALI KE FORMULIR", 280, 50, art::BLUE, 17);
    m_back->setX(60);
    m_back->setY(630);
    m_view->addChild(m_back);
    // The old cards belonged to the strip just replaced; cardCount() is 0 until a list arrives.
    m_cards.clear();
    return m_view;
}

void GalleryPage::setup() {
    m_start_x = m_container_x = 0;
    m_page_index = m_total_pages = 0;
    m_dragging = false;
    m_last_move = 0;
    // The page is as wide as the stage once the clip is on it (1280 on the stretched stage).
    if (m_view->isOnStage()) {
        m_page_width = Stage::WIDTH;
        startGallery();
    } else {
        m_listeners.listen(*m_view, events::ADDED_TO_STAGE, [this](Event&) {
            // Ends the wait after one call, so that adding the view to the stage again does not
            // start the gallery twice.
            m_listeners.clear(*m_view);
            m_page_width = Stage::WIDTH;
            startGallery();
        });
    }
}

void GalleryPage::startGallery() {
    m_page_index = 0;
    m_strip->setX(0);
    m_listeners.listen(*m_back, events::CLICK, [this](Event&) { m_sheet.moveTo(Worksheet::FORM); });
    m_listeners.listen(*m_strip, events::MOUSE_DOWN, [this](Event& e) { dragStart(e); });
    // Stage listeners are held by the scope and not by m_listeners, with id 0 for none. The test
    // keeps a second start from adding another release handler.
    if (!m_release_listener)
        m_release_listener =
            m_context.scope().addStageListener(events::MOUSE_UP, [this](Event&) { dragStop(); });
    trace("LKPD GALERI");
    loadList();
}

void GalleryPage::loadList() {
    // m_list stands for one request at a time, so an earlier one is closed first. Both handlers
    // empty it before they go on; a failed request is traced and leaves the cards as they were.
    if (m_list)
        m_list->close();
    HttpHandlers handlers;
    handlers.onComplete = [this](const HttpResponse& r) {
        m_list.reset();
        listLoaded(r);
    };
    handlers.onFailed = [this](const HttpError& e) {
        m_list.reset();
        trace("Gagal mengambil data LHO: ", httpErrorText(e));
    };
    m_list = m_context.http().get(LIST_PATH, std::move(handlers));
}

// A reply that is not valid JSON, or not an array, returns before clearCards(), so the cards on
// show stay. An empty array goes through and leaves the strip without cards.
void GalleryPage::listLoaded(const HttpResponse& response) {
    JsonResult parsed = Json::parse(response.text(), MAX_LIST_DEPTH);
    if (!parsed.ok) {
        trace("JSON get_lho tidak valid: ", parsed.error);
        return;
    }
    if (!parsed.value.is_array()) {
        trace("Data LHO kosong.");
        return;
    }
    clearCards();
    const int n = static_cast<int>(parsed.value.size());
    for (int i = 0; i < n; ++i)
        makeCard(parsed.value[static_cast<size_t>(i)], i);
    m_total_pages = pageCount(n);
    // At least one page wide, so the strip still takes presses with no works on it; three pages of
    // 1280 make it 3840.
    m_strip_area->setWidth(std::max(1, m_total_pages) * m_page_width);
    m_page_index = 0;
    m_strip->setX(0);
    makeDots(m_total_pages);
    trace("LKPD GALERI KARYA: ", std::to_string(n));
}

// The index must be the place the card takes in m_cards, because openDetail() looks the card up by
// it. listLoaded() keeps to this by clearing the cards first and counting from 0.
void GalleryPage::makeCard(const nlohmann::json& record, int index) {
    art::CardClip c = art::makeCard(m_context.widgets(), fieldText(record, "judul_cerita"),
                                    fieldText(record, "nama_sekolah"), fieldText(record, "nama_kelompok"));
    const CardPlace place = cardPlace(index, m_page_width);
    c.clip->setX(place.x);
    c.clip->setY(place.y);
    auto holder = std::make_shared<PictureHolder>();
    c.cover->removeChildren();
    c.cover->addChild(holder);
    m_cards.push_back({ c.clip, holder, record });
    m_listeners.listen(*c.clip, events::CLICK, [this, index](Event&) { openDetail(index); });
    m_strip->addChild(c.clip);
    // The card's art is stretched to the card's size before its cover arrives.
    c.clip->setWidth(CARD_W);
    c.clip->setHeight(CARD_H);
    // The callback takes a plain pointer, so it does not itself keep the holder alive; the card
    // and its clip own it. The size set on arrival is in the art's own units, inside the clip's
    // scaling.
    PictureHolder* shown = holder.get();
    holder->load(m_context.serverPictures(), coverPath(record), {},
                 [shown](PictureHolder::Outcome outcome, const std::string& detail) {
                     if (outcome == PictureHolder::Outcome::Loaded) {
                         shown->setWidth(art::CARD_COVER_W);
                         shown->setHeight(art::CARD_COVER_H);
                     } else {
                         trace("Cover gagal dimuat: ", detail);
                     }
                 });
}

// The click listeners come off and the covers are unloaded while clips and holders still exist;
// the load callbacks point at those holders.
void GalleryPage::clearCards() {
    for (Card& c : m_cards) {
        m_listeners.clear(*c.clip);
        c.cover->unload();
        m_strip->removeChild(c.clip.get());
    }
    m_cards.clear();
}

// ---- the swipe -----------------------------------------------------------------------------

void GalleryPage::dragStart(const Event& e) {
    // With the strip at -1280, a press at 900 and a move to 700 put it at -1280 + (700 - 900) =
    // -1480, and dragStop() then records a move of -200.
    m_start_x = e.stageX;
    m_container_x = m_strip->x();
    m_last_move = 0;
    m_dragging = true;
    // The listener is on the stage, so the strip follows the pointer outside its own band too. It
    // lasts from the press to the release.
    if (!m_move_listener)
        m_move_listener =
            m_context.scope().addStageListener(events::MOUSE_MOVE, [this](Event& move) { dragging(move); });
}

void GalleryPage::dragging(const Event& e) {
    if (m_dragging)
        m_strip->setX(m_container_x + (e.stageX - m_start_x));
}

void GalleryPage::dragStop() {
    // Releases anywhere on the stage arrive here, also those whose press did not begin on the
    // strip.
    if (!m_dragging)
        return;
    m_dragging = false;
    m_context.scope().removeStageListener(m_move_listener);
    m_move_listener = 0;
    // Measured before slideTo() overwrites the strip's position, and kept after the drag for
    // openDetail().
    m_last_move = m_strip->x() - m_container_x;
    slideTo(pageAfterSwipe(m_page_index, m_total_pages, m_last_move));
}

// Pages count from 0: at a page width of 1280, page 2 puts the strip at -2560, lights the third
// dot and is traced as 3.
void GalleryPage::slideTo(int page) {
    m_page_index = page;
    m_strip->setX(-static_cast<float>(page) * m_page_width);
    updateDots(page);
    trace("LKPD GALERI HALAMAN: ", std::to_string(page + 1));
}

void GalleryPage::makeDots(int pages) {
    m_dots->removeChildren();
    for (int i = 0; i < pages; ++i) {
        auto dot = art::makeDot(m_context.widgets());
        dot->setName("mcDot" + std::to_string(i + 1));
        dot->setX(DOT_SPACING * static_cast<float>(i));
        dot->setAlpha(i == 0 ? 1.0f : DOT_DIM);
        m_dots->addChild(dot);
    }
    // Centres the row, whose width is the gaps plus one dot of 12. On a stage 1280 wide, one page
    // gives 640 - 6 = 634; with no pages, max() keeps the number of gaps from being -1.
    m_dots->setX(Stage::WIDTH / 2.0f - (DOT_SPACING * static_cast<float>(std::max(0, pages - 1)) + 12) / 2);
}

// Relies on the dots being added in page order, so that a child's index is its page.
void GalleryPage::updateDots(int page) {
    for (int i = 0; i < m_dots->numChildren(); ++i)
        m_dots->childAt(i)->setAlpha(i == page ? 1.0f : DOT_DIM);
}

// ---- leaving -------------------------------------------------------------------------------

void GalleryPage::openDetail(int index) {
    // A press that carried the strip along was a swipe, not a click on its card.
    if (std::abs(m_last_move) > CLICK_SLOP)
        return;
    const Card& c = m_cards.at(static_cast<size_t>(index));
    // A null in the server's array gets a card as well, but has no work to show.
    if (c.dataCerita.is_null())
        return;
    // Set before the move, while c is valid: it refers into m_cards, which cleanup() empties.
    m_sheet.dataDetail = c.dataCerita;
    m_sheet.moveTo(Worksheet::DETAIL);
}

void GalleryPage::removeSwipe() {
    m_dragging = false;
    // Zeroing the ids makes a second call harmless and lets the next startGallery() register its
    // release listener again.
    for (ListenerId* id : { &m_move_listener, &m_release_listener })
        if (*id) {
            m_context.scope().removeStageListener(*id);
            *id = 0;
        }
}

void GalleryPage::cleanup() {
    // Needed beside clearAll() below, which does not reach the listeners on the stage.
    removeSwipe();
    if (m_list) {
        m_list->close();
        m_list.reset();
    }
    clearCards();
    m_listeners.clearAll();
}

} // namespace velunta::lkpd
