/*
 * Plays one authored scene as a module's page. The table's declare function fills a Scene, the run
 * adds its own scripts to the first and last frames, and the built timeline plays as a Clip on the
 * module's loop. From there the frames drive everything: frame 1 loads the music, the last frame
 * halts or leaves. The closed flag is shared by these callbacks, so neither a late frame nor a
 * late load acts after close.
 */
#include "modules/opening_closing/AnimatedPage.h"

#include <string>

#include "common/module/ModuleContext.h"
#include "common/module/SoundSource.h"
#include "platform/core/Log.h"
#include "platform/module/ModuleScope.h"

namespace velunta::opening {

namespace {

// A null head means the page's table leaves this trace out.
void traceIf(const char* head, const std::string& value) {
    if (head)
        trace(head, value);
}

} // namespace

std::shared_ptr<const Timeline> sceneTimeline(const AnimatedPage& page) {
    Scene scene(page.lastFrame);
    page.declare(scene);
    return scene.build();
}

// Keeps a reference to the table, not a copy, so the table must outlive the run; the page
// functions return static ones. Both scripts have to be added before build() makes the timeline.
AnimatedPageRun::AnimatedPageRun(ModuleContext& context, const AnimatedPage& page)
    : m_context(context), m_page(page) {
    Scene scene(page.lastFrame);
    page.declare(scene);
    scene.timeline().script(1, [this](Clip&) { startMusic(); });
    scene.timeline().script(page.lastFrame, [this](Clip& clip) { lastFrame(clip); });
    m_clip = std::make_shared<Clip>(scene.build());
    m_clip->setName(page.name);
    m_context.root().addChild(m_clip);
}

// Closes first, as the frame scripts hold `this`. The clip may have no parent any more by then.
AnimatedPageRun::~AnimatedPageRun() {
    close();
    if (auto* parent = m_clip->parent())
        parent->removeChild(m_clip.get());
}

void AnimatedPageRun::start() {
    trace("ANIMATED PAGE START: ", m_page.name);
    m_clip->run(m_context.scope().loop());
}

void AnimatedPageRun::startMusic() {
    const PageMusic& music = m_page.music;
    if (!music.file || m_closed)
        return;
    const ContentFacts facts = m_context.fileFacts(music.file);
    traceIf(music.pathTrace, facts.nativePath);
    traceIf(music.existsTrace, facts.exists ? "true" : "false");
    if (!facts.exists) {
        traceIf(music.missingTrace, facts.nativePath);
        return;
    }
    const char* errorTrace = music.errorTrace;
    m_music_load = m_context.loadSound(
        music.file,
        [this](std::shared_ptr<ContentSound> sound) {
            // The load can finish after the page was closed, or without a sound; nothing plays
            // then.
            if (m_closed || !sound)
                return;
            m_music = std::move(sound);
            m_channel = m_music->play(0, m_page.music.loops, m_page.music.volume);
        },
        [errorTrace](const std::string& error) { traceIf(errorTrace, error); });
    traceIf(music.startTrace, "");
}

// A halting page returns before the music step, so `stopsAtEnd` matters only to pages that send
// Home. The channel is still null there if the music was missing or had not loaded.
void AnimatedPageRun::lastFrame(Clip& clip) {
    if (m_closed)
        return;
    if (m_page.end == PageEnd::Halt) {
        clip.stop();
        trace("ANIMATED PAGE HALT: ", m_page.name);
        return;
    }
    if (m_page.music.stopsAtEnd && m_channel) {
        m_channel->stop();
        m_channel.reset();
    }
    trace("ANIMATED PAGE END: ", m_page.name);
    // The shell closes the module while this event is delivered: it is the last thing done here.
    m_context.exit(ExitEvent::Home);
}

// Reached from both the scope and the destructor; the flag makes the second call do nothing.
void AnimatedPageRun::close() {
    if (m_closed)
        return;
    m_closed = true;
    m_clip->close();
}

void startAnimatedPage(ModuleContext& context, const AnimatedPage& page) {
    auto run = context.scope().adopt(std::make_shared<AnimatedPageRun>(context, page));
    run->start();
}

} // namespace velunta::opening
