#pragma once
#include <cstdint>
#include <memory>

#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/display/CachedTexture.h"
#include "platform/video/VideoFrame.h"

namespace velunta {

// Shows a video player's picture on the display tree: a fixed-size rectangle (its top left at the
// object's origin) over which each picture is stretched. The picture is uploaded into one texture
// once per picture shown, not once per frame drawn. Draws nothing until a player shows a picture.
class VideoDisplay : public DisplayObject {
  public:
    VideoDisplay(float width = Stage::WIDTH, float height = Stage::HEIGHT);
    ~VideoDisplay() override;

    float displayWidth() const { return m_width; }
    float displayHeight() const { return m_height; }
    void setDisplaySize(float width, float height);
    // Linear filtering when the picture is stretched (otherwise nearest pixel).
    bool smoothing() const { return m_smoothing; }
    void setSmoothing(bool smoothing);

    // The player's side.
    void showFrame(VideoFramePtr frame);
    void clear();
    const VideoFramePtr& frame() const { return m_frame; }

    Rect contentBounds() const override { return {0, 0, m_width, m_height}; }
    void render(RenderContext& ctx, const Matrix& world, float alpha) override;
    const char* className() const override { return "VideoDisplay"; }

  private:
    float m_width;
    float m_height;
    bool m_smoothing{false};
    VideoFramePtr m_frame;
    CachedTexture m_texture;
    int m_texture_width{0};
    int m_texture_height{0};
    uint64_t m_uploaded_id{0};
};

using VideoDisplayPtr = std::shared_ptr<VideoDisplay>;

} // namespace velunta
