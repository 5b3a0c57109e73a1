#pragma once
#include <functional>
#include <string>

#include "common/widgets/PictureHolder.h"

namespace velunta {

class PictureSource;

// Puts one content picture on a page with one call: the holder comes back at once, hidden at
// alpha 0 on top of its layer (so a page's pictures stack in the order of the calls, whichever
// loads first); once loaded it is fitted into its box by one uniform scale (the smaller of the two
// ratios, on the holder itself; a picture of no width or height keeps scale 1), placed with its
// top-left corner at the box's and made visible, its alpha left at 0 for the page to raise. Pages
// that use it count nothing.
//
//   BoxImageLoader load(context, [this] { return m_live; }, "M17 F2 ERROR: ");
//   m_title = load.load(*m_page, "image/materi12/m12_title.png", { 40, 20, 1200, 120 });
class BoxImageLoader {
public:
    struct Box {
        float x { 0 };
        float y { 0 };
        float width { 0 };
        float height { 0 };
        // false: the holder stays where it is (at its layer's origin until the page moves it).
        bool place { true };
    };
    // After the common steps of a load, while the page is live (a variant's own steps).
    using Loaded = std::function<void(PictureHolder& holder)>;

    // `isLive` is the page's live flag: a completion that arrives once it is false does nothing.
    // A failed load logs `failurePrefix` + the path; a load that cannot start logs its message.
    BoxImageLoader(PictureSource& source, std::function<bool()> isLive, std::string failurePrefix);

    PictureHolderPtr load(Container& layer, const std::string& path, const Box& box, Loaded loaded = {});

    // The uniform scale that fits a w x h picture into a box (1 when either side is not positive).
    static float fitScale(float w, float h, float boxWidth, float boxHeight);

private:
    PictureSource& m_source;
    std::function<bool()> m_is_live;
    std::string m_failure_prefix;
};

} // namespace velunta
