#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace velunta {

// The pointer listeners one owner puts on display objects it does not own outright (a menu's
// picture holders, a page's cards), kept so that it can take them off again: one target's, or all
// of them. Targets are held weakly; one that has gone is skipped. The book takes its listeners off
// when it ends.
class ListenerBook {
public:
    ListenerBook() = default;
    ~ListenerBook() { clearAll(); }
    ListenerBook(const ListenerBook&) = delete;
    ListenerBook& operator=(const ListenerBook&) = delete;

    ListenerId listen(DisplayObject& target, const std::string& type, EventListener fn);
    // Takes off every listener this book put on the target.
    void clear(DisplayObject& target);
    void clearAll();
    bool empty() const { return m_entries.empty(); }

private:
    struct Entry {
        std::weak_ptr<DisplayObject> target;
        const DisplayObject* key;
        ListenerId id;
    };
    std::vector<Entry> m_entries;
};

} // namespace velunta
