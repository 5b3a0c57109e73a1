#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Closeable.h"
#include "platform/display/DisplayObject.h"

namespace velunta {

// Where a lesson page gets its pictures from. One call starts one asynchronous load of a
// content-store file; exactly one of the two notices arrives later on the main thread, never from
// inside loadPicture itself. Closing the returned handle cancels the load: no notice afterwards.
// `done` hands over the picture as a display object at scale 1 whose bounds are its pixel size.
class PagePictures {
public:
    using Done = std::function<void(DisplayObjectPtr picture)>;
    using Failed = std::function<void(const std::string& message)>;

    virtual ~PagePictures() = default;
    virtual std::shared_ptr<Closeable> loadPicture(const std::string& location, Done done, Failed failed) = 0;
};

} // namespace velunta
