/*
 * Moves a playhead over a shared timeline, making and removing placed objects as it goes and
 * running frame scripts. Go-tos pass through jump() and ticks go straight to enterFrame(), which
 * updates the spans, enters newly made clips and then runs the script. Scripts run inside these
 * calls and may jump, close or drop the clip, so a strong reference is held and m_closed is tested
 * again between steps. run() hooks a clip to the event loop, and tick() passes each advance down
 * to nested clips.
 */
#include "platform/timeline/Clip.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace velunta {

namespace {
// Scripts re-enter jump() synchronously, so two frames that send the playhead to each other would
// otherwise recurse until the stack ran out.
constexpr int MAX_GOTO_DEPTH = 64;

// A property the pose leaves unset is not touched, so a value given by the factory or a script
// survives.
void applyPose(DisplayObject& o, const Pose& p) {
    if (p.x) o.setX(*p.x);
    if (p.y) o.setY(*p.y);
    if (p.scaleX) o.setScaleX(*p.scaleX);
    if (p.scaleY) o.setScaleY(*p.scaleY);
    if (p.rotation) o.setRotation(*p.rotation);
    if (p.alpha) o.setAlpha(*p.alpha);
}
} // namespace

Clip::Clip() : Clip(std::make_shared<const Timeline>()) {}

Clip::Clip(TimelinePtr timeline) : m_timeline(std::move(timeline)) {
    if (!m_timeline)
        m_timeline = std::make_shared<const Timeline>();
    // At least one frame, because std::clamp in clampFrame() needs its upper bound to be no lower
    // than 1.
    m_total = std::max(1, m_timeline->totalFrames);
    m_span_objects.resize(m_timeline->spans.size());
}

// The loop's handler captures a bare this, so it has to be gone before the clip is. The loop must
// therefore outlive a clip that is still running on it.
Clip::~Clip() {
    if (m_loop && m_frame_id)
        m_loop->removeFrameHandler(m_frame_id);
}

std::string Clip::currentLabel() const { return m_timeline ? m_timeline->labelAt(m_current) : std::string(); }

int Clip::clampFrame(int frame) const { return std::clamp(frame, 1, m_total); }

int Clip::frameOfLabel(const std::string& label) const {
    // Frames count from 1, which leaves 0 free to mean "no such label"; the label go-tos test for
    // it and then leave the play state alone too.
    int f = m_timeline ? m_timeline->frameOf(label) : 0;
    if (f == 0)
        trace("CLIP UNKNOWN LABEL: ", label);
    return f;
}

void Clip::play() {
    if (!m_closed)
        m_playing = true;
}

void Clip::stop() { m_playing = false; }

void Clip::gotoAndPlay(int frame) { jump(frame, true); }
void Clip::gotoAndStop(int frame) { jump(frame, false); }

void Clip::gotoAndPlay(const std::string& label) {
    if (int f = frameOfLabel(label))
        jump(f, true);
}

void Clip::gotoAndStop(const std::string& label) {
    if (int f = frameOfLabel(label))
        jump(f, false);
}

void Clip::nextFrame() {
    if (m_current < m_total)
        jump(m_current + 1, false);
    else
        stop();
}

void Clip::prevFrame() {
    if (m_current > 1)
        jump(m_current - 1, false);
    else
        stop();
}

bool Clip::jump(int frame, bool play) {
    if (m_closed)
        return false;
    frame = clampFrame(frame);
    m_playing = play;
    // m_current is 1 before anything has been entered, so m_entered is what lets a first go-to to
    // frame 1 count as an arrival.
    if (m_entered && frame == m_current)
        return true;
    if (m_depth >= MAX_GOTO_DEPTH) {
        trace("CLIP GOTO TOO DEEP: ", std::to_string(frame));
        return false;
    }
    enterFrame(frame);
    return true;
}

void Clip::addFrameScript(int frame, Script fn) {
    if (frame < 1 || frame > m_total) {
        trace("CLIP SCRIPT FRAME OUT OF RANGE: ", std::to_string(frame));
        return;
    }
    if (fn)
        m_scripts[frame] = std::move(fn);
    else
        m_scripts.erase(frame);
}

void Clip::enterFrame(int frame) {
    auto keep = weak_from_this().lock(); // a script may drop the last owner
    ++m_depth;
    m_current = frame;
    m_entered = true;
    std::vector<Clip*> made;
    updateSpans(frame, made);
    // A factory may already have sent its clip to a frame; such a clip stays where it is.
    for (Clip* c : made)
        if (!c->m_entered && !c->m_closed)
            c->enterFrame(1);
    if (!m_closed)
        runScript(frame);
    --m_depth;
}

