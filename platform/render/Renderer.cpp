/*
 * Draws the display tree onto a 1280 x 720 stage and brings that stage to the output. setUp
 * decides where the stage lives, in a render-target texture or a caller's surface, and which blend
 * mode uploads and draws share. renderFrame has the tree gather its calls through drawTexture,
 * drops the frame when nothing visible changed, and otherwise has drawFrame issue the calls that
 * later ones do not hide. Uploaded textures carry a tag describing their pixels, which both the
 * frame comparison and the drawing read. Filtered objects go through a cache of their filters'
 * results.
 */
#include "platform/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <array>
#include <atomic>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"
#include "platform/image/SdlImageApi.h"

namespace velunta {

namespace {

// Epochs are unique across every renderer of the process, so that a texture made by one renderer is
// never taken for one of another.
std::atomic<uint64_t> g_next_epoch { 1 };

// The longest side a filter's raster may have, in pixels. rasterOf gives an empty raster beyond
// it, and the object is then drawn without its filter layers.
constexpr int MAX_FILTER_RASTER = 4096;
// A kept raster's margin is a multiple of this, so that a glow whose blur grows by small steps
// finds room in it.
constexpr int SOURCE_MARGIN_STEP = 32;

// What a texture's pixels are, kept in the texture's user data with a serial that is new for every
// upload, so that a texture made where an earlier one was freed never passes for it.
enum class TextureKind : uintptr_t { General = 0, Opaque = 1, Uniform = 2, Clear = 3 };
// The unpacked form of a texture's tag. It lets issue() and drawFrame decide how to draw a
// texture, and what it hides, without reading its pixels back.
struct TextureInfo {
    TextureKind kind { TextureKind::General };
    bool solid { false };   // Opaque and all one colour, `rgb`
    uint8_t alpha { 255 };  // Uniform: the one alpha of its pixels
    uint32_t rgb { 0 };
    uint64_t serial { 0 };  // 0: not made here
};
// The tag's layout from the lowest bit: kind in bits 0 and 1, solid in bit 2, alpha in bits 3 to
// 10, RGB in bits 11 to 34, and the serial from bit 35 up. tagTexture and textureInfo must agree
// on it.
constexpr int KIND_BITS = 2, SOLID_BIT = 2, ALPHA_SHIFT = 3, RGB_SHIFT = 11, SERIAL_SHIFT = 35;
std::atomic<uint64_t> g_next_serial { 1 };

uint64_t tagTexture(SDL_Texture* tex, TextureKind kind, uint32_t firstPixel, bool solid) {
    const uint64_t serial = g_next_serial.fetch_add(1);
    const uint64_t tag = serial << SERIAL_SHIFT | uint64_t(firstPixel & 0xFFFFFF) << RGB_SHIFT |
                         uint64_t(firstPixel >> 24) << ALPHA_SHIFT | uint64_t(solid) << SOLID_BIT | uint64_t(kind);
    // The tag itself is stored in the pointer, which is never followed, so there is nothing to
    // free with the texture.
    SDL_SetTextureUserData(tex, reinterpret_cast<void*>(static_cast<uintptr_t>(tag)));
    return serial;
}

// A texture that was never tagged has null user data and reads as General with serial 0, which
// sameAsDrawn takes as changed.
TextureInfo textureInfo(SDL_Texture* tex) {
    const uint64_t tag = reinterpret_cast<uintptr_t>(SDL_GetTextureUserData(tex));
    TextureInfo info;
    info.kind = static_cast<TextureKind>(tag & ((1u << KIND_BITS) - 1));
    info.solid = (tag >> SOLID_BIT) & 1;
    info.alpha = static_cast<uint8_t>(tag >> ALPHA_SHIFT);
    info.rgb = static_cast<uint32_t>(tag >> RGB_SHIFT) & 0xFFFFFF;
    info.serial = tag >> SERIAL_SHIFT;
    return info;
}

// What one pass over a picture finds out; uploadPremultiplied picks the texture's kind from it.
struct PixelSummary {
    bool opaque { true };
    bool uniform { true };
    bool clear { true };
    uint32_t first { 0 };
};

// Needs at least one pixel, which the callers check, as the first is read before the loop.
// `stride` is in bytes. The scan stops after the row that has ruled out all three properties.
PixelSummary summarise(const void* pixels, int width, int height, int stride) {
    PixelSummary s;
    const auto* src = static_cast<const uint8_t*>(pixels);
    s.first = *reinterpret_cast<const uint32_t*>(src);
    for (int y = 0; y < height && (s.opaque || s.uniform || s.clear); ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
        // One AND, OR and XOR per pixel replace three tests: the AND keeps alpha 0xFF only if
        // every pixel of the row has it, the OR keeps alpha 0 only if every pixel has that, and
        // `same` stays 0 only if each equals the first.
        uint32_t all = 0xFFFFFFFFu, any = 0, same = 0;
        for (int x = 0; x < width; ++x) {
            all &= row[x];
            any |= row[x];
            same |= row[x] ^ s.first;
        }
        s.opaque = s.opaque && (all >> 24) == 0xFF;
        s.clear = s.clear && (any >> 24) == 0;
        s.uniform = s.uniform && same == 0;
    }
    return s;
}

// Each premultiplied channel value c under alpha a, as straight alpha: min(255, round(c * 255 / a)),
// looked up at [a * 256 + c] rather than divided for every channel of every pixel. Made by the
// compiler: no start-up work.
constexpr std::array<uint8_t, 256 * 256> makeStraightChannels() {
    std::array<uint8_t, 256 * 256> t {};
    for (uint32_t a = 1; a < 256; ++a)
        for (uint32_t c = 0; c < 256; ++c)
            t[a * 256 + c] = static_cast<uint8_t>(std::min<uint32_t>(255, (c * 255 + a / 2) / a));
    return t;
}
constexpr std::array<uint8_t, 256 * 256> STRAIGHT_CHANNELS = makeStraightChannels();
const std::array<uint8_t, 256 * 256>& straightChannels() { return STRAIGHT_CHANNELS; }

// Premultiplied to straight alpha.
uint32_t unpremultiplied(uint32_t p) {
    const uint32_t a = p >> 24;
    if (a == 0)
        return 0;
    if (a == 255 || (p & 0xFFFFFF) == 0) // opaque, or black (a shadow)
        return p;
    // The row for this alpha. For 0x80400000, alpha is 128 and red 64, giving (64 * 255 + 64) /
    // 128 = 128, so the result is 0x80800000.
    const uint8_t* un = straightChannels().data() + a * 256;
    return a << 24 | uint32_t(un[(p >> 16) & 0xFF]) << 16 | uint32_t(un[(p >> 8) & 0xFF]) << 8 | un[p & 0xFF];
}

// Corners run around the quad in the order drawTexture makes them. `straight` covers no turn, a
// half turn and mirrored quads; `turned` covers quarter turns. The comparison is exact, so a quad
// a hair off the axes only loses the shortcuts.
bool axisAligned(const Point (&c)[4]) {
    const bool straight = c[0].y == c[1].y && c[1].x == c[2].x && c[2].y == c[3].y && c[3].x == c[0].x;
    const bool turned = c[0].x == c[1].x && c[1].y == c[2].y && c[2].x == c[3].x && c[3].y == c[0].y;
    return straight || turned;
}

// The pixels of an axis-aligned quad whose corners lie on whole pixels.
template <class PixelRect>
bool wholePixels(const Point (&c)[4], PixelRect& out) {
    for (const auto& p : c)
        if (p.x != std::floor(p.x) || p.y != std::floor(p.y))
            return false;
    if (!axisAligned(c))
        return false;
    // Corners 0 and 2 are opposite, so their minimum and maximum give the rectangle even when it
    // is mirrored or turned. Corners from (10, 20) to (110, 70) give x 10, y 20, w 100, h 50.
    out.x = static_cast<int>(std::min(c[0].x, c[2].x));
    out.y = static_cast<int>(std::min(c[0].y, c[2].y));
    out.w = static_cast<int>(std::max(c[0].x, c[2].x)) - out.x;
    out.h = static_cast<int>(std::max(c[0].y, c[2].y)) - out.y;
    return out.w > 0 && out.h > 0;
}

// The pixels a quad is sure to cover whatever the rasteriser's rounding: axis-aligned quads only.
template <class PixelRect>
bool innerPixels(const Point (&c)[4], PixelRect& out) {
    // Edges on whole pixels leave no rounding to allow for, so the full rectangle counts.
    if (wholePixels(c, out))
        return true;
    if (!axisAligned(c))
        return false;
    const float l = std::min(c[0].x, c[2].x), r = std::max(c[0].x, c[2].x);
    const float t = std::min(c[0].y, c[2].y), b = std::max(c[0].y, c[2].y);
    constexpr float MARGIN = 2;
    // Rounded inwards, since claiming a pixel the quad leaves open would hide a call that shows
    // there. Edges at 10.5 and 20.5 give x 13 and w 5; a quad too thin to keep any pixel returns
    // false.
    out.x = static_cast<int>(std::ceil(l + MARGIN));
    out.y = static_cast<int>(std::ceil(t + MARGIN));
    out.w = static_cast<int>(std::floor(r - MARGIN)) - out.x;
    out.h = static_cast<int>(std::floor(b - MARGIN)) - out.y;
    return out.w > 0 && out.h > 0;
}

// Every pixel a quad may touch.
template <class PixelRect>
PixelRect outerPixels(const Point (&c)[4]) {
    float l = c[0].x, r = c[0].x, t = c[0].y, b = c[0].y;
    for (const auto& p : c) {
        l = std::min(l, p.x);
        r = std::max(r, p.x);
        t = std::min(t, p.y);
        b = std::max(b, p.y);
    }
    PixelRect out;
    // Rounded outwards with a pixel to spare, the opposite of innerPixels: edges at 10.5 and 20.5
    // give x 9 and w 13. Too small a rectangle here would let drawFrame drop a call that still
    // shows at its rim.
    out.x = static_cast<int>(std::floor(l)) - 1;
    out.y = static_cast<int>(std::floor(t)) - 1;
    out.w = static_cast<int>(std::ceil(r)) + 1 - out.x;
    out.h = static_cast<int>(std::ceil(b)) + 1 - out.y;
    return out;
}

// Shared edges count as inside.
template <class PixelRect>
bool containsRect(const PixelRect& outer, const PixelRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && inner.x + inner.w <= outer.x + outer.w &&
           inner.y + inner.h <= outer.y + outer.h;
}

// The result is source + destination * (1 - source alpha), for colour and alpha alike. The source
// colour is not multiplied again, as it already holds its alpha.
SDL_BlendMode premultipliedBlendMode() {
    return SDL_ComposeCustomBlendMode(SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA, SDL_BLENDOPERATION_ADD,
                                      SDL_BLENDFACTOR_ONE, SDL_BLENDFACTOR_ONE_MINUS_SRC_ALPHA,
                                      SDL_BLENDOPERATION_ADD);
}

} // namespace

// Without a surface the stage becomes a render-target texture, which renderFrame copies to the
// renderer's output.
std::unique_ptr<Renderer> Renderer::create(SDL_Renderer* renderer, std::string& error) {
    return createOverSurface(renderer, nullptr, nullptr, error);
}

// With a stage surface but no window, the picture simply stays in the surface; with a window too,
// presentSurface carries it there. The SDL renderer and the surface stay the caller's: nothing
// here destroys them.
std::unique_ptr<Renderer> Renderer::createOverSurface(SDL_Renderer* renderer, SDL_Surface* stage, SDL_Window* window,
                                                      std::string& error) {
    std::unique_ptr<Renderer> r(new Renderer());
    if (!r->setUp(renderer, error, stage, window))
        return nullptr;
    return r;
}

// The SDL renderer must still exist here, because releaseTargets destroys textures made by it.
Renderer::~Renderer() {
    m_filter_cache.clear();
    releaseTargets();
}

// Needs m_renderer still set: the textures are destroyed only while there is a renderer, and their
// pointers are cleared either way.
void Renderer::releaseTargets() {
    dropHeldPicture();
    SDL_FreeSurface(m_scaled_stage);
    m_scaled_stage = nullptr;
    if (m_stage_target && m_renderer)
        SDL_DestroyTexture(m_stage_target);
    m_stage_target = nullptr;
}

// Copies the stage as last drawn, so that drawFrame can lay it beneath the tree in place of the
// background. It must run before the new frame is drawn over the stage.
void Renderer::holdLastPicture() {
    // Set even when there is nothing to copy or the copy fails, so that renderFrame does not see a
    // changed hold again on every frame.
    m_holding = true;
    if (!m_drew_once || m_held_picture)
        return;
    m_held_picture = SDL_CreateTexture(m_renderer, m_stage_format,
                                       m_stage_target ? SDL_TEXTUREACCESS_TARGET : SDL_TEXTUREACCESS_STATIC,
                                       Stage::WIDTH, Stage::HEIGHT);
    if (!m_held_picture) {
        trace("HELD PICTURE FAILED: ", SDL_GetError());
        return;
    }
    SDL_SetTextureBlendMode(m_held_picture, SDL_BLENDMODE_NONE);
    if (m_stage_target) {
        // The target is left on the held picture; renderFrame sets the stage target again before
        // it draws.
        SDL_SetRenderTarget(m_renderer, m_held_picture);
        SDL_RenderCopy(m_renderer, m_stage_target, nullptr, nullptr);
    } else {
        // SDL may still have draws queued, and the surface's pixels are read directly here, so
        // they have to land first.
        SDL_RenderFlush(m_renderer);
        SDL_UpdateTexture(m_held_picture, nullptr, m_stage_surface->pixels, m_stage_surface->pitch);
    }
    ++m_draw_calls;
    trace("LAST PICTURE HELD");
}

void Renderer::dropHeldPicture() {
    if (m_held_picture && m_renderer)
        SDL_DestroyTexture(m_held_picture);
    if (m_held_picture)
        trace("LAST PICTURE RELEASED");
    m_held_picture = nullptr;
    // Clearing this as well makes the next renderFrame ask for a hold again if the stage still
    // wants one, for instance after a change of renderer.
    m_holding = false;
}

// Used for the first renderer and for each later one. A failure returns before the pool is made,
// and without a pool renderFrame draws nothing and uploadPremultiplied gives null.
bool Renderer::setUp(SDL_Renderer* renderer, std::string& error, SDL_Surface* stage, SDL_Window* window) {
    if (!renderer) {
        error = "no renderer to draw with";
        return false;
    }
    m_renderer = renderer;
    SDL_RendererInfo info {};
    SDL_GetRendererInfo(renderer, &info);
    m_software_output = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (stage) {
        // presentSurface copies rows of four-byte pixels and hands them to the stretcher as
        // uint32_t, so another size or depth would make it read outside the rows.
        if (stage->w != Stage::WIDTH || stage->h != Stage::HEIGHT || stage->format->BytesPerPixel != 4) {
            error = "the stage surface is not 1280 x 720 at 32 bits a pixel";
            return false;
        }
        m_stage_surface = stage;
        m_window = window;
        m_stage_format = stage->format->format;
        SDL_SetSurfaceBlendMode(stage, SDL_BLENDMODE_NONE); // opaque, wherever it is copied
        if (window && !m_stretcher)
            m_stretcher = std::make_unique<Stretcher>();
    } else {
        m_stage_surface = nullptr;
        m_window = nullptr;
        m_stage_format = SDL_PIXELFORMAT_ARGB8888;
        m_stage_target = SDL_CreateTexture(renderer, m_stage_format, SDL_TEXTUREACCESS_TARGET, Stage::WIDTH,
                                           Stage::HEIGHT);
        if (!m_stage_target) {
            error = std::string("cannot create the stage render target: ") + SDL_GetError();
            return false;
        }
        SDL_SetTextureBlendMode(m_stage_target, SDL_BLENDMODE_NONE);
    }
    // Does this renderer take the premultiplied blend mode?
    SDL_BlendMode pm = premultipliedBlendMode();
    SDL_Texture* probe = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 1, 1);
    // The mode is tried on a one-pixel texture because SDL reports an unsupported one only when it
    // is set. If the probe cannot be made, straight alpha is used.
    m_premultiplied = probe && SDL_SetTextureBlendMode(probe, pm) == 0;
    if (probe)
        SDL_DestroyTexture(probe);
    // writeGeneral and the vertex colours in issue() follow the same m_premultiplied. If they
    // disagreed with this mode, translucent colours would be multiplied by their alpha twice or
    // not at all.
    m_blend = m_premultiplied ? static_cast<int>(pm) : static_cast<int>(SDL_BLENDMODE_BLEND);
    // A new epoch makes drawWithFilters reject entries made with an earlier renderer.
    m_epoch = g_next_epoch.fetch_add(1);
    m_pool = std::make_shared<TexturePool>(renderer);
    // The new stage is empty, so the next frame is drawn even if the tree has not changed.
    m_force = true;
    m_drew_once = false; // a new stage target holds nothing yet
    trace("RENDERER READY: ", std::string(info.name ? info.name : "?") +
                                  (m_premultiplied ? " premultiplied" : " straight alpha"));
    return true;
}

