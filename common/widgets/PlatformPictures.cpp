#include "common/widgets/PlatformPictures.h"

#include <algorithm>

#include "platform/display/Bitmap.h"
#include "platform/image/ImageLoader.h"

namespace velunta {

namespace {
struct ClosedHandle final : Closeable {
    void close() override {}
};
} // namespace

PlatformPagePictures::PlatformPagePictures(ImageLoader& loader, std::string contentDir)
    : m_loader(loader), m_prefix(std::move(contentDir) + "/") {}

PlatformPagePictures::~PlatformPagePictures() { close(); }

std::shared_ptr<Closeable> PlatformPagePictures::loadPicture(const std::string& location, Done done, Failed failed) {
    if (m_closed)
        return std::make_shared<ClosedHandle>();
    // Relative to the content store; a location outside it is refused by the loader's path check.
    std::string relative = location.compare(0, m_prefix.size(), m_prefix) == 0 ? location.substr(m_prefix.size()) : location;
    auto load = m_loader.load(
        relative,
        [done = std::move(done)](PicturePtr picture, int, int) {
            auto bitmap = std::make_shared<Bitmap>(std::move(picture), true);
            done(bitmap);
        },
        std::move(failed));
    std::erase_if(m_loads, [](const std::weak_ptr<ImageLoad>& w) { return w.expired(); });
    m_loads.push_back(load);
    return load;
}

void PlatformPagePictures::close() {
    m_closed = true;
    for (auto& w : m_loads)
        if (auto l = w.lock())
            l->close();
    m_loads.clear();
}

} // namespace velunta
