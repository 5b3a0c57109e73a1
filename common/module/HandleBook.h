#pragma once
#include <algorithm>
#include <memory>
#include <vector>

#include "platform/core/Closeable.h"

namespace velunta {

// The handles a module's context has handed out (loads, sounds, channels, requests), held weakly:
// each lives as long as the module keeps it, and closing the book closes every one still alive.
// After that, a handle tracked is closed at once.
class HandleBook final : public Closeable {
public:
    template <class T>
    std::shared_ptr<T> track(std::shared_ptr<T> handle) {
        if (!handle)
            return handle;
        if (m_closed) {
            handle->close();
            return handle;
        }
        if (m_handles.size() >= m_prune_at) {
            std::erase_if(m_handles, [](const std::weak_ptr<Closeable>& w) { return w.expired(); });
            m_prune_at = std::max<size_t>(PRUNE_FLOOR, m_handles.size() * 2);
        }
        m_handles.push_back(handle);
        return handle;
    }

    void close() override {
        m_closed = true;
        auto handles = std::move(m_handles);
        m_handles.clear();
        // Newest first: a channel closes before the sound it plays.
        for (auto it = handles.rbegin(); it != handles.rend(); ++it)
            if (auto h = it->lock())
                h->close();
    }

    bool isClosed() const { return m_closed; }
    int liveCount() const {
        return static_cast<int>(
            std::count_if(m_handles.begin(), m_handles.end(),
                          [](const std::weak_ptr<Closeable>& w) { return !w.expired(); }));
    }

private:
    static constexpr size_t PRUNE_FLOOR = 32;
    std::vector<std::weak_ptr<Closeable>> m_handles;
    size_t m_prune_at { PRUNE_FLOOR };
    bool m_closed { false };
};

} // namespace velunta
