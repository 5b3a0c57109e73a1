#pragma once
#include <memory>
#include <string>

#include "common/widgets/PictureSource.h"

namespace velunta {

class ImageLoader;

// Content-store pictures, and pictures decoded from bytes, from the run's picture loader, each
// shown as a smoothed Bitmap at its pixel size. A path outside the content store fails like a
// missing file.
class PlatformPictures final : public PictureSource, public PictureDecoder {
public:
    explicit PlatformPictures(ImageLoader& loader) : m_loader(loader) {}

    std::shared_ptr<Closeable> loadPicture(const std::string& relativePath, Done done,
                                           Failed failed) override;
    std::shared_ptr<Closeable> decodePicture(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                             const std::string& sourceName, Done done, Failed failed) override;

private:
    ImageLoader& m_loader;
};

} // namespace velunta
