/*
 * Draws one picture through a cached texture. Replacing the picture drops the texture and clears
 * the upload failure, so the next render uploads again; a smoothing change needs just a redraw,
 * because the filtering choice goes with the draw call.
 */
#include "platform/display/Bitmap.h"

#include "platform/display/RenderContext.h"

namespace velunta {

Bitmap::Bitmap(PicturePtr picture, bool smoothing) : m_picture(std::move(picture)), m_smoothing(smoothing) {}

void Bitmap::setPicture(PicturePtr picture) {
    if (picture == m_picture)
        return;
    m_picture = std::move(picture);
    m_texture.reset();
    m_upload_failed = false;
    invalidate();
}

void Bitmap::setSmoothing(bool smoothing) {
    if (smoothing == m_smoothing)
        return;
    m_smoothing = smoothing;
    invalidate();
}

Rect Bitmap::contentBounds() const {
    if (!m_picture)
        return {};
    return { 0, 0, static_cast<float>(m_picture->width), static_cast<float>(m_picture->height) };
}

void Bitmap::render(RenderContext& ctx, const Matrix& world, float alpha) {
    // The stride is in bytes at four per pixel: a 10 by 5 picture needs a stride of at least 40
    // and, at that stride, 200 bytes. A shorter buffer would be read past its end.
    if (!m_picture || m_picture->width <= 0 || m_picture->height <= 0 || m_picture->stride < m_picture->width * 4 ||
        m_picture->pixels.size() < static_cast<size_t>(m_picture->stride) * m_picture->height)
        return;
    SDL_Texture* tex = m_texture.get(ctx);
    if (!tex && !m_upload_failed) {
        tex = ctx.uploadPremultiplied(m_picture->pixels.data(), m_picture->width, m_picture->height, m_picture->stride);
        m_upload_failed = !tex; // not retried every frame
        m_texture.set(ctx, tex);
    }
    if (tex)
        ctx.drawTexture(tex, contentBounds(), world, alpha, m_smoothing);
}

} // namespace velunta
