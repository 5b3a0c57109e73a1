#pragma once
#include <memory>
#include <string>

#include "platform/desktop/FilePicker.h"

namespace velunta {

class EventLoop;
class Files;

// The picker of the Linux desktop: zenity's file selection, or kdialog's when zenity is not
// installed, run as a child process with a fixed argument list (no shell) while the frame loop
// goes on. The filter's patterns are offered in lower and upper case ("*.jpg" and "*.JPG"), since
// cameras name their files in capitals. It fails to open, with a number and a message, when
// neither program is found, when there is no desktop display, when the program cannot start or
// when it ends in error; a dialog the student closes without choosing is a cancel. Reading runs on
// the files worker.
class DesktopFilePicker : public FilePicker {
public:
    DesktopFilePicker(EventLoop& loop, Files& files);
    ~DesktopFilePicker() override;

    std::shared_ptr<Closeable> pick(const FilePickRequest& request, FilePickHandlers handlers) override;
    std::shared_ptr<Closeable> read(const PickedFile& file, int64_t maxBytes, FileReadHandlers handlers) override;

    // Where zenity and kdialog are looked for (":"-separated; default: this process's $PATH).
    const std::string& searchPath() const { return m_search_path; }
    void setSearchPath(std::string path) { m_search_path = std::move(path); }

    // What the dialog's answer names, as a picked file (its size from the file system now).
    static PickedFile describe(const std::string& nativePath);
    // The arguments of each program for a request ("--file-selection", "--title=...").
    static std::vector<std::string> zenityArguments(const FilePickRequest& request);
    static std::vector<std::string> kdialogArguments(const FilePickRequest& request, const std::string& startFolder);

protected:
    EventLoop& loop() const { return m_loop; }

private:
    EventLoop& m_loop;
    Files& m_files;
    std::string m_search_path;
};

} // namespace velunta
