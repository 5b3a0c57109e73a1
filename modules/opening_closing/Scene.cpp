/*
 * Places art on a timeline and writes the keys that make it enter, change, swing and leave.
 * Scene::place opens a tracked span over one piece; the motion helpers add keys to the span they
 * are given and hand it back, so motions chain. Entrances write both ends of a motion, while
 * fadeTo, moveTo and scaleTo first hold the value reached so far and belong after the keys they
 * continue. The student helpers key body and arm together.
 */
#include "modules/opening_closing/Scene.h"

#include <algorithm>
#include <utility>

namespace velunta::opening {

SpanBuilder Scene::place(std::string name, int first, int last, Layer layer, DisplayObjectPtr art) {
    return m_builder.place(std::move(name), first, last > 0 ? last : m_frames, [art] { return art; })
        .layer(layer)
        .tracks();
}

Pose at(float x, float y, float scale, float alpha) {
    return {.x = x, .y = y, .scaleX = scale, .scaleY = scale, .alpha = alpha};
}

namespace {

Pose scaled(float scale) {
    return {.scaleX = scale, .scaleY = scale};
}

} // namespace

// A scale missing in `to` counts as 1. With scale 1.2 and `from` 0.25 the piece starts unseen at
// 0.3 and grows to 1.2.
SpanBuilder& popIn(SpanBuilder& s, int frame, Pose to, int frames, float from) {
    Pose start = to;
    start.scaleX = to.scaleX.value_or(1) * from;
    start.scaleY = to.scaleY.value_or(1) * from;
    start.alpha = 0;
    return s.key(frame, start, Ease::BackOut).key(frame + frames, to);
}

// `to` needs x and y: a missing one counts as 0 at the start and gets no key at the end.
SpanBuilder& slideIn(SpanBuilder& s, int frame, Pose to, float dx, float dy, int frames) {
    Pose start = to;
    start.x = to.x.value_or(0) + dx;
    start.y = to.y.value_or(0) + dy;
    start.alpha = 0;
    return s.key(frame, start, Ease::StrongOut).key(frame + frames, to);
}

SpanBuilder& fadeIn(SpanBuilder& s, int frame, Pose to, int frames) {
    Pose start = to;
    start.alpha = 0;
    return s.key(frame, start, Ease::Linear).key(frame + frames, to);
}

// The hold pins alpha at `frame`; without it the fade would already run from the previous alpha
// key.
SpanBuilder& fadeTo(SpanBuilder& s, int frame, float alpha, int frames) {
    return s.hold(frame, {&Pose::alpha}, Ease::Linear).key(frame + frames, {.alpha = alpha});
}

SpanBuilder& moveTo(SpanBuilder& s, int frame, float x, float y, int frames) {
    return s.hold(frame, {&Pose::x, &Pose::y}, Ease::StrongInOut).key(frame + frames, {.x = x, .y = y});
}

SpanBuilder& scaleTo(SpanBuilder& s, int frame, float scale, int frames) {
    return s.hold(frame, {&Pose::scaleX, &Pose::scaleY}, Ease::SineInOut).key(frame + frames, scaled(scale));
}

SpanBuilder& pulse(SpanBuilder& s, int frame, float peak, int frames) {
    return s.key(frame, scaled(1), Ease::SineInOut)
        .key(frame + frames / 2, scaled(peak), Ease::SineInOut)
        .key(frame + frames, scaled(1));
}

// From 0 to 100 with period 40 the keys fall at 10, 30, 50, 70 and 90 on alternate sides, then at
// the centre on 100.
SpanBuilder& sway(SpanBuilder& s, int from, int to, float centre, float amplitude, int period) {
    // At least 1, or a period below 2 would never move the loop on.
    const int half = std::max(1, period / 2);
    s.key(from, {.rotation = centre}, Ease::SineInOut);
    float side = 1;
    int f = from + half / 2; // the first swing goes out half way
    for (; f < to; f += half, side = -side)
        s.key(f, {.rotation = centre + side * amplitude}, Ease::SineInOut);
    return s.key(to, {.rotation = centre});
}

SpanBuilder& bob(SpanBuilder& s, int from, int to, float y, float amplitude, int period) {
    const int half = std::max(1, period / 2);
    bool up = true;
    // y grows downward, so every second key lifts the piece by `amplitude`, while the first rests
    // at y.
    for (int f = from; f < to; f += half, up = !up)
        s.key(f, {.y = up ? y : y - amplitude}, Ease::SineInOut);
    return s.key(to, {.y = y});
}

SpanBuilder& drift(SpanBuilder& s, int from, int to, float x0, float x1) {
    return s.key(from, {.x = x0}, Ease::Linear).key(to, {.x = x1});
}

// The last key repeats x and y so the sparkle stays put until it is unseen; any move to another
// place then happens at alpha 0.
SpanBuilder& twinkle(SpanBuilder& s, int frame, float x, float y, float scale) {
    return s
        .key(frame,
             {.x = x, .y = y, .scaleX = scale * 0.2f, .scaleY = scale * 0.2f, .rotation = 0, .alpha = 0},
             Ease::BackOut)
        .key(frame + 12, {.scaleX = scale, .scaleY = scale, .alpha = 1})
        .key(frame + 30, {.x = x, .y = y, .rotation = 90, .alpha = 0});
}

void fadeOutAtEnd(Scene& scene, uint32_t rgb, int frames) {
    const int end = scene.frames();
    auto s = scene.place("tirai", end - frames, end, CURTAIN, solid(rgb));
    s.key(end - frames, {.alpha = 0}, Ease::SineInOut).key(end, {.alpha = 1});
}

StudentSpans placeStudent(Scene& scene, const std::string& name, int first, Layer layer, StudentLook look,
                          float scale) {
    // student() then leaves out the arm that the second span draws.
    look.wavesArm = true;
    auto body = scene.place(name, first, 0, layer, student(look));
    auto arm = scene.place(name + "_lengan", first, 0, layer, opening::arm(look));
    body.key(first, {.scaleX = scale, .scaleY = scale});
    // arm() points straight up, so 180 lets it hang.
    arm.key(first, {.scaleX = scale, .scaleY = scale, .rotation = 180});
    return {body, arm, scale};
}

void studentAt(StudentSpans& s, int frame, float x, float y, float alpha, std::optional<Ease> ease) {
    s.body.key(frame, {.x = x, .y = y, .alpha = alpha}, ease);
    s.arm.key(frame, {.x = x + SHOULDER_X * s.scale, .y = y + SHOULDER_Y * s.scale, .alpha = alpha}, ease);
}

void armTo(StudentSpans& s, int frame, float rotation, std::optional<Ease> ease) {
    s.arm.key(frame, {.rotation = rotation}, ease);
}

// With frame 100 and two swings the arm is up at 112, swings at 121 and 130, settles at 139 and
// hangs again at 155.
void wave(StudentSpans& s, int frame, int swings) {
    constexpr int UP = 12, SWING = 9;
    armTo(s, frame, 180);
    armTo(s, frame + UP, 335);
    int f = frame + UP;
    for (int i = 0; i < swings; ++i) {
        f += SWING;
        // 375 rather than 15: from 335 that is a swing of 40 degrees, not a turn back by 320.
        armTo(s, f, i % 2 ? 335 : 375);
    }
    armTo(s, f + SWING, 340);
    armTo(s, f + SWING + UP + 4, 180, Ease::StrongInOut);
}

void walk(StudentSpans& s, int frame, int frames, float x0, float x1, float y) {
    constexpr int HALF_STEP = 4;
    s.body.key(frame, {.x = x0, .alpha = 1}, Ease::Linear).key(frame + frames, {.x = x1});
    const float sx = SHOULDER_X * s.scale, sy = SHOULDER_Y * s.scale;
    s.arm.key(frame, {.x = x0 + sx, .alpha = 1}, Ease::Linear).key(frame + frames, {.x = x1 + sx});
    // The bounce of each step.
    for (int f = frame, n = 0; f < frame + frames; f += HALF_STEP, ++n) {
        // The lift alternates 0 and 7 on y keys of their own, so the steady travel along x is not
        // disturbed.
        const float lift = n % 2 ? 7 : 0;
        s.body.key(f, {.y = y - lift}, Ease::SineInOut);
        s.arm.key(f, {.y = y + sy - lift}, Ease::SineInOut);
    }
    s.body.key(frame + frames, {.y = y});
    s.arm.key(frame + frames, {.y = y + sy});
}

} // namespace velunta::opening
