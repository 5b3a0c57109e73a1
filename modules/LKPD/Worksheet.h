#pragma once
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/timeline/Clip.h"

namespace velunta {
class ModuleContext;
}

namespace velunta::lkpd {

class FormPage;
class GalleryPage;
class DetailPage;

// The worksheet clip `mcLKPD`: three frames, each a page of the worksheet with its own objects
// and a set-up script: 1 the form, 2 the works gallery, 3 the work detail. A move between frames
// runs the clean-up of the frame left, then moves the clip there and halts it, which runs that
// frame's set-up. The form's objects are made once, so that what the students typed stays while
// the module is open; the gallery's and the detail's are made afresh at each showing.
class Worksheet {
public:
    enum Frame { FORM = 1, GALLERY = 2, DETAIL = 3 };

    explicit Worksheet(ModuleContext& context);
    ~Worksheet();
    Worksheet(const Worksheet&) = delete;
    Worksheet& operator=(const Worksheet&) = delete;

    // The clip, made on first use (when the worksheet page is shown); it enters frame 1 there.
    ClipPtr clip();
    int frame() const { return m_clip ? m_clip->currentFrame() : 0; }
    void moveTo(Frame frame);

    // The one value a frame hands on: the work chosen in the gallery, which the detail shows and
    // the form's set-up clears.
    nlohmann::json dataDetail;

    FormPage& form() const { return *m_form; }
    GalleryPage& gallery() const { return *m_gallery; }
    DetailPage& detail() const { return *m_detail; }
    ModuleContext& context() const { return m_context; }

    // The module is going: nothing of the worksheet runs again.
    void close();
    bool isClosed() const { return m_closed; }

private:
    void cleanupFrame(int frame);

    ModuleContext& m_context;
    std::unique_ptr<FormPage> m_form;
    std::unique_ptr<GalleryPage> m_gallery;
    std::unique_ptr<DetailPage> m_detail;
    ClipPtr m_clip;
    bool m_closed { false };
};

} // namespace velunta::lkpd
