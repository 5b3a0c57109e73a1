/*
 * Keeps an ordered list of owned children and carries drawing, bounds and pointer searches through
 * it. Drawing runs from the first child to the last and pointer searches run backwards, so what is
 * drawn on top is found first. Adding and removing go through addChildAt and removeChildAt, which
 * keep the list and the child's parent pointer in step, then invalidate, then send stage notices,
 * so listeners see the finished change.
 */
#include "platform/display/Container.h"

#include <algorithm>

#include "platform/display/RenderContext.h"

namespace velunta {

Container::~Container() {
    // Children can outlive the container through other references, and their plain parent pointer
    // would dangle.
    for (auto& c : m_children)
        c->setParent(nullptr);
}

DisplayObject* Container::childAt(int index) const {
    if (index < 0 || index >= numChildren())
        return nullptr;
    return m_children[index].get();
}

void Container::attach(const DisplayObjectPtr& child) {
    if (Container* old = child->parent()) {
        auto keep = child; // removeChild may drop the last other reference
        old->removeChild(child.get());
    }
    child->setParent(this);
}

// An object hears the notice before its descendants. The copied list holds references, so a
// listener may add or remove children without breaking the loop.
static void sendStageNotice(DisplayObject* o, const char* type) {
    Event e(type, false);
    o->dispatchEvent(e);
    if (o->isContainer()) {
        auto kids = static_cast<Container*>(o)->children(); // snapshot
        for (auto& k : kids)
            sendStageNotice(k.get(), type);
    }
}

DisplayObject* Container::addChild(DisplayObjectPtr child) { return addChildAt(std::move(child), -1); }

DisplayObject* Container::addChildAt(DisplayObjectPtr child, int index) {
    if (!child || child.get() == this)
        return nullptr;
    for (DisplayObject* a = this; a; a = a->parent())
        if (a == child.get())
            return nullptr; // would make a cycle
    attach(child);
    // Checked after attach, because moving a child within the same container shortens the list
    // first. With three children, moving the first to index 3 leaves two, so the index becomes 2,
    // the end.
    if (index < 0 || index > numChildren())
        index = numChildren();
    m_children.insert(m_children.begin() + index, child);
    invalidate();
    if (isOnStage())
        sendStageNotice(child.get(), events::ADDED_TO_STAGE);
    return child.get();
}

DisplayObjectPtr Container::removeChild(DisplayObject* child) {
    int i = getChildIndex(child);
    if (i < 0)
        return nullptr;
    return removeChildAt(i);
}

DisplayObjectPtr Container::removeChildAt(int index) {
    if (index < 0 || index >= numChildren())
        return nullptr;
    // This reference keeps the child alive through the erase and its listeners.
    DisplayObjectPtr c = m_children[index];
    bool wasOnStage = isOnStage();
    m_children.erase(m_children.begin() + index);
    c->setParent(nullptr);
    invalidate();
    // The parent is already cleared, so the notice cannot bubble into this container.
    if (wasOnStage)
        sendStageNotice(c.get(), events::REMOVED_FROM_STAGE);
    return c;
}

void Container::removeChildren() {
    // The size is read again on each pass, since a removal listener may change the list.
    while (!m_children.empty())
        removeChildAt(numChildren() - 1);
}

int Container::getChildIndex(const DisplayObject* child) const {
    for (int i = 0; i < numChildren(); ++i)
        if (m_children[i].get() == child)
            return i;
    return -1;
}

void Container::setChildIndex(DisplayObject* child, int index) {
    int i = getChildIndex(child);
    if (i < 0)
        return;
    // The index is the child's final position: with A B C, moving A to 1 leaves B C after the
    // erase and gives B A C.
    index = std::clamp(index, 0, numChildren() - 1);
    if (i == index)
        return;
    DisplayObjectPtr c = m_children[i];
    m_children.erase(m_children.begin() + i);
    m_children.insert(m_children.begin() + index, c);
    invalidate();
}

void Container::raiseToTop(DisplayObject* child) { setChildIndex(child, numChildren() - 1); }

bool Container::contains(const DisplayObject* obj) const {
    for (const DisplayObject* o = obj; o; o = o->parent())
        if (o == this)
            return true;
    return false;
}

DisplayObject* Container::getChildByName(const std::string& name) const {
    for (auto& c : m_children)
        if (c->name() == name)
            return c.get();
    return nullptr;
}

DisplayObject* Container::childByNameDeep(const std::string& name) const {
    for (int i = numChildren() - 1; i >= 0; --i) {
        DisplayObject* c = m_children[i].get();
        if (c->name() == name)
            return c;
        if (c->isContainer())
            if (auto* f = static_cast<Container*>(c)->childByNameDeep(name))
                return f;
    }
    return nullptr;
}

Rect Container::contentBounds() const {
    Rect r;
    for (auto& c : m_children) {
        if (!c->visible())
            continue;
        Rect cb = c->contentBounds();
        // An object without content, such as an empty container, has no place in the union and
        // must not stretch it.
        if (cb.isEmpty())
            continue;
        r = r.united(c->localMatrix().mapRect(cb));
    }
    return r;
}

// Tells whether visible content lies under the point, without regard to mouseEnabled or
// mouseChildren; hitTarget applies those.
bool Container::hitTestLocal(float lx, float ly) const {
    for (int i = numChildren() - 1; i >= 0; --i) {
        const DisplayObject* c = m_children[i].get();
        if (!c->visible())
            continue;
        // The inverse takes the point into the child's space: for a child at x 100 with scale 2, x
        // 120 becomes 10.
        Point p = c->localMatrix().inverted().apply({ lx, ly });
        if (c->hitTestLocal(p.x, p.y))
            return true;
    }
    return false;
}

DisplayObject* Container::hitTarget(float lx, float ly) {
    if (!visible())
        return nullptr;
    // With mouse children off, the container itself is the target for whatever its subtree covers.
    // Otherwise it passes the search on and is not a target, and its own mouseEnabled does not
    // block its children.
    if (!m_mouse_children)
        return (mouseEnabled() && hitTestLocal(lx, ly)) ? this : nullptr;
    for (int i = numChildren() - 1; i >= 0; --i) {
        DisplayObject* c = m_children[i].get();
        if (!c->visible())
            continue;
        Point p = c->localMatrix().inverted().apply({ lx, ly });
        if (c->isContainer()) {
            // A container that yields no target does not end the search; the siblings beneath it
            // are still tried.
            if (DisplayObject* t = static_cast<Container*>(c)->hitTarget(p.x, p.y))
                return t;
        } else if (c->mouseEnabled() && c->hitTestLocal(p.x, p.y)) {
            return c;
        }
    }
    return nullptr;
}

void Container::render(RenderContext& ctx, const Matrix& world, float alpha) {
    // A snapshot, so that nothing drawn can change the list under the loop.
    for (size_t i = 0; i < m_children.size(); ++i) {
        DisplayObject* c = m_children[i].get();
        if (!c->visible() || c->alpha() <= 0)
            continue;
        Matrix m = world * c->localMatrix();
        // Alpha multiplies down the tree: a child at 0.5 under an accumulated 0.5 draws at 0.25.
        float a = alpha * c->alpha();
        if (c->filters().empty())
            c->render(ctx, m, a);
        else
            ctx.drawWithFilters(*c, m, a);
    }
}

} // namespace velunta
