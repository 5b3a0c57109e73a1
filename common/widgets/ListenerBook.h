#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/display/Container.h"

namespace velunta {

// The pointer listeners a menu puts on its picture holders. A holder is the button: it shows the
// arrow cursor, since the picture is the control. The book keeps each holder's listeners so that
// a menu can take them off again.
class MenuButtons {
public:
    // A click handler; the holder becomes a button.
    void wireClick(DisplayObject* holder, std::function<void()> handler);
    // Hover handlers, each given the holder.
    void wireHover(DisplayObject* holder, std::function<void(DisplayObject*)> over,
                   std::function<void(DisplayObject*)> out);
    // Takes off every listener this book put on the holder.
    void clear(DisplayObject* holder);
    // Forgets every holder without touching them (their layer is going away).
    void forgetAll() { m_listeners.clear(); }

    // The holder of that name, or null.
    static DisplayObject* find(const std::vector<ContainerPtr>& holders, const std::string& name);

private:
    std::map<DisplayObject*, std::vector<ListenerId>> m_listeners;
};

} // namespace velunta
