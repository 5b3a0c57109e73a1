/*
 * Opens web addresses by starting xdg-open as a child process, and holds the handles while the
 * children run. open() answers true once the program has started; how it ended is traced later.
 */
#include "platform/desktop/DesktopUrlOpener.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/desktop/ChildProcess.h"

namespace velunta {

DesktopUrlOpener::DesktopUrlOpener(EventLoop& loop) : m_loop(loop), m_search_path(ChildProcess::environmentPath()) {}

DesktopUrlOpener::~DesktopUrlOpener() {
    // Destroying the handle of a running child would kill it, so each is detached first.
    for (auto& child : m_children)
        child->detach();
}

bool DesktopUrlOpener::isWebAddress(const std::string& url) {
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

int DesktopUrlOpener::running() const {
    return static_cast<int>(
        std::count_if(m_children.begin(), m_children.end(), [](const auto& c) { return c->isRunning(); }));
}

bool DesktopUrlOpener::open(const std::string& url) {
    // Handles of ended children are dropped here, at the next call, so the list does not grow with
    // each address opened.
    std::erase_if(m_children, [](const auto& c) { return !c->isRunning(); });
    if (!isWebAddress(url)) {
        trace("OPEN URL REFUSED: ", "not an http(s) address");
        return false;
    }
    std::string program = ChildProcess::findProgram("xdg-open", m_search_path);
    if (program.empty()) {
        trace("OPEN URL FAILED: ", "xdg-open is not installed");
        return false;
    }
    std::string error;
    auto child = ChildProcess::start(
        m_loop, program, { url }, ChildProcess::Output::Discard,
        [](const ChildProcess::Result& r) {
            if (r.exited && r.exitCode == 0)
                trace("OPEN URL DONE");
            else
                trace("OPEN URL FAILED: ", "xdg-open ended with " + std::to_string(r.exited ? r.exitCode : -r.signal));
        },
        &error);
    // No notice follows a failed start, so the reason is traced here.
    if (!child) {
        trace("OPEN URL FAILED: ", error);
        return false;
    }
    trace("OPEN URL: ", url);
    m_children.push_back(std::move(child));
    return true;
}

} // namespace velunta
