#pragma once
#include <memory>
#include <nlohmann/json.hpp>

#include "common/widgets/ListenerBook.h"
#include "common/widgets/PictureHolder.h"
#include "platform/display/Container.h"
#include "platform/module/ModuleScope.h"
#include "platform/text/TextField.h"

namespace velunta {
class ModuleContext;
}

namespace velunta::lkpd {

class Worksheet;

// The work detail, frame 3 of the worksheet clip: the seven texts of the work chosen in the
// gallery, its cover fitted into 130 x 130, and a scrollbar (`mcScroll` with its thumb `mcThumb`)
// beside a text longer than its box, which the thumb and the wheel scroll line by line.
class DetailPage {
public:
    static constexpr float COVER_BOX = 130;
    static constexpr float TEXT_H = 270, TRACK_H = 270, THUMB_H = 60;

    DetailPage(ModuleContext& context, Worksheet& sheet);
    ~DetailPage();

    DisplayObjectPtr view();
    void setup();
    void cleanup();

    TextField& isi() const { return *m_isi; }
    Container& scrollbar() const { return *m_scroll; }
    DisplayObject& thumb() const { return *m_thumb; }
    PictureHolder& cover() const { return *m_cover_holder; }
    float travel() const { return m_scroll_area; }

private:
    void setupScroll();
    void startScroll(const Event& e);
    void stopScroll();
    void updateScroll();
    void wheelScroll(const Event& e);
    void loadCover();

    ModuleContext& m_context;
    Worksheet& m_sheet;
    nlohmann::json m_detail; // detail
    ContainerPtr m_view;
    TextFieldPtr m_user, m_sekolah, m_kelompok, m_anggota, m_judul, m_isi;
    ContainerPtr m_cover; // mcCover
    PictureHolderPtr m_cover_holder;
    ContainerPtr m_scroll; // mcScroll
    DisplayObjectPtr m_thumb; // mcThumb
    ContainerPtr m_back;
    ListenerBook m_listeners;
    float m_scroll_area { 0 }; // scrollArea: the thumb's travel
    bool m_dragging { false };
    float m_grab { 0 };
    ListenerId m_move_listener { 0 };
    ListenerId m_release_listener { 0 };
    ModuleScope::Id m_frame_handler { 0 };
};

} // namespace velunta::lkpd
