#pragma once
#include <memory>
#include <string>

#include "platform/display/Container.h"
#include "shell/ShellContext.h"
#include "shell/startup/ContentDownloader.h"

namespace velunta {

class Bitmap;
class PlatformModuleServices;
class PlatformModuleSource;
class ScreenHold;
class Shape;
class ShellScreens;
class TextField;

// The application shell: the container of everything the application shows, for the whole run.
// It sets up the stage, shows the loading screen, brings the content store up to date from the
// content server (or starts offline), then opens the first screen and lets the background
// download run while the student works. Every screen of the shell is built in code as a child of
// Main; the one added or raised last lies on top. The screens after start-up (module slot, popups,
// menu sounds, menus) are a ShellScreens on the run's module services (the widgets and pictures the
// modules use too) and module loader, built by init when the run has an image and a module loader;
// Main is their ShellContext.
class Main final : public Container, public ShellContext, private ContentDownloader::View {
public:
    // Runs init at once when already on the stage, otherwise the moment it is added to it.
    Main();
    ~Main() override;

    const char* className() const override { return "Main"; }

    // Stage set-up, activation listening, loading screen and manifest request; once per run.
    void init();
    // Asks for interactive full-screen, then plain full-screen; refusals are silent. The window
    // repeats this on every activation of the application.
    void kembaliFullscreen();

    void createLoadingUI();

    // The main menu (closes any open module first).
    void showMenu();

    // What the first screen opened: the intro module, or the main menu when its file is missing.
    enum class FirstScreen { NotYet, Intro, MainMenu };
    FirstScreen firstScreen() const { return m_first_screen; }

    void createDownloadIndicator();
    void showDownloadIndicator();

    // ShellContext
    Container& mainContainer() override { return *this; }
    EventLoop& loop() override;
    Mixer* mixer() override;
    Widgets& widgets() override;
    PictureSource& pictures() override;
    ModuleSource& modules() override;
    bool contentExists(const std::string& relativePath) override;
    // Relative path → native path of that file in the content store (empty for a refused path).
    std::string contentFile(const std::string& relativePath) override;
    void bringDownloadIndicatorToFront() override;
    void holdScreen(const std::string& what, std::function<bool()> ready) override;
    void removeLoadingUI() override;

    // The screens after start-up; null before init and in runs without an image or module loader.
    ShellScreens* screens() const { return m_screens.get(); }

    ContentDownloader* downloader() { return m_downloader.get(); }
    // The loading screen's pieces while it is shown (null once removed).
    TextField* statusTxt() const { return m_status_txt.get(); }
    Shape* progressBg() const { return m_progress_bg.get(); }
    Shape* progressBar() const { return m_progress_bar.get(); }
    Container* downloadIndicator() const { return m_download_indicator.get(); }
    TextField* downloadIndicatorText() const { return m_download_indicator_text.get(); }

    // Loading screen layout and colours.
    static constexpr uint32_t LOADING_FILL = 0x0E2A47;
    static constexpr uint32_t STATUS_COLOUR = 0xFFFFFF;
    static constexpr float STATUS_SIZE = 26;
    static constexpr float STATUS_W = 900;
    static constexpr float STATUS_H = 80;
    static constexpr float PROGRESS_W = 480;
    static constexpr float PROGRESS_H = 10;
    static constexpr float PROGRESS_GAP = 14;
    static constexpr uint32_t PROGRESS_TRACK = 0x2F4F6F;
    static constexpr uint32_t PROGRESS_FILL = 0xF5B82E;
    // Download indicator, its top left corner at (STAGE_W - 305, 18).
    static constexpr float INDICATOR_RIGHT_OFFSET = 305;
    static constexpr float INDICATOR_Y = 18;
    static constexpr float INDICATOR_W = 285;
    static constexpr float INDICATOR_H = 40;
    static constexpr uint32_t INDICATOR_FILL = 0x101820;
    static constexpr float INDICATOR_FILL_ALPHA = 0.9f;
    static constexpr uint32_t INDICATOR_LINE = 0xE8EEF5;
    static constexpr uint32_t INDICATOR_TEXT = 0xF4F7FB;
    static constexpr float INDICATOR_TEXT_SIZE = 16;

private:
    // ContentDownloader::View
    void setStatusText(const std::string& text) override;
    void setBootProgress(double fraction) override;
    void openFirstScreen() override;
    void showDownloadIndicator(const std::string& text) override;
    void hideDownloadIndicator() override;

    ContentDownloader::Services downloadServices();
    void createScreens();
    // Whether the install folder holds the intro's module file (also in a run without a slot).
    bool introFileExists();

    ListenerId m_added_listener { 0 };
    bool m_init_done { false };
    FirstScreen m_first_screen { FirstScreen::NotYet };
    std::shared_ptr<Bitmap> m_fill;
    std::shared_ptr<TextField> m_status_txt;
    std::shared_ptr<Shape> m_progress_bg;
    std::shared_ptr<Shape> m_progress_bar;
    std::shared_ptr<Container> m_download_indicator;
    std::shared_ptr<TextField> m_download_indicator_text;
    std::unique_ptr<ContentDownloader> m_downloader;
    std::unique_ptr<ScreenHold> m_screen_hold;
    std::unique_ptr<PlatformModuleServices> m_services;
    std::unique_ptr<PlatformModuleSource> m_module_source;
    // After the services and module source: destroyed before them.
    std::unique_ptr<ShellScreens> m_screens;
};

} // namespace velunta
