#include "platform/render/Renderer.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <atomic>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"

namespace velunta {

namespace {

// Epochs are unique across every renderer of the process, so that a texture made by one renderer is
// never taken for one of another.
std::atomic<uint64_t> g_next_epoch { 1 };

constexpr int MAX_FILTER_RASTER = 4096;
// A kept raster's margin is a multiple of this, so that a glow whose blur grows by small steps
// finds room in it.
constexpr int SOURCE_MARGIN_STEP = 32;

SDL_BlendMode premultipliedBlendMode() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD);
}

} // namespace

std::unique_ptr<Renderer> Renderer::create(SDL_Renderer* renderer, std::string& error) {
    std::unique_ptr<Renderer> r(new Renderer());
    if (!r->setUp(renderer, error))
        return nullptr;
    return r;
}

Renderer::~Renderer() {
    m_filter_cache.clear();
    releaseTargets();
}

void Renderer::releaseTargets() {
    dropHeldPicture();
    if (m_stage_target && m_renderer)
        SDL_DestroyTexture(m_stage_target);
    m_stage_target = nullptr;
}

void Renderer::holdLastPicture() {
    m_holding = true;
    if (!m_drew_once || m_held_picture)
        return;
    m_held_picture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, Stage::WIDTH,
                                       Stage::HEIGHT);
    if (!m_held_picture) {
        trace("HELD PICTURE FAILED: ", SDL_GetError());
        return;
    }
    SDL_SetTextureBlendMode(m_held_picture, SDL_BLENDMODE_NONE);
    SDL_SetRenderTarget(m_renderer, m_held_picture);
    SDL_RenderCopy(m_renderer, m_stage_target, nullptr, nullptr);
    ++m_draw_calls;
    trace("LAST PICTURE HELD");
}

void Renderer::dropHeldPicture() {
    if (m_held_picture && m_renderer)
        SDL_DestroyTexture(m_held_picture);
    if (m_held_picture)
        trace("LAST PICTURE RELEASED");
    m_held_picture = nullptr;
    m_holding = false;
}

bool Renderer::setUp(SDL_Renderer* renderer, std::string& error) {
    if (!renderer) {
        error = "no renderer to draw with";
        return false;
    }
    m_renderer = renderer;
    m_stage_target = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, Stage::WIDTH,
                                       Stage::HEIGHT);
    if (!m_stage_target) {
        error = std::string("cannot create the stage render target: ") + SDL_GetError();
        return false;
    }
    SDL_SetTextureBlendMode(m_stage_target, SDL_BLENDMODE_NONE);
    // Does this renderer take the premultiplied blend mode?
    SDL_BlendMode pm = premultipliedBlendMode();
    SDL_Texture* probe = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    m_premultiplied = probe && SDL_SetTextureBlendMode(probe, pm) == 0;
    if (probe)
        SDL_DestroyTexture(probe);
    m_blend = m_premultiplied ? static_cast<int>(pm) : static_cast<int>(SDL_BLENDMODE_BLEND);
    m_epoch = g_next_epoch.fetch_add(1);
    m_life = std::make_shared<int>(0);
    m_force = true;
    m_drew_once = false; // a new stage target holds nothing yet
    SDL_RendererInfo info {};
    SDL_GetRendererInfo(renderer, &info);
    trace("RENDERER READY: ", std::string(info.name ? info.name : "?") +
                                  (m_premultiplied ? " premultiplied" : " straight alpha"));
    return true;
}

void Renderer::detach() {
    m_filter_cache.clear();
    releaseTargets();
    m_life.reset(); // textures cached elsewhere now go with the old renderer
    m_renderer = nullptr;
}

bool Renderer::attach(SDL_Renderer* renderer, std::string& error) {
    if (m_renderer)
        detach();
    return setUp(renderer, error);
}

SDL_Texture* Renderer::uploadPremultiplied(const void* pixels, int width, int height, int stride) {
    if (!pixels || width <= 0 || height <= 0)
        return nullptr;
    SDL_Texture* tex = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!tex) {
        trace("TEXTURE CREATE FAILED: ", SDL_GetError());
        return nullptr;
    }
    ++m_uploads;
    SDL_SetTextureBlendMode(tex, static_cast<SDL_BlendMode>(m_blend));
    if (m_premultiplied) {
        SDL_UpdateTexture(tex, nullptr, pixels, stride);
        return tex;
    }
    // Straight alpha for the ordinary blend.
    m_scratch.resize(static_cast<size_t>(width) * height);
    const auto* src = static_cast<const uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
        uint32_t* out = m_scratch.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < width; ++x) {
            uint32_t p = row[x], a = p >> 24;
            if (a == 255 || a == 0) {
                out[x] = a ? p : 0;
                continue;
            }
            auto un = [&](int shift) { return std::min<uint32_t>(255, (((p >> shift) & 0xFF) * 255 + a / 2) / a); };
            out[x] = a << 24 | un(16) << 16 | un(8) << 8 | un(0);
        }
    }
    SDL_UpdateTexture(tex, nullptr, m_scratch.data(), width * 4);
    return tex;
}

