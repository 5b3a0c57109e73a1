#pragma once
#include <memory>

#include "common/lesson/LessonPage.h"
#include "common/module/ModuleServices.h"
#include "modules/pengertian/ItemPopups.h"
#include "modules/pengertian/PengertianPages.h"
#include "modules/pengertian/TwoChoiceCheck.h"
#include "platform/core/Closeable.h"
#include "platform/display/Container.h"
#include "platform/timeline/Clip.h"

namespace velunta::pengertian {

// The definition lesson: eleven narrated pages on an eleven-frame timeline (the module's top-level
// object) that stops on each frame. Frame N's script builds page N from its table; each page ends
// by its own rule (or its continue button) and the lesson goes to the next frame. Page 11 ends the
// lesson with an exit event sent from the top-level object as the module's last act. The
// continue button is placed on the timeline on frames 7 to 11 only, above every page.
class PengertianLesson final : public Closeable {
public:
    static constexpr const char* CONTINUE_BUTTON = "btn_lanjut_pengertian";
    static constexpr const char* EXIT_AT_END = "PAGE_MATERI_MENU";
    static constexpr const char* EXIT_BY_CONTINUE = "VELUNTA_MATERI";
    // Bottom right, below the popup region and clear of the shell's back button and download
    // indicator.
    static constexpr CardBox BUTTON_BOX { 1160, 672, 100, 40 };

    // The timeline goes into `root` (the module's container); the services outlive the lesson.
    PengertianLesson(const LessonServices& services, Container& root);
    ~PengertianLesson() override;

    // Enters frame 1.
    void start();
    // Enters `frame` (1 to 11) and runs its script once.
    void gotoAndStop(int frame);
    int currentFrame() const { return m_clip->currentFrame(); }
    // The top-level object: the timeline, which holds the pages and the continue button.
    Clip& top() const { return *m_clip; }

    LessonPage* page() const { return m_page.get(); }
    // The continue button while the timeline is on frames 7 to 11, else null.
    DisplayObject* continueButton() const;
    ItemPopups* itemPopups() const { return m_items.get(); }
    TwoChoiceCheck* twoChoiceCheck() const { return m_check.get(); }
    // An exit event has been sent; the lesson does nothing more.
    bool hasEnded() const { return m_ended; }

    // The module is being unloaded: everything stops, no page script or exit event follows.
    void close() override;

private:
    void buildPage(int n);
    void pageFinished(int n, LessonPage::Finish how);
    void sendExit(const char* type);

    LessonServices m_services;
    ClipPtr m_clip;
    std::shared_ptr<LessonPage> m_page;
    std::shared_ptr<ItemPopups> m_items;
    std::shared_ptr<TwoChoiceCheck> m_check;
    bool m_closed { false };
    bool m_ended { false };
};

} // namespace velunta::pengertian
