#include "platform/timeline/TimelineBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace velunta {

TimelineBuilder::TimelineBuilder(int totalFrames) : m_timeline(std::make_shared<Timeline>()) {
    if (totalFrames < 1)
        throw std::invalid_argument("timeline needs at least one frame");
    m_timeline->totalFrames = totalFrames;
}

void TimelineBuilder::checkFrame(int frame, const char* what) const {
    if (frame < 1 || frame > m_timeline->totalFrames)
        throw std::invalid_argument(std::string(what) + ": frame " + std::to_string(frame) + " is outside 1.."
                                    + std::to_string(m_timeline->totalFrames));
}

TimelineBuilder& TimelineBuilder::label(int frame, std::string name) {
    checkFrame(frame, "label");
    if (name.empty())
        throw std::invalid_argument("label: empty name");
    m_timeline->labels[std::move(name)] = frame;
    return *this;
}

TimelineBuilder& TimelineBuilder::script(int frame, Timeline::Script fn) {
    checkFrame(frame, "script");
    m_timeline->scripts[frame] = std::move(fn);
    return *this;
}

SpanBuilder TimelineBuilder::place(std::string name, int first, int last, std::function<DisplayObjectPtr()> factory) {
    checkFrame(first, "place");
    checkFrame(last, "place");
    if (last < first)
        throw std::invalid_argument("place: span of " + name + " ends before it begins");
    if (!factory)
        throw std::invalid_argument("place: " + name + " has no factory");
    m_timeline->spans.push_back(Span { std::move(name), first, last, std::move(factory), {} });
    return SpanBuilder(*this, m_timeline->spans.size() - 1);
}

SpanBuilder& SpanBuilder::key(int frame, Pose pose, Ease ease) {
    Span& span = m_owner.m_timeline->spans[m_index];
    if (frame < span.first || frame > span.last)
        throw std::invalid_argument("key: frame " + std::to_string(frame) + " is outside the span of " + span.name);
    auto& keys = span.keys;
    auto it = std::find_if(keys.begin(), keys.end(), [frame](const Keyframe& k) { return k.frame >= frame; });
    if (it != keys.end() && it->frame == frame)
        *it = Keyframe { frame, pose, ease };
    else
        keys.insert(it, Keyframe { frame, pose, ease });
    return *this;
}

std::shared_ptr<const Timeline> TimelineBuilder::build() {
    // Each key carries forward what it leaves unset, so interpolation only ever sees whole poses
    // (apart from properties no key up to that point has set).
    for (auto& span : m_timeline->spans) {
        for (size_t i = 1; i < span.keys.size(); ++i) {
            const Pose& prev = span.keys[i - 1].pose;
            Pose& p = span.keys[i].pose;
            if (!p.x) p.x = prev.x;
            if (!p.y) p.y = prev.y;
            if (!p.scaleX) p.scaleX = prev.scaleX;
            if (!p.scaleY) p.scaleY = prev.scaleY;
            if (!p.rotation) p.rotation = prev.rotation;
            if (!p.alpha) p.alpha = prev.alpha;
        }
    }
    auto done = std::move(m_timeline);
    m_timeline = std::make_shared<Timeline>(*done); // the builder stays usable
    return done;
}

} // namespace velunta
