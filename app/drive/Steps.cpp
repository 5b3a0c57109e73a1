/*
 * Carries out the steps of a driver script: the table in steps() ties each step's name to its
 * parameters, help and handler. A handler gets the parsed words as StepArgs, acts on or reads the
 * app through the DriveHost in StepRun, and returns true, or false with the reason stored by
 * StepRun::fail(). Steps that send input run a frame afterwards, so that the next step sees the
 * effect, while the expect steps judge the present state without calling frame(). Argument numbers
 * in a handler are positions in its row's parameter list, so the row and the handler must change
 * together.
 */
#include "app/drive/Steps.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "app/drive/DriveHost.h"
#include "app/drive/StageQuery.h"
#include "platform/display/DisplayObject.h"
#include "platform/display/Stage.h"

namespace velunta::drive {

// This and the next two return a changed copy and leave the original as it was, so they chain in
// any order on the temporary that text() or number() returns, as httpMethod() does.
Param Param::optional() const {
    Param p = *this;
    p.isOptional = true;
    return p;
}

Param Param::repeated() const {
    Param p = *this;
    p.isRepeated = true;
    return p;
}

Param Param::oneOf(std::initializer_list<std::string_view> allowed) const {
    Param p = *this;
    p.words.assign(allowed.begin(), allowed.end());
    return p;
}

// Brackets tell the reader that a parameter may be left out, and a repeated one gets them too:
// FILE reads "FILE" when required, "[FILE]" when optional and "[FILE]..." when repeated.
std::string Param::usage() const {
    std::string u(name);
    if (isOptional || isRepeated)
        u = "[" + u + "]";
    return isRepeated ? u + "..." : u;
}

namespace {

Param param(ArgKind kind, std::string_view name) {
    Param p;
    p.kind = kind;
    p.name = name;
    return p;
}

} // namespace

Param text(std::string_view name) { return param(ArgKind::TEXT, name); }
Param number(std::string_view name) { return param(ArgKind::NUMBER, name); }
Param duration(std::string_view name) { return param(ArgKind::DURATION, name); }
Param target(std::string_view name) { return param(ArgKind::TARGET, name); }
Param field(std::string_view name) { return param(ArgKind::FIELD, name); }

// Accepts a word only when strtod uses all of it and the result is finite: "1e3" gives 1000, while
// "12px", "inf" and an empty word are refused. The empty word needs its own test, because strtod
// then stops on the closing zero just as it does after a full number. `value` is written even when
// the result is false.
bool parseNumber(const std::string& word, double& value) {
    char* end = nullptr;
    value = std::strtod(word.c_str(), &end);
    return !word.empty() && end && *end == 0 && std::isfinite(value);
}

// An index past the last list gives a static empty list, so the returned reference stays valid and
// callers need no range check.
const std::vector<std::string>& StepArgs::words(size_t i) const {
    static const std::vector<std::string> NONE;
    return i < m_words.size() ? m_words[i] : NONE;
}

const std::string& StepArgs::text(size_t i) const {
    static const std::string EMPTY;
    const auto& w = words(i);
    return w.empty() ? EMPTY : w[0];
}

// The result of parseNumber() is dropped, since the words were checked against the row before the
// script runs. A missing argument gives 0.
double StepArgs::number(size_t i) const {
    double v = 0;
    parseNumber(text(i), v);
    return v;
}

// Exactly two words that are both numbers make a point; otherwise the first word is a name. So
// "400 300" is the point 400, 300, while a lone "400" is an object's name. `name` stays empty for
// a point, and locate() tells the two apart by that.
Target StepArgs::target(size_t i) const {
    const auto& w = words(i);
    Target t;
    double x = 0, y = 0;
    if (w.size() == 2 && parseNumber(w[0], x) && parseNumber(w[1], y))
        t.point = { static_cast<float>(x), static_cast<float>(y) };
    else if (!w.empty())
        t.name = w[0];
    return t;
}

// Splits at the first '=' only, so "a=b=c" gives "a" and "b=c"; a word without '=' becomes a field
// with an empty value. Order and duplicates are kept.
std::vector<std::pair<std::string, std::string>> StepArgs::fields(size_t i) const {
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& w : words(i)) {
        size_t eq = w.find('=');
        out.emplace_back(w.substr(0, eq), eq == std::string::npos ? std::string() : w.substr(eq + 1));
    }
    return out;
}

