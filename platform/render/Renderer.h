#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/display/CachedTexture.h"
#include "platform/display/Filter.h"
#include "platform/display/RenderContext.h"
#include "platform/render/Stretcher.h"
#include "platform/render/TexturePool.h"

struct SDL_Surface;
struct SDL_Window;

namespace velunta {

class Stage;

// Draws the display tree into a 1280 x 720 stage target and stretches that over the renderer's
// output, width and height scaled apart. Works over any SDL_Renderer (a window's accelerated one, or
// a software one drawing into a stage surface of its own, which is then stretched over the window's
// surface or, headless, is the output itself), which the owner keeps alive longer than this object.
//
// Textures hold premultiplied alpha. Where the renderer takes a premultiplied blend mode they are
// uploaded as they are; where it does not (SDL's software renderer) they are uploaded with straight
// alpha and blended the ordinary way, which gives the same picture. A texture whose pixels are all
// opaque, or all one colour, is kept without an alpha channel (its one alpha goes into the draw's),
// and drawn without blending where nothing shows through: the same picture at a fraction of the
// cost on the software renderer.
//
// A frame is first gathered as a list of draw calls. When only placements, alphas or visibilities
// changed since the last frame drawn, and no call of the list differs from that frame's by what the
// stage could show (the same texture and 8-bit alpha, no corner moved by 1/512 pixel or more), the
// frame draws nothing: a page at rest stays idle while its eased values creep toward their targets.
// A call wholly under an opaque one drawn after it is left out.
class Renderer final : public RenderContext {
public:
    // The memory SDL takes for a picture of that size (32 bits a pixel, with room for its alignment).
    static constexpr size_t pictureBytes(int width, int height) { return size_t(width) * height * 4 + 4096; }
    // Null with `error` set when the stage target cannot be made.
    static std::unique_ptr<Renderer> create(SDL_Renderer* renderer, std::string& error);
    // Over a software renderer made for `stage` (a 1280 x 720 surface of 32-bit pixels): the tree
    // is drawn straight into it, which is then stretched over `window`'s own surface, when there
    // is a window, by this object's stretcher.
    static std::unique_ptr<Renderer> createOverSurface(SDL_Renderer* renderer, SDL_Surface* stage, SDL_Window* window,
                                                       std::string& error);
    ~Renderer() override;

    SDL_Renderer* sdlRenderer() override { return m_renderer; }
    uint64_t epoch() const override { return m_epoch; }
    SDL_Texture* uploadPremultiplied(const void* pixels, int width, int height, int stride) override;
    bool updatePremultiplied(SDL_Texture* tex, const void* pixels, int width, int height, int stride) override;
    void drawTexture(SDL_Texture* tex, const Rect& dest, const Matrix& world, float alpha, bool smooth = true) override;
    void drawWithFilters(DisplayObject& obj, const Matrix& world, float alpha) override;
    // Draw calls of the last frame: 0 for a frame that drew nothing.
    uint64_t drawCalls() const override { return m_draw_calls; }
    // Textures of the last frame drawn that were left out, wholly covered by opaque ones.
    uint64_t coveredCalls() const { return m_covered_calls; }
    std::weak_ptr<TextureKeeper> textureKeeper() const override { return m_pool; }

    // Draws and presents the stage when anything drawn changed since the last frame, the output's
    // size changed or the stage began or ended holding its last picture; otherwise issues no render
    // call at all. Returns whether it drew. While the stage holds its last picture, the stage as
    // drawn when the hold began lies beneath the tree in place of the background colour.
    bool renderFrame(Stage& stage);
    // The next frame draws even if nothing changed (the output was lost or exposed).
    void forceRedraw() { m_force = true; }
    // The output has a new size: the next frames draw even if nothing changed. More than one, since
    // a GL driver may take the new size for its buffers only once a frame has been shown at it.
    void redrawAfterResize() { m_redraws_left = REDRAWS_AFTER_RESIZE; }
    static constexpr int REDRAWS_AFTER_RESIZE = 3;
    // Recreating the SDL renderer (its device was lost): detach() while the old one is still alive,
    // destroy it, make the new one and attach() it. The epoch moves, so every cached texture is
    // made again on its next draw.
    void detach();
    bool attach(SDL_Renderer* renderer, std::string& error, SDL_Surface* stage = nullptr, SDL_Window* window = nullptr);
    // Starts the threads that share the stretch over a window's surface, where this renderer has
    // one to do: from any thread, ahead of the first frame.
    void prepareStretch();

    // The stage as last drawn, 0xAARRGGBB per pixel, row after row (1280 x 720).
    bool readStagePixels(std::vector<uint32_t>& out, std::string& error);
    bool screenshot(const std::string& pngPath, std::string& error);

    // What shows where the tree draws nothing.
    uint32_t backgroundColour() const { return m_background; }
    void setBackgroundColour(uint32_t rgb) {
        m_background = rgb;
        m_force = true;
    }

