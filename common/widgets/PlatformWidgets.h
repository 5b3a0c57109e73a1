#pragma once
#include <memory>
#include <string>

#include "common/widgets/Widgets.h"

namespace velunta {

class ImageLoader;

// The shell's drawing and pictures on the platform: vector shapes (with a drop shadow for
// shadowed panels), text fields in the sans font and bitmaps from the image loader. Drawn items
// Texts, arrows and pictures take no pointer input; rectangles and panels do, so a dimming or a
// box is a target; the containers the screens put them in decide what a click means.
class PlatformShellToolkit final : public ShellToolkit {
public:
    static constexpr float SHADOW_DISTANCE = 4;
    static constexpr float SHADOW_ANGLE = 90;
    static constexpr float SHADOW_BLUR = 10;

    // images: the run's picture loader (content-store paths).
    explicit PlatformShellToolkit(ImageLoader& images) : m_images(images) {}

    DisplayObjectPtr makeRect(float width, float height, uint32_t colour, float alpha) override;
    DisplayObjectPtr makePanel(const PanelStyle& style) override;
    DisplayObjectPtr makeArrow(float size, uint32_t colour) override;
    ShellTextPtr makeText(const TextSpec& spec) override;
    DisplayObjectPtr makePicture(PicturePtr picture) override;
    std::shared_ptr<Closeable> loadPicture(const std::string& relativePath, PictureLoaded loaded,
                                           PictureFailed failed) override;

private:
    ImageLoader& m_images;
};

} // namespace velunta
