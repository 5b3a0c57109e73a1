#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Event.h"
#include "platform/display/Geometry.h"

namespace velunta {

class Container;
class RenderContext;
struct Filter;

// Base of everything on the display tree. Objects are held by std::shared_ptr; a container owns
// its children, a child knows its parent by a plain pointer. Listener closures must not capture a
// shared_ptr to the object they listen on (capture this, a raw pointer or a weak_ptr).
class DisplayObject : public std::enable_shared_from_this<DisplayObject> {
public:
    DisplayObject();
    virtual ~DisplayObject();
    DisplayObject(const DisplayObject&) = delete;
    DisplayObject& operator=(const DisplayObject&) = delete;

    const std::string& name() const { return m_name; }
    void setName(std::string name) { m_name = std::move(name); }

    float x() const { return m_x; }
    void setX(float v);
    float y() const { return m_y; }
    void setY(float v);
    float scaleX() const { return m_scale_x; }
    void setScaleX(float v);
    float scaleY() const { return m_scale_y; }
    void setScaleY(float v);
    void setScale(float v) { setScaleX(v), setScaleY(v); }
    float rotation() const { return m_rotation; } // degrees, clockwise
    void setRotation(float deg);
    float alpha() const { return m_alpha; }
    void setAlpha(float v);
    bool visible() const { return m_visible; }
    void setVisible(bool v);

    // Size in the parent's space (bounds of the content after this object's transform).
    // Setting it changes the scale so the size matches.
    float width() const;
    virtual void setWidth(float w);
    float height() const;
    virtual void setHeight(float h);

    bool mouseEnabled() const { return m_mouse_enabled; }
    void setMouseEnabled(bool v) { m_mouse_enabled = v; }
    bool buttonMode() const { return m_button_mode; }
    void setButtonMode(bool v) { m_button_mode = v; }
    bool useHandCursor() const { return m_use_hand_cursor; }
    void setUseHandCursor(bool v) { m_use_hand_cursor = v; }

    Container* parent() const { return m_parent; }
    // The root of the tree this object is on (itself when it has no parent).
    DisplayObject* root();
    bool isOnStage() const;
    // Visible all the way up.
    bool isVisibleOnStage() const;
    // Alpha multiplied down from the root.
    float worldAlpha() const;

    // Transform from this object's space to its parent's, and to the root's.
    Matrix localMatrix() const;
    Matrix worldMatrix() const;
    Point localToGlobal(Point p) const;
    Point globalToLocal(Point p) const;

    // Bounds of the content in its own coordinates (before this object's transform).
    virtual Rect contentBounds() const { return {}; }
    // Bounds in the coordinate space of `space` (nullptr: the root's).
    Rect getBounds(const DisplayObject* space) const;

    // Hit test at a point in this object's own coordinates, content only (no flags checked).
    virtual bool hitTestLocal(float lx, float ly) const;

    ListenerId addEventListener(const std::string& type, EventListener fn);
    void removeEventListener(ListenerId id);
    void removeAllEventListeners();
    bool hasEventListener(const std::string& type) const;
    // Delivers to this object and, when the event bubbles, to each ancestor, on a snapshot of
    // the listeners present when delivery to that object began.
    void dispatchEvent(Event& e);
    void dispatchEvent(const std::string& type) {
        Event e(type);
        dispatchEvent(e);
    }

    const std::vector<std::shared_ptr<Filter>>& filters() const { return m_filters; }
    void setFilters(std::vector<std::shared_ptr<Filter>> filters);

    // Drawing: world is this object's full transform to stage space, alpha its accumulated alpha.
    virtual void render(RenderContext& ctx, const Matrix& world, float alpha);

    virtual bool isContainer() const { return false; }
    virtual const char* className() const { return "DisplayObject"; }
    // What the headless driver reads: a text field's text, a bitmap's content-store path.
    virtual std::string textContent() const { return {}; }
    virtual std::string contentPath() const { return {}; }

    // Every change to anything drawn bumps a global generation; the renderer draws nothing in a
    // frame where it has not moved.
    static uint64_t displayGeneration();
    static void invalidateDisplay();
    // Moves with every change but those of an object's placement, alpha or visibility: a frame in
    // which only those changed can be compared with the last one drawn, draw call by draw call.
    static uint64_t contentGeneration();

    // Moves whenever anything drawn inside this object changes: its own content, or a descendant's
    // content, placement, alpha or visibility; never for this object's own placement or alpha.
    // Raster and filter caches key on it, so a card that moves or fades keeps its cached shadow.
    uint64_t contentVersion() const { return m_content_version; }

protected:
    // A change of this object's content (drawing commands, picture, text, children).
    void invalidate();
    void deliver(Event& e);

private:
    friend class Container;
    void setParent(Container* p) { m_parent = p; }
    // A change of this object's placement, alpha or visibility: its parent's content changed.
    void invalidatePlacement();
    // Moves the content version of this object and its ancestors, and the display generation.
    void markChanged();

    std::string m_name;
    float m_x { 0 };
    float m_y { 0 };
    float m_scale_x { 1 };
    float m_scale_y { 1 };
    float m_rotation { 0 };
    float m_alpha { 1 };
    bool m_visible { true };
    bool m_mouse_enabled { true };
    bool m_button_mode { false };
    bool m_use_hand_cursor { true };
    Container* m_parent { nullptr };
    uint64_t m_content_version { 0 };
    struct Listener {
        ListenerId id;
        std::string type;
        std::shared_ptr<EventListener> fn;
    };
    std::vector<Listener> m_listeners;
    std::vector<std::shared_ptr<Filter>> m_filters;
};

using DisplayObjectPtr = std::shared_ptr<DisplayObject>;

} // namespace velunta