void Clip::updateSpans(int frame, std::vector<Clip*>& made) {
    if (!m_timeline)
        return;
    const auto& spans = m_timeline->spans;
    for (size_t i = 0; i < spans.size() && i < m_span_objects.size(); ++i) {
        const Span& span = spans[i];
        DisplayObjectPtr& obj = m_span_objects[i];
        const bool inside = frame >= span.first && frame <= span.last;
        if (!inside) {
            if (obj) {
                // A script may have moved the object to another parent. It then stays there, and
                // only this clip's reference is dropped.
                if (obj->parent() == this)
                    removeChild(obj.get());
                obj.reset();
            }
            continue;
        }
        if (!obj) {
            DisplayObjectPtr made_obj;
            EventLoop::guard([&] { made_obj = span.factory(); }, "CLIP PLACE");
            // The slot stays empty when the factory gives nothing, so the next frame entered
            // inside the span tries again.
            if (!made_obj)
                continue;
            made_obj->setName(span.name);
            // Above the nearest lower span's object, else below the nearest higher one, else on top.
            int index = -1;
            // With the objects of spans 0 and 2 at child indices 0 and 1, a new object for span 1
            // gets index 1, between them.
            for (size_t j = i; j-- > 0;) {
                if (m_span_objects[j] && m_span_objects[j]->parent() == this) {
                    index = getChildIndex(m_span_objects[j].get()) + 1;
                    break;
                }
            }
            if (index < 0) {
                for (size_t j = i + 1; j < m_span_objects.size(); ++j) {
                    if (m_span_objects[j] && m_span_objects[j]->parent() == this) {
                        index = getChildIndex(m_span_objects[j].get());
                        break;
                    }
                }
            }
            obj = made_obj;
            addChildAt(made_obj, index);
            if (auto* c = dynamic_cast<Clip*>(made_obj.get()))
                made.push_back(c);
        }
        // Done for kept objects as well as new ones, so a script's change to a keyed property
        // lasts only until the next frame is entered.
        if (auto pose = Timeline::poseAt(span, frame))
            applyPose(*obj, *pose);
    }
}

void Clip::runScript(int frame) {
    Script fn;
    auto it = m_scripts.find(frame);
    if (it != m_scripts.end()) {
        fn = it->second; // the script may replace itself
    } else if (m_timeline) {
        auto ts = m_timeline->scripts.find(frame);
        if (ts != m_timeline->scripts.end() && ts->second) {
            // Copied, because the script may call releaseScripts(), which can destroy the timeline
            // that holds the original.
            auto timelineScript = ts->second;
            fn = [this, timelineScript] { timelineScript(*this); };
        }
    }
    if (fn)
        EventLoop::guard(fn, "FRAME SCRIPT");
}

void Clip::run(EventLoop& loop) {
    if (m_closed)
        return;
    // Without this, a second run() would leave two handlers advancing the same clip.
    if (m_loop && m_frame_id)
        m_loop->removeFrameHandler(m_frame_id);
    m_loop = &loop;
    m_run_start_ms = loop.nowMs();
    m_frames_run = 0;
    m_frame_id = loop.addFrameHandler([this] { onLoopFrame(); });
    // Comes after the handler is registered, so a close() in the first script finds it and removes
    // it.
    if (!m_entered)
        enterFrame(1);
}

void Clip::onLoopFrame() {
    if (m_closed || !m_loop)
        return;
    const int64_t now = m_loop->nowMs();
    // Due times are computed from the start rather than by adding a rounded step: at 30 frames a
    // second they fall at 33, 66 and 100 ms, so rounding does not build up.
    auto dueOf = [this](int64_t n) { return m_run_start_ms + n * 1000 / EventLoop::FPS; };
    if (now < dueOf(m_frames_run + 1))
        return;
    ++m_frames_run;
    // If the first turn comes at 70 ms, the second frame (66 ms) is overdue as well; counting
    // restarts at 70 and the next frame is due at 103.
    if (now >= dueOf(m_frames_run + 1)) {
        // A long turn: move one frame only and count the stage rate from here.
        m_run_start_ms = now;
        m_frames_run = 0;
    }
    tick();
}

// Looks through plain containers but stops at each clip found, since that clip handles its own
// descendants. The pointers are weak because scripts may destroy clips before their turn comes.
void Clip::collectNested(Container* c, std::vector<std::weak_ptr<Clip>>& out) {
    for (auto& child : c->children()) {
        if (auto clip = std::dynamic_pointer_cast<Clip>(child)) {
            if (!clip->m_frame_id) // clips run on the loop themselves advance on their own
                out.push_back(clip);
        } else if (child->isContainer()) {
            collectNested(static_cast<Container*>(child.get()), out);
        }
    }
}

// Checked just before a nested tick: a script may have moved the clip elsewhere since the list was
// taken, and its new holder would advance it a second time.
bool Clip::isNearestClipOf(const DisplayObject* obj) const {
    for (Container* p = obj->parent(); p; p = p->parent()) {
        if (p == this)
            return true;
        if (dynamic_cast<Clip*>(p))
            return false;
    }
    return false;
}

void Clip::tick() {
    if (m_closed)
        return;
    auto keep = weak_from_this().lock();
    std::vector<std::weak_ptr<Clip>> nested;
    // Collected before this clip moves, so clips made by the new frame, which enterFrame() has
    // already put on a frame, do not advance again in the same tick.
    collectNested(this, nested);
    if (!m_entered)
        enterFrame(1);
    else if (m_playing && m_total > 1)
        enterFrame(m_current < m_total ? m_current + 1 : 1);
    for (auto& w : nested) {
        auto c = w.lock();
        if (c && !m_closed && isNearestClipOf(c.get()))
            c->tick();
    }
}

void Clip::close() {
    if (m_closed)
        return;
    m_closed = true;
    m_playing = false;
    if (m_loop && m_frame_id)
        m_loop->removeFrameHandler(m_frame_id);
    m_frame_id = 0;
    m_loop = nullptr;
    std::vector<std::weak_ptr<Clip>> nested;
    collectNested(this, nested);
    for (auto& w : nested)
        if (auto c = w.lock())
            c->close();
}

void Clip::releaseScripts() {
    close();
    std::vector<std::weak_ptr<Clip>> nested;
    collectNested(this, nested);
    for (auto& w : nested)
        if (auto c = w.lock())
            c->releaseScripts();
    m_scripts.clear();
    // m_timeline is null from here on, which is why the methods that can still be called
    // afterwards test it. A script that is running now works from the copy held in runScript().
    m_timeline.reset();
}

} // namespace velunta
