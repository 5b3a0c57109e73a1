#pragma once
#include <memory>
#include <string>

#include "common/widgets/PictureSource.h"

namespace velunta {

class ImageLoader;

// Content-store pictures from the run's picture loader, each shown as a smoothed Bitmap at its
// pixel size. A path outside the content store fails like a missing file.
class PlatformPictures final : public PictureSource {
public:
    explicit PlatformPictures(ImageLoader& loader) : m_loader(loader) {}

    std::shared_ptr<Closeable> loadPicture(const std::string& relativePath, Done done,
                                           Failed failed) override;

private:
    ImageLoader& m_loader;
};

} // namespace velunta