// The renderer pointer is cleared last because releaseTargets needs it. Until attach succeeds,
// renderFrame returns false at its test for a pool.
void Renderer::detach() {
    m_filter_cache.clear();
    releaseTargets();
    m_pool.reset(); // textures cached elsewhere now go with the old renderer
    m_renderer = nullptr;
}

bool Renderer::attach(SDL_Renderer* renderer, std::string& error, SDL_Surface* stage, SDL_Window* window) {
    if (m_renderer)
        detach();
    return setUp(renderer, error, stage, window);
}

// Does nothing without a window, as setUp makes a stretcher only for one.
void Renderer::prepareStretch() {
    if (m_stretcher)
        m_stretcher->startHelpers();
}

// Gives the size of whatever the stage ends up on: the renderer's output, the stage surface
// itself, or the window's surface. Both values stay 0 when the window has no surface at the
// moment.
void Renderer::outputSize(int& width, int& height) {
    width = height = 0;
    if (!m_stage_surface) {
        SDL_GetRendererOutputSize(m_renderer, &width, &height);
    } else if (!m_window) {
        width = Stage::WIDTH, height = Stage::HEIGHT;
    } else if (SDL_Surface* out = SDL_GetWindowSurface(m_window)) {
        width = out->w, height = out->h;
    }
}