// Always returns false, so a handler can store the reason and stop in one statement.
bool StepRun::fail(std::string why) {
    failure = std::move(why);
    return false;
}

namespace {

// Where a target lies on the stage: a point as it is, a name at the centre of its shown object.
bool locate(StepRun& run, const Target& t, Point& at) {
    // `at` is set only on success. When a name is not found among the shown objects, the reason is
    // already stored, so callers just return false.
    if (t.name.empty()) {
        at = t.point;
        return true;
    }
    DisplayObject* o = findName(run.host.stage(), t.name);
    if (!o)
        return run.fail("no visible object named '" + t.name + "'");
    at = centreOf(*o);
    return true;
}

// Sends the whole click before its one frame runs, so that frame finds the button already up. A
// script that needs the pointer held across frames uses press and release instead.
void clickAt(StepRun& run, Point p) {
    Stage& stage = run.host.stage();
    stage.pointerMove(p.x, p.y);
    stage.pointerDown(p.x, p.y);
    stage.pointerUp(p.x, p.y);
    run.host.frame();
}

bool waitStep(StepRun& run, const StepArgs& a) {
    run.host.advance(a.ms(0));
    return true;
}

// Runs frames until `find` sees what parameter 0 names (or no longer sees it, when not `wanted`),
// for parameter 1's ms of stage time at most.
template <DisplayObject* (*find)(Stage&, const std::string&), bool wanted>
bool waitForStep(StepRun& run, const StepArgs& a) {
    const int64_t limit = a.ms(1);
    // The state is tested before the limit, so a limit of 0 passes when the state already holds,
    // and the last frame still gets its look. With a limit of 100 and frames of 40 ms, it looks at
    // 0, 40, 80 and 120 ms and fails only at 120. Time is the sum of what frame() returns, not a
    // clock's.
    for (int64_t waited = 0; (find(run.host.stage(), a.text(0)) != nullptr) != wanted; waited += run.host.frame())
        if (waited >= limit)
            return run.fail("'" + a.text(0) + "' not " + (wanted ? "shown" : "gone") + " within " + a.text(1) + " ms");
    return true;
}

bool clickStep(StepRun& run, const StepArgs& a) {
    Point p;
    if (!locate(run, a.target(0), p))
        return false;
    clickAt(run, p);
    return true;
}

bool moveStep(StepRun& run, const StepArgs& a) {
    Point p;
    if (!locate(run, a.target(0), p))
        return false;
    run.host.stage().pointerMove(p.x, p.y);
    run.host.frame();
    return true;
}

// Leaves the pointer down until a release step. Move steps in between make a drag at the script's
// own pace.
bool pressStep(StepRun& run, const StepArgs& a) {
    Point p;
    if (!locate(run, a.target(0), p))
        return false;
    run.host.stage().pointerDown(p.x, p.y); // moves there first
    run.host.frame();
    return true;
}

bool releaseStep(StepRun& run, const StepArgs&) {
    Stage& stage = run.host.stage();
    stage.pointerUp(stage.pointerX(), stage.pointerY());
    run.host.frame();
    return true;
}

// Presses at the first target, moves in DRAG_MOVES steps (a frame after each) so that the press
// point ends on the second target, and releases there.
bool dragStep(StepRun& run, const StepArgs& a) {
    constexpr int DRAG_MOVES = 8;
    Point from, to;
    // Both ends are measured before the press, so nothing the press sets moving can shift the
    // goal. If either target is not shown, the step fails before the pointer is touched.
    if (!locate(run, a.target(0), from) || !locate(run, a.target(1), to))
        return false;
    Stage& stage = run.host.stage();
    stage.pointerDown(from.x, from.y);
    run.host.frame();
    // Starts at 1, as the press already covered the start point, and ends at t = 1 on the second
    // target. From x 100 to x 180 the moves go to 110, 120 and so on up to 180. With a frame after
    // the press, after each move and after the release, a drag takes 10 frames.
    for (int i = 1; i <= DRAG_MOVES; ++i) {
        const float t = static_cast<float>(i) / DRAG_MOVES;
        stage.pointerMove(from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t);
        run.host.frame();
    }
    stage.pointerUp(to.x, to.y);
    run.host.frame();
    return true;
}

bool clickTextStep(StepRun& run, const StepArgs& a) {
    DisplayObject* o = findText(run.host.stage(), a.text(0));
    if (!o)
        return run.fail("no visible text containing '" + a.text(0) + "'");
    clickAt(run, centreOf(*o));
    return true;
}

// A picture by its content path, for holders that carry no name of their own.
bool clickPictureStep(StepRun& run, const StepArgs& a) {
    // findPlacedPicture() ignores alpha, so this can click a picture that wait-picture and
    // expect-picture, which use findPicture(), do not yet count as shown.
    DisplayObject* o = findPlacedPicture(run.host.stage(), a.text(0));
    if (!o)
        return run.fail("no visible picture " + a.text(0));
    clickAt(run, centreOf(*o));
    return true;
}

bool openModuleStep(StepRun& run, const StepArgs& a) {
    std::string error;
    if (!run.host.openModule(a.text(0), error))
        return run.fail(error);
    run.host.frame();
    return true;
}

bool wheelStep(StepRun& run, const StepArgs& a) {
    // The cast drops a fraction: 1.5 turns the wheel by 1.
    run.host.stage().wheel(static_cast<int>(a.number(0)));
    run.host.frame();
    return true;
}

bool typeStep(StepRun& run, const StepArgs& a) {
    run.host.stage().textInput(a.text(0));
    run.host.frame();
    return true;
}

bool keyStep(StepRun& run, const StepArgs& a) {
    // Down and up both go out before the frame, so the key is not held across one.
    run.host.stage().keyDown(a.text(0));
    run.host.stage().keyUp(a.text(0));
    run.host.frame();
    return true;
}

bool shotStep(StepRun& run, const StepArgs& a) {
    std::string error;
    if (!run.host.screenshot(a.text(0), error))
        return run.fail(error);
    run.out << "shot " << a.text(0) << "\n";
    return true;
}

// The stage bounds of a shown object, each within 2 px.
bool expectBoxStep(StepRun& run, const StepArgs& a) {
    DisplayObject* o = findName(run.host.stage(), a.text(0));
    if (!o)
        return run.fail("no visible object named '" + a.text(0) + "'");
    Rect r = o->getBounds(nullptr);
    const double got[4] = { r.x, r.y, r.width, r.height };
    // Argument 0 is NAME, so value i is compared with argument i + 1. A difference of exactly 2
    // still passes: an expected X of 100 accepts 98 to 102. The first value out of range ends the
    // check, but the message gives all four.
    for (size_t i = 0; i < 4; ++i)
        if (std::abs(got[i] - a.number(i + 1)) > 2) {
            char buf[128];
            std::snprintf(buf, sizeof buf, "box of '%s' is %.1f,%.1f %.1fx%.1f", a.text(0).c_str(), got[0], got[1],
                          got[2], got[3]);
            return run.fail(buf);
        }
    return true;
}

// One row for a step and its opposite: whether `find` sees the argument must equal `wanted`.
template <bool wanted> bool expectTextStep(StepRun& run, const StepArgs& a) {
    // TEXT need only be part of some shown object's text; expectFieldStep compares the whole text
    // of one named object.
    if ((findText(run.host.stage(), a.text(0)) != nullptr) == wanted)
        return true;
    return run.fail((wanted ? "expected text '" : "did not expect text '") + a.text(0) + "'");
}

// Whether an object of that instance name shows (visible all the way up, above alpha 0).
template <bool wanted> bool expectShownStep(StepRun& run, const StepArgs& a) {
    if ((findName(run.host.stage(), a.text(0)) != nullptr) == wanted)
        return true;
    return run.fail(std::string(wanted ? "nothing named '" : "shown: '") + a.text(0) + (wanted ? "' shows" : "'"));
}

template <bool wanted> bool expectPictureStep(StepRun& run, const StepArgs& a) {
    if ((findPicture(run.host.stage(), a.text(0)) != nullptr) == wanted)
        return true;
    return run.fail((wanted ? "expected picture " : "did not expect picture ") + a.text(0));
}

// What plays: the sound channels, where a video's own state stands for its sound track (a video
// plays while it runs, with sound or without).
std::vector<std::string> playingNow(DriveHost& host) {
    std::vector<std::string> playing = host.playingPaths();
    // Each video's path is first taken out of the channel list, then put back only if the video
    // runs. So a paused video whose sound channel is still listed does not count as playing, and a
    // running one without sound does.
    for (const ShownVideo& v : host.videos()) {
        std::erase(playing, v.path);
        if (v.running)
            playing.push_back(v.path);
    }
    return playing;
}

template <bool wanted> bool expectPlayingStep(StepRun& run, const StepArgs& a) {
    auto playing = playingNow(run.host);
    bool on = false;
    for (auto& p : playing)
        on = on || p == a.text(0);
    if (on == wanted)
        return true;
    std::string list;
    for (auto& p : playing)
        list += " " + p;
    return run.fail((on ? "playing: " : "not playing: ") + a.text(0) + " (playing:" + list + ")");
}

// Exactly N channels of the path play: one piece of music, not two copies of it out of step.
bool expectChannelsStep(StepRun& run, const StepArgs& a) {
    // Takes the raw channel list, not playingNow(), because here the number of entries matters and
    // a video's state does not tell it. Two channels of one path give a count of 2 and fail an
    // expected 1.
    auto playing = run.host.playingPaths();
    const auto count = std::count(playing.begin(), playing.end(), a.text(0));
    if (count == static_cast<long>(a.number(1)))
        return true;
    return run.fail(std::to_string(count) + " channels of " + a.text(0) + " play");
}

// Screenshots written by this run: the same pixels always give the same file, so comparing the
// files compares what was on stage.
bool expectShotsStep(StepRun& run, const StepArgs& a) {
    const bool same = a.text(0) == "same";
    std::vector<std::string> files = a.words(1), bytes;
    // words() returns a reference, so both iterators belong to the same list, even when that is
    // the static empty one.
    files.insert(files.end(), a.words(2).begin(), a.words(2).end());
    for (const std::string& file : files) {
        std::ifstream in(file, std::ios::binary);
        if (!in)
            return run.fail("no screenshot " + file);
        bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Compares every pair, not just neighbours: for "differ" on files with contents A, B, A, only
    // the first against the third shows the repeat. A single file makes no pair, so the step
    // passes once it can be read.
    for (size_t i = 0; i < bytes.size(); ++i)
        for (size_t j = i + 1; j < bytes.size(); ++j)
            if ((bytes[i] == bytes[j]) != same)
                return run.fail(files[i] + " and " + files[j] + (same ? " differ" : " are the same"));
    return true;
}

bool expectCursorStep(StepRun& run, const StepArgs& a) {
    const bool hand = run.host.stage().wantsHandCursor();
    if (hand == (a.text(0) == "hand"))
        return true;
    return run.fail(std::string("the pointer shows ") + (hand ? "the hand" : "the arrow"));
}

// The time of a video's picture on show, within TOLERANCE seconds.
bool expectVideoTimeStep(StepRun& run, const StepArgs& a) {
    std::string seen;
    for (const ShownVideo& v : run.host.videos()) {
        // A negative time marks a video with no picture on show. Such videos are passed over, and
        // one video within the tolerance is enough; the times of the others are gathered for the
        // message.
        if (v.shownTime < 0)
            continue;
        if (std::abs(v.shownTime - a.number(0)) <= a.number(1))
            return true;
        char buf[64];
        std::snprintf(buf, sizeof buf, " %.3f s", v.shownTime);
        seen += " " + v.path + buf;
    }
    return run.fail(seen.empty() ? std::string("no video picture shown") : "video picture at" + seen);
}

// [METHOD] PATH [FIELD=VALUE]...: the server logs paths without their query; PATH* matches every
// path it begins; each condition must hold for the same request.
template <bool wanted> bool expectRequestStep(StepRun& run, const StepArgs& a) {
    const std::string& method = a.text(0);
    const std::string& path = a.text(1);
    std::vector<RequestCondition> conditions;
    // Conditions are parsed before the requests are looked at, and a bad one fails both forms of
    // the step. Otherwise a mistyped condition could match nothing and let expect-no-request pass.
    for (const std::string& w : a.words(2)) {
        auto c = RequestCondition::parse(w);
        if (!c)
            return run.fail("bad condition '" + w + "'");
        conditions.push_back(*c);
    }
    auto requests = run.host.serverRequests();
    bool seen = false;
    for (const LoggedRequest& r : requests)
        seen = seen || RequestLog::matches(r, method, path, conditions);
    if (seen == wanted)
        return true;
    std::string what = (method.empty() ? "" : method + " ") + path;
    for (const std::string& w : a.words(2))
        what += " " + w;
    return run.fail((seen ? "server received " : "server did not receive ") + what + " (" +
                    std::to_string(requests.size()) + " requests)");
}

// The shown object's text, exactly.
bool expectFieldStep(StepRun& run, const StepArgs& a) {
    DisplayObject* o = findName(run.host.stage(), a.text(0));
    if (!o)
        return run.fail("no visible object named '" + a.text(0) + "'");
    if (o->textContent() == a.text(1))
        return true;
    return run.fail("text of '" + a.text(0) + "' is \"" + o->textContent() + "\"");
}

// The shown object's own alpha (not multiplied down the tree), within 0.01.
bool expectAlphaStep(StepRun& run, const StepArgs& a) {
    // findName() does not find an object faded out to alpha 0, so that case belongs to
    // expect-not-shown. An expected 0.5 accepts about 0.49 to 0.51.
    DisplayObject* o = findName(run.host.stage(), a.text(0));
    if (!o)
        return run.fail("no visible object named '" + a.text(0) + "'");
    if (std::abs(o->alpha() - a.number(1)) <= 0.01)
        return true;
    char buf[128];
    std::snprintf(buf, sizeof buf, "alpha of '%s' is %.3f", a.text(0).c_str(), o->alpha());
    return run.fail(buf);
}

bool serverStep(StepRun& run, const StepArgs& a) {
    std::string error;
    if (!run.host.setServerUp(a.text(0) == "up", error))
        return run.fail(error);
    return true;
}

bool expectExitStep(StepRun& run, const StepArgs& a) {
    int code = -1;
    // The code means something only once exitRequested() returns true, so a run without a request
    // fails here, whatever CODE is.
    if (!run.host.exitRequested(code))
        return run.fail("no exit requested");
    if (code != static_cast<int>(a.number(0)))
        return run.fail("exit requested (" + std::to_string(code) + ")");
    return true;
}

bool expectNoExitStep(StepRun& run, const StepArgs&) {
    int code = -1;
    if (run.host.exitRequested(code))
        return run.fail("exit requested (" + std::to_string(code) + ")");
    return true;
}

// PATH, "cancel" or "error": the answer to the file picker open now, or to the next one.
bool pickFileStep(StepRun& run, const StepArgs& a) {
    const std::string& word = a.text(0);
    PickAnswer answer;
    // The words cancel and error are reserved, so a file of exactly that name cannot be picked by
    // its bare name. Any other word is taken as a path.
    if (word == "cancel")
        answer.kind = PickAnswer::Kind::Cancel;
    else if (word == "error")
        answer.kind = PickAnswer::Kind::Error;
    else
        answer = { PickAnswer::Kind::File, word };
    run.host.answerFilePicker(answer);
    run.host.frame(); // the picker's notice runs in a later turn
    return true;
}

// The app asked the browser to show URL; a URL from "/" is taken from the run's server.
bool expectOpenedUrlStep(StepRun& run, const StepArgs& a) {
    std::string url = a.text(0);
    // rfind from position 0 can match only at the start, so this is a starts-with test. A script
    // can thus name a page of the run's server without knowing where that server runs. The
    // comparison below is exact, so other URLs must be written in full.
    if (url.rfind('/', 0) == 0)
        url = run.host.serverUrl() + url;
    auto opened = run.host.openedUrls();
    for (const std::string& o : opened)
        if (o == url)
            return true;
    std::string list;
    for (const std::string& o : opened)
        list += " " + o;
    return run.fail("the browser was not asked for " + url + " (asked for:" + (list.empty() ? " nothing" : list) + ")");
}

// Optional and first in its row, so a request step can begin with its path; text(0) is then empty,
// which expectRequestStep allows for in its message.
Param httpMethod() { return text("METHOD").oneOf({ "GET", "POST", "PUT", "DELETE", "HEAD" }).optional(); }

bool watchFramesStep(StepRun& run, const StepArgs& a) {
    std::string error;
    if (!run.host.watchFrames(a.text(0) == "on", error))
        return run.fail(error);
    return true;
}

// Every pixel of the stage box X Y W H, as drawn now, is RRGGBB.
bool expectColourStep(StepRun& run, const StepArgs& a) {
    char* end = nullptr;
    const std::string& hex = a.text(4);
    // The row takes the colour as plain text, so its form is checked here. FF8000 becomes
    // 0xFF8000, while 12345G is refused because strtoul stops at the G and `end` is not at the
    // word's end.
    const unsigned long want = std::strtoul(hex.c_str(), &end, 16);
    if (hex.size() != 6 || !end || *end)
        return run.fail("colour '" + hex + "' is not RRGGBB");
    std::vector<uint32_t> pixels;
    uint32_t stageColour = 0;
    std::string error;
    if (!run.host.stagePixels(pixels, stageColour, error))
        return run.fail(error);
    const int x0 = std::max(0, static_cast<int>(a.number(0))), y0 = std::max(0, static_cast<int>(a.number(1)));
    // The right and bottom edges are cut at the stage's size, which keeps the index into `pixels`
    // within its rows; what lies beyond is not compared.
    const int x1 = std::min(Stage::WIDTH, x0 + static_cast<int>(a.number(2)));
    const int y1 = std::min(Stage::HEIGHT, y0 + static_cast<int>(a.number(3)));
    int off = 0;
    uint32_t first = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            // Pixels lie row by row, so the point 3, 2 is at index 2 * WIDTH + 3. They are
            // compared whole, without the mask that shareOfColour() uses, so stagePixels() must
            // deliver them with a top byte of 0.
            const uint32_t p = pixels[static_cast<size_t>(y) * Stage::WIDTH + x];
            if (p != want && off++ == 0)
                first = p;
        }
    // An empty box leaves `off` at 0, so this test has to come before the one for success;
    // otherwise a box beyond the stage would pass without one pixel compared.
    if (x1 <= x0 || y1 <= y0)
        return run.fail("the box lies outside the stage");
    if (off == 0)
        return true;
    char buf[128];
    std::snprintf(buf, sizeof buf, "%d pixels of the box are not %06lX (one is %06X)", off, want, first);
    return run.fail(buf);
}

bool dumpStep(StepRun& run, const StepArgs&) {
    run.out << dumpTree(run.host.stage());
    return true;
}

} // namespace

