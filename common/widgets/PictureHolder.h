#pragma once
#include <functional>
#include <memory>
#include <string>

#include "common/widgets/PictureSource.h"
#include "platform/core/Liveness.h"
#include "platform/display/Container.h"

namespace velunta {

// How a loaded picture is sized inside its holder. The holder keeps its own scale (1 unless its
// owner changes it), so a hover scale on the holder multiplies the picture's size and grows it
// from the holder's top-left corner.
enum class PictureFit {
    Natural,                    // its pixel size
    StretchElseWidthElseHeight, // both sizes given: stretched to them; else the width; else the height
    StretchElseWidth,           // both sizes given: stretched to them; else the width
    WidthOnly,                  // uniform to the width; a height is ignored
    Box,                        // uniform into width x height: the smaller of the two ratios
};

struct PictureSizing {
    PictureFit fit { PictureFit::Natural };
    float width { 0 };  // 0: none
    float height { 0 }; // 0: none
};

// One content picture on the display: the container the picture is loaded into, which is also the
// object that is placed, shown, animated and clicked (the picture inside takes no pointer input of
// its own, so the holder is one target the size of its picture; an empty holder takes none).
class PictureHolder final : public Container {
public:
    enum class Outcome {
        Loaded,      // the picture is in the holder, sized
        Missing,     // not in the content store (for owners that test before they load)
        StartFailed, // the source refused to start the load
        Failed,      // the load failed
    };
    // `detail` is the failure's text.
    using Settled = std::function<void(Outcome outcome, const std::string& detail)>;

    PictureHolder();
    ~PictureHolder() override;

    // Starts loading; a load already running is cancelled and any picture dropped first. `settled`
    // runs once: during this call with StartFailed when the source throws, otherwise in a later
    // turn. It never runs after unload(), another load() or the holder's end.
    void load(PictureSource& source, const std::string& relativePath, PictureSizing sizing, Settled settled);
    // Cancels a running load and drops the picture.
    void unload();
    // Makes the holder visible at full opacity.
    void show();

    bool isLoaded() const { return m_loaded; }
    // Pixel size of the picture (0 before it has loaded).
    float pictureWidth() const { return m_picture_w; }
    float pictureHeight() const { return m_picture_h; }

    // Sizes a picture of natural size w x h by the rule.
    static void sizePicture(DisplayObject& picture, float w, float h, const PictureSizing& sizing);

    const char* className() const override { return "PictureHolder"; }

private:
    std::shared_ptr<Closeable> m_request;
    Liveness m_liveness;
    bool m_loaded { false };
    float m_picture_w { 0 };
    float m_picture_h { 0 };
};

using PictureHolderPtr = std::shared_ptr<PictureHolder>;

} // namespace velunta
