#pragma once
#include <memory>
#include <string>
#include <vector>

#include "common/widgets/PictureSource.h"
#include "platform/core/Closeable.h"

namespace velunta {

class ImageLoad;
class ImageLoader;

// Lesson pictures from the run's picture loader, each shown as a smoothed Bitmap at its pixel
// size. Locations are content-store files under `contentDir` (as ContentFolderFiles gives them);
// anything else fails like a missing file. close() cancels every load still running.
class PlatformPagePictures final : public PagePictures, public Closeable {
public:
    PlatformPagePictures(ImageLoader& loader, std::string contentDir);
    ~PlatformPagePictures() override;

    std::shared_ptr<Closeable> loadPicture(const std::string& location, Done done, Failed failed) override;
    void close() override;

private:
    ImageLoader& m_loader;
    std::string m_prefix;
    std::vector<std::weak_ptr<ImageLoad>> m_loads;
    bool m_closed { false };
};

} // namespace velunta
