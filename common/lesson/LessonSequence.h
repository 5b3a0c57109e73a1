#pragma once
#include <functional>
#include <memory>
#include <string>

#include "common/ExitEvents.h"
#include "common/lesson/LessonPage.h"
#include "common/lesson/LessonPageSpec.h"
#include "platform/core/Closeable.h"
#include "platform/timeline/Clip.h"

namespace velunta {

class ModuleContext;

// A lesson module as its table: how many pages, each page's table, the continue and back buttons
// placed over some pages, the exit events that end the lesson and the trace lines that go with them.
struct LessonPlan {
    std::string name; // the top-level object's name ("pengertian")
    int pageCount { 0 };
    std::function<LessonPageSpec(int n)> page; // the table of page n (1 to pageCount)

    struct PageButton {
        std::string name;    // the instance name; empty: the lesson has none
        CardBox box;         // where it sits, its width and height
        int firstPage { 1 }; // placed on the timeline from this page
        int lastPage { 0 };  // to this one (0: the last page)
    };
    using ContinueButton = PageButton;
    PageButton continueButton; // a right-pointing arrow: the page's continue button
    PageButton backButton;     // a left-pointing arrow: back to the page before

    ExitEvent exitAtEnd { ExitEvent::PageMateriMenu }; // once the last page has faded out
    ExitEvent exitByContinue { ExitEvent::Materi };    // the continue button on the last page
    std::string pageTrace;                             // written with the page number as each page is built
    std::string traceAtEnd;                            // written before exitAtEnd
    std::string traceByContinue;                       // written before exitByContinue
};

// The lesson on a timeline of one frame per page (the module's top-level object), which stops on
// each frame. Frame N's script builds page N from its table; each page ends by its own rule (or
// its continue button) and the lesson goes to the next frame, or by its back button to the frame
// before. The last page ends the lesson with an exit event sent as the module's last act. The
// buttons lie above every page.
class LessonSequence final : public Closeable {
public:
    // The timeline goes into the context's root.
    LessonSequence(ModuleContext& context, LessonPlan plan);
    ~LessonSequence() override;

    // Enters frame 1.
    void start();
    // Enters `frame` (1 to the page count) and runs its script once.
    void gotoAndStop(int frame);
    int currentFrame() const { return m_clip->currentFrame(); }
    // The top-level object: the timeline, which holds the pages and the continue button.
    Clip& top() const { return *m_clip; }
    const LessonPlan& plan() const { return m_plan; }

    LessonPage* page() const { return m_page.get(); }
    // The current page's add-on as the type its table names, or null.
    template <class T>
    T* addOn() const {
        return m_page ? m_page->addOn<T>() : nullptr;
    }
    // The continue (back) button while the timeline is on a frame that has it, else null.
    DisplayObject* continueButton() const;
    DisplayObject* backButton() const;
    // An exit event has been sent; the lesson does nothing more.
    bool hasEnded() const { return m_ended; }

    // The module is being unloaded: everything stops, no page script or exit event follows.
    void close() override;

private:
    void buildPage(int n);
    void pageFinished(int n, LessonPage::Finish how);

    ModuleContext& m_context;
    LessonPlan m_plan;
    ClipPtr m_clip;
    std::shared_ptr<LessonPage> m_page;
    bool m_closed { false };
    bool m_ended { false };
};

// The whole entry of a lesson module: its lesson on the context, owned by the module's scope,
// started at page 1.
void startLesson(ModuleContext& context, LessonPlan plan);

} // namespace velunta