// Brings the stage surface to the window by the cheapest way that fits: a row copy at equal size,
// else the stretcher, with a conversion by SDL when the pixel layouts differ. Without a window the
// flush is all that is needed.
void Renderer::presentSurface() {
    SDL_RenderFlush(m_renderer); // the frame's drawing lands in the stage surface
    if (!m_window)
        return;
    SDL_Surface* out = SDL_GetWindowSurface(m_window);
    if (!out || out->w <= 0 || out->h <= 0) {
        // A minimised window may have no picture: said once, drawn again when it has one.
        if (!m_window_surface_missing)
            trace("WINDOW SURFACE MISSING: ", out ? "no pixels" : SDL_GetError());
        m_window_surface_missing = true;
        return;
    }
    m_window_surface_missing = false;
    // A window of another pixel layout (16-bit, say) gets the stage stretched at its size in the
    // stage's layout, then converted by SDL.
    SDL_Surface* into = out;
    if (out->format->format != m_stage_surface->format->format) {
        // The in-between surface is kept from frame to frame and made again only when the window's
        // size changes.
        if (!m_scaled_stage || m_scaled_stage->w != out->w || m_scaled_stage->h != out->h) {
            SDL_FreeSurface(m_scaled_stage);
            m_scaled_stage = SDL_CreateRGBSurfaceWithFormat(0, out->w, out->h, 32, m_stage_surface->format->format);
            if (m_scaled_stage)
                SDL_SetSurfaceBlendMode(m_scaled_stage, SDL_BLENDMODE_NONE);
        }
        into = m_scaled_stage;
    }
    if (!into) {
        // Reached when the in-between surface could not be made: SDL then scales and converts in
        // one step.
        SDL_BlitScaled(m_stage_surface, nullptr, out, nullptr);
    } else if (into->w == Stage::WIDTH && into->h == Stage::HEIGHT) {
        // Row by row, because the two surfaces may have different pitches.
        for (int y = 0; y < Stage::HEIGHT; ++y)
            std::memcpy(static_cast<uint8_t*>(into->pixels) + static_cast<size_t>(y) * into->pitch,
                        static_cast<const uint8_t*>(m_stage_surface->pixels) + static_cast<size_t>(y) * m_stage_surface->pitch,
                        Stage::WIDTH * 4);
    } else {
        m_stretcher->stretch({ static_cast<uint32_t*>(m_stage_surface->pixels), Stage::WIDTH, Stage::HEIGHT,
                               static_cast<size_t>(m_stage_surface->pitch) },
                             { static_cast<uint32_t*>(into->pixels), into->w, into->h, static_cast<size_t>(into->pitch) });
    }
    if (into && into != out)
        SDL_BlitSurface(into, nullptr, out, nullptr);
    SDL_UpdateWindowSurface(m_window);
}

