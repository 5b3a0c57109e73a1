/*
 * Connects the picture interfaces to the image loader: both the load by path and the decode from
 * bytes pass through one adapter that turns the finished picture into a Bitmap. The loader's
 * handle goes back to the caller as it is.
 */
#include "common/widgets/PlatformPictures.h"

#include <stdexcept>

#include "platform/display/Bitmap.h"
#include "platform/image/ImageLoader.h"

namespace velunta {

namespace {

ImageLoad::Complete shownAsBitmap(PictureSource::Done done) {
    return [done = std::move(done)](PicturePtr picture, int, int) {
        auto bitmap = std::make_shared<Bitmap>(std::move(picture), true);
        // Pointer input is left to the object the picture is placed in, such as a holder.
        bitmap->setMouseEnabled(false);
        done(bitmap);
    };
}

} // namespace

std::shared_ptr<Closeable> PlatformPictures::loadPicture(const std::string& relativePath, Done done,
                                                         Failed failed) {
    // Checked up front, because calling an empty function would otherwise throw in a later turn,
    // out of the caller's reach.
    if (!done || !failed)
        throw std::invalid_argument("picture load without its notices: " + relativePath);
    return m_loader.load(relativePath, shownAsBitmap(std::move(done)), std::move(failed));
}

std::shared_ptr<Closeable> PlatformPictures::decodePicture(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                           const std::string& sourceName, Done done, Failed failed) {
    if (!done || !failed)
        throw std::invalid_argument("picture decode without its notices: " + sourceName);
    return m_loader.decode(std::move(bytes), sourceName, shownAsBitmap(std::move(done)), std::move(failed));
}

} // namespace velunta
