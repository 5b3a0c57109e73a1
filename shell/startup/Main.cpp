#include "shell/startup/Main.h"

#include <algorithm>
#include <filesystem>
#include <stdexcept>

#include "common/AppConstants.h"
#include "common/ContentPaths.h"
#include "common/ReturnPages.h"
#include "common/module/PlatformModuleServices.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"
#include "platform/fs/Files.h"
#include "platform/image/ImageLoader.h"
#include "platform/module/ModuleLoader.h"
#include "platform/net/HttpClient.h"
#include "platform/net/StoreDownload.h"
#include "platform/text/TextField.h"
#include "platform/window/Window.h"
#include "shell/ScreenHold.h"
#include "shell/ShellScreens.h"
#include "shell/host/ModuleTable.h"
#include "shell/host/PlatformModuleSource.h"

namespace velunta {

Main::Main() {
    // A new object is on no stage yet: init runs the moment it is added to one (an owner that
    // adds it elsewhere first may call init itself once it is on the stage).
    m_added_listener = addEventListener(events::ADDED_TO_STAGE, [this](Event&) { init(); });
}

Main::~Main() {
    // The downloader first (no notice reaches the screens), then the screens: an open module is
    // unloaded before the menus, the services and the module source go.
    m_downloader.reset();
    m_screen_hold.reset();
    m_screens.reset();
    m_module_source.reset();
    m_services.reset();
}

void Main::init() {
    if (m_init_done || !isOnStage())
        return;
    m_init_done = true;
    removeEventListener(m_added_listener);
    m_added_listener = 0;
    trace("SHELL INIT");

    Platform& platform = Platform::get();
    if (!platform.loop) {
        trace("SHELL INIT ERROR: ", "no event loop in this run");
        return;
    }
    // Stage set-up. The loop runs at 30 frames per second and the renderer stretches the 1280 x 720
    // stage (origin top left) over the whole window, width and height apart. Full-screen is asked
    // for now; the window asks again by itself on every activation and nothing else reacts to it.
    kembaliFullscreen();

    m_screen_hold = std::make_unique<ScreenHold>(*platform.loop, *this);
    createScreens();
    createLoadingUI();
    ContentDownloader::View& view = *this;
    m_downloader = std::make_unique<ContentDownloader>(*platform.loop, downloadServices(), view);
    m_downloader->loadManifest();
}

void Main::createScreens() {
    Platform& platform = Platform::get();
    if (!platform.images || !platform.modules) {
        trace("SHELL SCREENS: ", "none in this run (no image or module loader)");
        return;
    }
    m_services = std::make_unique<PlatformModuleServices>(PlatformModuleServices::Run {
        platform.files, platform.images, platform.mixer, platform.http, platform.serverHost, platform.videos,
        platform.picker, platform.urlOpener });
    m_module_source = std::make_unique<PlatformModuleSource>(*platform.modules, m_services->contextFactory());
    m_screens = std::make_unique<ShellScreens>(*this);
}

void Main::kembaliFullscreen() {
    // Desktop full-screen (keyboard kept), else plain full-screen, else the window; silently.
    if (auto* window = Platform::get().window)
        window->enterFullscreen();
}

ContentDownloader::Services Main::downloadServices() {
    ContentDownloader::Services s;
    s.wallMs = [] { return wallClockMs(); };
    // In real time the next files wait in line on the network thread, which goes on with them while
    // the main thread draws. On the manual clock each frame settles the work in flight, so there
    // each file is asked for in the notice of the one before: one step a frame, as scripts expect.
    s.requestsAhead = [] {
        auto* loop = Platform::get().loop;
        return loop && loop->runsInRealTime() ? static_cast<int>(ContentDownloader::MAX_FILES_IN_FLIGHT) : 0;
    };
    s.exists = [](const std::string& path) {
        auto* files = Platform::get().files;
        return files && files->contentExists(path);
    };
    s.runInBackground = [](std::function<void()> work, std::function<void()> done) {
        auto* files = Platform::get().files;
        if (!files)
            throw std::runtime_error("no content store");
        files->runOnWorker(std::move(work), std::move(done));
    };
    s.get = [](const std::string& url, int64_t maxBytes, ContentDownloader::Request::ProgressFn progress,
               ContentDownloader::Request::CompleteFn complete,
               ContentDownloader::Request::FailFn fail) -> std::shared_ptr<Closeable> {
        auto* http = Platform::get().http;
        if (!http)
            throw std::runtime_error("no HTTP client");
        HttpHandlers h;
        h.onProgress = std::move(progress);
        h.onComplete = [complete](const HttpResponse& r) { complete(r.text()); };
        h.onFailed = [fail](const HttpError& e) { fail({ httpErrorText(e), e.kind == HttpFailure::BodyRefused }); };
        HttpGetOptions options;
        options.maxBytes = maxBytes;
        return http->get(url, std::move(h), std::move(options));
    };
    // The downloader's files go one at a time, in the order asked for, on a line of their own.
    s.fetchFile = [line = std::make_shared<uint64_t>(0)](
                      const std::string& url, const std::string& path,
                      const ContentDownloader::Request::Limits& limits,
                      ContentDownloader::Request::ProgressFn progress,
                      ContentDownloader::Request::ReceivedFn received,
                      ContentDownloader::Request::FileDoneFn done) -> std::shared_ptr<Closeable> {
        auto* http = Platform::get().http;
        auto* files = Platform::get().files;
        if (!http || !files)
            throw std::runtime_error(!http ? "no HTTP client" : "no content store");
        if (!*line)
            *line = http->newLine();
        HttpGetOptions options;
        options.exactBytes = limits.exactBytes;
        options.maxBytes = limits.maxBytes;
        options.line = *line;
        return StoreDownload::start(*http, *files, url, path, std::move(options), std::move(progress),
                                    std::move(received), [done](const StoreDownload::Result& r) {
                                        done({ r.received, r.error });
                                    });
    };
    return s;
}

// --- loading screen ---

void Main::createLoadingUI() {
    removeLoadingUI();
    // The plain fill is one pixel of the fill colour stretched over the stage: it draws the same as
    // a full-stage rectangle without rasterising 1280 x 720 pixels before the first frame.
    auto pixel = std::make_shared<Picture>();
    pixel->width = pixel->height = 1;
    pixel->stride = 4;
    pixel->pixels = { uint8_t(LOADING_FILL & 0xFF), uint8_t((LOADING_FILL >> 8) & 0xFF),
                      uint8_t((LOADING_FILL >> 16) & 0xFF), 0xFF };
    m_fill = std::make_shared<Bitmap>(pixel);
    m_fill->setScaleX(STAGE_W);
    m_fill->setScaleY(STAGE_H);
    m_fill->setMouseEnabled(false);
    m_fill->setName("loadingFill");
    addChildAt(m_fill, 0);

    m_status_txt = std::make_shared<TextField>();
    TextFormat format;
    format.size = STATUS_SIZE;
    format.bold = true;
    format.colour = STATUS_COLOUR;
    format.align = TextAlign::CENTER;
    m_status_txt->setDefaultTextFormat(format);
    m_status_txt->setMultiline(true);
    m_status_txt->setWordWrap(true);
    m_status_txt->setSelectable(false);
    m_status_txt->setMouseEnabled(false);
    m_status_txt->setBoxWidth(STATUS_W);
    m_status_txt->setBoxHeight(STATUS_H);
    m_status_txt->setX((STAGE_W - STATUS_W) / 2);
    m_status_txt->setY((STAGE_H - STATUS_H) / 2);
    m_status_txt->setName("statusTxt");
    addChild(m_status_txt);

    const float barX = (STAGE_W - PROGRESS_W) / 2;
    const float barY = (STAGE_H + STATUS_H) / 2 + PROGRESS_GAP;
    auto roundedBar = [&](uint32_t colour, const char* name) {
        auto s = std::make_shared<Shape>();
        // Drawn from the shape's own origin at its left end, so a horizontal scale fills it from
        // there.
        s->graphics().beginFill(colour);
        s->graphics().drawRoundRect(0, 0, PROGRESS_W, PROGRESS_H, PROGRESS_H, PROGRESS_H);
        s->graphics().endFill();
        s->setX(barX);
        s->setY(barY);
        s->setMouseEnabled(false);
        s->setName(name);
        addChild(s);
        return s;
    };
    m_progress_bg = roundedBar(PROGRESS_TRACK, "progressBg");
    m_progress_bar = roundedBar(PROGRESS_FILL, "progressBar");
    m_progress_bar->setScaleX(0);
}

void Main::removeLoadingUI() {
    for (DisplayObject* item : std::initializer_list<DisplayObject*> { m_fill.get(), m_status_txt.get(),
                                                                       m_progress_bg.get(), m_progress_bar.get() }) {
        if (item && item->parent() == this)
            removeChild(item);
    }
    m_fill.reset();
    m_status_txt.reset();
    m_progress_bg.reset();
    m_progress_bar.reset();
}

void Main::setStatusText(const std::string& text) {
    if (m_status_txt)
        m_status_txt->setText(text);
}

void Main::setBootProgress(double fraction) {
    if (m_progress_bar)
        m_progress_bar->setScaleX(static_cast<float>(std::clamp(fraction, 0.0, 1.0)));
}

// --- what the screens share with Main ---

EventLoop& Main::loop() {
    EventLoop* loop = Platform::get().loop;
    if (!loop)
        throw std::logic_error("no event loop in this run");
    return *loop;
}

Mixer* Main::mixer() { return Platform::get().mixer; }

Widgets& Main::widgets() {
    if (!m_services)
        throw std::logic_error("no widgets in this run");
    return *m_services->services().widgets;
}

PictureSource& Main::pictures() {
    if (!m_services || !m_services->services().pictures)
        throw std::logic_error("no pictures in this run");
    return *m_services->services().pictures;
}

ModuleSource& Main::modules() {
    if (!m_module_source)
        throw std::logic_error("no module source in this run");
    return *m_module_source;
}

bool Main::contentExists(const std::string& relativePath) {
    auto* files = Platform::get().files;
    return files && files->contentExists(relativePath);
}

std::string Main::contentFile(const std::string& relativePath) {
    auto* files = Platform::get().files;
    return files ? files->contentNativePath(relativePath) : std::string();
}

// --- first screen ---

void Main::openFirstScreen() {
    // The loading screen stays drawn until the first screen has something to show: the menu or
    // module that opens below holds it in its own way; with neither, it goes in the next frame.
    holdScreen("FIRST SCREEN", [] { return true; });
    removeLoadingUI();
    createDownloadIndicator();
    if (introFileExists()) {
        m_first_screen = FirstScreen::Intro;
        if (m_screens)
            m_screens->host().openModule("intro", PAGE_MAIN_MENU);
        else
            trace("OPEN MODULE: ", modulePath("intro") + " (no module slot in this run)");
    } else {
        m_first_screen = FirstScreen::MainMenu;
        showMenu();
    }
}

bool Main::introFileExists() {
    if (m_screens)
        return m_screens->host().moduleFileExists("intro");
    // A run without a module loader still answers from the install folder.
    auto* files = Platform::get().files;
    std::error_code ec;
    return files && std::filesystem::is_regular_file(files->installDir() + "/" + modulePath("intro"), ec);
}

void Main::showMenu() {
    if (!m_screens) {
        removeLoadingUI();
        trace("SHOW MENU: ", "no menus in this run");
        return;
    }
    m_screens->showMenu();
}

// --- download indicator ---

void Main::createDownloadIndicator() {
    if (m_download_indicator)
        return;
    auto panel = std::make_shared<Container>();
    panel->setName("downloadIndicator");
    panel->setX(STAGE_W - INDICATOR_RIGHT_OFFSET);
    panel->setY(INDICATOR_Y);
    panel->setMouseEnabled(false);
    panel->setMouseChildren(false);

    auto bg = std::make_shared<Shape>();
    bg->graphics().lineStyle(1.5f, INDICATOR_LINE, 0.85f);
    bg->graphics().beginFill(INDICATOR_FILL, INDICATOR_FILL_ALPHA);
    bg->graphics().drawRoundRect(0, 0, INDICATOR_W, INDICATOR_H, 18, 18);
    bg->graphics().endFill();
    bg->setMouseEnabled(false);
    panel->addChild(bg);

    auto text = std::make_shared<TextField>();
    TextFormat format;
    format.size = INDICATOR_TEXT_SIZE;
    format.bold = true;
    format.colour = INDICATOR_TEXT;
    format.align = TextAlign::CENTER;
    text->setDefaultTextFormat(format);
    text->setSelectable(false);
    text->setMouseEnabled(false);
    text->setBoxWidth(INDICATOR_W);
    text->setBoxHeight(INDICATOR_H - 16);
    text->setY(8);
    text->setName("downloadIndicatorText");
    panel->addChild(text);

    m_download_indicator = panel;
    m_download_indicator_text = text;
    addChild(panel);
    panel->setVisible(false);
}

void Main::showDownloadIndicator() {
    createDownloadIndicator();
    m_download_indicator->setVisible(true);
    bringDownloadIndicatorToFront();
}

void Main::holdScreen(const std::string& what, std::function<bool()> ready) {
    if (m_screen_hold)
        m_screen_hold->hold(what, std::move(ready));
}

void Main::bringDownloadIndicatorToFront() {
    if (m_download_indicator && m_download_indicator->parent() == this)
        raiseToTop(m_download_indicator.get());
}

void Main::showDownloadIndicator(const std::string& text) {
    if (!m_download_indicator || !m_download_indicator_text)
        return;
    m_download_indicator_text->setText(text);
    showDownloadIndicator();
}

void Main::hideDownloadIndicator() {
    if (m_download_indicator)
        m_download_indicator->setVisible(false);
}

} // namespace velunta
