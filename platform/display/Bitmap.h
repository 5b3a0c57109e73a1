#pragma once
#include <memory>
#include <string>

#include "platform/display/CachedTexture.h"
#include "platform/display/DisplayObject.h"
#include "platform/image/Picture.h"

namespace velunta {

// A decoded picture on the display tree, its top left corner at the object's origin. The texture
// is made on the first draw and kept until the picture changes or the renderer is recreated.
class Bitmap : public DisplayObject {
public:
    Bitmap() = default;
    explicit Bitmap(PicturePtr picture, bool smoothing = false);

    const PicturePtr& picture() const { return m_picture; }
    void setPicture(PicturePtr picture);
    // Linear filtering when scaled or rotated (otherwise nearest pixel).
    bool smoothing() const { return m_smoothing; }
    void setSmoothing(bool smoothing);

    // The content path the picture was loaded from (empty for a picture made in code).
    std::string sourcePath() const { return m_picture ? m_picture->sourcePath : std::string(); }
    std::string contentPath() const override { return sourcePath(); }

    Rect contentBounds() const override;
    void render(RenderContext& ctx, const Matrix& world, float alpha) override;
    const char* className() const override { return "Bitmap"; }

private:
    PicturePtr m_picture;
    bool m_smoothing { false };
    CachedTexture m_texture;
    bool m_upload_failed { false };
};

using BitmapPtr = std::shared_ptr<Bitmap>;

} // namespace velunta
