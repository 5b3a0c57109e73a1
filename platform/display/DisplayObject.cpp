/*
 * Holds the placement, change counters and event listeners shared by the objects of the display
 * tree. Setters and content changes end in the counters, which the renderer and caches compare to
 * see what must be redrawn. Transforms are not stored but rebuilt from the fields, walking up the
 * parent pointers when a root-space result is needed. Events take the same upward path, one object
 * at a time.
 */
#include "platform/display/DisplayObject.h"

#include <atomic>
#include <cmath>
#include <exception>
#include <string_view>

#include "platform/core/Log.h"
#include "platform/display/Container.h"
#include "platform/display/RenderContext.h"

namespace velunta {

namespace {
std::atomic<uint64_t> g_generation { 1 };
std::atomic<uint64_t> g_content_generation { 1 };
// Ids are shared by all objects and start at 1, so an id belongs to one listener, not to one per
// object.
std::atomic<ListenerId> g_next_listener { 1 };
constexpr float DEG = 3.14159265358979f / 180.0f;
} // namespace

uint64_t DisplayObject::displayGeneration() { return g_generation.load(); }
uint64_t DisplayObject::contentGeneration() { return g_content_generation.load(); }
void DisplayObject::invalidateDisplay() {
    g_content_generation.fetch_add(1);
    g_generation.fetch_add(1);
}

void DisplayObject::markChanged() {
    // fetch_add returns the old value, so one is added to get the new one: from 41, this object
    // and its ancestors are all stamped 42. Versions can jump by more than one, so compare them
    // for equality.
    uint64_t v = g_generation.fetch_add(1) + 1;
    for (DisplayObject* o = this; o; o = o->m_parent)
        o->m_content_version = v;
}

void DisplayObject::invalidate() {
    g_content_generation.fetch_add(1);
    markChanged();
}

void DisplayObject::invalidatePlacement() {
    // This object's own version stays put, so its cached raster remains valid while the parent's
    // goes stale. Without a parent there is nothing to stamp, and the display generation alone
    // moves.
    if (m_parent)
        m_parent->markChanged();
    else
        g_generation.fetch_add(1);
}

// A new object gets a version no earlier object was created with, so a cache keyed on it sees new
// content.
DisplayObject::DisplayObject() { invalidate(); }
DisplayObject::~DisplayObject() { invalidateDisplay(); }

// Setting a value already held moves no counter, so assigning the same position every frame causes
// no redraw.
#define VELUNTA_SETTER(fn, field)                                                                       \
    void DisplayObject::fn(float v) {                                                                   \
        if (field != v) {                                                                               \
            field = v;                                                                                  \
            invalidatePlacement();                                                                             \
        }                                                                                               \
    }
VELUNTA_SETTER(setX, m_x)
VELUNTA_SETTER(setY, m_y)
VELUNTA_SETTER(setScaleX, m_scale_x)
VELUNTA_SETTER(setScaleY, m_scale_y)
VELUNTA_SETTER(setRotation, m_rotation)
#undef VELUNTA_SETTER

void DisplayObject::setAlpha(float v) {
    // NaN compares unequal even to itself, so it would count as a change on every call and spoil
    // the alphas multiplied down the tree.
    if (std::isnan(v))
        v = 0;
    if (m_alpha != v) {
        m_alpha = v;
        invalidatePlacement();
    }
}

void DisplayObject::setVisible(bool v) {
    if (m_visible != v) {
        m_visible = v;
        invalidatePlacement();
    }
}

Matrix DisplayObject::localMatrix() const {
    if (m_rotation == 0)
        return { m_scale_x, 0, 0, m_scale_y, m_x, m_y };
    // Scale applies first, then rotation, then the move. With scale 2 and rotation 90, the local
    // point (1, 0) lands at (x, y + 2), which is clockwise where y points down.
    float r = m_rotation * DEG, cs = std::cos(r), sn = std::sin(r);
    return { cs * m_scale_x, sn * m_scale_x, -sn * m_scale_y, cs * m_scale_y, m_x, m_y };
}

Matrix DisplayObject::worldMatrix() const {
    Matrix m = localMatrix();
    // Each parent multiplies from the left, so the innermost transform applies first: x 10 inside
    // a parent at x 100 gives 110.
    for (const DisplayObject* p = m_parent; p; p = p->m_parent)
        m = p->localMatrix() * m;
    return m;
}

Point DisplayObject::localToGlobal(Point p) const { return worldMatrix().apply(p); }
Point DisplayObject::globalToLocal(Point p) const { return worldMatrix().inverted().apply(p); }

DisplayObject* DisplayObject::root() {
    DisplayObject* o = this;
    while (o->m_parent)
        o = o->m_parent;
    return o;
}

bool DisplayObject::isOnStage() const {
    const DisplayObject* o = this;
    while (o->m_parent)
        o = o->m_parent;
    // The stage is recognised by its class name; a tree with another kind of root counts as off
    // stage.
    return o->className() == std::string_view("Stage");
}

bool DisplayObject::isVisibleOnStage() const {
    for (const DisplayObject* o = this; o; o = o->m_parent)
        if (!o->m_visible)
            return false;
    return true;
}

float DisplayObject::worldAlpha() const {
    float a = 1;
    for (const DisplayObject* o = this; o; o = o->m_parent)
        a *= o->m_alpha;
    return a;
}

Rect DisplayObject::getBounds(const DisplayObject* space) const {
    Rect local = contentBounds();
    if (local.isEmpty())
        return {};
    Matrix toRoot = worldMatrix();
    // Goes up to root space and back down into the other object's space, so the two need not be
    // ancestor and descendant but must share a root. World x 110 seen from a space at world x 100
    // is 10.
    Matrix m = space ? space->worldMatrix().inverted() * toRoot : toRoot;
    return m.mapRect(local);
}

float DisplayObject::width() const {
    Rect r = contentBounds();
    return r.isEmpty() ? 0 : localMatrix().mapRect(r).width;
}

float DisplayObject::height() const {
    Rect r = contentBounds();
    return r.isEmpty() ? 0 : localMatrix().mapRect(r).height;
}

void DisplayObject::setWidth(float w) {
    Rect r = contentBounds();
    // Empty content has no size to scale from, and dividing by it would give no usable scale, so
    // the scale is kept.
    if (r.width <= 0)
        return;
    // Measured against the unscaled content, so the old scale does not matter: content 50 wide set
    // to 100 gives scale 2.
    setScaleX(w / r.width);
}

void DisplayObject::setHeight(float h) {
    Rect r = contentBounds();
    if (r.height <= 0)
        return;
    setScaleY(h / r.height);
}

// The whole bounding rectangle counts as a hit unless a subclass tests its content more closely.
bool DisplayObject::hitTestLocal(float lx, float ly) const { return contentBounds().contains(lx, ly); }

ListenerId DisplayObject::addEventListener(const std::string& type, EventListener fn) {
    ListenerId id = g_next_listener.fetch_add(1);
    // The function is shared so that a delivery snapshot keeps it alive when a listener removes
    // itself while running.
    m_listeners.push_back({ id, type, std::make_shared<EventListener>(std::move(fn)) });
    return id;
}

void DisplayObject::removeEventListener(ListenerId id) {
    std::erase_if(m_listeners, [id](const Listener& l) { return l.id == id; });
}

void DisplayObject::removeAllEventListeners() { m_listeners.clear(); }

bool DisplayObject::hasEventListener(const std::string& type) const {
    for (auto& l : m_listeners)
        if (l.type == type)
            return true;
    return false;
}

void DisplayObject::deliver(Event& e) {
    if (m_listeners.empty())
        return;
    // Snapshot: a listener added during this delivery does not get this event; one removed
    // during it is skipped.
    std::vector<std::pair<ListenerId, std::shared_ptr<EventListener>>> snap;
    for (auto& l : m_listeners)
        if (l.type == e.type)
            snap.emplace_back(l.id, l.fn);
    for (auto& [id, fn] : snap) {
        bool still = false;
        for (auto& l : m_listeners)
            if (l.id == id) {
                still = true;
                break;
            }
        if (!still)
            continue;
        e.currentTarget = this;
        // A pointer event at (0, 0) is still a real position, so those are recognised by type as
        // well as by non-zero coordinates. The point is converted again for each listener, as an
        // earlier one may have moved the object.
        if (e.stageX != 0 || e.stageY != 0 || e.type.rfind("mouse", 0) == 0 || e.type == events::CLICK) {
            Point p = globalToLocal({ e.stageX, e.stageY });
            e.localX = p.x;
            e.localY = p.y;
        }
        // An exception is traced and stops here, so the remaining listeners and ancestors still
        // get the event.
        try {
            (*fn)(e);
        } catch (const std::exception& ex) {
            trace(std::string("HANDLER ERROR: ") + e.type + ": " + ex.what());
        } catch (...) {
            trace(std::string("HANDLER ERROR: ") + e.type);
        }
    }
}

void DisplayObject::dispatchEvent(Event& e) {
    e.target = this;
    // Keep the whole path alive while it is delivered to.
    std::vector<std::shared_ptr<DisplayObject>> path;
    for (DisplayObject* o = this; o; o = o->m_parent) {
        auto sp = o->weak_from_this().lock();
        if (sp)
            path.push_back(std::move(sp));
        else
            path.push_back(nullptr);
        if (!e.bubbles)
            break;
    }
    DisplayObject* o = this;
    for (size_t i = 0; i < path.size() && o; ++i) {
        // Read before delivery, so an object that its own listener removes from the tree still
        // passes the event on to the parent it had.
        Container* next = o->m_parent;
        o->deliver(e);
        if (e.propagationStopped() || !e.bubbles)
            break;
        o = next;
    }
}

void DisplayObject::setFilters(std::vector<std::shared_ptr<Filter>> filters) {
    m_filters = std::move(filters);
    // What the filters do shows in the parent's content, not in this object's own pixels: a
    // filter cache keyed on this object's content keeps its raster while the filters change.
    invalidatePlacement();
}

void DisplayObject::render(RenderContext&, const Matrix&, float) {}

} // namespace velunta
