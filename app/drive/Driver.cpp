#include "app/drive/Driver.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/display/Container.h"
#include "platform/display/Stage.h"

namespace velunta::drive {

bool isShown(const DisplayObject* o) { return o && o->isVisibleOnStage() && o->worldAlpha() > 0; }

namespace {

template <class F> void walk(DisplayObject* o, const F& fn) {
    fn(o);
    if (o->isContainer()) {
        auto kids = static_cast<Container*>(o)->children();
        for (auto& k : kids)
            walk(k.get(), fn);
    }
}

// Top-most first: later children and deeper objects lie on top.
std::vector<DisplayObject*> shownObjects(Stage& stage) {
    std::vector<DisplayObject*> all;
    walk(&stage, [&](DisplayObject* o) {
        if (o != &stage && isShown(o))
            all.push_back(o);
    });
    return { all.rbegin(), all.rend() };
}

DisplayObject* findText(Stage& stage, const std::string& text) {
    for (auto* o : shownObjects(stage)) {
        std::string t = o->textContent();
        if (!t.empty() && t.find(text) != std::string::npos)
            return o;
    }
    return nullptr;
}

DisplayObject* findPicture(Stage& stage, const std::string& path) {
    for (auto* o : shownObjects(stage))
        if (o->contentPath() == path)
            return o;
    return nullptr;
}

DisplayObject* findName(Stage& stage, const std::string& name) {
    for (auto* o : shownObjects(stage))
        if (o->name() == name)
            return o;
    return nullptr;
}

bool parseNumber(const std::string& s, double& v) {
    char* end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == 0 && !s.empty();
}

void clickAt(DriveHost& host, float x, float y) {
    Stage& st = host.stage();
    st.pointerMove(x, y);
    st.pointerDown(x, y);
    st.pointerUp(x, y);
    host.frame();
}

Point centreOf(DisplayObject* o) {
    Rect r = o->getBounds(nullptr);
    return { r.x + r.width / 2, r.y + r.height / 2 };
}

} // namespace

std::string dumpTree(Stage& stage) {
    std::ostringstream out;
    std::function<void(DisplayObject*, int)> rec = [&](DisplayObject* o, int depth) {
        if (o != &stage && !isShown(o))
            return;
        Rect r = o->getBounds(nullptr);
        out << std::string(depth * 2, ' ') << o->className();
        if (!o->name().empty())
            out << " '" << o->name() << "'";
        char buf[96];
        std::snprintf(buf, sizeof buf, " [%.1f,%.1f %.1fx%.1f] a=%.2f", r.x, r.y, r.width, r.height, o->worldAlpha());
        out << buf;
        if (auto t = o->textContent(); !t.empty())
            out << " text=\"" << t << "\"";
        if (auto p = o->contentPath(); !p.empty())
            out << " path=" << p;
        out << "\n";
        if (o->isContainer())
            for (auto& k : static_cast<Container*>(o)->children())
                rec(k.get(), depth + 1);
    };
    rec(&stage, 0);
    return out.str();
}

int runSteps(DriveHost& host, const std::vector<Step>& steps, std::ostream& out, std::ostream& err) {
    bool exitReported = false;
    for (const Step& s : steps) {
        auto fail = [&](const std::string& what) {
            err << "line " << s.line << ": " << s.command << " failed: " << what << "\n";
            err << "on stage:\n" << dumpTree(host.stage());
            return 1;
        };
        const auto& a = s.args;
        double n1 = 0, n2 = 0;
        const std::string& c = s.command;
        if (c == "wait") {
            if (!parseNumber(a[0], n1) || n1 < 0)
                return fail("not a time: " + a[0]);
            host.advance(static_cast<int64_t>(n1));
        } else if (c == "wait-text" || c == "wait-picture" || c == "wait-no-text") {
            if (!parseNumber(a[1], n1) || n1 < 0)
                return fail("not a time: " + a[1]);
            auto found = [&] {
                if (c == "wait-text")
                    return findText(host.stage(), a[0]) != nullptr;
                if (c == "wait-no-text")
                    return findText(host.stage(), a[0]) == nullptr;
                return findPicture(host.stage(), a[0]) != nullptr;
            };
            int64_t waited = 0;
            const int64_t limit = static_cast<int64_t>(n1);
            while (!found()) {
                if (waited >= limit)
                    return fail("'" + a[0] + "' not " + (c == "wait-no-text" ? "gone" : "shown") + " within " +
                                a[1] + " ms");
                waited += host.frame();
            }
        } else if (c == "click" || c == "move") {
            float x = 0, y = 0;
            if (a.size() == 2) {
                if (!parseNumber(a[0], n1) || !parseNumber(a[1], n2))
                    return fail("not a point");
                x = static_cast<float>(n1);
                y = static_cast<float>(n2);
            } else {
                DisplayObject* o = findName(host.stage(), a[0]);
                if (!o)
                    return fail("no visible object named '" + a[0] + "'");
                Point p = centreOf(o);
                x = p.x;
                y = p.y;
            }
            if (c == "click") {
                clickAt(host, x, y);
            } else {
                host.stage().pointerMove(x, y);
                host.frame();
            }
        } else if (c == "click-text") {
            DisplayObject* o = findText(host.stage(), a[0]);
            if (!o)
                return fail("no visible text containing '" + a[0] + "'");
            Point p = centreOf(o);
            clickAt(host, p.x, p.y);
        } else if (c == "wheel") {
            if (!parseNumber(a[0], n1))
                return fail("not a number");
            host.stage().wheel(static_cast<int>(n1));
            host.frame();
        } else if (c == "type") {
            host.stage().textInput(a[0]);
            host.frame();
        } else if (c == "key") {
            host.stage().keyDown(a[0]);
            host.stage().keyUp(a[0]);
            host.frame();
        } else if (c == "shot") {
            std::string e;
            if (!host.screenshot(a[0], e))
                return fail(e);
            out << "shot " << a[0] << "\n";
        } else if (c == "expect-box") {
            // NAME X Y W H: the stage bounds of a visible object, each within 2 px.
            DisplayObject* o = findName(host.stage(), a[0]);
            if (!o)
                return fail("no visible object named '" + a[0] + "'");
            double want[4];
            for (int i = 0; i < 4; ++i)
                if (!parseNumber(a[i + 1], want[i]))
                    return fail("not a number: " + a[i + 1]);
            Rect r = o->getBounds(nullptr);
            const double got[4] = { r.x, r.y, r.width, r.height };
            for (int i = 0; i < 4; ++i)
                if (std::abs(got[i] - want[i]) > 2) {
                    char buf[128];
                    std::snprintf(buf, sizeof buf, "box of '%s' is %.1f,%.1f %.1fx%.1f", a[0].c_str(), got[0], got[1],
                                  got[2], got[3]);
                    return fail(buf);
                }
        } else if (c == "expect-text") {
            if (!findText(host.stage(), a[0]))
                return fail("expected text '" + a[0] + "'");
        } else if (c == "expect-no-text") {
            if (findText(host.stage(), a[0]))
                return fail("did not expect text '" + a[0] + "'");
        } else if (c == "expect-picture") {
            if (!findPicture(host.stage(), a[0]))
                return fail("expected picture " + a[0]);
        } else if (c == "expect-no-picture") {
            if (findPicture(host.stage(), a[0]))
                return fail("did not expect picture " + a[0]);
        } else if (c == "expect-playing" || c == "expect-not-playing") {
            auto playing = host.playingPaths();
            bool on = false;
            for (auto& p : playing)
                on = on || p == a[0];
            if (on != (c == "expect-playing")) {
                std::string list;
                for (auto& p : playing)
                    list += " " + p;
                return fail((on ? "playing: " : "not playing: ") + a[0] + " (playing:" + list + ")");
            }
        } else if (c == "expect-request" || c == "expect-no-request") {
            // PATH matches itself with or without a query; PATH* matches every path it begins.
            auto reqs = host.serverRequests();
            const bool prefix = !a[0].empty() && a[0].back() == '*';
            const std::string want = prefix ? a[0].substr(0, a[0].size() - 1) : a[0];
            bool seen = false;
            for (auto& r : reqs)
                seen = seen || (prefix ? r.rfind(want, 0) == 0 : r == want || r.rfind(want + "?", 0) == 0);
            if (seen != (c == "expect-request"))
                return fail((seen ? "server received " : "server did not receive ") + a[0] + " (" +
                            std::to_string(reqs.size()) + " requests)");
        } else if (c == "expect-exit") {
            int code = -1;
            if (!parseNumber(a[0], n1))
                return fail("not a number");
            if (!host.exitRequested(code))
                return fail("no exit requested");
            if (code != static_cast<int>(n1))
                return fail("exit requested (" + std::to_string(code) + ")");
            out << "exit requested (" << code << ")\n";
        } else if (c == "expect-no-exit") {
            int code = -1;
            if (host.exitRequested(code))
                return fail("exit requested (" + std::to_string(code) + ")");
        } else if (c == "dump") {
            out << dumpTree(host.stage());
        }
        int code = 0;
        if (!exitReported && host.exitRequested(code)) {
            exitReported = true;
            if (c != "expect-exit")
                out << "exit requested (" << code << ")\n";
        }
    }
    return 0;
}

} // namespace velunta::drive
