#pragma once
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/DesktopFilePicker.h"
#include "platform/desktop/UrlOpener.h"

namespace velunta {
class PickInFlight;
}

namespace velunta::drive {

// What the script answers a file picker with: a file (its path), a cancel, or a picker that cannot
// open.
struct PickAnswer {
    enum class Kind { File, Cancel, Error };
    Kind kind { Kind::Cancel };
    std::string path;
};

// The driver's file picker: no dialog; each picker is answered from the script, at once when an
// answer is waiting, else by the next answer the script gives. The picked file is read from disk
// as the desktop's picker reads it.
class ScriptedFilePicker final : public DesktopFilePicker {
public:
    using DesktopFilePicker::DesktopFilePicker;

    std::shared_ptr<Closeable> pick(const FilePickRequest& request, FilePickHandlers handlers) override;
    // Answers the picker open now, or else the next one to open.
    void answer(const PickAnswer& answer);

    // What the last picker was asked for (its title and filter).
    const FilePickRequest& lastRequest() const { return m_last_request; }
    int opened() const { return m_opened; }

private:
    void apply(PickInFlight& pick, const PickAnswer& answer);

    std::deque<PickAnswer> m_waiting;
    std::weak_ptr<PickInFlight> m_open;
    FilePickRequest m_last_request;
    int m_opened { 0 };
};

// The driver's browser: records each address instead of opening it, and refuses what the
// desktop's would (anything but http and https).
class RecordingUrlOpener final : public UrlOpener {
public:
    bool open(const std::string& url) override;
    const std::vector<std::string>& opened() const { return m_opened; }

private:
    std::vector<std::string> m_opened;
};

} // namespace velunta::drive
