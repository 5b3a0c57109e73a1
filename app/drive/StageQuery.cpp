/*
 * Finds objects on the live stage and turns the stage or its pixels into values a script can test.
 * The find functions share one path: walk() visits the tree parent first, shownObjects() keeps
 * what passes the filter and reverses it, and findFirst() returns the first match or null. The
 * display tree owns the objects found, so use a pointer before the stage runs on.
 */
#include "app/drive/StageQuery.h"

#include <cstdio>
#include <functional>
#include <sstream>
#include <vector>

#include "platform/display/Container.h"
#include "platform/display/Stage.h"

namespace velunta::drive {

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
std::vector<DisplayObject*> shownObjects(Stage& stage, bool (*shown)(const DisplayObject*)) {
    std::vector<DisplayObject*> all;
    walk(&stage, [&](DisplayObject* o) {
        if (o != &stage && shown(o))
            all.push_back(o);
    });
    // Siblings A and B, where A holds C, are gathered as A, C, B and returned as B, C, A.
    return { all.rbegin(), all.rend() };
}

DisplayObject* findFirst(Stage& stage, const std::function<bool(DisplayObject&)>& match,
                         bool (*shown)(const DisplayObject*) = isShown) {
    for (auto* o : shownObjects(stage, shown))
        if (match(*o))
            return o;
    return nullptr;
}

bool isPlaced(const DisplayObject* o) { return o && o->isVisibleOnStage(); }

} // namespace

bool isShown(const DisplayObject* o) { return o && o->isVisibleOnStage() && o->worldAlpha() > 0; }

DisplayObject* findText(Stage& stage, const std::string& text) {
    return findFirst(stage, [&](DisplayObject& o) {
        // An object without text never matches, even for an empty `text`, which find() would see
        // in any string.
        std::string t = o.textContent();
        return !t.empty() && t.find(text) != std::string::npos;
    });
}

DisplayObject* findPicture(Stage& stage, const std::string& path) {
    return findFirst(stage, [&](DisplayObject& o) { return o.contentPath() == path; });
}

DisplayObject* findPlacedPicture(Stage& stage, const std::string& path) {
    return findFirst(stage, [&](DisplayObject& o) { return o.contentPath() == path; }, isPlaced);
}

DisplayObject* findName(Stage& stage, const std::string& name) {
    return findFirst(stage, [&](DisplayObject& o) { return o.name() == name; });
}

Point centreOf(DisplayObject& o) {
    Rect r = o.getBounds(nullptr);
    return { r.x + r.width / 2, r.y + r.height / 2 };
}

std::string dumpTree(Stage& stage) {
    std::ostringstream out;
    std::function<void(DisplayObject*, int)> rec = [&](DisplayObject* o, int depth) {
        // Returning here leaves out the whole subtree. The stage is let through, so the dump has
        // its root line even when isShown() is false for it.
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

double shareOfColour(const std::vector<uint32_t>& pixels, uint32_t colour) {
    if (pixels.empty())
        return 0;
    size_t same = 0;
    // The mask drops the top byte of each pixel but not of `colour`, so `colour` must come with
    // that byte 0. If 3 of 4 pixels match, the result is 3 / 4 = 0.75.
    for (uint32_t p : pixels)
        same += (p & 0xFFFFFF) == colour;
    return static_cast<double>(same) / static_cast<double>(pixels.size());
}

} // namespace velunta::drive