// Sorts the picture by its alpha first, as the simpler kinds can be stored without an alpha
// channel and drawn more cheaply. `pixels` are premultiplied ARGB and `stride` is in bytes. Null
// means bad arguments, no pool or no texture.
SDL_Texture* Renderer::uploadPremultiplied(const void* pixels, int width, int height, int stride) {
    if (!pixels || width <= 0 || height <= 0 || !m_pool)
        return nullptr;
    const PixelSummary summary = summarise(pixels, width, height, stride);
    // Clear is tested before Uniform because an all-zero picture is both, and opaque before
    // Uniform so that a picture of one solid colour can be drawn as a fill.
    TextureKind kind = summary.clear ? TextureKind::Clear
                       : summary.opaque ? TextureKind::Opaque
                       : summary.uniform ? TextureKind::Uniform
                                         : TextureKind::General;
    SDL_Texture* tex = nullptr;
    if (kind == TextureKind::Clear) {
        // One unwritten pixel stands for a transparent picture of any size; issue() returns before
        // it would be drawn.
        tex = m_pool->take(SDL_PIXELFORMAT_RGB888, 1, 1);
    } else if (kind != TextureKind::General) {
        tex = m_pool->take(SDL_PIXELFORMAT_RGB888, width, height);
        if (!tex)
            kind = TextureKind::General; // the renderer has no such format: as any other
    }
    if (!tex && kind != TextureKind::Clear)
        tex = m_pool->take(SDL_PIXELFORMAT_ARGB8888, width, height);
    if (!tex) {
        trace("TEXTURE CREATE FAILED: ", SDL_GetError());
        return nullptr;
    }
    ++m_uploads;
    if (kind == TextureKind::Opaque) {
        SDL_UpdateTexture(tex, nullptr, pixels, stride); // the alpha byte is not read
    } else if (kind == TextureKind::Uniform) {
        // The straight colour everywhere; its alpha goes into each draw's.
        m_scratch.assign(static_cast<size_t>(width) * height, unpremultiplied(summary.first) | 0xFF000000u);
        // The scratch rows are packed, so the pitch is width * 4 and not the caller's stride.
        SDL_UpdateTexture(tex, nullptr, m_scratch.data(), width * 4);
    } else if (kind == TextureKind::General) {
        SDL_SetTextureBlendMode(tex, static_cast<SDL_BlendMode>(m_blend));
        writeGeneral(tex, pixels, width, height, stride);
    }
    // Tagged after the kind is final, since a missing format may have turned it into General
    // above.
    const uint64_t serial = tagTexture(tex, kind, summary.first, kind == TextureKind::Opaque && summary.uniform);
    // The recorder gets the caller's pixels under the serial that the frame's calls carry, which
    // is what ties the two together.
    if (m_recorder)
        m_recorder->texturePixels(serial, pixels, width, height, stride);
    return tex;
}

