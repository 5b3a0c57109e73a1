#include "app/drive/RuntimeDriveHost.h"

#include "app/Runtime.h"
#include "platform/fs/Files.h"
#include "platform/render/Renderer.h"
#include "platform/sound/Mixer.h"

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

std::vector<std::string> RuntimeDriveHost::playingPaths() {
    std::vector<std::string> out;
    const std::string prefix = m_runtime.files().contentDir() + "/";
    for (auto& src : m_runtime.mixer().playingSources())
        out.push_back(src.rfind(prefix, 0) == 0 ? src.substr(prefix.size()) : src);
    return out;
}

std::vector<LoggedRequest> RuntimeDriveHost::serverRequests() {
    if (m_server_log_path.empty())
        return {};
    return RequestLog::read(m_server_log_path);
}

} // namespace velunta::drive
