#include "common/widgets/ListenerBook.h"

namespace velunta {

void MenuButtons::wireClick(DisplayObject* holder, std::function<void()> handler) {
    if (!holder)
        return;
    m_listeners[holder].push_back(holder->addEventListener(events::CLICK, [handler](Event&) { handler(); }));
    holder->setButtonMode(true);
    holder->setUseHandCursor(false);
}

void MenuButtons::wireHover(DisplayObject* holder, std::function<void(DisplayObject*)> over,
                            std::function<void(DisplayObject*)> out) {
    if (!holder)
        return;
    auto& ids = m_listeners[holder];
    ids.push_back(holder->addEventListener(events::MOUSE_OVER, [over, holder](Event&) { over(holder); }));
    ids.push_back(holder->addEventListener(events::MOUSE_OUT, [out, holder](Event&) { out(holder); }));
}

void MenuButtons::clear(DisplayObject* holder) {
    auto it = m_listeners.find(holder);
    if (it == m_listeners.end())
        return;
    for (ListenerId id : it->second)
        holder->removeEventListener(id);
    m_listeners.erase(it);
}

DisplayObject* MenuButtons::find(const std::vector<ContainerPtr>& holders, const std::string& name) {
    for (const auto& h : holders)
        if (h->name() == name)
            return h.get();
    return nullptr;
}

} // namespace velunta
