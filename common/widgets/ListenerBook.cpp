/*
 * Records the listeners it adds, with a weak pointer for removal and a raw address for matching,
 * so they can be taken off later.
 */
#include "common/widgets/ListenerBook.h"

#include <algorithm>

namespace velunta {

ListenerId ListenerBook::listen(DisplayObject& target, const std::string& type, EventListener fn) {
    ListenerId id = target.addEventListener(type, std::move(fn));
    m_entries.push_back({ target.weak_from_this(), &target, id });
    return id;
}

void ListenerBook::clear(DisplayObject& target) {
    std::erase_if(m_entries, [&](const Entry& e) {
        // The address is only compared, never followed. An entry whose target has gone can still
        // match; the failed lock then just drops it.
        if (e.key != &target)
            return false;
        if (auto t = e.target.lock())
            t->removeEventListener(e.id);
        return true;
    });
}

void ListenerBook::clearAll() {
    auto entries = std::move(m_entries);
    m_entries.clear();
    for (auto& e : entries)
        if (auto t = e.target.lock())
            t->removeEventListener(e.id);
}

} // namespace velunta
