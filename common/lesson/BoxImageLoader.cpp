/*
 * Loads a picture into a holder that is already on its layer and finishes the layout in a
 * completion callback. That callback carries its own copies of the live check, message and box, so
 * it does not need the loader.
 */
#include "common/lesson/BoxImageLoader.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace velunta {

BoxImageLoader::BoxImageLoader(PictureSource& source, std::function<bool()> isLive, std::string failurePrefix)
    : m_source(source), m_is_live(std::move(isLive)), m_failure_prefix(std::move(failurePrefix)) {}

float BoxImageLoader::fitScale(float w, float h, float boxWidth, float boxHeight) {
    if (w <= 0 || h <= 0)
        return 1;
    // The smaller ratio keeps both sides inside: 400 x 200 in a 1200 x 120 box gives min(3, 0.6) =
    // 0.6, so 240 x 120.
    return std::min(boxWidth / w, boxHeight / h);
}

PictureHolderPtr BoxImageLoader::load(Container& layer, const std::string& path, const Box& box, Loaded loaded) {
    auto holder = std::make_shared<PictureHolder>();
    holder->setAlpha(0);
    holder->setVisible(false);
    layer.addChild(holder);
    PictureHolder* h = holder.get();
    // The holder never calls back once it is unloaded or gone; the loader itself may be gone by then.
    auto settled = [isLive = m_is_live, failure = m_failure_prefix + path, h, box, loaded](
                       PictureHolder::Outcome outcome, const std::string& detail) {
        if (outcome == PictureHolder::Outcome::StartFailed) {
            trace(detail);
            return;
        }
        if (outcome != PictureHolder::Outcome::Loaded) {
            trace(failure);
            return;
        }
        // Checked after the failure branches, so failures are logged even for a page no longer
        // live. An empty isLive counts as live.
        if (isLive && !isLive())
            return;
        const float s = fitScale(h->pictureWidth(), h->pictureHeight(), box.width, box.height);
        h->setScaleX(s);
        h->setScaleY(s);
        if (box.place) {
            h->setX(box.x);
            h->setY(box.y);
        }
        h->setVisible(true);
        if (loaded)
            loaded(*h);
    };
    holder->load(m_source, path, {}, std::move(settled));
    return holder;
}

} // namespace velunta
