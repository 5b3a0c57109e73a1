#pragma once
// An authored scene of the opening and closing pages: the art placed on the timeline by instance
// name and layer, and the motions its keys make (entrances, exits, changes and the slow swaying of
// leaves and students). Every value is a function of the frame, so frame N always looks the same.
#include <memory>
#include <optional>
#include <string>

#include "modules/opening_closing/SceneArt.h"
#include "platform/timeline/TimelineBuilder.h"

namespace velunta::opening {

// The depth layers of a scene, from the back.
enum Layer : int {
    BACKDROP = 0,
    SCENERY = 1,
    FIGURES = 2,
    PANELS = 3,
    CONTENT = 4,
    HIGHLIGHTS = 5,
    CURTAIN = 9
};

class Scene {
  public:
    explicit Scene(int frames) : m_builder(frames), m_frames(frames) {}

    int frames() const { return m_frames; }
    TimelineBuilder& timeline() { return m_builder; }
    // Places a piece of art, made once, over frames first..last (to the end when last is 0): the
    // same piece shows again when the playhead comes back into the span, so it is never drawn anew.
    // A piece stands in one span only.
    SpanBuilder place(std::string name, int first, int last, Layer layer, DisplayObjectPtr art);
    std::shared_ptr<const Timeline> build() { return m_builder.build(); }

  private:
    TimelineBuilder m_builder;
    int m_frames;
};

// A whole pose: where, how large, how opaque (rotation is left to its own keys).
Pose at(float x, float y, float scale = 1, float alpha = 1);

// Entrances: from nothing at `frame` to the pose `to` after `frames`.
// Grows from a small scale with a little overshoot.
SpanBuilder& popIn(SpanBuilder& s, int frame, Pose to, int frames = 16, float from = 0.25f);
// Slides in from (dx, dy) away, slowing down as it arrives.
SpanBuilder& slideIn(SpanBuilder& s, int frame, Pose to, float dx, float dy, int frames = 24);
SpanBuilder& fadeIn(SpanBuilder& s, int frame, Pose to, int frames = 20);

// Changes and exits, from wherever the keys before left the piece.
SpanBuilder& fadeTo(SpanBuilder& s, int frame, float alpha, int frames = 18);
SpanBuilder& moveTo(SpanBuilder& s, int frame, float x, float y, int frames = 24);
SpanBuilder& scaleTo(SpanBuilder& s, int frame, float scale, int frames = 16);
// Grows to `peak` and back.
SpanBuilder& pulse(SpanBuilder& s, int frame, float peak = 1.08f, int frames = 24);

// Back-and-forth motions from frame `from` to `to`, one swing each half `period`.
SpanBuilder& sway(SpanBuilder& s, int from, int to, float centre, float amplitude, int period);
SpanBuilder& bob(SpanBuilder& s, int from, int to, float y, float amplitude, int period);
// Steady travel along x.
SpanBuilder& drift(SpanBuilder& s, int from, int to, float x0, float x1);

// A sparkle's twinkle at (x, y): it pops up turning and fades again within a second; between
// twinkles it waits unseen, so one sparkle can twinkle at many places.
SpanBuilder& twinkle(SpanBuilder& s, int frame, float x, float y, float scale = 1);

// A full-stage curtain over everything that fades in over the last `frames` of the scene, so that
// the whole scene fades out.
void fadeOutAtEnd(Scene& scene, uint32_t rgb, int frames);

// A student and the arm it raises, moved together: `body` and `arm` are the spans, (x, y) where
// the feet go.
struct StudentSpans {
    SpanBuilder body;
    SpanBuilder arm;
    float scale{1};
};
StudentSpans placeStudent(Scene& scene, const std::string& name, int first, Layer layer, StudentLook look,
                          float scale = 1);
// Both spans: a pose for the feet (the arm keeps to the shoulder), and the arm's own turning.
void studentAt(StudentSpans& s, int frame, float x, float y, float alpha = 1, std::optional<Ease> ease = {});
void armTo(StudentSpans& s, int frame, float rotation, std::optional<Ease> ease = Ease::SineInOut);
// A wave: the arm goes up, swings `swings` times and comes down again.
void wave(StudentSpans& s, int frame, int swings);
// Walking in from x0 to x1 with a little bounce in each step.
void walk(StudentSpans& s, int frame, int frames, float x0, float x1, float y);

} // namespace velunta::opening
