#include "app/drive/RuntimeDriveHost.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "app/Runtime.h"
#include "app/drive/StageQuery.h"
#include "platform/core/Platform.h"
#include "platform/fs/Files.h"
#include "platform/render/Renderer.h"
#include "platform/sound/Mixer.h"
#include "platform/video/VideoRoster.h"
#include "shell/ShellScreens.h"
#include "shell/host/ModuleHost.h"
#include "shell/host/ModuleTable.h"
#include "shell/startup/Main.h"

namespace velunta::drive {

RuntimeDriveHost::RuntimeDriveHost(Runtime& runtime, std::string serverLogPath, std::string serverControl,
                                   std::string filesDir)
    : m_runtime(runtime), m_server_log_path(std::move(serverLogPath)), m_server_control(std::move(serverControl)),
      m_files_dir(std::move(filesDir)) {
    auto picker = std::make_unique<ScriptedFilePicker>(runtime.loop(), runtime.files());
    m_picker = picker.get();
    runtime.setFilePicker(std::move(picker));
    auto browser = std::make_unique<RecordingUrlOpener>();
    m_browser = browser.get();
    runtime.setUrlOpener(std::move(browser));
}

Stage& RuntimeDriveHost::stage() { return m_runtime.stage(); }

int64_t RuntimeDriveHost::frame() {
    const int64_t ms = m_runtime.runFrame();
    // The first fault ends the checking, so later frames neither replace it nor pay for the extra
    // draw and read-back.
    if (m_watching && m_frame_fault.empty())
        checkFrame();
    return ms;
}

bool RuntimeDriveHost::screenshot(const std::string& path, std::string& error) {
    Renderer& renderer = m_runtime.renderer();
    renderer.forceRedraw();
    renderer.renderFrame(m_runtime.stage());
    return renderer.screenshot(path, error);
}

bool RuntimeDriveHost::stagePixels(std::vector<uint32_t>& pixels, uint32_t& stageColour, std::string& error) {
    Renderer& renderer = m_runtime.renderer();
    renderer.forceRedraw();
    renderer.renderFrame(m_runtime.stage());
    if (!renderer.readStagePixels(pixels, error))
        return false;
    // The top byte goes from the pixels and the stage colour alike, so that the two can compare
    // equal: 0xFF112233 becomes 0x112233.
    for (auto& p : pixels)
        p &= 0xFFFFFF;
    stageColour = renderer.backgroundColour() & 0xFFFFFF;
    return true;
}

bool RuntimeDriveHost::watchFrames(bool on, std::string&) {
    // Switching off clears neither the frame count nor a fault already kept; a later watch goes on
    // from both.
    m_watching = on;
    return true;
}

void RuntimeDriveHost::checkFrame() {
    ++m_watched_frames;
    std::vector<uint32_t> pixels;
    uint32_t colour = 0;
    std::string error;
    if (!stagePixels(pixels, colour, error)) {
        // A picture that cannot be read counts as a fault too.
        m_frame_fault = error;
        return;
    }
    const double bare = shareOfColour(pixels, colour);
    if (bare <= BARE_STAGE_SHARE)
        return;
    char why[160];
    std::snprintf(why, sizeof why, "watched frame %lld showed the bare stage (%.0f %% of it in its own colour %06X)",
                  static_cast<long long>(m_watched_frames), bare * 100, colour);
    m_frame_fault = why;
    std::string ignored;
    screenshot("bare-frame.png", ignored);
    m_frame_fault += ", saved as bare-frame.png";
}

bool RuntimeDriveHost::exitRequested(int& code) {
    // Written even when no exit was asked for; callers should use it only when the result is true.
    code = m_runtime.loop().exitCode();
    return m_runtime.loop().exitRequested();
}

std::string RuntimeDriveHost::contentPathOf(const std::string& nativePath) const {
    // The closing slash keeps a sibling folder out: with /s/content, /s/content/a.mp3 gives a.mp3,
    // while /s/content2/a.mp3 stays whole.
    const std::string prefix = m_runtime.files().contentDir() + "/";
    return nativePath.rfind(prefix, 0) == 0 ? nativePath.substr(prefix.size()) : nativePath;
}

std::vector<std::string> RuntimeDriveHost::playingPaths() {
    std::vector<std::string> out;
    for (auto& src : m_runtime.mixer().playingSources())
        out.push_back(contentPathOf(src));
    return out;
}

std::vector<ShownVideo> RuntimeDriveHost::videos() {
    std::vector<ShownVideo> out;
    for (const WatchedVideo* v : m_runtime.videos().videos())
        out.push_back({ contentPathOf(v->source()), v->isRunning(), v->shownTime() });
    return out;
}

std::vector<LoggedRequest> RuntimeDriveHost::serverRequests() {
    if (m_server_log_path.empty())
        return {};
    return RequestLog::read(m_server_log_path);
}

void RuntimeDriveHost::answerFilePicker(PickAnswer answer) {
    if (answer.kind == PickAnswer::Kind::File && !answer.path.empty() && answer.path[0] != '/')
        answer.path = m_files_dir + "/" + answer.path;
    m_picker->answer(answer);
}

std::vector<std::string> RuntimeDriveHost::openedUrls() { return m_browser->opened(); }

std::string RuntimeDriveHost::serverUrl() { return Platform::get().serverHost; }

bool RuntimeDriveHost::openModule(const std::string& key, std::string& error) {
    Stage& stage = m_runtime.stage();
    for (int i = 0; i < stage.numChildren(); ++i) {
        auto* shell = dynamic_cast<Main*>(stage.childAt(i));
        if (!shell)
            continue;
        // The shell can be on the stage while screens() is still null, and the module host is
        // reached through it.
        if (!shell->screens()) {
            error = "the shell has not finished starting";
            return false;
        }
        const ModuleRow* row = moduleRow(key);
        shell->screens()->host().openModule(key, row ? row->returnPage : PAGE_MAIN_MENU);
        return true;
    }
    error = "no shell on the stage";
    return false;
}

bool RuntimeDriveHost::setServerUp(bool up, std::string& error) {
    if (m_server_control.empty())
        return DriveHost::setServerUp(up, error);
    const std::string want = up ? "up" : "down";
    const std::string wantFile = m_server_control + "/want";
    {
        // The text goes to want.new first and gets its final name by a rename, so that a reader of
        // want does not meet a half-written word. The block closes the stream, and so flushes it,
        // before that rename.
        std::ofstream out(wantFile + ".new", std::ios::trunc);
        out << want << "\n";
        if (!out) {
            error = "cannot write " + wantFile;
            return false;
        }
    }
    if (std::rename((wantFile + ".new").c_str(), wantFile.c_str()) != 0) {
        error = "cannot write " + wantFile;
        return false;
    }
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(SERVER_SWITCH_TIMEOUT_MS);
    while (std::chrono::steady_clock::now() < until) {
        // Opened afresh on each pass to see the current content. A file that is absent or still
        // empty fails the read and counts as not yet switched; >> leaves the line end out of the
        // comparison.
        std::ifstream in(m_server_control + "/state");
        std::string state;
        if (in >> state && state == want)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    error = "the server is not " + want + " after " + std::to_string(SERVER_SWITCH_TIMEOUT_MS / 1000) + " s";
    return false;
}

} // namespace velunta::drive
