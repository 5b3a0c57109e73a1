#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Closeable.h"
#include "platform/core/EventLoop.h"
#include "platform/display/Container.h"
#include "platform/timeline/Timeline.h"

namespace velunta {

// A container with a timeline: frames from 1, labels, one script per frame, and objects placed by
// instance name over frame spans.
//
// Entering a frame (by playing on, or by any go-to) first makes the span objects of that frame
// (and removes those whose span has ended; an object stays the same one while the playhead moves
// inside its span), places the keyframed ones, enters frame 1 of nested clips it has just made, and
// then runs the frame's script, all before the frame is drawn.
//
// Go-to semantics, also from inside a script:
//  - every go-to enters its frame at once and runs that frame's script right then, nested go-tos
//    included; when the call returns the playhead is wherever the innermost script left it;
//  - a go-to to the frame the playhead is on moves nothing and runs no script (only the play
//    state changes), so no script ever runs twice for one arrival;
//  - a stop() in a script halts on that frame; a playing clip moves one frame per stage frame and
//    wraps from the last frame to frame 1 (a clip of one frame never re-enters it).
// Frame numbers outside 1..totalFrames are clamped; an unknown label is traced and ignored.
//
// A clip started with run() advances at the stage rate, one frame per event-loop turn in which
// 1000/30 ms have passed on the loop's clock (never more than one frame per turn). Nested clips
// advance with the clip that holds them, right after it. After close() nothing of it runs again.
class Clip : public Container, public Closeable {
public:
    using Script = std::function<void()>;

    Clip();
    explicit Clip(TimelinePtr timeline);
    ~Clip() override;

    int currentFrame() const { return m_current; }
    int totalFrames() const { return m_total; }
    // The label of the current frame, or of the nearest labelled frame before it ("" if none).
    std::string currentLabel() const;
    bool isPlaying() const { return m_playing; }
    bool isClosed() const { return m_closed; }
    const TimelinePtr& timeline() const { return m_timeline; }

    void play();
    void stop();
    void gotoAndPlay(int frame);
    void gotoAndPlay(const std::string& label);
    void gotoAndStop(int frame);
    void gotoAndStop(const std::string& label);
    // One frame on or back, then stopped; nothing at the ends.
    void nextFrame();
    void prevFrame();

    // A script for one frame of this clip, in place of the timeline's own script for that frame;
    // an empty function removes it. A frame outside 1..totalFrames is traced and ignored.
    void addFrameScript(int frame, Script fn);

    // Enters frame 1 if it has not been entered yet, then advances at the stage rate on `loop`.
    void run(EventLoop& loop);
    // One stage frame: enters frame 1 on the first call, otherwise moves on when playing; then the
    // nested clips do the same.
    void tick();

    // Stops the clip and its nested clips for good: no script of it runs again.
    void close() override;
    // close(), then lets go of every script and of the timeline (with its factories), here and in
    // nested clips: the code behind them may be about to be unloaded.
    void releaseScripts();

    const char* className() const override { return "Clip"; }

private:
    void onLoopFrame();
    bool jump(int frame, bool play);
    void enterFrame(int frame);
    void updateSpans(int frame, std::vector<Clip*>& made);
    void runScript(int frame);
    int clampFrame(int frame) const;
    int frameOfLabel(const std::string& label) const;
    void collectNested(Container* c, std::vector<std::weak_ptr<Clip>>& out);
    bool isNearestClipOf(const DisplayObject* obj) const;

    TimelinePtr m_timeline;
    int m_total { 1 };
    int m_current { 1 };
    bool m_entered { false };
    bool m_playing { true };
    bool m_closed { false };
    int m_depth { 0 };
    std::map<int, Script> m_scripts;
    std::vector<DisplayObjectPtr> m_span_objects; // one slot per span of the timeline

    EventLoop* m_loop { nullptr };
    EventLoop::Id m_frame_id { 0 };
    int64_t m_run_start_ms { 0 };
    int64_t m_frames_run { 0 };
};

using ClipPtr = std::shared_ptr<Clip>;

} // namespace velunta