void Renderer::drawTexture(SDL_Texture* tex, const Rect& dest, const Matrix& world, float alpha, bool smooth) {
    if (!tex || dest.isEmpty())
        return;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha <= 0)
        return;
    auto a8 = static_cast<Uint8>(std::lround(alpha * 255));
    // Premultiplied: every channel scales with alpha. Straight: alpha alone.
    SDL_Color c = m_premultiplied ? SDL_Color { a8, a8, a8, a8 } : SDL_Color { 255, 255, 255, a8 };
    Point p[4] = { world.apply({ dest.x, dest.y }), world.apply({ dest.right(), dest.y }),
                   world.apply({ dest.right(), dest.bottom() }), world.apply({ dest.x, dest.bottom() }) };
    const float uv[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = SDL_Vertex { SDL_FPoint { p[i].x, p[i].y }, c, SDL_FPoint { uv[i][0], uv[i][1] } };
    static const int INDICES[6] = { 0, 1, 2, 0, 2, 3 };
    SDL_SetTextureScaleMode(tex, smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderGeometry(m_renderer, tex, v, 4, INDICES, 6);
    ++m_draw_calls;
}

FilterRaster Renderer::rasterOf(DisplayObject& obj, int margin) {
    FilterRaster out;
    Rect b = obj.contentBounds();
    if (b.isEmpty())
        return out;
    int ox = static_cast<int>(std::floor(b.x)) - margin, oy = static_cast<int>(std::floor(b.y)) - margin;
    int w = static_cast<int>(std::ceil(b.right())) + margin - ox, h = static_cast<int>(std::ceil(b.bottom())) + margin - oy;
    if (w <= 0 || h <= 0 || w > MAX_FILTER_RASTER || h > MAX_FILTER_RASTER)
        return out;
    SDL_Texture* target = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!target) {
        trace("FILTER TARGET FAILED: ", SDL_GetError());
        return out;
    }
    SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
    SDL_SetRenderTarget(m_renderer, target);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 0);
    SDL_RenderClear(m_renderer);
    ++m_draw_calls;
    // Drawn with either blend onto clear pixels, the target ends up premultiplied.
    obj.render(*this, Matrix::translation(static_cast<float>(-ox), static_cast<float>(-oy)), 1.0f);
    out.pixels.resize(static_cast<size_t>(w) * h);
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.pixels.data(), w * 4) == 0) {
        out.width = w;
        out.height = h;
        out.x = static_cast<float>(ox);
        out.y = static_cast<float>(oy);
    } else {
        trace("FILTER READ FAILED: ", SDL_GetError());
        out.pixels.clear();
    }
    SDL_SetRenderTarget(m_renderer, previous);
    SDL_DestroyTexture(target);
    return out;
}

void Renderer::drawWithFilters(DisplayObject& obj, const Matrix& world, float alpha) {
    auto& slot = m_filter_cache[&obj];
    if (!slot)
        slot = std::make_unique<FilterEntry>();
    FilterEntry& e = *slot;
    auto self = obj.weak_from_this().lock();
    std::vector<float> sig;
    int margin = 0;
    for (auto& f : obj.filters()) {
        if (!f)
            continue;
        auto s = f->signature();
        sig.insert(sig.end(), s.begin(), s.end());
        margin = std::max(margin, f->margin());
    }
    const bool sameContent = e.object.lock() == self && self && e.version == obj.contentVersion() && e.epoch == m_epoch;
    if (!sameContent || e.signature != sig) {
        // Only the filter changed (a pulsing glow): the object's own raster, kept from the last
        // time, serves again when it has room for the new margin.
        const bool reuse = sameContent && !e.source.isEmpty() && e.sourceMargin >= margin;
        FilterRaster src;
        if (reuse) {
            src = std::move(e.source);
        } else {
            // Over the same content, the filter is changing: room for it to grow as it goes.
            const int room = sameContent ? (margin + SOURCE_MARGIN_STEP - 1) / SOURCE_MARGIN_STEP * SOURCE_MARGIN_STEP
                                         : margin;
            ++m_source_rasters;
            src = rasterOf(obj, room);
            margin = room;
            trace("FILTER RASTER: ", obj.name().empty() ? obj.className() : obj.name());
        }
        e.layers.clear();
        e.object = self;
        e.version = obj.contentVersion();
        e.epoch = m_epoch;
        e.signature = sig;
        ++m_filter_rasters;
        if (!src.isEmpty()) {
            for (auto& f : obj.filters()) {
                if (!f)
                    continue;
                FilterRaster r = f->apply(src);
                if (r.isEmpty())
                    continue;
                FilterEntry::Layer layer;
                layer.texture = std::make_unique<CachedTexture>();
                layer.texture->set(*this, uploadPremultiplied(r.pixels.data(), r.width, r.height, r.width * 4));
                layer.dest = { r.x, r.y, static_cast<float>(r.width), static_cast<float>(r.height) };
                layer.above = r.above;
                e.layers.push_back(std::move(layer));
            }
        }
        // An object whose filter has changed over the same content is likely to change it again:
        // it keeps its raster. Any other keeps none (most filtered objects never change theirs).
        if (sameContent) {
            if (!reuse)
                e.sourceMargin = margin;
            e.source = std::move(src);
        } else {
            e.source = FilterRaster {};
            e.sourceMargin = 0;
        }
    }
    e.used = true;
    for (auto& l : e.layers)
        if (!l.above)
            drawTexture(l.texture->get(*this), l.dest, world, alpha);
    obj.render(*this, world, alpha);
    for (auto& l : e.layers)
        if (l.above)
            drawTexture(l.texture->get(*this), l.dest, world, alpha);
}

