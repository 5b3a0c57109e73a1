#pragma once
#include <functional>
#include <memory>
#include <string>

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

} // namespace velunta
