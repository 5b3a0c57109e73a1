#include "app/drive/RuntimeDriveHost.h"

#include "app/Runtime.h"
#include "platform/fs/Files.h"
#include "platform/render/Renderer.h"
#include "platform/sound/Mixer.h"
#include "platform/video/VideoRoster.h"
#include "shell/ShellScreens.h"
#include "shell/host/ModuleHost.h"
#include "shell/host/ModuleTable.h"
#include "shell/startup/Main.h"

namespace velunta::drive {

RuntimeDriveHost::RuntimeDriveHost(Runtime& runtime, std::string serverLogPath)
    : m_runtime(runtime), m_server_log_path(std::move(serverLogPath)) {}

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

bool RuntimeDriveHost::openModule(const std::string& key, std::string& error) {
    Stage& stage = m_runtime.stage();
    for (int i = 0; i < stage.numChildren(); ++i) {
        auto* shell = dynamic_cast<Main*>(stage.childAt(i));
        if (!shell)
            continue;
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

} // namespace velunta::drive
