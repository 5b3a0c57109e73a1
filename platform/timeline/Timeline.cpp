#include "platform/timeline/Timeline.h"

namespace velunta {

std::string Timeline::labelAt(int frame) const {
    std::string best;
    int best_frame = 0;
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

static std::optional<float> mix(const std::optional<float>& a, const std::optional<float>& b, Ease ease, double t) {
    if (!a)
        return b;
    if (!b)
        return a;
    return static_cast<float>(easeBetween(ease, *a, *b, t));
}

std::optional<Pose> Timeline::poseAt(const Span& span, int frame) {
    const auto& keys = span.keys;
    if (keys.empty())
        return std::nullopt;
    if (frame <= keys.front().frame)
        return keys.front().pose;
    for (size_t i = 0; i + 1 < keys.size(); ++i) {
        const Keyframe& a = keys[i];
        const Keyframe& b = keys[i + 1];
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
