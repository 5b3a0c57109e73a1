#pragma once
#include <memory>
#include <nlohmann/json.hpp>
#include <vector>

#include "common/widgets/ListenerBook.h"
#include "common/widgets/PictureHolder.h"
#include "platform/display/Container.h"
#include "platform/module/ModuleScope.h"
#include "platform/net/HttpRequest.h"

namespace velunta {
class ModuleContext;
}

namespace velunta::lkpd {

class Worksheet;

// The works gallery, frame 2 of the worksheet clip: the works the server lists, four cards a page
// on the strip `mcpoint`, which the student swipes sideways, with a page dot each in
// `mcDotContainer`. A click on a card opens its detail; `kembaliBtn` leads back to the form. The
// list is asked for anew at every showing, and the gallery opens on its first page.
class GalleryPage {
public:
    // Where the strip stands on the page, and the height of the band it takes presses in.
    static constexpr float STRIP_Y = 118, STRIP_H = 400;

    GalleryPage(ModuleContext& context, Worksheet& sheet);
    ~GalleryPage();

    // The gallery's objects, made afresh at each showing.
    DisplayObjectPtr view();
    void setup();
    void cleanup();

    Container& strip() const { return *m_strip; }
    Container& dots() const { return *m_dots; }
    int pageIndex() const { return m_page_index; }
    int totalPages() const { return m_total_pages; }
    int cardCount() const { return static_cast<int>(m_cards.size()); }
    DisplayObject& card(int i) const { return *m_cards.at(static_cast<size_t>(i)).clip; }
    PictureHolder& cover(int i) const { return *m_cards.at(static_cast<size_t>(i)).cover; }
    bool isDragging() const { return m_dragging; }

private:
    struct Card {
        ContainerPtr clip;
        PictureHolderPtr cover;
        nlohmann::json dataCerita;
    };

    void startGallery();
    void loadList();
    void listLoaded(const HttpResponse& response);
    void makeCard(const nlohmann::json& record, int index);
    void clearCards();
    void dragStart(const Event& e);
    void dragging(const Event& e);
    void dragStop();
    void slideTo(int page);
    void makeDots(int pages);
    void updateDots(int page);
    void openDetail(int index);
    void removeSwipe();

    ModuleContext& m_context;
    Worksheet& m_sheet;
    ContainerPtr m_view;
    ContainerPtr m_strip; // mcpoint
    DisplayObjectPtr m_strip_area;
    ContainerPtr m_dots;  // mcDotContainer
    ContainerPtr m_back;  // kembaliBtn
    ListenerBook m_listeners;
    std::vector<Card> m_cards;
    std::shared_ptr<Closeable> m_list;

    float m_page_width { 1280 };
    float m_start_x { 0 };     // startX
    float m_container_x { 0 }; // containerX
    int m_page_index { 0 };
    int m_total_pages { 0 };
    bool m_dragging { false };
    float m_last_move { 0 };
    ListenerId m_move_listener { 0 };
    ListenerId m_release_listener { 0 };
};

} // namespace velunta::lkpd
