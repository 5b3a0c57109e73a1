#pragma once
#include <functional>
#include <memory>

#include "platform/core/Closeable.h"
#include "platform/core/EventLoop.h"

namespace velunta {

// A notice due in a later turn (the failure of something the run cannot do), cancelled by closing
// or dropping it, as a real load would be.
class PendingFailure final : public Closeable {
public:
    static std::shared_ptr<PendingFailure> post(EventLoop& loop, std::function<void()> notice) {
        auto pending = std::shared_ptr<PendingFailure>(new PendingFailure(std::move(notice)));
        std::weak_ptr<PendingFailure> weak = pending;
        loop.post([weak] {
            auto p = weak.lock();
            if (!p || !p->m_notice)
                return;
            auto notice = std::move(p->m_notice);
            p->m_notice = nullptr;
            notice();
        });
        return pending;
    }
    void close() override { m_notice = nullptr; }

private:
    explicit PendingFailure(std::function<void()> notice) : m_notice(std::move(notice)) {}
    std::function<void()> m_notice;
};

} // namespace velunta