// Rewrites a texture in place when its kind can hold the new pixels. Each false return comes
// before any write, so the old picture and its tag are intact and the caller can upload a new
// texture instead.
bool Renderer::updatePremultiplied(SDL_Texture* tex, const void* pixels, int width, int height, int stride) {
    if (!tex || !pixels || width <= 0 || height <= 0)
        return false;
    int tw = 0, th = 0;
    if (SDL_QueryTexture(tex, nullptr, nullptr, &tw, &th) != 0 || tw != width || th != height)
        return false;
    const TextureInfo info = textureInfo(tex);
    PixelSummary summary;
    if (info.kind == TextureKind::Opaque) {
        summary = summarise(pixels, width, height, stride);
        // This texture was made without an alpha channel, so translucent pixels would lose their
        // alpha.
        if (!summary.opaque)
            return false;
        SDL_UpdateTexture(tex, nullptr, pixels, stride);
    } else if (info.kind == TextureKind::General) {
        // A General texture stays General whatever the new pixels are, as its format does not
        // change; the scan is skipped and it is never marked solid.
        summary.uniform = false;
        writeGeneral(tex, pixels, width, height, stride);
    } else {
        // A Uniform texture has its alpha in the tag and a Clear one has no real pixels, so
        // neither can take a new picture.
        return false;
    }
    // New pixels: a new serial.
    const uint64_t serial =
        tagTexture(tex, info.kind, summary.first, info.kind == TextureKind::Opaque && summary.uniform);
    if (m_recorder)
        m_recorder->texturePixels(serial, pixels, width, height, stride);
    return true;
}

// Stores pixels in the form the chosen blend mode expects: as they come for the premultiplied
// mode, converted to straight alpha for SDL's ordinary one.
void Renderer::writeGeneral(SDL_Texture* tex, const void* pixels, int width, int height, int stride) {
    if (m_premultiplied) {
        SDL_UpdateTexture(tex, nullptr, pixels, stride);
        return;
    }
    // Straight alpha for the ordinary blend.
    m_scratch.resize(static_cast<size_t>(width) * height);
    const auto* src = static_cast<const uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(src + static_cast<size_t>(y) * stride);
        uint32_t* out = m_scratch.data() + static_cast<size_t>(y) * width;
        // Runs of one pixel value (a tint's inside, a shadow's clear margin) are converted once.
        uint32_t in = 0, converted = 0;
        for (int x = 0; x < width; ++x) {
            // Starting from 0 needs no conversion, because unpremultiplied(0) is 0.
            if (row[x] != in) {
                in = row[x];
                converted = unpremultiplied(in);
            }
            out[x] = converted;
        }
    }
    SDL_UpdateTexture(tex, nullptr, m_scratch.data(), width * 4);
}

