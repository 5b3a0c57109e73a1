#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/desktop/UrlOpener.h"

namespace velunta {

class ChildProcess;
class EventLoop;

// The Linux desktop's way: xdg-open with the address as its one argument, as a child process
// without a shell, watched until it ends (its end is only traced). Only http and https addresses
// are opened: xdg-open would also run a file or read an address beginning with "-" as an option.
// Children still running when the opener goes are left to run.
class DesktopUrlOpener final : public UrlOpener {
public:
    explicit DesktopUrlOpener(EventLoop& loop);
    ~DesktopUrlOpener() override;

    bool open(const std::string& url) override;

    // Where xdg-open is looked for (":"-separated; default: this process's $PATH).
    void setSearchPath(std::string path) { m_search_path = std::move(path); }
    // The xdg-open children not yet ended.
    int running() const;

    static bool isWebAddress(const std::string& url);

private:
    EventLoop& m_loop;
    std::string m_search_path;
    std::vector<std::shared_ptr<ChildProcess>> m_children;
};

} // namespace velunta
