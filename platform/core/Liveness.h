#pragma once
#include <memory>

namespace velunta {

// Guards late completions: a callback that may arrive after its owner has gone (or has moved on
// to a newer request) carries a Watch and does nothing once the watch has ended. The owner holds
// one Liveness; destroying it, or renew(), ends every watch handed out so far.
//
//   auto watch = m_liveness.watch();
//   load(path, [this, watch](...) { if (!watch) return; ... });
class Liveness {
public:
    class Watch {
    public:
        Watch() = default;
        bool alive() const { return !m_flag.expired(); }
        explicit operator bool() const { return alive(); }

    private:
        friend class Liveness;
        explicit Watch(std::weak_ptr<const char> flag) : m_flag(std::move(flag)) {}
        std::weak_ptr<const char> m_flag;
    };

    Liveness() = default;
    Liveness(const Liveness&) = delete;
    Liveness& operator=(const Liveness&) = delete;

    Watch watch() const { return Watch(m_flag); }
    // Ends every watch handed out so far; later watches are alive again.
    void renew() { m_flag = std::make_shared<const char>(0); }
    // Ends every watch for good: later watches are born ended.
    void end() { m_flag.reset(); }

private:
    std::shared_ptr<const char> m_flag { std::make_shared<const char>(0) };
};

} // namespace velunta
