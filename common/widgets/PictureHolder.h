#pragma once
#include <memory>
#include <string>

#include "common/widgets/PictureSource.h"
#include "platform/display/Container.h"

namespace velunta {

// One picture of a lesson page: the container the picture is loaded into, which is also what the
// page shows, places, scales and fades. At scale 1 its size is the picture's pixel size.
class CardHolder final : public Container {
public:
    CardHolder() = default;
    ~CardHolder() override;

    // Starts loading `location`; a load already running is cancelled first. `done` runs once the
    // picture is in the holder; `failed` on an error. Neither runs after unload().
    void load(PagePictures& pictures, const std::string& location, std::function<void()> done,
              std::function<void(const std::string&)> failed);
    // Cancels a running load and drops the picture.
    void unload();

    bool isLoaded() const { return m_loaded; }
    bool isLoading() const { return m_request != nullptr; }
    // Pixel size of the picture (0 before it has loaded).
    float pictureWidth() const;
    float pictureHeight() const;

    const char* className() const override { return "CardHolder"; }

private:
    std::shared_ptr<Closeable> m_request;
    std::shared_ptr<bool> m_token;
    bool m_loaded { false };
};

using CardHolderPtr = std::shared_ptr<CardHolder>;

} // namespace velunta
