#include "common/widgets/PlatformPictures.h"

#include <stdexcept>

#include "platform/display/Bitmap.h"
#include "platform/image/ImageLoader.h"

namespace velunta {

std::shared_ptr<Closeable> PlatformPictures::loadPicture(const std::string& relativePath, Done done,
                                                         Failed failed) {
    if (!done || !failed)
        throw std::invalid_argument("picture load without its notices: " + relativePath);
    return m_loader.load(
        relativePath,
        [done = std::move(done)](PicturePtr picture, int, int) {
            auto bitmap = std::make_shared<Bitmap>(std::move(picture), true);
            bitmap->setMouseEnabled(false);
            done(bitmap);
        },
        std::move(failed));
}

} // namespace velunta
