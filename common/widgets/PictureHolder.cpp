/*
 * Loads one picture at a time into a container and sizes it by the chosen rule. A load first
 * unloads, then takes a liveness watch that both notices test, so notices from a superseded load
 * or an ended holder are ignored. State is updated before the owner's callback runs, so the
 * callback can read the size and loaded flag.
 */
#include "common/widgets/PictureHolder.h"

#include <algorithm>
#include <exception>

namespace velunta {

PictureHolder::PictureHolder() { setMouseChildren(false); }

PictureHolder::~PictureHolder() {
    // Ended before the request is closed, so a notice sent by the close finds its watch dead and
    // leaves the half-destroyed holder alone.
    m_liveness.end();
    if (m_request)
        m_request->close();
}

void PictureHolder::load(PictureSource& source, const std::string& relativePath, PictureSizing sizing,
                         Settled settled) {
    unload();
    // Taken after unload(), which renews the liveness; a watch taken earlier would already be
    // dead.
    auto watch = m_liveness.watch();
    try {
        m_request = source.loadPicture(
            relativePath,
            [this, watch, sizing, settled](DisplayObjectPtr picture) {
                if (!watch)
                    return;
                m_request.reset();
                removeChildren();
                if (picture) {
                    // Measured before scaling, so the stored size is the natural one whatever the
                    // sizing does.
                    Rect natural = picture->contentBounds();
                    m_picture_w = natural.width;
                    m_picture_h = natural.height;
                    sizePicture(*picture, m_picture_w, m_picture_h, sizing);
                    addChild(std::move(picture));
                }
                m_loaded = true;
                if (settled)
                    settled(Outcome::Loaded, {});
            },
            [this, watch, settled](const std::string& message) {
                if (!watch)
                    return;
                m_request.reset();
                if (settled)
                    settled(Outcome::Failed, message);
            });
    } catch (const std::exception& e) {
        m_request.reset();
        if (settled)
            settled(Outcome::StartFailed, e.what());
    }
}

void PictureHolder::unload() {
    // Old watches are invalidated before the request is closed, so the old load cannot touch the
    // holder or call its owner.
    m_liveness.renew();
    if (auto request = std::move(m_request))
        request->close();
    removeChildren();
    m_loaded = false;
    m_picture_w = m_picture_h = 0;
}

void PictureHolder::show() {
    setVisible(true);
    setAlpha(1);
}

void PictureHolder::sizePicture(DisplayObject& picture, float w, float h, const PictureSizing& sizing) {
    const float tw = sizing.width, th = sizing.height;
    switch (sizing.fit) {
    case PictureFit::Natural:
        return;
    case PictureFit::Box:
        if (w > 0 && h > 0 && tw > 0 && th > 0)
            picture.setScale(std::min(tw / w, th / h));
        return;
    case PictureFit::WidthOnly:
        if (tw > 0 && w > 0)
            picture.setScale(tw / w);
        return;
    case PictureFit::StretchElseWidth:
    case PictureFit::StretchElseWidthElseHeight:
        break;
    }
    if (tw > 0 && th > 0) {
        // Nothing to stretch from: a picture without pixels stays as it is.
        if (w > 0 && h > 0) {
            // The axes scale separately, so proportions may change: 200 x 100 into 100 x 100 uses
            // 0.5 across and 1 down.
            picture.setScaleX(tw / w);
            picture.setScaleY(th / h);
        }
    } else if (tw > 0 && w > 0) {
        picture.setScale(tw / w);
    } else if (sizing.fit == PictureFit::StretchElseWidthElseHeight && th > 0 && h > 0) {
        // Reached only without a usable width; StretchElseWidth leaves the picture unscaled here.
        picture.setScale(th / h);
    }
}

} // namespace velunta
