#pragma once
#include <string>

#include "common/widgets/PictureSource.h"

namespace velunta {

class ModuleContext;

// Pictures of the school-data server as a picture source: the path (from the server's root) is
// fetched with a GET, its body bounded by the picture limits, and decoded off the main thread.
// A failed request fails the load with the request's error text. Closing the handle abandons
// whichever of the two is under way.
class ServerPictures final : public PictureSource {
public:
    explicit ServerPictures(ModuleContext& context) : m_context(context) {}

    std::shared_ptr<Closeable> loadPicture(const std::string& path, Done done, Failed failed) override;

private:
    ModuleContext& m_context;
};

} // namespace velunta
