#pragma once
// The animated opening and closing pages: each module is one authored scene on a timeline that
// plays from frame 1 at the stage rate. Its own code only starts the page's music on frame 1 and,
// on the last frame, either sends "VELUNTA_HOME" (the opening pages) or halts there for good (the
// closing pages). The pages differ only in the numbers of their table.
#include <memory>

#include "modules/opening_closing/Scene.h"
#include "platform/core/Closeable.h"
#include "platform/timeline/Clip.h"

namespace velunta {
class ContentSound;
class ModuleContext;
class SoundChannel;
} // namespace velunta

namespace velunta::opening {

// The music of a page, from the content store. Trace texts that are null are not written.
struct PageMusic {
    const char* file{nullptr}; // null: the page plays no music
    int loops{0};
    double volume{0};
    bool stopsAtEnd{false};            // stopped on the last frame before the exit event
    const char* missingTrace{nullptr}; // + native path, when the file is not in the store
    const char* errorTrace{nullptr};   // + error text, when it fails to load
    const char* pathTrace{nullptr};    // + native path, before anything else
    const char* existsTrace{nullptr};  // + "true" or "false"
    const char* startTrace{nullptr};   // as the load starts
};

enum class PageEnd {
    SendHome, // the last frame sends "VELUNTA_HOME"; the shell closes the module there
    Halt,     // the last frame stops the timeline, which holds it until the module is closed
};

struct AnimatedPage {
    const char* name; // the module's top-level object, the timeline
    int lastFrame;    // the frame that ends the page
    PageEnd end;
    PageMusic music;
    void (*declare)(Scene& scene); // the art and its motion
};

// The page's timeline: its art and motion alone, without the music or the end (for the page runner
// and the benchmark).
std::shared_ptr<const Timeline> sceneTimeline(const AnimatedPage& page);

// One showing of a page, owned by the module's scope.
class AnimatedPageRun final : public Closeable {
  public:
    AnimatedPageRun(ModuleContext& context, const AnimatedPage& page);
    ~AnimatedPageRun() override;

    // Frame 1, and from then on the stage rate.
    void start();
    Clip& clip() const { return *m_clip; }
    void close() override;

  private:
    void startMusic();
    void lastFrame(Clip& clip);

    ModuleContext& m_context;
    const AnimatedPage& m_page;
    ClipPtr m_clip;
    std::shared_ptr<Closeable> m_music_load;
    std::shared_ptr<ContentSound> m_music;
    std::shared_ptr<SoundChannel> m_channel;
    bool m_closed{false};
};

// The whole entry of an animated page module.
void startAnimatedPage(ModuleContext& context, const AnimatedPage& page);

// The five pages' tables.
const AnimatedPage& introPage();
const AnimatedPage& motivasiPage();
const AnimatedPage& tujuanPage();
const AnimatedPage& tindakLanjutPage();
const AnimatedPage& pantunPage();

} // namespace velunta::opening
