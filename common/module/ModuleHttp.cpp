/*
 * Sends a module's requests to the school-data server and tracks each one in the module's book, so
 * that it closes with the scope. Without a client, or once the book is closed, every request takes
 * the same failure path and still returns a handle.
 */
#include "common/module/ModuleHttp.h"

#include "common/module/HandleBook.h"
#include "common/module/PendingFailure.h"
#include "platform/core/Log.h"

namespace velunta {

// Puts exactly one slash in front of a path that has none: "server_api/lho" and "/server_api/lho"
// give the same address. The host is joined as it stands, so it should not end in a slash.
std::string ModuleHttp::urlOf(const std::string& path) const {
    return m_server_host + (path.rfind('/', 0) == 0 ? "" : "/") + path;
}

std::shared_ptr<Closeable> ModuleHttp::failLater(HttpHandlers handlers) {
    // Once the module's scope has stopped, the book closes it at once: refused without a notice.
    if (!m_book.isClosed())
        trace("MODULE HTTP: ", "no network in this run");
    // Only the failure handler is kept for the posted notice; the other handlers are dropped when
    // this call returns.
    auto failed = std::move(handlers.onFailed);
    return m_book.track(PendingFailure::post(m_loop, [failed] {
        if (failed)
            failed(HttpError { HttpFailure::IoError, 0, "no network in this run" });
    }));
}

std::shared_ptr<Closeable> ModuleHttp::get(const std::string& path, HttpHandlers handlers, HttpGetOptions options) {
    if (!m_client || m_book.isClosed())
        return failLater(std::move(handlers));
    return m_book.track(m_client->get(urlOf(path), std::move(handlers), std::move(options)));
}

std::shared_ptr<Closeable> ModuleHttp::postForm(const std::string& path, const HttpClient::Fields& fields,
                                                HttpHandlers handlers) {
    if (!m_client || m_book.isClosed())
        return failLater(std::move(handlers));
    return m_book.track(m_client->postForm(urlOf(path), fields, std::move(handlers)));
}

std::shared_ptr<Closeable> ModuleHttp::upload(const std::string& path, const HttpClient::UploadFile& file,
                                              const std::string& textName, const std::string& textValue,
                                              HttpHandlers handlers) {
    if (!m_client || m_book.isClosed())
        return failLater(std::move(handlers));
    return m_book.track(m_client->upload(urlOf(path), file, textName, textValue, std::move(handlers)));
}

} // namespace velunta
