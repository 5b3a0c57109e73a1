#pragma once
// Fakes for the lesson page kit: pictures, sounds and files answered by the test, a module context
// on them and a real scope, a manual clock driving the real event loop one frame per turn.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "FakeWidgets.h"
#include "common/lesson/LessonPage.h"
#include "common/module/ContentFiles.h"
#include "common/module/ModuleContext.h"
#include "common/module/SoundSource.h"
#include "common/widgets/PictureSource.h"
#include "platform/core/Clock.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/module/ModuleScope.h"

namespace velunta::testing {

// A picture of a given pixel size.
class FakePicture final : public DisplayObject {
public:
    FakePicture(float w, float h) : m_w(w), m_h(h) {}
    Rect contentBounds() const override { return { 0, 0, m_w, m_h }; }

private:
    float m_w, m_h;
};

struct Handle final : Closeable {
    bool closed { false };
    void close() override { closed = true; }
};

template <typename DoneFn>
struct Request {
    std::string location;
    DoneFn done;
    std::function<void(const std::string&)> failed;
    std::shared_ptr<Handle> handle;
    bool answered { false };
};

inline bool endsWith(const std::string& text, const std::string& suffix) {
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The requests a fake loader was given, answered by the test through the loader's own methods.
template <typename DoneFn>
class FakeRequests {
public:
    std::shared_ptr<Closeable> add(const std::string& location, DoneFn done,
                                   std::function<void(const std::string&)> failed) {
        auto h = std::make_shared<Handle>();
        requests.push_back({ location, std::move(done), std::move(failed), h });
        return h;
    }
    // Answers the first unanswered request whose location ends with `suffix` by calling `reply`
    // with a copy of its done callback (which may add requests); false when no such request is
    // pending. With `evenIfClosed`, a cancelled request is answered too (a loader that
    // misbehaves), to prove the kit's own guards.
    bool answer(const std::string& suffix, bool evenIfClosed, const std::function<void(DoneFn)>& reply) {
        auto* r = find(suffix, evenIfClosed);
        if (!r)
            return false;
        r->answered = true;
        reply(r->done);
        return true;
    }
    bool fail(const std::string& suffix) {
        auto* r = find(suffix, false);
        if (!r)
            return false;
        r->answered = true;
        auto failed = r->failed;
        failed("I/O error");
        return true;
    }
    bool requested(const std::string& suffix) const {
        return std::any_of(requests.begin(), requests.end(), [&](auto& r) { return endsWith(r.location, suffix); });
    }
    std::vector<Request<DoneFn>> requests;

private:
    Request<DoneFn>* find(const std::string& suffix, bool evenIfClosed) {
        for (auto& r : requests)
            if (endsWith(r.location, suffix) && !r.answered && (evenIfClosed || !r.handle->closed))
                return &r;
        return nullptr;
    }
};

class FakePictures final : public PictureSource, public FakeRequests<PictureSource::Done> {
public:
    std::shared_ptr<Closeable> loadPicture(const std::string& location, Done done, Failed failed) override {
        return add(location, std::move(done), std::move(failed));
    }
    // Returns false when no such request is pending.
    bool complete(const std::string& suffix, float w = 200, float h = 100, bool evenIfClosed = false) {
        return answer(suffix, evenIfClosed, [&](Done done) { done(std::make_shared<FakePicture>(w, h)); });
    }
};

class FakeChannel final : public SoundChannel {
public:
    FakeChannel(const Clock& clock, int64_t lengthMs, int loops, double volume)
        : clock(clock), start(clock.nowMs()), length(lengthMs), loops(loops), volume(volume) {}
    double positionMs() const override {
        double p = static_cast<double>(clock.nowMs() - start);
        return loops > 0 ? std::fmod(p, static_cast<double>(std::max<int64_t>(length, 1))) : std::min(p, double(length));
    }
    void setOnEnd(std::function<void()> fn) override { onEnd = std::move(fn); }
    void stop() override { stopped = true; }

    const Clock& clock;
    int64_t start;
    int64_t length;
    int loops;
    double volume;
    bool stopped { false };
    bool ended { false };
    std::function<void()> onEnd;
};

class FakeSound final : public ContentSound {
public:
    FakeSound(const Clock& clock, int64_t lengthMs, bool refuses, std::vector<std::shared_ptr<FakeChannel>>& sink)
        : clock(clock), length(lengthMs), refuses(refuses), sink(sink) {}
    std::shared_ptr<SoundChannel> play(double, int loops, double volume) override {
        if (refuses)
            return nullptr;
        auto c = std::make_shared<FakeChannel>(clock, length, loops, volume);
        sink.push_back(c);
        return c;
    }
    const Clock& clock;
    int64_t length;
    bool refuses;
    std::vector<std::shared_ptr<FakeChannel>>& sink;
};

class FakeSounds final : public SoundSource, public FakeRequests<SoundSource::Done> {
public:
    explicit FakeSounds(const Clock& clock) : clock(clock) {}
    std::shared_ptr<Closeable> loadSound(const std::string& location, Done done, Failed failed) override {
        return add(location, std::move(done), std::move(failed));
    }
    bool complete(const std::string& suffix, int64_t lengthMs = 60000, bool refuses = false, bool evenIfClosed = false) {
        return answer(suffix, evenIfClosed,
                      [&](Done done) { done(std::make_shared<FakeSound>(clock, lengthMs, refuses, channels)); });
    }
    // The channel playing a file whose request location ends with `suffix` (latest first).
    FakeChannel* channel(size_t index) { return index < channels.size() ? channels[index].get() : nullptr; }
    // Sends the end notice of every single-play channel that has reached its length.
    void deliverEnds() {
        for (size_t i = 0; i < channels.size(); ++i) {
            auto c = channels[i];
            if (!c->stopped && !c->ended && c->loops == 0 && clock.nowMs() - c->start >= c->length) {
                c->ended = true;
                if (c->onEnd) {
                    auto fn = c->onEnd;
                    fn();
                }
            }
        }
    }
    const Clock& clock;
    std::vector<std::shared_ptr<FakeChannel>> channels;
};

class FakeFiles final : public ContentFiles {
public:
    ContentFacts describe(const std::string& relativePath) const override {
        return { "content/" + relativePath, true, 1, "file:///content/" + relativePath };
    }
};

// Captures the trace while it lives.
struct TraceCapture {
    TraceCapture() { setTraceSink([](std::string_view l, void* u) { static_cast<TraceCapture*>(u)->lines.emplace_back(l); }, this); }
    ~TraceCapture() { setTraceSink(nullptr, nullptr); }
    bool has(const std::string& part) const {
        return std::any_of(lines.begin(), lines.end(), [&](auto& l) { return l.find(part) != std::string::npos; });
    }
    std::vector<std::string> lines;
};

// A context's services on the given stand-ins (no network, no mixer).
inline ModuleServices fakeServices(PictureSource* pictures, SoundSource* sounds, ContentFiles* files,
                                   Widgets* widgets) {
    ModuleServices services;
    services.pictures = pictures;
    services.sounds = sounds;
    services.files = files;
    services.widgets = widgets;
    return services;
}

struct LessonRig {
    // `contentFiles` answers the pages' file facts in place of the fake (which says every file is
    // there).
    explicit LessonRig(ContentFiles* contentFiles = nullptr)
        : services(fakeServices(&pictures, &sounds, contentFiles ? contentFiles : &files, &visuals)) {
        root->setName("module");
    }
    ~LessonRig() {
        page.reset();
        scope.close();
    }

    std::shared_ptr<LessonPage> build(const LessonPageSpec& spec, DisplayObject* button = nullptr) {
        page = LessonPage::build(
            spec, context, *root, [this](LessonPage::Finish f) { finishes.push_back(f); }, button);
        return page;
    }
    // One frame of 1000/30 ms on the manual clock: end notices first, then the frame handlers.
    void frame() { advance(0); }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    // One long frame: `ms` pass before it.
    void longFrame(int64_t ms) { advance(ms); }
    void advance(int64_t extraMs) {
        ++m_frames;
        m_extra += extraMs;
        clock.set(m_extra + (m_frames * 1000 + 15) / 30);
        sounds.deliverEnds();
        loop.runTurn();
    }
    // Answers every open picture request (again and again, so that loads started by earlier answers
    // are answered too), each picture `w` x `h` unless `sizes` names a part of its location (the
    // lesson backgrounds are 1280 x 720); requests whose location contains `except` are left waiting.
    void answerPictures(float w = 400, float h = 200, const std::map<std::string, std::pair<float, float>>& sizes = {},
                        const std::string& except = "") {
        for (bool any = true; any;) {
            any = false;
            for (size_t i = 0; i < pictures.requests.size(); ++i) {
                auto& r = pictures.requests[i];
                if (r.answered || r.handle->closed || (!except.empty() && r.location.find(except) != std::string::npos))
                    continue;
                any = true;
                r.answered = true;
                float pw = w, ph = h;
                if (r.location.find("bg_materi") != std::string::npos || r.location.find("_background") != std::string::npos)
                    pw = 1280, ph = 720;
                for (auto& [file, size] : sizes)
                    if (r.location.find(file) != std::string::npos)
                        pw = size.first, ph = size.second;
                auto done = r.done;
                done(std::make_shared<FakePicture>(pw, ph));
            }
        }
    }
    // One frame at exactly `ms` on the clock (at or after the current time).
    void frameAtMs(int64_t ms) {
        ++m_frames;
        m_extra = ms - (m_frames * 1000 + 15) / 30;
        clock.set(ms);
        sounds.deliverEnds();
        loop.runTurn();
    }
    // Frames until the clock has moved `ms` on.
    void runFor(int64_t ms) {
        int64_t until = clock.nowMs() + ms;
        while (clock.nowMs() < until)
            frame();
    }

    ManualClock clock;
    EventLoop loop { clock };
    // The scope's stage-wide listeners go here; the root is not on it unless a test puts it there.
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    ModuleScope scope { loop, stage.get() };
    FakePictures pictures;
    FakeSounds sounds { clock };
    FakeFiles files;
    FakeWidgets visuals;
    ModuleServices services;
    std::shared_ptr<Container> root = std::make_shared<Container>();
    ModuleContext context { *root, scope, services };
    std::shared_ptr<LessonPage> page;
    std::vector<LessonPage::Finish> finishes;

private:
    int64_t m_frames { 0 };
    int64_t m_extra { 0 };
};

} // namespace velunta::testing
