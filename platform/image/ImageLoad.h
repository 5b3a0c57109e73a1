#pragma once
#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Closeable.h"
#include "platform/image/Picture.h"

namespace velunta {

class ImageLoader;

// One picture load in flight, owned by whoever started it. Exactly one of its two callbacks runs,
// on the main thread, unless it is closed first: after close() (or once the last owner drops it)
// neither runs, even when the decode has already finished on a worker.
class ImageLoad final : public Closeable {
public:
    using Complete = std::function<void(PicturePtr picture, int width, int height)>;
    using Failed = std::function<void(const std::string& error)>;

    ~ImageLoad() override;
    void close() override;

    bool isClosed() const { return m_state->closed.load(); }
    bool isSettled() const { return m_state->settled; }
    const std::string& path() const { return m_state->path; }

    // Shared with the worker that decodes: it checks `closed` to skip a cancelled decode.
    struct State {
        std::string path;
        Complete onComplete;
        Failed onFailed;
        std::atomic<bool> closed { false };
        bool settled { false }; // main thread only
    };

private:
    friend class ImageLoader;
    explicit ImageLoad(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
};

using ImageLoadPtr = std::shared_ptr<ImageLoad>;

} // namespace velunta
