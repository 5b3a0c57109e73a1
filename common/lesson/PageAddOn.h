#pragma once
#include <functional>
#include <memory>

namespace velunta {

class LessonPage;

// What a page adds to the kit in code (item popups, a two-choice check), named in the page's
// table and made afresh each time the page is built. Each hook runs on the main thread while the
// page is alive; none runs after the page has been cleaned up or closed.
class PageAddOn {
public:
    virtual ~PageAddOn() = default;
    virtual void afterStart(LessonPage&) {}     // after layout, before the sounds load
    virtual void tick(LessonPage&) {}           // every frame, after the cue rows
    virtual void narrationEnded(LessonPage&) {} // after the kit's end rule
    virtual void cleanup(LessonPage&) {}        // first step of cleanup
};

using PageAddOnFactory = std::function<std::shared_ptr<PageAddOn>()>;

// The factory of an add-on that needs nothing but its page: `spec.addOn = pageAddOn<ItemPopups>();`
template <class T>
PageAddOnFactory pageAddOn() {
    return [] { return std::make_shared<T>(); };
}

} // namespace velunta
