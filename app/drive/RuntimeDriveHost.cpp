#include "app/drive/RuntimeDriveHost.h"

#include "app/Runtime.h"
#include "platform/core/Platform.h"
#include "platform/fs/Files.h"
#include "platform/render/Renderer.h"
#include "platform/sound/Mixer.h"
#include "platform/video/VideoRoster.h"

namespace velunta::drive {

RuntimeDriveHost::RuntimeDriveHost(Runtime& runtime, std::string serverLogPath, std::string filesDir)
    : m_runtime(runtime), m_server_log_path(std::move(serverLogPath)), m_files_dir(std::move(filesDir)) {
    auto picker = std::make_unique<ScriptedFilePicker>(runtime.loop(), runtime.files());
    m_picker = picker.get();
    runtime.setFilePicker(std::move(picker));
    auto browser = std::make_unique<RecordingUrlOpener>();
    m_browser = browser.get();
    runtime.setUrlOpener(std::move(browser));
}

Stage& RuntimeDriveHost::stage() { return m_runtime.stage(); }

int64_t RuntimeDriveHost::frame() { return m_runtime.runFrame(); }

bool RuntimeDriveHost::screenshot(const std::string& path, std::string& error) {
    Renderer& renderer = m_runtime.renderer();
    renderer.forceRedraw();
    renderer.renderFrame(m_runtime.stage());
    return renderer.screenshot(path, error);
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

void RuntimeDriveHost::answerFilePicker(PickAnswer answer) {
    if (answer.kind == PickAnswer::Kind::File && !answer.path.empty() && answer.path[0] != '/')
        answer.path = m_files_dir + "/" + answer.path;
    m_picker->answer(answer);
}

std::vector<std::string> RuntimeDriveHost::openedUrls() { return m_browser->opened(); }

std::string RuntimeDriveHost::serverUrl() { return Platform::get().serverHost; }

} // namespace velunta::drive
