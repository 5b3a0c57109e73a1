/*
 * Answers questions about an authored timeline without changing it: which label covers a frame,
 * where a label lies, and what pose a span's object has there. poseAt() works in one of two ways:
 * on tracks each property looks for its own neighbouring keys, otherwise one pair of neighbouring
 * keys serves the whole pose. Both rely on the keys being sorted by frame.
 */
#include "platform/timeline/Timeline.h"

#include <algorithm>

namespace velunta {

std::string Timeline::labelAt(int frame) const {
    std::string best;
    int best_frame = 0;
    // The map is ordered by name, not by frame, so all labels are looked at. Of two labels on one
    // frame the alphabetically first wins, because the comparison is strict.
    for (auto& [name, f] : labels) {
        if (f <= frame && f > best_frame) {
            best = name;
            best_frame = f;
        }
    }
    return best;
}

int Timeline::frameOf(const std::string& label) const {
    auto it = labels.find(label);
    return it == labels.end() ? 0 : it->second;
}

// With only one side set there is nothing to blend, and that value is used as it is; with neither,
// the property stays unset.
static std::optional<float> mix(const std::optional<float>& a, const std::optional<float>& b, Ease ease, double t) {
    if (!a)
        return b;
    if (!b)
        return a;
    return static_cast<float>(easeBetween(ease, *a, *b, t));
}

namespace {

// One property on its own track: between the keys that set it.
std::optional<float> trackValue(const std::vector<Keyframe>& keys, size_t index, int frame) {
    const auto member = POSE_MEMBERS[index];
    // Keys are sorted by frame: start at the first key after the frame and look both ways.
    const auto next = std::upper_bound(keys.begin(), keys.end(), frame,
                                       [](int f, const Keyframe& k) { return f < k.frame; });
    const Keyframe* before = nullptr;
    for (auto it = next; it != keys.begin();)
        if ((--it)->pose.*member) {
            before = &*it;
            break;
        }
    const Keyframe* after = nullptr;
    for (auto it = next; it != keys.end(); ++it)
        if (it->pose.*member) {
            after = &*it;
            break;
        }
    // Outside its own keys a property holds the nearest value. One that no key sets comes back
    // empty, so the object keeps what it has.
    if (!before)
        return after ? after->pose.*member : std::nullopt;
    if (!after)
        return before->pose.*member;
    // A key on the frame itself counts as before, so the divisor is above zero and t runs from 0
    // to below 1: keys at 10 and 20 give 0.5 on frame 15.
    const double t = static_cast<double>(frame - before->frame) / static_cast<double>(after->frame - before->frame);
    return static_cast<float>(
        easeBetween(before->trackEases[index], *(before->pose.*member), *(after->pose.*member), t));
}

} // namespace

std::optional<Pose> Timeline::poseAt(const Span& span, int frame) {
    const auto& keys = span.keys;
    if (keys.empty())
        return std::nullopt;
    if (span.tracks) {
        Pose p;
        for (size_t i = 0; i < POSE_MEMBER_COUNT; ++i)
            p.*POSE_MEMBERS[i] = trackValue(keys, i, frame);
        return p;
    }
    if (frame <= keys.front().frame)
        return keys.front().pose;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const Keyframe& a = keys[i];
        const Keyframe& b = keys[i + 1];
        // Skips to the first pair whose second key lies after the frame. With keys at 1, 11 and
        // 21, frame 16 passes over the first pair and gets t = 5/10 in the second; two keys on one
        // frame are never divided by.
        if (frame >= b.frame)
            continue;
        const double t = static_cast<double>(frame - a.frame) / static_cast<double>(b.frame - a.frame);
        Pose p;
        p.x = mix(a.pose.x, b.pose.x, a.ease, t);
        p.y = mix(a.pose.y, b.pose.y, a.ease, t);
        p.scaleX = mix(a.pose.scaleX, b.pose.scaleX, a.ease, t);
        p.scaleY = mix(a.pose.scaleY, b.pose.scaleY, a.ease, t);
        p.rotation = mix(a.pose.rotation, b.pose.rotation, a.ease, t);
        p.alpha = mix(a.pose.alpha, b.pose.alpha, a.ease, t);
        return p;
    }
    return keys.back().pose;
}

} // namespace velunta
