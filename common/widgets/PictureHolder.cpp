#include "common/widgets/PictureHolder.h"

namespace velunta {

CardHolder::~CardHolder() {
    if (m_token)
        *m_token = false;
    if (m_request)
        m_request->close();
}

void CardHolder::load(PagePictures& pictures, const std::string& location, std::function<void()> done,
                      std::function<void(const std::string&)> failed) {
    unload();
    // The token goes stale on unload, so a notice that slips through a cancelled request is dropped.
    auto token = std::make_shared<bool>(true);
    m_token = token;
    m_request = pictures.loadPicture(
        location,
        [this, token, done = std::move(done)](DisplayObjectPtr picture) {
            if (!*token)
                return;
            m_request.reset();
            removeChildren();
            if (picture)
                addChild(std::move(picture));
            m_loaded = true;
            if (done)
                done();
        },
        [this, token, failed = std::move(failed)](const std::string& message) {
            if (!*token)
                return;
            m_request.reset();
            if (failed)
                failed(message);
        });
}

void CardHolder::unload() {
    if (m_token)
        *m_token = false;
    m_token.reset();
    if (auto request = std::move(m_request))
        request->close();
    removeChildren();
    m_loaded = false;
}

float CardHolder::pictureWidth() const {
    return m_loaded ? Container::contentBounds().width : 0;
}

float CardHolder::pictureHeight() const {
    return m_loaded ? Container::contentBounds().height : 0;
}

} // namespace velunta
