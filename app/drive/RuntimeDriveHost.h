#pragma once
#include <string>

#include "app/drive/DriveHost.h"

namespace velunta {
class Runtime;
}

namespace velunta::drive {

// The driver's view of a headless app run. `serverLogPath` is the file the stand-in server
// appends a record of each request to (empty: requests cannot be asked for). The host puts its own
// file picker (answered by the script, from files under `filesDir`) and browser (which records)
// in the run's place: make it before the app starts.
class RuntimeDriveHost final : public DriveHost {
public:
    RuntimeDriveHost(Runtime& runtime, std::string serverLogPath, std::string filesDir);

    Stage& stage() override;
    int64_t frame() override;
    bool screenshot(const std::string& path, std::string& error) override;
    bool exitRequested(int& code) override;
    std::vector<std::string> playingPaths() override;
    std::vector<ShownVideo> videos() override;
    std::vector<LoggedRequest> serverRequests() override;
    void answerFilePicker(PickAnswer answer) override;
    std::vector<std::string> openedUrls() override;
    std::string serverUrl() override;

private:
    // A native path in the content store as its content path; any other as it is.
    std::string contentPathOf(const std::string& nativePath) const;

    Runtime& m_runtime;
    std::string m_server_log_path;
    std::string m_files_dir;
    ScriptedFilePicker* m_picker { nullptr };
    RecordingUrlOpener* m_browser { nullptr };
};

} // namespace velunta::drive
