#include "app/Runtime.h"

#include <SDL.h>

#include <algorithm>
#include <future>
#include <random>

#include "common/AppConstants.h"
#include "platform/core/LazyLibrary.h"
#include "platform/core/Log.h"
#include "platform/core/Memory.h"
#include "platform/core/Platform.h"
#include "platform/desktop/DesktopFilePicker.h"
#include "platform/desktop/DesktopUrlOpener.h"
#include "platform/display/CairoApi.h"
#include "platform/fs/Files.h"
#include "platform/image/ImageLoader.h"
#include "platform/module/ModuleLoader.h"
#include "platform/net/HttpClient.h"
#include "platform/render/HeadlessTarget.h"
#include "platform/render/PixelMemory.h"
#include "platform/sound/Mixer.h"
#include "platform/text/Fonts.h"
#include "platform/text/FreeTypeApi.h"
#include "platform/tween/TweenEngine.h"
#include "platform/video/VideoRoster.h"
#include "platform/window/InputPump.h"
#include "platform/window/Window.h"

namespace velunta {

struct Runtime::Services {
    std::unique_ptr<Window> window;
    std::unique_ptr<HeadlessTarget> headless;
    std::unique_ptr<InputPump> input;
    Renderer* renderer { nullptr };
    std::unique_ptr<Fonts> fonts;
    std::unique_ptr<Files> files;
    std::unique_ptr<ImageLoader> images;
    std::unique_ptr<HttpClient> http;
    std::unique_ptr<Mixer> mixer;
    std::unique_ptr<TweenEngine> tweens;
    // Outlives the modules: every player leaves it when its module's scope closes it.
    VideoRoster videos;
    std::unique_ptr<ModuleLoader> modules;
    std::unique_ptr<FilePicker> picker;
    std::unique_ptr<UrlOpener> urlOpener;
};

std::unique_ptr<Runtime> Runtime::create(const RuntimeOptions& options, std::string& error) {
    configureAllocator();
    PixelMemory::install();
    std::unique_ptr<Runtime> rt(new Runtime());
    // While this thread opens the window and makes its renderer, helper threads prepare what the
    // loading screen's first frame needs: the memory of the stage's picture and of the window's
    // (for a software renderer), and the font engine and the vector library with the libraries
    // under them. The font engine opens first of all, beside the display's start: the threads the
    // services start below wait for its opening to end, and the fonts for it.
    if (!options.headless)
        rt->m_starters.emplace_back(
            [] { PixelMemory::prepare(Renderer::pictureBytes(Stage::WIDTH, Stage::HEIGHT)); });
    rt->m_starters.emplace_back([] { FreeTypeApi::get(); });
    rt->m_options = options;
    if (options.headless && !options.realTime) {
        auto manual = std::make_unique<ManualClock>();
        rt->m_manual = manual.get();
        rt->m_clock = std::move(manual);
    } else {
        rt->m_clock = std::make_unique<SteadyClock>();
    }
    rt->m_loop = std::make_unique<EventLoop>(*rt->m_clock);
    if (options.randomSeed)
        rt->m_loop->seedRandom(*options.randomSeed);
    else if (!options.headless)
        rt->m_loop->seedRandom(std::random_device {}());
    rt->m_stage = std::make_shared<Stage>();
    rt->m_services = std::make_unique<Services>();
    auto& s = *rt->m_services;

    // The display first: without a window or renderer the app cannot run at all (a failure of its
    // start is the window's to tell). The other helpers begin after it.
    if (!options.headless && !SDL_WasInit(SDL_INIT_VIDEO))
        SDL_InitSubSystem(SDL_INIT_VIDEO);
    SDL_DisplayMode screen {};
    if (!options.headless && SDL_GetDesktopDisplayMode(0, &screen) == 0 && screen.w > 0 && screen.h > 0)
        rt->m_starters.emplace_back(
            [bytes = Renderer::pictureBytes(screen.w, screen.h)] { PixelMemory::prepare(bytes); });
    // The services that start threads of their own come before the vector library's helper: a
    // thread cannot start while another opens a library.
    s.files = std::make_unique<Files>(*rt->m_loop, options.storageDir, options.installDir);
    s.images = std::make_unique<ImageLoader>(*rt->m_loop, *s.files);
    s.http = std::make_unique<HttpClient>(*rt->m_loop);
    MixerOptions mo;
    mo.device = options.headless ? AudioDeviceKind::NullLoopClock : AudioDeviceKind::Automatic;
    s.mixer = std::make_unique<Mixer>(*rt->m_loop, mo);
    s.modules = std::make_unique<ModuleLoader>(*rt->m_loop, rt->m_stage.get(), s.files->installDir());
    // The helper loads the fonts and hands over the result (this thread waits for it before
    // anything draws text), then opens the vector library.
    s.fonts = std::make_unique<Fonts>(Fonts::defaultFolders(s.files->installDir()));
    std::promise<std::string> fontsLoaded;
    std::future<std::string> fontsReady = fontsLoaded.get_future();
    // Last, once the libraries are open (a thread cannot start while one opens), the threads that
    // share a software renderer's stretch over the window.
    std::promise<Renderer*> windowRenderer;
    rt->m_starters.emplace_back([fonts = s.fonts.get(), fontsLoaded = std::move(fontsLoaded),
                                 stretcher = windowRenderer.get_future()]() mutable {
        std::string e;
        try {
            e = fonts->load();
        } catch (const std::exception& x) {
            e = std::string("Fonts could not load: ") + x.what();
        }
        fontsLoaded.set_value(std::move(e));
        CairoApi::get();
        try {
            if (Renderer* r = stretcher.get())
                r->prepareStretch();
        } catch (const std::future_error&) {
            // No window came: the start failed.
        }
    });
    if (options.headless) {
        s.headless = HeadlessTarget::create(error);
        if (!s.headless)
            return nullptr;
        s.renderer = &s.headless->renderer();
        windowRenderer.set_value(nullptr);
    } else {
        s.window = Window::create(Window::Options {}, error);
        if (!s.window)
            return nullptr;
        s.renderer = &s.window->renderer();
        windowRenderer.set_value(s.renderer);
    }
    s.renderer->setBackgroundColour(STAGE_COLOUR);
    s.input = std::make_unique<InputPump>(*rt->m_stage);
    s.input->setWindow(s.window.get());
    EventLoop* loop = rt->m_loop.get();
    s.input->setQuitHandler([loop] { loop->requestExit(0); });
    Renderer* renderer = s.renderer;
    Stage* stage = rt->m_stage.get();
    InputPump* input = s.input.get();
    // Headless input comes straight to the stage between frames; the pump still sends over and out
    // for a tree that changed under the pointer, as it does in a window.
    if (options.headless)
        rt->m_loop->setInputPump([input] { input->refreshStillPointer(); });
    else
        rt->m_loop->setInputPump([input] { input->pump(); });
    if (s.window) {
        // In real time the loop waits between frames for the window's input; work posted by a
        // worker wakes that wait with an event of our own, which the pump passes over.
        rt->m_loop->setInputWaiter([input](int timeoutMs) { return input->waitForInput(timeoutMs); });
        const Uint32 wake = SDL_RegisterEvents(1);
        if (wake != static_cast<Uint32>(-1))
            rt->m_loop->setPostWaker([wake] {
                SDL_Event e {};
                e.type = wake;
                SDL_PushEvent(&e);
            });
    }
    const int64_t drawEvery = options.headless ? std::max(1, options.headlessDrawEvery) : 1;
    const int64_t* frameIndex = &rt->m_frame_index;
    // In real time the libraries that workers open on first use wait for the first frame, not it
    // for them. (On the manual clock a frame's turn waits for the work in flight instead.)
    if (!rt->m_manual)
        LazyLibrary::holdOpeningUntilFirstFrame();
    rt->m_loop->setRenderer([renderer, stage, drawEvery, frameIndex, firstDrawn = false]() mutable {
        if (*frameIndex % drawEvery == 0 && renderer->renderFrame(*stage) && !firstDrawn) {
            firstDrawn = true;
            trace("FIRST FRAME DRAWN");
            LazyLibrary::firstFrameShown();
        }
    });

    if (std::string e = fontsReady.get(); !e.empty()) {
        error = e;
        return nullptr;
    }
    s.tweens = std::make_unique<TweenEngine>(*rt->m_loop);
    s.picker = std::make_unique<DesktopFilePicker>(*rt->m_loop, *s.files);
    s.urlOpener = std::make_unique<DesktopUrlOpener>(*rt->m_loop);

    Platform& p = Platform::get();
    p = Platform {};
    p.loop = rt->m_loop.get();
    p.stage = rt->m_stage.get();
    p.files = s.files.get();
    p.images = s.images.get();
    p.http = s.http.get();
    p.mixer = s.mixer.get();
    p.fonts = s.fonts.get();
    p.window = s.window.get();
    p.tweens = s.tweens.get();
    p.videos = &s.videos;
    p.modules = s.modules.get();
    p.picker = s.picker.get();
    p.urlOpener = s.urlOpener.get();
    if (!options.serverHost.empty())
        p.serverHost = options.serverHost;
    return rt;
}

Runtime::~Runtime() {
    for (std::thread& t : m_starters)
        t.join();
    LazyLibrary::firstFrameShown(); // or none will come: nothing waits for it any more
    if (m_loop)
        m_loop->setPostWaker(nullptr); // workers may still post while the window goes
    if (m_stage)
        m_stage->removeChildren();
    if (m_services && m_services->input)
        m_services->input.reset();
    // Let deferred unloads and late completions settle before the services go.
    if (m_loop)
        m_loop->runCompletions();
    Platform::get() = Platform {};
    if (m_services) {
        m_services->modules.reset();
        m_services->urlOpener.reset();
        m_services->picker.reset();
        m_services->tweens.reset();
        m_services->mixer.reset();
        m_services->http.reset();
        m_services->images.reset();
        m_services->files.reset();
        m_services->fonts.reset();
        m_services->window.reset();
        m_services->headless.reset();
    }
}

Renderer& Runtime::renderer() { return *m_services->renderer; }

void Runtime::setFilePicker(std::unique_ptr<FilePicker> picker) {
    m_services->picker = std::move(picker);
    Platform::get().picker = m_services->picker.get();
}

void Runtime::setUrlOpener(std::unique_ptr<UrlOpener> opener) {
    m_services->urlOpener = std::move(opener);
    Platform::get().urlOpener = m_services->urlOpener.get();
}
Mixer& Runtime::mixer() { return *m_services->mixer; }
Files& Runtime::files() { return *m_services->files; }
const VideoRoster& Runtime::videos() const { return m_services->videos; }

int Runtime::runRealtime() { return m_loop->runRealtime(); }

int64_t Runtime::runFrame() {
    const int64_t before = m_clock->nowMs();
    if (m_manual) {
        // Real work in flight (network, decoding, file writes) gets real time while the stage
        // clock is held: everything started before this frame settles first, and its completions
        // run in this frame's turn. Work that those completions start waits for the next frame,
        // so a chain (one download after another) moves one step per frame, the same way every run.
        m_loop->waitForIdle(m_options.asyncWaitMs);
        ++m_frame_index;
        m_manual->set((m_frame_index * 1000 + EventLoop::FPS / 2) / EventLoop::FPS);
    }
    m_loop->runTurn();
    return m_clock->nowMs() - before;
}

} // namespace velunta
