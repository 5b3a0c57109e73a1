/*
 * Shows one chosen work and keeps a text field and a hand-made scrollbar in step. view() builds
 * the display tree and must come before setup(), which fills the fields from the sheet's
 * dataDetail, prepares the scrollbar and starts the cover loading. While the thumb is dragged its
 * position decides the text line, once per frame; with the wheel the line decides the thumb's
 * position. Stage listeners and the frame handler live in the module's scope, outside the listener
 * book, so cleanup() has to take them off by their ids.
 */
#include "modules/LKPD/DetailPage.h"

#include <algorithm>

#include "common/module/ModuleContext.h"
#include "common/widgets/Widgets.h"
#include "modules/LKPD/LkpdArt.h"
#include "modules/LKPD/Worksheet.h"
#include "modules/LKPD/WorksheetRules.h"
#include "platform/core/Log.h"

namespace velunta::lkpd {

namespace {

constexpr float TEXT_X = 70, TEXT_Y = 356, TEXT_W = 1100;
constexpr float TRACK_X = 1190, TRACK_W = 14;

} // namespace

DetailPage::DetailPage(ModuleContext& context, Worksheet& sheet) : m_context(context), m_sheet(sheet) {}

DetailPage::~DetailPage() = default;

// Builds a new tree on each call and points the members at its parts, so references taken from an
// earlier tree no longer belong to the page.
DisplayObjectPtr DetailPage::view() {
    Widgets& w = m_context.widgets();
    m_view = std::make_shared<Container>();
    m_view->setName("detailLKPD");
    m_view->addChild(art::pageBackdrop(w, "DETAIL KARYA", "Baca karya teman: gulir teks yang panjang."));
    m_view->addChild(art::at(art::card(w, 1200, 588), 40, 112));

    m_view->addChild(art::at(art::frame(w, COVER_BOX, COVER_BOX), 70, 140));
    m_cover = std::make_shared<Container>();
    m_cover->setName("mcCover");
    m_view->addChild(art::at(m_cover, 70, 140));

    m_judul = art::text("", 26, true, art::DEEP, 980, 64, TextAlign::LEFT, true);
    m_judul->setName("txtDetailJudul");
    m_view->addChild(art::at(m_judul, 230, 134));
    struct Row {
        const char* label;
        const char* name;
        TextFieldPtr* field;
        float height;
    };
    // The rows carry the addresses of the member pointers, so the loop below can create the fields
    // and store them. They sit at y 202, 230, 258 and 286; the last, 46 high, ends at 332, just
    // above the line at 342.
    const Row rows[] = {
        { "Nama", "txtDetailUser", &m_user, 26 },
        { "Sekolah", "txtDetailNamaSekolah", &m_sekolah, 26 },
        { "Kelompok", "txtDetailNamaKelompok", &m_kelompok, 26 },
        { "Anggota", "txtDetailAnggota", &m_anggota, 46 },
    };
    float y = 202;
    for (const Row& r : rows) {
        m_view->addChild(art::at(art::text(r.label, 16, true, art::LABEL, 100, 24), 230, y));
        *r.field = art::text("", 16, false, art::INK, 880, r.height, TextAlign::LEFT, true);
        (*r.field)->setName(r.name);
        m_view->addChild(art::at(*r.field, 340, y));
        y += 28;
    }
    m_view->addChild(art::at(w.makeRect(TEXT_W + 44, 2, art::FRAME, 1), TEXT_X, 342));

    m_isi = art::text("", 18, false, art::INK, TEXT_W, TEXT_H, TextAlign::LEFT, true);
    TextFormat f = m_isi->defaultTextFormat();
    f.leading = 4;
    m_isi->setDefaultTextFormat(f);
    m_isi->setName("txtDetailIsi");
    m_isi->setMouseEnabled(true); // the wheel over the text scrolls it (through wheelScroll)
    m_view->addChild(art::at(m_isi, TEXT_X, TEXT_Y));

    m_scroll = std::make_shared<Container>();
    m_scroll->setName("mcScroll");
    PanelStyle track;
    track.width = TRACK_W;
    track.height = TRACK_H;
    track.cornerRadius = TRACK_W / 2;
    track.fillColour = 0xE1E8ED;
    m_scroll->addChild(w.makePanel(track));
    PanelStyle thumb = track;
    thumb.height = THUMB_H;
    thumb.fillColour = art::LABEL;
    m_thumb = w.makePanel(thumb);
    m_thumb->setName("mcThumb");
    m_thumb->setButtonMode(true);
    m_scroll->addChild(m_thumb);
    m_view->addChild(art::at(m_scroll, TRACK_X, TEXT_Y));

    m_back = art::button(w, "kembaliBtn", "KEMBALI KE GALERI", 260, 46, art::BLUE, 17);
    m_view->addChild(art::at(m_back, TEXT_X, 640));
    return m_view;
}

void DetailPage::setup() {
    // A copy, so the page keeps its work even when the form later sets the sheet's dataDetail to
    // null.
    m_detail = m_sheet.dataDetail;
    m_user->setText(fieldText(m_detail, "user"));
    m_sekolah->setText(fieldText(m_detail, "nama_sekolah"));
    m_kelompok->setText(fieldText(m_detail, "nama_kelompok"));
    m_anggota->setText(fieldText(m_detail, "nama_anggota"));
    m_judul->setText(fieldText(m_detail, "judul_cerita"));
    m_isi->setText(fieldText(m_detail, "isi_cerita"));
    // Has to follow the setText calls, since whether a scrollbar is needed depends on how many
    // lines the new text takes.
    setupScroll();
    loadCover();
    m_listeners.listen(*m_back, events::CLICK, [this](Event&) { m_sheet.moveTo(Worksheet::GALLERY); });
    trace("LKPD DETAIL");
}

// ---- the scrollbar -------------------------------------------------------------------------

void DetailPage::setupScroll() {
    m_isi->setScrollV(1);
    // The thumb's top can move from 0 to 270 - 60 = 210, which keeps its lower edge inside the
    // track.
    m_scroll_area = TRACK_H - THUMB_H;
    m_thumb->setY(0);
    // A maxScrollV of 1 means the first line is also the last possible top line, so the text fits
    // and no scroll listeners are added.
    if (m_isi->maxScrollV() <= 1) {
        m_scroll->setVisible(false);
        return;
    }
    m_scroll->setVisible(true);
    m_listeners.listen(*m_thumb, events::MOUSE_DOWN, [this](Event& e) { startScroll(e); });
    m_listeners.listen(*m_isi, events::MOUSE_WHEEL, [this](Event& e) { wheelScroll(e); });
    // The release is heard on the stage because the pointer may have left the thumb by then. A
    // non-zero id means the listener is already there, so it is not added twice.
    if (!m_release_listener)
        m_release_listener = m_context.scope().addStageListener(events::MOUSE_UP, [this](Event&) { stopScroll(); });
}

void DetailPage::startScroll(const Event& e) {
    // The thumb keeps the point where it was taken under the pointer.
    m_grab = e.stageY - m_scroll->localToGlobal({ 0, m_thumb->y() }).y;
    m_dragging = true;
    // Listens to moves only for the length of a drag; stopScroll() removes it and zeroes the id so
    // that the next drag can add it again.
    if (!m_move_listener)
        m_move_listener = m_context.scope().addStageListener(events::MOUSE_MOVE, [this](Event& move) {
            if (!m_dragging)
                return;
            const float top = m_scroll->localToGlobal({ 0, 0 }).y;
            // With the track's top at stage y 356 and the thumb at 50, a press at 416 gives a grab
            // of 10; moving to 456 then puts the thumb at 90. The clamp holds it within the
            // travel.
            m_thumb->setY(std::clamp(move.stageY - top - m_grab, 0.0f, std::max(0.0f, m_scroll_area)));
        });
    if (!m_frame_handler)
        m_frame_handler = m_context.scope().addFrameHandler([this] { updateScroll(); });
}

void DetailPage::updateScroll() {
    if (m_scroll_area <= 0)
        return;
    m_isi->setScrollV(lineForThumb(m_thumb->y(), m_scroll_area, m_isi->maxScrollV()));
}

// Runs on every stage release while the release listener is on, and from cleanup(), so it must do
// no harm when no drag is going on.
void DetailPage::stopScroll() {
    // The last move may have come in the turn of the release, before the frame's handler ran.
    if (m_dragging)
        updateScroll();
    m_dragging = false;
    if (m_move_listener) {
        m_context.scope().removeStageListener(m_move_listener);
        m_move_listener = 0;
    }
    if (m_frame_handler) {
        m_context.scope().removeFrameHandler(m_frame_handler);
        m_frame_handler = 0;
    }
}

void DetailPage::wheelScroll(const Event& e) {
    const int last = m_isi->maxScrollV();
    if (last <= 1)
        return;
    // Rolling the wheel away from the student goes towards the top.
    m_isi->setScrollV(m_isi->scrollV() - e.delta);
    // The line is read back from the field, so the thumb follows what the field accepted rather
    // than the line asked for.
    m_thumb->setY(thumbForLine(m_isi->scrollV(), last, m_scroll_area));
}

// ---- the cover -----------------------------------------------------------------------------

void DetailPage::loadCover() {
    const std::string path = coverPath(m_detail);
    trace("DETAIL COVER: ", path);
    m_cover->removeChildren();
    m_cover_holder = std::make_shared<PictureHolder>();
    m_cover->addChild(m_cover_holder);
    // A raw pointer, so that the callback does not own the holder it is handed to.
    PictureHolder* holder = m_cover_holder.get();
    holder->load(m_context.serverPictures(), path, {}, [holder](PictureHolder::Outcome outcome, const std::string& detail) {
        if (outcome != PictureHolder::Outcome::Loaded) {
            trace("Cover detail gagal dimuat: ", detail);
            return;
        }
        const float w = holder->pictureWidth(), h = holder->pictureHeight();
        if (w <= 0 || h <= 0)
            return;
        const Fit fit = fitInBox(w, h, COVER_BOX, COVER_BOX); // may grow a small picture
        // Scale and offsets apply to the holder, inside a container already placed at the frame's
        // corner, so they are relative to the box.
        holder->setScale(fit.scale);
        holder->setX(fit.x);
        holder->setY(fit.y);
    });
}

// Ends an unfinished drag before the release listener goes, as nothing would stop it afterwards.
void DetailPage::cleanup() {
    m_listeners.clearAll();
    stopScroll();
    if (m_release_listener) {
        m_context.scope().removeStageListener(m_release_listener);
        m_release_listener = 0;
    }
    if (m_cover_holder)
        m_cover_holder->unload();
}

} // namespace velunta::lkpd
