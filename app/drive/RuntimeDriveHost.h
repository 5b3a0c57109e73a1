#pragma once
#include <string>

#include "app/drive/DriveHost.h"

namespace velunta {
class Runtime;
}

namespace velunta::drive {

// The driver's view of a headless app run. `serverLogPath` is the file the stand-in server
// appends a record of each request to (empty: requests cannot be asked for). `serverControl` is the
// folder through which the script runner stops and starts the server (empty: it cannot be): the
// host writes the wanted state, "up" or "down", into its file `want` and waits until its file
// `state` says the same. The host puts its own file picker (answered by the script, from files
// under `filesDir`) and browser (which records) in the run's place: make it before the app starts.
class RuntimeDriveHost final : public DriveHost {
public:
    static constexpr int SERVER_SWITCH_TIMEOUT_MS = 20000;

    RuntimeDriveHost(Runtime& runtime, std::string serverLogPath, std::string serverControl, std::string filesDir);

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
    bool openModule(const std::string& key, std::string& error) override;
    bool stagePixels(std::vector<uint32_t>& pixels, uint32_t& stageColour, std::string& error) override;
    bool watchFrames(bool on, std::string& error) override;
    std::string frameFault() const override { return m_frame_fault; }
    bool setServerUp(bool up, std::string& error) override;

private:
    // A native path in the content store as its content path; any other as it is.
    std::string contentPathOf(const std::string& nativePath) const;
    void checkFrame();

    Runtime& m_runtime;
    std::string m_server_log_path;
    bool m_watching { false };
    int64_t m_watched_frames { 0 };
    std::string m_frame_fault;
    std::string m_server_control;
    std::string m_files_dir;
    ScriptedFilePicker* m_picker { nullptr };
    RecordingUrlOpener* m_browser { nullptr };
};

} // namespace velunta::drive
