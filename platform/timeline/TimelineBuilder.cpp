/*
 * Assembles a timeline from chained declarations: the builder owns one mutable Timeline, and each
 * SpanBuilder reaches into it by span index to add keys, a layer or the track mode. Frames are
 * checked as they are declared, while gaps between keys are filled only on copies, in build() and
 * hold(), so keys may come in any order. The result is a copy sorted by layer.
 */
#include "platform/timeline/TimelineBuilder.h"

#include <algorithm>
#include <stdexcept>

namespace velunta {

namespace {

// Each key carries forward what it leaves unset, and before the first key that sets a property
// that key's value holds, so interpolation only ever sees whole poses and a frame's pose never
// depends on the frames shown before it.
void completeKeys(Span& span) {
    auto& keys = span.keys;
    for (auto member : POSE_MEMBERS) {
        // Keys are kept in frame order, so this finds the earliest key that sets the property.
        // With x set on frames 5 and 9 only, keys on 1 and 3 take frame 5's x.
        auto first = std::find_if(keys.begin(), keys.end(),
                                  [member](const Keyframe& k) { return (k.pose.*member).has_value(); });
        if (first == keys.end())
            continue;
        for (auto it = keys.begin(); it != first; ++it)
            it->pose.*member = first->pose.*member;
        // Walks forward, so each gap copies a predecessor that is already filled and one value
        // carries along a whole run of unset keys.
        for (auto it = std::next(first); it != keys.end(); ++it)
            if (!(it->pose.*member))
                it->pose.*member = std::prev(it)->pose.*member;
    }
}

} // namespace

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
    // An index rather than a reference, because a later place() may reallocate the vector of
    // spans.
    return SpanBuilder(*this, m_timeline->spans.size() - 1);
}

SpanBuilder& SpanBuilder::key(int frame, Pose pose, std::optional<Ease> ease) {
    Span& span = m_owner.m_timeline->spans[m_index];
    if (frame < span.first || frame > span.last)
        throw std::invalid_argument("key: frame " + std::to_string(frame) + " is outside the span of " + span.name);
    auto& keys = span.keys;
    // The first key at or after the frame: an equal one is merged into, otherwise inserting here
    // keeps the keys ascending, as 5 goes between 1 and 12.
    auto it = std::find_if(keys.begin(), keys.end(), [frame](const Keyframe& k) { return k.frame >= frame; });
    if (it == keys.end() || it->frame != frame)
        it = keys.insert(it, Keyframe { frame, {}, Ease::Linear, {} });
    for (size_t i = 0; i < POSE_MEMBER_COUNT; ++i) {
        const auto member = POSE_MEMBERS[i];
        if (!(pose.*member))
            continue;
        it->pose.*member = pose.*member;
        // Stored at the property's index in POSE_MEMBERS, so another call on this frame can give a
        // different property its own ease.
        if (ease)
            it->trackEases[i] = *ease;
    }
    if (ease)
        it->ease = *ease;
    return *this;
}

SpanBuilder& SpanBuilder::layer(int depth) {
    m_owner.m_timeline->spans[m_index].layer = depth;
    return *this;
}

SpanBuilder& SpanBuilder::tracks() {
    m_owner.m_timeline->spans[m_index].tracks = true;
    return *this;
}

SpanBuilder& SpanBuilder::hold(int frame, std::initializer_list<std::optional<float> Pose::*> properties,
                               std::optional<Ease> ease) {
    // Filled in on a copy, so that carried values don't turn into declared keys.
    Span span = m_owner.m_timeline->spans[m_index];
    if (!span.tracks)
        completeKeys(span);
    const std::optional<Pose> now = Timeline::poseAt(span, frame);
    Pose held;
    for (auto member : properties)
        if (now)
            held.*member = (*now).*member;
    return key(frame, held, ease);
}

std::shared_ptr<const Timeline> TimelineBuilder::build() {
    auto done = std::make_shared<Timeline>(*m_timeline);
    for (auto& span : done->spans)
        if (!span.tracks)
            completeKeys(span);
    // Stability keeps the order of placing within a layer: spans on layers 0, 2, 0 come out as
    // first, third, second.
    std::stable_sort(done->spans.begin(), done->spans.end(),
                     [](const Span& a, const Span& b) { return a.layer < b.layer; });
    return done;
}

} // namespace velunta