// Turns a rectangle in the object's own coordinates into a call with stage corners. While a frame
// is gathered the call is only noted, with a bare texture pointer, so the texture has to live
// until drawFrame has run; otherwise it is drawn at once.
void Renderer::drawTexture(SDL_Texture* tex, const Rect& dest, const Matrix& world, float alpha, bool smooth) {
    if (!tex || dest.isEmpty())
        return;
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha <= 0)
        return;
    DrawCall call;
    call.texture = tex;
    call.serial = textureInfo(tex).serial;
    // Rounded to the nearest step: an alpha of 0.5 becomes 128.
    call.alpha = static_cast<uint8_t>(std::lround(alpha * 255));
    call.smooth = smooth;
    // Clockwise from the top left before the transform; axisAligned and the texture coordinates in
    // issue() rely on this order.
    const Point p[4] = { world.apply({ dest.x, dest.y }), world.apply({ dest.right(), dest.y }),
                         world.apply({ dest.right(), dest.bottom() }), world.apply({ dest.x, dest.bottom() }) };
    for (int i = 0; i < 4; ++i)
        call.corners[i] = p[i];
    if (m_gathering)
        m_frame.push_back(call);
    else
        issue(call);
}

// Draws one call on the current render target, choosing the cheapest form its texture's kind
// allows. It does not set the target, so renderFrame and rasterOf do that first.
void Renderer::issue(const DrawCall& call) {
    const TextureInfo info = textureInfo(call.texture);
    int alpha = call.alpha;
    SDL_BlendMode blend = static_cast<SDL_BlendMode>(m_blend);
    switch (info.kind) {
    case TextureKind::Clear:
        return;
    case TextureKind::Opaque:
        // Nothing shows through an opaque picture drawn at full alpha: a plain copy, or a plain
        // fill for one of one colour on whole pixels.
        if (alpha == 255) {
            // Only whole-pixel quads take the fill; at fractional edges a rectangle of whole
            // numbers could cover other pixels than the geometry would.
            if (PixelRect r; info.solid && wholePixels(call.corners, r)) {
                SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
                SDL_SetRenderDrawColor(m_renderer, (info.rgb >> 16) & 0xFF, (info.rgb >> 8) & 0xFF, info.rgb & 0xFF, 255);
                const SDL_Rect rect { r.x, r.y, r.w, r.h };
                SDL_RenderFillRect(m_renderer, &rect);
                ++m_draw_calls;
                return;
            }
            blend = SDL_BLENDMODE_NONE;
        }
        break;
    case TextureKind::Uniform:
        // The texture holds only the straight colour, so its own alpha is multiplied in here,
        // rounded: 128 drawn at 128 gives (16384 + 127) / 255 = 64.
        alpha = (info.alpha * alpha + 127) / 255;
        if (alpha == 0)
            return;
        break;
    case TextureKind::General:
        break;
    }
    const auto a8 = static_cast<Uint8>(alpha);
    // Premultiplied: every channel scales with alpha. Straight: alpha alone.
    const SDL_Color c = m_premultiplied ? SDL_Color { a8, a8, a8, a8 } : SDL_Color { 255, 255, 255, a8 };
    static const float UV[4][2] = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    SDL_Vertex v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = SDL_Vertex { SDL_FPoint { call.corners[i].x, call.corners[i].y }, c, SDL_FPoint { UV[i][0], UV[i][1] } };
    // Two triangles that share the diagonal from corner 0 to corner 2.
    static const int INDICES[6] = { 0, 1, 2, 0, 2, 3 };
    // Set for every draw, since the same texture may be copied plainly at full alpha once and
    // blended at a lower alpha the next time.
    SDL_SetTextureBlendMode(call.texture, blend);
    SDL_SetTextureScaleMode(call.texture, call.smooth ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_RenderGeometry(m_renderer, call.texture, v, 4, INDICES, 6);
    ++m_draw_calls;
}

// Draws an object alone into a temporary target and reads it back as the filters' input. The
// raster's x and y say where it lies in the object's own coordinates. Empty bounds, a side over
// the limit or a failure in SDL give an empty raster.
FilterRaster Renderer::rasterOf(DisplayObject& obj, int margin) {
    FilterRaster out;
    Rect b = obj.contentBounds();
    if (b.isEmpty())
        return out;
    // Rounded outwards so that edge pixels are kept: bounds from 3.2 to 50.7 with margin 4 give ox
    // -1 and w 56.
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
    // Drawn with either blend onto clear pixels, the target ends up premultiplied. Drawn now, in
    // the middle of gathering a frame.
    const bool gathering = m_gathering;
    // With gathering left on, the object's calls would join the frame's list and this target would
    // be read back blank.
    m_gathering = false;
    obj.render(*this, Matrix::translation(static_cast<float>(-ox), static_cast<float>(-oy)), 1.0f);
    m_gathering = gathering;
    out.pixels.resize(static_cast<size_t>(w) * h);
    if (SDL_RenderReadPixels(m_renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, out.pixels.data(), w * 4) == 0) {
        // The size is set only after a good read, so a failed one leaves neither size nor pixels.
        out.width = w;
        out.height = h;
        out.x = static_cast<float>(ox);
        out.y = static_cast<float>(oy);
    } else {
        trace("FILTER READ FAILED: ", SDL_GetError());
        out.pixels.clear();
    }
    // Restored before the target is destroyed, so the caller goes on drawing where it was.
    SDL_SetRenderTarget(m_renderer, previous);
    SDL_DestroyTexture(target);
    return out;
}

// Draws an object between the layers its filters make, redoing them only when the content, the
// renderer or the filters' settings changed. The layers are kept per object in m_filter_cache;
// position and alpha are applied at each draw, so moving or fading an object costs no new raster.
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
        // All signatures joined in order, so adding, removing or swapping filters counts as a
        // change too when it alters the joined list. The widest margin serves every filter.
        sig.insert(sig.end(), s.begin(), s.end());
        margin = std::max(margin, f->margin());
    }
    // The cache is keyed by bare address, and a new object may sit where a freed one was. The weak
    // pointer tells them apart, as it no longer locks once the old object is gone.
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
            // Records the margin the raster really has. Over unchanged content, a need of 10 gets
            // 32, so a glow that grows to 20 can reuse it; a need of 33 gets 64.
            margin = room;
            trace("FILTER RASTER: ", obj.name().empty() ? obj.className() : obj.name());
        }
        e.layers.clear();
        // Noted even when the raster came out empty, so a failed or oversized one is not tried
        // again on each frame, only after a change.
        e.object = self;
        e.version = obj.contentVersion();
        e.epoch = m_epoch;
        e.signature = sig;
        ++m_filter_rasters;
        if (!src.isEmpty()) {
            for (auto& f : obj.filters()) {
                if (!f)
                    continue;
                // Each filter works on the object's own raster, not on the result of the one
                // before; the results are stacked as separate layers.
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
            // A reused raster keeps its recorded margin, which may be wider than what this frame
            // needed.
            if (!reuse)
                e.sourceMargin = margin;
            e.source = std::move(src);
        } else {
            e.source = FilterRaster {};
            e.sourceMargin = 0;
        }
    }
    // Keeps the entry through the sweep at the end of gathering.
    e.used = true;
    for (auto& l : e.layers)
        if (!l.above)
            drawTexture(l.texture->get(*this), l.dest, world, alpha);
    obj.render(*this, world, alpha);
    for (auto& l : e.layers)
        if (l.above)
            drawTexture(l.texture->get(*this), l.dest, world, alpha);
}

