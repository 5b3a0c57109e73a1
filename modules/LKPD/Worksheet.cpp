/*
 * Runs the worksheet as a three-frame clip whose frame scripts start the pages. The pages exist
 * from construction, but their views are asked for through the timeline that clip() builds on
 * first use. After that moveTo is the way between frames, and close ends all of it by one flag
 * that the scripts and moveTo test.
 */
#include "modules/LKPD/Worksheet.h"

#include "common/module/ModuleContext.h"
#include "modules/LKPD/DetailPage.h"
#include "modules/LKPD/FormPage.h"
#include "modules/LKPD/GalleryPage.h"
#include "platform/core/Log.h"
#include "platform/timeline/TimelineBuilder.h"

namespace velunta::lkpd {

Worksheet::Worksheet(ModuleContext& context)
    : m_context(context), m_form(std::make_unique<FormPage>(context, *this)),
      m_gallery(std::make_unique<GalleryPage>(context, *this)), m_detail(std::make_unique<DetailPage>(context, *this)) {}

// The clip is shared and its lambdas hold `this`, so it is closed before the pages go.
Worksheet::~Worksheet() { close(); }

ClipPtr Worksheet::clip() {
    if (m_clip)
        return m_clip;
    TimelineBuilder b(3);
    b.place("formLKPD", FORM, FORM, [this] { return m_form->view(); });
    b.place("galeriLKPD", GALLERY, GALLERY, [this] { return m_gallery->view(); });
    b.place("detailLKPD", DETAIL, DETAIL, [this] { return m_detail->view(); });
    b.script(FORM, [this](Clip& c) {
        c.stop();
        if (!m_closed)
            m_form->setup();
    });
    b.script(GALLERY, [this](Clip& c) {
        c.stop();
        if (!m_closed)
            m_gallery->setup();
    });
    b.script(DETAIL, [this](Clip& c) {
        c.stop();
        if (!m_closed)
            m_detail->setup();
    });
    m_clip = std::make_shared<Clip>(b.build());
    m_clip->setName("mcLKPD");
    m_clip->stop();
    return m_clip;
}

void Worksheet::cleanupFrame(int frame) {
    switch (frame) {
    case FORM: m_form->cleanup(); break;
    case GALLERY: m_gallery->cleanup(); break;
    case DETAIL: m_detail->cleanup(); break;
    default: break;
    }
}

void Worksheet::moveTo(Frame frame) {
    if (m_closed || !m_clip)
        return;
    // Clean-up comes first, because the jump already runs the next page's set-up.
    cleanupFrame(m_clip->currentFrame());
    m_clip->gotoAndStop(frame);
}

void Worksheet::close() {
    if (m_closed)
        return;
    // Set before the clip closes, so a script running from here on skips its set-up.
    m_closed = true;
    if (m_clip)
        m_clip->close();
}

} // namespace velunta::lkpd
