#include "app/drive/RuntimeDriveHost.h"

#include <cstdio>

#include "app/Runtime.h"
#include "app/drive/StageQuery.h"
#include "platform/fs/Files.h"
#include "platform/render/Renderer.h"
#include "platform/sound/Mixer.h"
#include "platform/video/VideoRoster.h"

namespace velunta::drive {

RuntimeDriveHost::RuntimeDriveHost(Runtime& runtime, std::string serverLogPath)
    : m_runtime(runtime), m_server_log_path(std::move(serverLogPath)) {}

Stage& RuntimeDriveHost::stage() { return m_runtime.stage(); }

int64_t RuntimeDriveHost::frame() {
    const int64_t ms = m_runtime.runFrame();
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
    for (auto& p : pixels)
        p &= 0xFFFFFF;
    stageColour = renderer.backgroundColour() & 0xFFFFFF;
    return true;
}

bool RuntimeDriveHost::watchFrames(bool on, std::string&) {
    m_watching = on;
    return true;
}

void RuntimeDriveHost::checkFrame() {
    ++m_watched_frames;
    std::vector<uint32_t> pixels;
    uint32_t colour = 0;
    std::string error;
    if (!stagePixels(pixels, colour, error)) {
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
    code = m_runtime.loop().exitCode();
    return m_runtime.loop().exitRequested();
}

std::string RuntimeDriveHost::contentPathOf(const std::string& nativePath) const {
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

} // namespace velunta::drive
