#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/module/SoundSource.h"
#include "common/widgets/PictureHolder.h"
#include "platform/tween/Tween.h"

namespace velunta {
class Clip;
class ModuleContext;
} // namespace velunta

namespace velunta::panel {

// The size of a panel page (the whole stage) and the narration volume.
inline constexpr float PN_W = 1280;
inline constexpr float PN_H = 720;
inline constexpr double PN_NARASI_VOL = 1;
// The last timeline frame a panel page sits on (panel page N sits on frame N).
inline constexpr int PN_LAST_FRAME = 5;

// What a row of a page table is: a picture, a choice (named, with the page's choice handler) or
// the page's button (named, running the page's button handler).
enum class RowRole { Picture, Choice, Button };

// One picture of a panel page: its file, its top-left corner on the stage, the width its picture is
// scaled to, the delay of its pop-in in seconds (negative: none) and its role. A row reads its file
// from the page's folder unless it names a folder of its own.
struct PanelRow {
    const char* file;
    float x;
    float y;
    float width;
    double pop{-1};
    RowRole role{RowRole::Picture};
    const char* name{nullptr};
    const char* folder{nullptr};
};

// A panel page: its folder under the content store, its narration under "audio/" and its rows,
// each lying above the rows before it.
struct PanelPageSpec {
    const char* folder;
    const char* narration;
    std::span<const PanelRow> rows;
};

// The panel pages 2 to 5 (conclusion, reflection question, message, closing verse) and the
// conclusion-and-reflection module's combined reflection page.
const PanelPageSpec& panelPage(int number);
const PanelPageSpec& combinedReflectionPage();

// How a module's page clean-up leaves a page: the three modules differ only in these.
struct CleanupForm {
    bool stopsNarration{true};
    // Stops every tween of the page (pop-ins still waiting never start); otherwise the list is only
    // emptied and the tweens run out on their own, each stopping when its picture goes away.
    bool stopsTweens{true};
    // Keeps the page's holders in a list and unloads each at the clean-up; otherwise they leave
    // with the page container.
    bool unloadsPictures{true};
};
inline constexpr CleanupForm PENGUATAN_PESAN_FORM{true, true, true};
inline constexpr CleanupForm SIMPULAN_REFLEKSI_FORM{false, false, false};
inline constexpr CleanupForm REFLEKSI_INTERAKTIF_FORM{true, false, false};

// The drop shadow every choice gets and the glow of a highlighted one.
void setChoiceShadow(DisplayObject& choice, float shadowAlpha);
void setChoiceGlow(DisplayObject& choice, float glowAlpha, float glowBlur, float shadowAlpha);

// The panel page kit: the current page container of a module and what lives on it (its pictures,
// its tweens, its narration), the operations that build a page from its table, and the module's
// form of the clean-up. One kit per module, owned by the module's main object; everything it
// starts goes through the module's context, so the shell's unload ends it all.
class PanelKit {
  public:
    struct Wiring {
        // The row's delay pops the picture in (the message module's page 4); otherwise each
        // picture shows as soon as it has loaded.
        bool pops{false};
        std::function<void(PictureHolder&)> onChoice;
        std::function<void()> onButton;
    };

    PanelKit(ModuleContext& context, Container& display, CleanupForm form);
    ~PanelKit();
    PanelKit(const PanelKit&) = delete;
    PanelKit& operator=(const PanelKit&) = delete;

    // No page shown, no narration, empty lists (a module's frame 1). Leaves the display alone.
    void reset();
    // A new, empty page container on top of the module's display; it becomes the current page.
    Container& newPage();
    // The page's rows in table order, named and wired; the holders in row order.
    std::vector<PictureHolderPtr> buildRows(const PanelPageSpec& page, const Wiring& wiring);

    // A holder at (x, y) on top of the current page, its picture scaled to `width` (0: its own
    // size) once loaded; returned at once. A missing file leaves it empty.
    PictureHolderPtr pnLoadImage(const std::string& path, float x, float y, float width = 0);
    // Replaces the narration by "audio/" + file; a narration still loading never plays.
    void pnStartNarasi(const std::string& file);
    void pnStopNarasi();
    TweenPtr pnTween(const DisplayObjectPtr& target, Tween::Property property, double from, double to,
                     double seconds, Ease ease);
    // Hidden at once at scale 0.82; after `delaySeconds` (0 or less: 0.01) it fades in and grows
    // out of its top-left corner.
    void pnPop(const DisplayObjectPtr& target, double delaySeconds = 0.1);
    // The kit's choice highlight: every "ref_" holder of the page gets the shadow, the clicked one
    // the glow too, so only the last clicked glows.
    void pnRefChoice(PictureHolder& clicked);
    // The next panel page: below the last frame, the clean-up, then the next frame, stopped there.
    void pnNext(Clip& clip);
    // Tears the current page down in the module's form.
    void pnCleanupFrame();

    Container* page() const { return m_root.get(); }
    const std::vector<PictureHolderPtr>& loaders() const { return m_loaders; }
    const std::vector<TweenPtr>& tweens() const { return m_tweens; }
    // A narration is loading or playing.
    bool narrationPending() const { return m_narasi.load != nullptr; }
    const std::string& narrationFile() const { return m_narasi_file; }

  private:
    struct Narration {
        std::shared_ptr<Closeable> load;
        std::shared_ptr<ContentSound> sound;
        std::shared_ptr<SoundChannel> channel;
    };

    ModuleContext& m_context;
    Container& m_display;
    CleanupForm m_form;
    ContainerPtr m_root;                     // pnRoot
    std::vector<PictureHolderPtr> m_loaders; // pnLoaders (the unloading form only)
    std::vector<TweenPtr> m_tweens;          // pnTweens
    Narration m_narasi;                      // pnNarasi, pnNarasiCh
    std::string m_narasi_file;
};

} // namespace velunta::panel
