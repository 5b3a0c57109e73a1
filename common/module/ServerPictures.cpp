/*
 * Chains an HTTP GET and a picture decode behind one closeable handle. The caller holds the
 * handle, the handle holds the request and later the decode, and the handlers reach back to it
 * only weakly. The decode reports straight to the caller's notices.
 */
#include "common/module/ServerPictures.h"

#include <stdexcept>

#include "common/module/ModuleContext.h"
#include "platform/image/PictureLimits.h"
#include "platform/net/HttpRequest.h"

namespace velunta {

namespace {

// The fetch, then the decode, as one handle.
class Fetch final : public Closeable {
public:
    void close() override {
        m_closed = true;
        // Each part is moved out before it is closed, so a nested close finds it empty and does
        // nothing twice.
        for (auto* part : { &m_request, &m_decode })
            if (auto p = std::move(*part))
                p->close();
    }
    bool isClosed() const { return m_closed; }
    void setRequest(std::shared_ptr<Closeable> r) { m_request = std::move(r); }
    void setDecode(std::shared_ptr<Closeable> d) { m_decode = std::move(d); }

private:
    std::shared_ptr<Closeable> m_request;
    std::shared_ptr<Closeable> m_decode;
    bool m_closed { false };
};

} // namespace

std::shared_ptr<Closeable> ServerPictures::loadPicture(const std::string& path, Done done, Failed failed) {
    if (!done || !failed)
        throw std::invalid_argument("picture load without its notices: " + path);
    auto fetch = std::make_shared<Fetch>();
    // The handle owns the request, whose handlers would own the handle in turn if this were
    // strong, and dropping it would then cancel nothing.
    std::weak_ptr<Fetch> weak = fetch;
    HttpHandlers handlers;
    handlers.onComplete = [this, weak, path, done, failed](const HttpResponse& response) {
        auto f = weak.lock();
        // A reply arriving after the handle was closed or dropped must not start a decode.
        if (!f || f->isClosed())
            return;
        // The response is only lent to this handler, so the body is copied into shared bytes that
        // the decode can keep.
        auto bytes = std::make_shared<const std::vector<uint8_t>>(response.body);
        f->setDecode(m_context.decodePicture(std::move(bytes), path, done, failed));
    };
    handlers.onFailed = [weak, failed](const HttpError& error) {
        auto f = weak.lock();
        if (f && !f->isClosed())
            failed(httpErrorText(error));
    };
    HttpGetOptions options;
    options.maxBytes = PictureLimits::MAX_FILE_BYTES;
    fetch->setRequest(m_context.http().get(path, std::move(handlers), options));
    return fetch;
}

} // namespace velunta
