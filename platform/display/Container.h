#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/display/DisplayObject.h"

namespace velunta {

// Ordered children: the last added lies on top.
class Container : public DisplayObject {
public:
    Container() = default;
    ~Container() override;

    int numChildren() const { return static_cast<int>(m_children.size()); }
    const std::vector<DisplayObjectPtr>& children() const { return m_children; }
    DisplayObject* childAt(int index) const;

    // Adding a child that has a parent moves it. Returns the child.
    DisplayObject* addChild(DisplayObjectPtr child);
    DisplayObject* addChildAt(DisplayObjectPtr child, int index);
    // Returns the removed child (still alive while the caller holds it), or null if not a child.
    DisplayObjectPtr removeChild(DisplayObject* child);
    DisplayObjectPtr removeChildAt(int index);
    void removeChildren();
    int getChildIndex(const DisplayObject* child) const;
    void setChildIndex(DisplayObject* child, int index);
    // Moves the child to the top (last).
    void raiseToTop(DisplayObject* child);
    bool contains(const DisplayObject* obj) const;
    // Direct child by name; childByNameDeep searches the whole subtree (depth first, top-most first).
    DisplayObject* getChildByName(const std::string& name) const;
    DisplayObject* childByNameDeep(const std::string& name) const;

    bool mouseChildren() const { return m_mouse_children; }
    void setMouseChildren(bool v) { m_mouse_children = v; }

    Rect contentBounds() const override;
    bool hitTestLocal(float lx, float ly) const override;
    void render(RenderContext& ctx, const Matrix& world, float alpha) override;
    bool isContainer() const override { return true; }
    const char* className() const override { return "Container"; }

    // The top-most object under a point given in this container's coordinates that may be a
    // pointer target, honouring visible, mouseEnabled and mouseChildren; null if none.
    DisplayObject* hitTarget(float lx, float ly);

private:
    void attach(const DisplayObjectPtr& child);
    std::vector<DisplayObjectPtr> m_children;
    bool m_mouse_children { true };
};

using ContainerPtr = std::shared_ptr<Container>;

} // namespace velunta
