#pragma once
#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string>

#include "platform/timeline/Timeline.h"

namespace velunta {

class TimelineBuilder;

// Adds keyframes to one placed object; `key` calls chain.
class SpanBuilder {
public:
    // A keyframe on `frame` (inside the span); `ease` shapes the motion to the next keyframe
    // (linear when no key on that frame names one; on tracks, the motion of the properties this
    // call sets). A second key on the same frame adds to the first: what it sets replaces, what it
    // leaves unset stays, and its ease, when it names one, replaces the first's. So motions that
    // meet on a frame can be declared one after the other.
    SpanBuilder& key(int frame, Pose pose, std::optional<Ease> ease = std::nullopt);
    // The span's depth layer (0 by default): it lies above every span of a lower layer and below
    // every span of a higher one, whatever the order of placing; within a layer, later placements
    // lie above earlier ones.
    SpanBuilder& layer(int depth);
    // Each property of the span moves on its own track, between the keys that set it, so that
    // motions of different properties (a slow drift along x and a bounce in y) overlap freely.
    SpanBuilder& tracks();
    // A key on `frame` that keeps the given properties where the keys declared so far put them
    // there, so that a motion declared next starts from that frame (a fade after a long hold).
    SpanBuilder& hold(int frame, std::initializer_list<std::optional<float> Pose::*> properties,
                      std::optional<Ease> ease = std::nullopt);

private:
    friend class TimelineBuilder;
    SpanBuilder(TimelineBuilder& owner, size_t index) : m_owner(owner), m_index(index) {}
    TimelineBuilder& m_owner;
    size_t m_index;
};

// Declares an authored scene in code:
//
//   TimelineBuilder b(11);
//   b.label(1, "halaman1").script(1, [](Clip& c) { c.stop(); });
//   b.place("btn_lanjut", 7, 11, makeButton).key(7, { .x = 1100, .y = 640 });
//   b.place("judul", 1, 30, makeTitle)
//       .layer(2)
//       .key(1, { .y = -80, .alpha = 0 }, Ease::StrongOut)
//       .key(12, { .y = 40, .alpha = 1 });
//   auto timeline = b.build();
//
// The placed values are a pure function of the frame: a clip that plays to frame N, one that goes
// to N from anywhere and one that starts at N all show the same poses in the same depth order.
// Frames out of range, spans that end before they begin and keys outside their span throw
// std::invalid_argument at once, so a mistake shows when the module starts, not on some later frame.
class TimelineBuilder {
public:
    explicit TimelineBuilder(int totalFrames = 1);

    TimelineBuilder& label(int frame, std::string name);
    // One script per frame: a second one for the same frame replaces the first.
    TimelineBuilder& script(int frame, Timeline::Script fn);
    // Later placements lie above earlier ones.
    SpanBuilder place(std::string name, int first, int last, std::function<DisplayObjectPtr()> factory);

    // The timeline as declared so far; the builder stays usable and unchanged.
    std::shared_ptr<const Timeline> build();

private:
    friend class SpanBuilder;
    void checkFrame(int frame, const char* what) const;
    std::shared_ptr<Timeline> m_timeline;
};

} // namespace velunta
