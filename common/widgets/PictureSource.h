#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Closeable.h"
#include "platform/display/DisplayObject.h"

namespace velunta {

// Where pictures come from: content-store files by relative path ("image/menu/logo_velunta.png").
// One call starts one asynchronous load; exactly one of the two notices arrives later on the main
// thread, never from inside loadPicture itself. Closing (or dropping) the returned handle cancels
// the load: no notice afterwards. `done` hands over the picture as a display object at scale 1,
// its bounds its pixel size, taking no pointer input itself. Throws when the load cannot start.
class PictureSource {
public:
    using Done = std::function<void(DisplayObjectPtr picture)>;
    using Failed = std::function<void(const std::string& message)>;

    virtual ~PictureSource() = default;
    virtual std::shared_ptr<Closeable> loadPicture(const std::string& relativePath, Done done,
                                                   Failed failed) = 0;
};

// Pictures from bytes already in memory (a picture fetched from a server, a file the student
// picked), decoded off the main thread within the app's picture limits; notices and handle as for
// PictureSource, the picture's content path being `sourceName`.
class PictureDecoder {
public:
    virtual ~PictureDecoder() = default;
    virtual std::shared_ptr<Closeable> decodePicture(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                     const std::string& sourceName, PictureSource::Done done,
                                                     PictureSource::Failed failed) = 0;
};

} // namespace velunta
