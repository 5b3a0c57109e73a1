/*
 * Plays the part of the desktop's file dialog and browser while a script drives the app. Answers
 * and pickers may come in either order: pick() takes the oldest waiting answer at once or leaves
 * its picker open, and answer() settles that open picker or queues the answer for a later one.
 * Both paths end in apply(), which passes the outcome on through PickInFlight. URLs are only
 * recorded and checked.
 */
#include "app/drive/ScriptedDesktop.h"

#include <cerrno>

#include "platform/core/Log.h"
#include "platform/desktop/DesktopUrlOpener.h"
#include "platform/desktop/PickInFlight.h"

namespace velunta::drive {

std::shared_ptr<Closeable> ScriptedFilePicker::pick(const FilePickRequest& request, FilePickHandlers handlers) {
    auto pending = std::make_shared<PickInFlight>(loop(), std::move(handlers));
    m_last_request = request;
    ++m_opened;
    trace("FILE PICKER OPEN: ", "answered by the driver script");
    if (!m_waiting.empty()) {
        PickAnswer a = m_waiting.front();
        m_waiting.pop_front();
        apply(*pending, a);
    } else {
        m_open = pending;
    }
    return pending;
}

void ScriptedFilePicker::answer(const PickAnswer& answer) {
    // m_open is weak, so a picker that is gone or already closed does not swallow the answer,
    // which is queued instead.
    auto open = m_open.lock();
    if (open && open->isOpen()) {
        m_open.reset();
        apply(*open, answer);
        return;
    }
    m_waiting.push_back(answer);
}

void ScriptedFilePicker::apply(PickInFlight& pick, const PickAnswer& answer) {
    switch (answer.kind) {
    case PickAnswer::Kind::File:
        trace("FILE PICKER CHOSE: ", answer.path);
        pick.select(describe(answer.path));
        break;
    case PickAnswer::Kind::Cancel:
        trace("FILE PICKER CANCELLED");
        pick.cancel();
        break;
    case PickAnswer::Kind::Error:
        trace("FILE PICKER FAILED: ", "as the driver script asks");
        pick.fail({ EIO, "the file picker could not open (driver script)" });
        break;
    }
}

bool RecordingUrlOpener::open(const std::string& url) {
    // Recorded before the check, so opened() lists refused addresses too.
    m_opened.push_back(url);
    if (!DesktopUrlOpener::isWebAddress(url)) {
        trace("OPEN URL REFUSED: ", "not an http(s) address");
        return false;
    }
    trace("OPEN URL (driver, not opened): ", url);
    return true;
}

} // namespace velunta::drive