// Returns true only when a new picture was drawn. Two tests can spare the work: the generation
// check before gathering, and the comparison of the gathered calls with those last drawn.
bool Renderer::renderFrame(Stage& stage) {
    if (!m_pool)
        return false; // no SDL renderer to draw with
    m_pool->age();
    // A new output size (a window that became full-screen, was resized or restored) draws again
    // even when no event said so.
    int ow = 0, oh = 0;
    outputSize(ow, oh);
    if (m_output_w > 0 && (ow != m_output_w || oh != m_output_h))
        redrawAfterResize();
    const bool holdChanged = stage.lastPictureHeld() != m_holding;
    const bool again = m_redraws_left > 0;
    // Nothing in the tree changed and nothing asks for a redraw, so the tree is not even walked.
    if (!m_force && !again && !holdChanged && DisplayObject::displayGeneration() == m_last_generation) {
        m_draw_calls = 0;
        return false;
    }
    // Read before gathering, because gathering may itself move the counter on.
    const uint64_t content = DisplayObject::contentGeneration();
    m_draw_calls = 0;
    if (again)
        --m_redraws_left;
    m_output_w = ow;
    m_output_h = oh;
    if (holdChanged) {
        // Done before anything is drawn, while the stage still shows the last picture.
        if (stage.lastPictureHeld())
            holdLastPicture();
        else
            dropHeldPicture();
    }
    for (auto& [obj, e] : m_filter_cache)
        e->used = false;
    m_frame.clear();
    m_gathering = true;
    if (stage.visible() && stage.alpha() > 0)
        stage.render(*this, stage.localMatrix(), stage.alpha());
    m_gathering = false;
    if (m_recorder)
        m_recorder->frameGathered(m_frame);
    // Entries of objects that were removed, hidden or lost their filters go here. None of this
    // frame's calls can use their textures, as drawWithFilters marks each entry it draws.
    std::erase_if(m_filter_cache, [](const auto& kv) { return !kv.second->used; });
    const bool unseen = !m_force && !again && !holdChanged && content == m_last_content_generation &&
                        sameAsDrawn(m_frame);
    // Anything the gathering itself changed (a lazily laid-out text) counts as seen.
    m_last_generation = DisplayObject::displayGeneration();
    m_last_content_generation = DisplayObject::contentGeneration();
    if (unseen)
        return false;
    m_force = false;

    // Null when the stage is a surface, which means the renderer's own target, the surface itself.
    SDL_SetRenderTarget(m_renderer, m_stage_target);
    drawFrame(m_frame);

    if (m_stage_surface) {
        presentSurface();
    } else {
        // Stretch the stage over the whole output, width and height scaled apart.
        SDL_SetRenderTarget(m_renderer, nullptr);
        // At equal size nearest sampling copies the pixels exactly; any other size is smoothed.
        SDL_SetTextureScaleMode(m_stage_target, (ow == Stage::WIDTH && oh == Stage::HEIGHT) ? SDL_ScaleModeNearest
                                                                                               : SDL_ScaleModeLinear);
        // The stage covers the whole output; a GPU is still told that nothing of the last frame is
        // kept (it may save reading it back), the software renderer is spared a clear of the window.
        if (!m_software_output) {
            SDL_SetRenderDrawColor(m_renderer, 0, 0, 0, 255);
            SDL_RenderClear(m_renderer);
            ++m_draw_calls;
        }
        SDL_RenderCopy(m_renderer, m_stage_target, nullptr, nullptr);
        SDL_RenderPresent(m_renderer);
    }
    m_draw_calls += 2;
    // Replaced only when a frame is drawn, so m_drawn matches the picture shown. Moves too small
    // to count therefore add up over skipped frames until they are large enough to draw.
    m_drawn.swap(m_frame);
    m_drew_once = true;
    return true;
}