    bool premultipliedBlending() const { return m_premultiplied; }
    // How many times a filtered object's effect has been made anew (the cache's misses), and how
    // many of those drew the object itself again rather than reusing its kept raster.
    uint64_t filterRasterCount() const { return m_filter_rasters; }
    uint64_t sourceRasterCount() const { return m_source_rasters; }
    // How many textures have been made from pixels (pictures, shape and text rasters, filter
    // results): a scene whose art only moves leaves it standing once everything has been drawn.
    uint64_t textureUploads() const { return m_uploads; }

    // The largest move of a corner, in stage pixels, that a frame may leave undrawn.
    static constexpr float UNSEEN_MOVE = 1.0f / 512;

    // One textured quad of a frame, corners in stage pixels; `serial` names the texture's pixels.
    struct DrawCall {
        SDL_Texture* texture { nullptr };
        uint64_t serial { 0 };
        Point corners[4];
        uint8_t alpha { 255 };
        bool smooth { true };
    };
    // What a measurement sees of the drawing (the frame benchmark draws the same frames with plain
    // SDL calls): the pixels of each texture made or changed, and each frame's draw calls as
    // gathered, whether the frame then drew or not.
    class Recorder {
    public:
        virtual ~Recorder() = default;
        virtual void texturePixels(uint64_t serial, const void* pixels, int width, int height, int stride) = 0;
        virtual void frameGathered(const std::vector<DrawCall>& calls) = 0;
    };
    void setRecorder(Recorder* recorder) { m_recorder = recorder; }

private:
    Renderer() = default;
    bool setUp(SDL_Renderer* renderer, std::string& error, SDL_Surface* stage, SDL_Window* window);
    // The size of what the stage is shown over, in pixels.
    void outputSize(int& width, int& height);
    // The drawn stage surface onto the window's.
    void presentSurface();
    void releaseTargets();
    // Whether `calls` would draw what the last frame drew, to within what the stage can show.
    bool sameAsDrawn(const std::vector<DrawCall>& calls) const;
    // Draws the calls of a frame into the stage target, those wholly under opaque ones left out.
    void drawFrame(const std::vector<DrawCall>& calls);
    void issue(const DrawCall& call);
    // A general texture's pixels, premultiplied or straight as this renderer blends them.
    void writeGeneral(SDL_Texture* tex, const void* pixels, int width, int height, int stride);
    // Keeps a copy of the stage as last drawn (nothing before the first frame); drops it.
    void holdLastPicture();
    void dropHeldPicture();
    // The object's own pixels in its local space, padded by `margin`; empty if it draws nothing.
    FilterRaster rasterOf(DisplayObject& obj, int margin);

    struct FilterEntry {
        std::weak_ptr<DisplayObject> object;
        uint64_t version { 0 };
        uint64_t epoch { 0 };
        std::vector<float> signature;
        struct Layer {
            std::unique_ptr<CachedTexture> texture;
            Rect dest;
            bool above { false };
        };
        std::vector<Layer> layers;
        // The object's own raster, kept while only its filters change.
        FilterRaster source;
        int sourceMargin { 0 };
        bool used { false };
    };

    SDL_Renderer* m_renderer { nullptr };
    // Where the stage is drawn: a target texture, or with none the software renderer's own surface.
    SDL_Texture* m_stage_target { nullptr };
    SDL_Surface* m_stage_surface { nullptr };
    SDL_Window* m_window { nullptr };
    std::unique_ptr<Stretcher> m_stretcher;
    bool m_window_surface_missing { false };
    // The stage at the window's size, for a window of another pixel layout than the stage's.
    SDL_Surface* m_scaled_stage { nullptr };
    uint32_t m_stage_format { 0 }; // an SDL pixel format
    bool m_software_output { false };
    SDL_Texture* m_held_picture { nullptr };
    bool m_holding { false };
    int m_output_w { 0 };
    int m_output_h { 0 };
    uint64_t m_epoch { 0 };
    // The textures given back, for later uploads; replaced with the SDL renderer.
    std::shared_ptr<TexturePool> m_pool;
    int m_blend { 0 };
    bool m_premultiplied { false };
    bool m_force { true };
    int m_redraws_left { 0 };
    bool m_drew_once { false };
    uint64_t m_last_generation { 0 };
    uint64_t m_last_content_generation { 0 };
    uint64_t m_draw_calls { 0 };
    uint64_t m_covered_calls { 0 };
    // While a frame is gathered, drawTexture adds to m_frame instead of drawing.
    bool m_gathering { false };
    Recorder* m_recorder { nullptr };
    std::vector<DrawCall> m_frame;
    std::vector<DrawCall> m_drawn;
    std::vector<char> m_covered;
    struct PixelRect {
        int x { 0 }, y { 0 }, w { 0 }, h { 0 };
    };
    std::vector<PixelRect> m_covers;
    uint64_t m_filter_rasters { 0 };
    uint64_t m_source_rasters { 0 };
    uint64_t m_uploads { 0 };
    uint32_t m_background { 0xFFFFFF };
    // Entries stay put while nested filtered objects add theirs.
    std::unordered_map<const DisplayObject*, std::unique_ptr<FilterEntry>> m_filter_cache;
    std::vector<uint32_t> m_scratch;
};

} // namespace velunta
