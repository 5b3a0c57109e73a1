#pragma once
#include <array>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"
#include "platform/tween/Easing.h"

namespace velunta {

class Clip;

// The placed values of a keyframe; what a keyframe leaves unset it carries from the one before.
struct Pose {
    std::optional<float> x {};
    std::optional<float> y {};
    std::optional<float> scaleX {};
    std::optional<float> scaleY {};
    std::optional<float> rotation {};
    std::optional<float> alpha {};
};

// Every property of a pose, for walks over all of them.
inline constexpr std::optional<float> Pose::*POSE_MEMBERS[] = { &Pose::x,      &Pose::y,        &Pose::scaleX,
                                                                &Pose::scaleY, &Pose::rotation, &Pose::alpha };
inline constexpr size_t POSE_MEMBER_COUNT = std::size(POSE_MEMBERS);

struct Keyframe {
    int frame { 1 };
    Pose pose;
    // How the motion runs from this keyframe to the next one.
    Ease ease { Ease::Linear };
    // On tracks, each property's own ease to its next key (in the order of POSE_MEMBERS).
    std::array<Ease, POSE_MEMBER_COUNT> trackEases {};
};

// An object placed by instance name on frames first..last: made by its factory when the playhead
// enters the span and removed when it leaves it.
struct Span {
    std::string name;
    int first { 1 };
    int last { 1 };
    std::function<DisplayObjectPtr()> factory;
    // By frame. As keyframes (the default), every key sets every property that any key of the
    // span sets: before its first key a property holds that key's value, after a key it holds
    // until the next key changes it. As tracks, each property moves between the keys that set it
    // (eased as the earlier one says), whatever keys of other properties lie between them; before
    // its first key and after its last it holds.
    std::vector<Keyframe> keys;
    bool tracks { false };
    int layer { 0 }; // higher layers lie above lower ones
};

// An authored timeline: frames numbered from 1, labels, one script per frame and placed objects.
// Shared, read only, by every clip made from it. Made by TimelineBuilder.
struct Timeline {
    using Script = std::function<void(Clip&)>;

    int totalFrames { 1 };
    std::map<std::string, int> labels;
    std::map<int, Script> scripts;
    std::vector<Span> spans; // in z order (by layer, then as placed): earlier spans lie beneath later ones

    // The label on exactly this frame, or the nearest one before it ("" if none).
    std::string labelAt(int frame) const;
    // The frame of a label, or 0.
    int frameOf(const std::string& label) const;
    // The pose of a span's object on a frame (interpolated between its keyframes), if it has keys:
    // a function of the frame alone, however the playhead came there.
    static std::optional<Pose> poseAt(const Span& span, int frame);
};

using TimelinePtr = std::shared_ptr<const Timeline>;

} // namespace velunta
