/*
 * Steps the running tweens once per frame from a single handler, registered with either the event
 * loop or a module's scope. start() fills in a tween, begin() writes its first value and lists it,
 * onFrame() steps it, and release() takes it off the list when it ends or is stopped. Callbacks
 * may start, stop or close tweens while a frame is being worked through, so the loops that step or
 * close them walk a copy of the list.
 */
#include "platform/tween/TweenEngine.h"

#include <algorithm>

#include "platform/module/ModuleScope.h"

namespace velunta {

TweenEngine::TweenEngine(EventLoop& loop) : m_loop(loop) {
    m_frame_id = m_loop.addFrameHandler([this] { onFrame(); });
}

TweenEngine::TweenEngine(ModuleScope& scope) : m_loop(scope.loop()), m_scope(&scope) {
    m_frame_id = scope.addFrameHandler([this] { onFrame(); });
}

std::shared_ptr<TweenEngine> TweenEngine::forScope(ModuleScope& scope) {
    return scope.adopt(std::shared_ptr<TweenEngine>(new TweenEngine(scope)));
}

TweenEngine::~TweenEngine() {
    close();
    for (auto& t : m_running)
        t->m_engine = nullptr;
}

void TweenEngine::close() {
    if (m_closed)
        return;
    m_closed = true;
    // The handler has to be removed from whichever of the two it was registered with.
    if (m_scope)
        m_scope->removeFrameHandler(m_frame_id); // nothing when the scope has stopped already
    else
        m_loop.removeFrameHandler(m_frame_id);
    m_scope = nullptr;
    m_frame_id = 0;
    // Each close() releases its tween from the list; a snapshot keeps them alive meanwhile.
    auto running = m_running;
    for (auto& t : running)
        t->close();
    m_running.clear();
}

TweenPtr TweenEngine::start(const DisplayObjectPtr& target, Tween::Property property, double from, double to,
                            double seconds, Ease ease) {
    TweenPtr t(new Tween());
    t->m_target = target;
    t->m_has_target = true;
    t->m_property = property;
    t->m_from = from;
    t->m_to = to;
    t->m_duration_s = seconds;
    t->m_ease = ease;
    return begin(std::move(t));
}

TweenPtr TweenEngine::start(Tween::Setter setter, double from, double to, double seconds, Ease ease) {
    TweenPtr t(new Tween());
    t->m_setter = std::move(setter);
    t->m_from = from;
    t->m_to = to;
    t->m_duration_s = seconds;
    t->m_ease = ease;
    return begin(std::move(t));
}

TweenPtr TweenEngine::begin(TweenPtr t) {
    if (m_closed) {
        // m_engine is still null here, so close() touches no list; the caller gets a tween that
        // isn't playing, not a null pointer.
        t->close(); // refused: the property keeps its value
        return t;
    }
    t->m_engine = this;
    t->m_start_ms = m_loop.nowMs();
    t->m_playing = true;
    if (!t->write(t->m_from)) {
        t->m_playing = false;
        return t;
    }
    m_running.push_back(t);
    return t;
}

void TweenEngine::release(Tween* t) {
    auto it = std::find_if(m_running.begin(), m_running.end(), [t](const TweenPtr& p) { return p.get() == t; });
    if (it != m_running.end())
        m_running.erase(it);
    t->m_engine = nullptr;
}

void TweenEngine::onFrame() {
    if (m_running.empty())
        return;
    // One clock reading serves the whole batch, so tweens started at the same moment stay in step.
    const int64_t now = m_loop.nowMs();
    // Tweens started during this frame wait for the next one; a snapshot keeps each alive while it steps.
    auto batch = m_running;
    for (auto& t : batch) {
        if (t->m_engine != this || !t->m_playing)
            continue; // stopped earlier in this frame
        bool more = true;
        EventLoop::guard([&] { more = t->step(now); }, "TWEEN");
        // A finish callback may have stopped or closed the tween already, which clears its engine;
        // then there is nothing left to release.
        if (!more && t->m_engine == this)
            release(t.get());
    }
}

} // namespace velunta
