/*
 * Keeps the latest picture a player has handed over and draws it through a single texture. The
 * setters and showFrame() only store state and call invalidate(), and return early when nothing
 * changes; the pixels go to the texture in render(), when the picture's id differs from the one
 * last uploaded.
 */
#include "platform/video/VideoDisplay.h"

#include <SDL.h>

#include "platform/display/RenderContext.h"

namespace velunta {

VideoDisplay::VideoDisplay(float width, float height) : m_width(width), m_height(height) {}

VideoDisplay::~VideoDisplay() = default;

void VideoDisplay::setDisplaySize(float width, float height) {
    if (width == m_width && height == m_height)
        return;
    m_width = width;
    m_height = height;
    invalidate();
}

void VideoDisplay::setSmoothing(bool smoothing) {
    if (smoothing == m_smoothing)
        return;
    m_smoothing = smoothing;
    invalidate();
}

void VideoDisplay::showFrame(VideoFramePtr frame) {
    if (frame == m_frame)
        return;
    m_frame = std::move(frame);
    invalidate();
}

void VideoDisplay::clear() {
    if (!m_frame)
        return;
    // The texture stays, so a later picture of the same size can be written into it.
    m_frame.reset();
    m_uploaded_id = 0;
    invalidate();
}

void VideoDisplay::render(RenderContext& ctx, const Matrix& world, float alpha) {
    const VideoFrame* f = m_frame.get();
    // A picture whose buffer is too short for its size is not drawn: 640x360 needs a stride of at
    // least 2560 and, at that stride, 921600 bytes.
    if (!f || f->width <= 0 || f->height <= 0 || f->stride < f->width * 4 ||
        f->pixels.size() < size_t(f->stride) * size_t(f->height))
        return;
    SDL_Texture* tex = m_texture.get(ctx);
    if (tex && (m_texture_width != f->width || m_texture_height != f->height)) {
        m_texture.reset();
        tex = nullptr;
    }
    if (!tex) {
        // Made through the context, so that it blends as every other texture does (the pixels are
        // opaque, so straight and premultiplied alpha are the same).
        tex = ctx.uploadPremultiplied(f->pixels.data(), f->width, f->height, f->stride);
        if (!tex)
            return;
        m_texture.set(ctx, tex);
        m_texture_width = f->width;
        m_texture_height = f->height;
        m_uploaded_id = f->id;
    } else if (m_uploaded_id != f->id) {
        // When the update fails, a new texture takes its place. The stored size still holds, since
        // it was compared above.
        if (!ctx.updatePremultiplied(tex, f->pixels.data(), f->width, f->height, f->stride)) {
            tex = ctx.uploadPremultiplied(f->pixels.data(), f->width, f->height, f->stride);
            m_texture.set(ctx, tex);
            if (!tex)
                return;
        }
        m_uploaded_id = f->id;
    }
    ctx.drawTexture(tex, contentBounds(), world, alpha, m_smoothing);
}

} // namespace velunta