// True when drawing these calls would give the picture already shown, apart from moves below
// UNSEEN_MOVE. The order of the calls matters, since a different order may stack differently.
bool Renderer::sameAsDrawn(const std::vector<DrawCall>& calls) const {
    if (!m_drew_once || calls.size() != m_drawn.size())
        return false;
    for (size_t i = 0; i < calls.size(); ++i) {
        const DrawCall& a = calls[i];
        const DrawCall& b = m_drawn[i];
        // The pointer alone is not enough: a texture can be rewritten in place or a new one made
        // at an old address, and both bring a new serial. Serial 0 says nothing about the pixels,
        // so it counts as different.
        if (a.texture != b.texture || a.serial != b.serial || a.serial == 0 || a.alpha != b.alpha || a.smooth != b.smooth)
            return false;
        for (int k = 0; k < 4; ++k)
            if (std::fabs(a.corners[k].x - b.corners[k].x) >= UNSEEN_MOVE ||
                std::fabs(a.corners[k].y - b.corners[k].y) >= UNSEEN_MOVE)
                return false;
    }
    return true;
}

// Marks hidden calls from the top down, then draws the rest from the bottom up, so later calls
// land over earlier ones.
void Renderer::drawFrame(const std::vector<DrawCall>& calls) {
    // From the top down: a call wholly inside an opaque one drawn after it shows nothing.
    constexpr size_t MAX_COVERS = 16;
    const PixelRect stageRect { 0, 0, Stage::WIDTH, Stage::HEIGHT };
    m_covered.assign(calls.size(), 0);
    m_covers.clear();
    bool stageCovered = false;
    // Testing before the decrement lets the unsigned index reach 0 and skips an empty list.
    for (size_t i = calls.size(); i-- > 0;) {
        const DrawCall& call = calls[i];
        const PixelRect outer = outerPixels<PixelRect>(call.corners);
        // The flag is needed besides the covers: a full-stage call's outer rectangle starts at -1
        // and so never fits inside a cover that ends at the stage's edge.
        if (stageCovered || std::any_of(m_covers.begin(), m_covers.end(),
                                        [&](const PixelRect& c) { return containsRect(c, outer); })) {
            m_covered[i] = 1;
            continue;
        }
        PixelRect inner;
        // Only an opaque texture at full alpha hides what is below it. Once the list of covers is
        // full no more are added, which bounds the search for each call; the cost is at most some
        // needless drawing.
        if (call.alpha == 255 && textureInfo(call.texture).kind == TextureKind::Opaque && m_covers.size() < MAX_COVERS &&
            innerPixels(call.corners, inner)) {
            m_covers.push_back(inner);
            // One cover has to span the stage alone; two halves side by side do not count. If call
            // 5 of 10 spans it, calls 0 to 4 are dropped and the background is not drawn.
            stageCovered = containsRect(inner, stageRect);
        }
    }
    m_covered_calls = static_cast<uint64_t>(std::count(m_covered.begin(), m_covered.end(), 1));
    if (!stageCovered) {
        // Beneath the tree: the picture the stage holds, or the background colour.
        SDL_SetRenderDrawBlendMode(m_renderer, SDL_BLENDMODE_NONE);
        if (m_held_picture) {
            SDL_RenderCopy(m_renderer, m_held_picture, nullptr, nullptr);
        } else {
            SDL_SetRenderDrawColor(m_renderer, (m_background >> 16) & 0xFF, (m_background >> 8) & 0xFF,
                                   m_background & 0xFF, 255);
            SDL_RenderClear(m_renderer);
        }
        ++m_draw_calls;
    }
    for (size_t i = 0; i < calls.size(); ++i)
        if (!m_covered[i])
            issue(calls[i]);
}

// Reads the stage at its own size, whatever the window's, and puts the previous render target back
// before looking at the result.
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
    // The surface borrows px's memory, so px has to outlive it.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), Stage::WIDTH, Stage::HEIGHT, 32, Stage::WIDTH * 4,
                                                        SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = std::string("cannot make the screenshot surface: ") + SDL_GetError();
        return false;
    }
    const SdlImageApi* codec = SdlImageApi::get();
    // Without a codec this counts as a failed write, and the message says that there is no
    // encoder.
    int rc = codec ? codec->savePng(s, pngPath.c_str()) : -1;
    SDL_FreeSurface(s);
    if (rc != 0) {
        error = "cannot write " + pngPath + ": " + (codec ? IMG_GetError() : "no picture encoder");
        return false;
    }
    trace("SCREENSHOT: ", pngPath);
    return true;
}

} // namespace velunta