// A step is one row: its name, its parameters, one line of help for --help, and its handler. The
// parser checks a line's words against the parameters before the script runs, so a handler reads
// its arguments without checking them again.
const StepTable& steps() {
    // Built on the first call and kept until the program ends: a parsed Step holds a pointer to
    // its row, so rows must not move or go away while a script is in use. Where a step has an
    // opposite, both rows share one template handler, with true for the wanted form and false for
    // the other.
    static const StepTable table {
        { "wait", { duration("MS") }, "runs MS ms of frames", waitStep },
        { "wait-text", { text("TEXT"), duration("MS") }, "runs frames until a shown text holds TEXT, MS ms at most",
          waitForStep<findText, true> },
        { "wait-no-text", { text("TEXT"), duration("MS") }, "runs frames until no shown text holds TEXT, MS ms at most",
          waitForStep<findText, false> },
        { "wait-picture", { text("PATH"), duration("MS") },
          "runs frames until the picture of content path PATH shows, MS ms at most",
          waitForStep<findPicture, true> },
        { "wait-shown", { text("NAME"), duration("MS") },
          "runs frames until an object of instance name NAME shows, MS ms at most", waitForStep<findName, true> },
        { "click", { target() }, "moves the pointer to the object's centre or the point, presses and releases",
          clickStep },
        { "click-text", { text("TEXT") }, "clicks the centre of the top-most shown text holding TEXT", clickTextStep },
        { "move", { target() }, "moves the pointer to the object's centre or the point", moveStep },
        { "press", { target() }, "moves the pointer to the object's centre or the point and presses", pressStep },
        { "release", {}, "releases the pointer where it is (a point off the stage stands for outside the window)",
          releaseStep },
        { "drag", { target("NAME|X Y"), target("TO") },
          "presses at the first target, moves in 8 steps a frame apart until the press point lies on TO (a name "
          "or X Y), and releases there",
          dragStep },
        { "click-picture", { text("PATH") },
          "clicks the centre of the top-most visible picture of content path PATH (at any alpha)",
          clickPictureStep },
        { "open-module", { text("KEY") }, "opens the module of KEY as a menu would, with its row's return page",
          openModuleStep },
        { "wheel", { number("N") }, "turns the wheel N notches (positive: away from the user)", wheelStep },
        { "type", { text("TEXT") }, "types TEXT into the focused field", typeStep },
        { "key", { text("KEY") }, "presses and releases the key named KEY (Return, Backspace, Left, ...)", keyStep },
        { "shot", { text("FILE") }, "saves the stage as a PNG file", shotStep },
        { "expect-text", { text("TEXT") }, "a shown text holds TEXT", expectTextStep<true> },
        { "expect-no-text", { text("TEXT") }, "no shown text holds TEXT", expectTextStep<false> },
        { "expect-picture", { text("PATH") }, "the picture of content path PATH shows", expectPictureStep<true> },
        { "expect-no-picture", { text("PATH") }, "no picture of content path PATH shows", expectPictureStep<false> },
        { "expect-shown", { text("NAME") }, "an object of instance name NAME shows (visible, alpha above 0)",
          expectShownStep<true> },
        { "expect-not-shown", { text("NAME") }, "no object of instance name NAME shows", expectShownStep<false> },
        { "expect-box", { text("NAME"), number("X"), number("Y"), number("W"), number("H") },
          "the shown object NAME has these stage bounds, within 2 px", expectBoxStep },
        { "expect-playing", { text("PATH") },
          "a sound of content path PATH plays (a video: it plays and is not paused, with sound or without)",
          expectPlayingStep<true> },
        { "expect-not-playing", { text("PATH") }, "no sound of content path PATH plays", expectPlayingStep<false> },
        { "expect-channels", { text("PATH"), number("N") },
          "exactly N sound channels of content path PATH play (\"pcm\" for the sounds a module carries)",
          expectChannelsStep },
        { "expect-shots", { text("SAME|DIFFER").oneOf({ "same", "differ" }), text("FILE"), text("FILE").repeated() },
          "the screenshots saved by shot are all alike, or each differs from every other", expectShotsStep },
        { "expect-cursor", { text("HAND|ARROW").oneOf({ "hand", "arrow" }) },
          "the pointer, where it is, shows the hand cursor or the plain arrow", expectCursorStep },
        { "expect-video-time", { number("S"), number("TOLERANCE") },
          "a video's picture on show is the one at S seconds, within TOLERANCE seconds", expectVideoTimeStep },
        { "expect-request", { httpMethod(), text("PATH"), field().repeated() },
          "the stand-in server received PATH (with any query; PATH* for every path it begins), by METHOD, with "
          "each form field NAME=VALUE (NAME.size=N, NAME.head=HEX for a file part; %XX for odd bytes)",
          expectRequestStep<true> },
        { "expect-no-request", { httpMethod(), text("PATH"), field().repeated() },
          "the stand-in server received no such request (as for expect-request)", expectRequestStep<false> },
        { "pick-file", { text("PATH|cancel|error") },
          "answers the file picker open now, or else the next one: the file PATH (from the run's files folder "
          "unless absolute), a cancel, or a picker that cannot open; then runs a frame",
          pickFileStep },
        { "expect-opened-url", { text("URL") },
          "the app asked the browser to show URL (a URL from / is taken from the run's server: /#karya)",
          expectOpenedUrlStep },
        { "expect-field", { text("NAME"), text("TEXT") }, "the shown object NAME's text is exactly TEXT",
          expectFieldStep },
        { "expect-alpha", { text("NAME"), number("ALPHA") }, "the shown object NAME has its own alpha ALPHA, within 0.01",
          expectAlphaStep },
        { "server", { text("STATE").oneOf({ "down", "up" }) },
          "stops the stand-in server (nothing listens on its port) or starts it again with the same port and data",
          serverStep },
        { "expect-exit", { number("CODE") }, "the app asked to end with CODE", expectExitStep },
        { "expect-no-exit", {}, "the app did not ask to end", expectNoExitStep },
        { "expect-colour", { number("X"), number("Y"), number("W"), number("H"), text("RRGGBB") },
          "every pixel of the stage box at X Y, W x H, as drawn now, has the colour RRGGBB (hex)",
          expectColourStep },
        { "watch-frames", { text("on|off").oneOf({ "on", "off" }) },
          "from here on draws every frame and fails at the first one that shows the bare stage (its own "
          "colour over 90 % of it, as between two screens with nothing drawn), saving it as bare-frame.png",
          watchFramesStep },
        { "dump", {}, "prints the shown tree", dumpStep },
    };
    return table;
}

std::string usageOf(const StepSpec& step) {
    std::string u(step.name);
    for (const Param& p : step.params)
        u += " " + p.usage();
    return u;
}

// The first pass finds the widest usage and the second pads the others to it, so the help texts
// line up. With a widest usage of 30, "dump" gets 30 - 4 + 2 = 28 spaces, and its help starts 34
// characters into the line. No usage is longer than `width`, so the unsigned subtraction cannot
// wrap.
std::string stepsHelp(const StepTable& table) {
    size_t width = 0;
    for (const StepSpec& s : table)
        width = std::max(width, usageOf(s).size());
    std::string out;
    for (const StepSpec& s : table) {
        std::string u = usageOf(s);
        out += "  " + u + std::string(width - u.size() + 2, ' ') + std::string(s.help) + "\n";
    }
    out += "\nA word in double quotes may hold spaces (\\\" and \\\\ inside them); MS is milliseconds of stage\n"
           "time; NAME|X Y is a shown object by instance name or a stage point; a line starting with # is a\n"
           "comment.\n";
    return out;
}

} // namespace velunta::drive