bool Renderer::renderFrame(Stage& stage) {
    // A new output size (a window that became full-screen, was resized or restored) draws again
    // even when no event said so.
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(m_renderer, &ow, &oh);
    if (m_output_w > 0 && (ow != m_output_w || oh != m_output_h))
        redrawAfterResize();
    const bool holdChanged = stage.lastPictureHeld() != m_holding;
    const bool again = m_redraws_left > 0;
    if (!m_force && !again && !holdChanged && DisplayObject::displayGeneration() == m_last_generation) {
        m_draw_calls = 0;
        return false;
    }
    m_draw_calls = 0;
    m_force = false;
    if (again)
        --m_redraws_left;
    m_output_w = ow;
    m_output_h = oh;
    if (holdChanged) {
        if (stage.lastPictureHeld())
            holdLastPicture();
        else
            dropHeldPicture();
    }
    for (auto& [obj, e] : m_filter_cache)
        e->used = false;

    SDL_SetRenderTarget(m_renderer, m_stage_target);
    SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
    if (m_held_picture) {
        SDL_RenderCopy(m_renderer, m_held_picture, nullptr, nullptr);
    } else {
        SDL_SetRenderDrawColor(m_renderer, (m_background >> 16) & 0xFF, (m_background >> 8) & 0xFF,
                               m_background & 0xFF, 255);
        SDL_RenderClear(m_renderer);
    }
    ++m_draw_calls;
    if (stage.visible() && stage.alpha() > 0)
        stage.render(*this, stage.localMatrix(), stage.alpha());

    // Stretch the stage over the whole output, width and height scaled apart.
    SDL_SetRenderTarget(m_renderer, nullptr);
    SDL_SetTextureScaleMode(m_stage_target, (ow == Stage::WIDTH && oh == Stage::HEIGHT) ? SDL_ScaleModeNearest
                                                                                           : SDL_ScaleModeLinear);
    SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
    SDL_RenderClear(m_renderer);
    SDL_RenderCopy(m_renderer, m_stage_target, nullptr, nullptr);
    SDL_RenderPresent(m_renderer);
    m_draw_calls += 3;

    std::erase_if(m_filter_cache, [](const auto& kv) { return !kv.second->used; });
    // Anything the drawing itself changed (a lazily laid-out text) counts as drawn.
    m_last_generation = DisplayObject::displayGeneration();
    m_drew_once = true;
    return true;
}

bool Renderer::readStagePixels(std::vector<uint32_t>& out, std::string& error) {
    if (!m_drew_once) {
        error = "nothing has been drawn yet";
        return false;
    }
    out.assign(static_cast<size_t>(Stage::WIDTH) * Stage::HEIGHT, 0);
    SDL_Texture* previous = SDL_GetRenderTarget(m_renderer);
    SDL_SetRenderTarget(m_renderer, m_stage_target);
    int rc = SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.data(), Stage::WIDTH * 4);
    SDL_SetRenderTarget(m_renderer, previous);
    if (rc != 0) {
        error = std::string("cannot read the stage pixels: ") + SDL_GetError();
        return false;
    }
    return true;
}

bool Renderer::screenshot(const std::string& pngPath, std::string& error) {
    std::vector<uint32_t> px;
    if (!readStagePixels(px, error))
        return false;
    for (auto& p : px)
        p |= 0xFF000000u; // the stage is opaque
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), Stage::WIDTH, Stage::HEIGHT, 32, Stage::WIDTH * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = std::string("cannot make the screenshot surface: ") + SDL_GetError();
        return false;
    }
    int rc = IMG_SavePNG(s, pngPath.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        error = "cannot write " + pngPath + ": " + IMG_GetError();
        return false;
    }
    trace("SCREENSHOT: ", pngPath);
    return true;
}

} // namespace velunta
