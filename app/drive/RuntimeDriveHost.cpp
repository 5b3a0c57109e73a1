#include "app/drive/RuntimeDriveHost.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <thread>

#include "app/Runtime.h"
#include "platform/fs/Files.h"
#include "platform/render/Renderer.h"
#include "platform/sound/Mixer.h"

namespace velunta::drive {

RuntimeDriveHost::RuntimeDriveHost(Runtime& runtime, std::string serverLogPath, std::string serverControl)
    : m_runtime(runtime), m_server_log_path(std::move(serverLogPath)), m_server_control(std::move(serverControl)) {}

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

bool RuntimeDriveHost::setServerUp(bool up, std::string& error) {
    if (m_server_control.empty())
        return DriveHost::setServerUp(up, error);
    const std::string want = up ? "up" : "down";
    const std::string wantFile = m_server_control + "/want";
    {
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
