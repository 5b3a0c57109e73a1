/*
 * Builds a layer of picture holders from a table, loads their pictures and makes the named ones
 * clickable. build() sends each row through loadImage(), and outcomes arrive in assetFinished(),
 * which either shows that one holder or counts it towards a common reveal(). m_revealed records
 * that the controls are wired; m_ready is what guarded clicks and hover test, and showAgain()
 * derives it from m_revealed.
 */
#include "shell/menus/PictureMenu.h"

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Event.h"

namespace velunta {

// Load callbacks capture this, so pending loads are cancelled before the menu goes.
PictureMenu::~PictureMenu() {
    for (auto& h : m_holders)
        h->unload();
}

void PictureMenu::build(std::vector<MenuControl> controls, std::function<void()> onReveal) {
    // The old holders must be gone before new ones are added, since assetFinished() compares their
    // number with the table's.
    if (m_layer)
        discard();
    m_controls = std::move(controls);
    m_on_reveal = std::move(onReveal);
    m_layer = std::make_shared<Container>();
    m_layer->setName(m_spec.layerName);
    m_context.mainContainer().addChild(m_layer);
    m_loaded_count = 0;
    m_revealed = m_ready = m_first_settled = false;
    // What was on show stays drawn until this menu shows.
    m_context.holdScreen(m_spec.layerName, [this] { return showing(); });
    for (const MenuPicture& p : m_spec.pictures)
        loadImage(p);
    if (!m_spec.revealTogether) {
        wireControls();
        m_revealed = m_ready = true;
    } else if (m_loaded_count >= static_cast<int>(m_spec.pictures.size())) {
        // Needed for an empty table, where no picture ever settles. If all pictures settled during
        // the loop, assetFinished() has already revealed the menu and this call returns at once.
        reveal();
    }
}

void PictureMenu::loadImage(const MenuPicture& p) {
    auto holder = std::make_shared<PictureHolder>();
    holder->setName(p.name);
    holder->setX(p.x);
    holder->setY(p.y);
    holder->setVisible(false);
    holder->setAlpha(0);
    m_layer->addChild(holder);
    // Stored before loading starts, because a missing picture finishes inside this call and
    // assetFinished() already counts the holders.
    m_holders.push_back(holder);

    const std::string path = std::string(m_spec.folder) + p.file;
    const bool exists = m_context.contentExists(path);
    trace("PICTURE: ", path + (exists ? " EXISTS" : " MISSING"));
    if (!exists) {
        assetFinished(p, PictureHolder::Outcome::Missing, {});
        return;
    }
    // The callback refers to the table row itself, so the spec's picture table must outlive the
    // load.
    holder->load(m_context.pictures(), path, { m_spec.sizing, p.width, p.height },
                 [this, &p](PictureHolder::Outcome outcome, const std::string& detail) {
                     assetFinished(p, outcome, detail);
                 });
}

void PictureMenu::assetFinished(const MenuPicture& p, PictureHolder::Outcome outcome,
                                const std::string& detail) {
    using Outcome = PictureHolder::Outcome;
    const std::string file = p.file;
    // Rows are told apart by address. The first row is the lowest picture, the one showing() waits
    // for, and it counts as settled even when missing or failed.
    if (&p == m_spec.pictures.data())
        m_first_settled = true;
    if (m_spec.logPrefix) {
        const std::string prefix = m_spec.logPrefix;
        if (outcome == Outcome::Missing)
            trace(prefix + " FILE NOT FOUND: ", file);
        else if (outcome == Outcome::StartFailed)
            trace(prefix + " LOAD EXCEPTION: ", file + " " + detail);
        else if (outcome == Outcome::Failed)
            trace(prefix + " ASSET ERROR: ", file + " " + detail);
    }
    if (!m_spec.revealTogether) {
        // Shown on its own as soon as its picture is in; a missing one stays hidden.
        if (outcome == Outcome::Loaded)
            if (PictureHolder* h = holder(p.name))
                h->show();
        // Returns before the count, so loadedCount() stays 0 for menus of this kind.
        return;
    }
    // Failures count as well: with 18 rows, 17 loaded and one missing make 18 and reveal the menu,
    // so one absent file cannot block it.
    ++m_loaded_count;
    if (m_spec.logPrefix)
        trace(std::string(m_spec.logPrefix) + " ASSET SETTLED: ", file);
    // While the menu is still being built the reveal waits for the last loader call.
    const int required = static_cast<int>(m_spec.pictures.size());
    if (m_loaded_count == required && static_cast<int>(m_holders.size()) == required)
        reveal();
}

void PictureMenu::reveal() {
    if (m_revealed)
        return;
    trace(m_spec.revealLine);
    for (const auto& h : m_holders)
        h->show();
    wireControls();
    m_revealed = m_ready = true;
    if (m_on_reveal)
        m_on_reveal();
}

void PictureMenu::wireControls() {
    for (const MenuControl& control : m_controls)
        if (PictureHolder* h = holder(control.holder))
            setupButton(*h, control);
}

// The click handler keeps its own copy of the action, so it does not depend on m_controls staying
// unchanged.
void PictureMenu::setupButton(PictureHolder& holder, const MenuControl& control) {
    // Wiring a holder again never doubles its handlers.
    m_listeners.clear(holder);
    // The picture is the control: a button without the hand cursor.
    holder.setButtonMode(true);
    holder.setUseHandCursor(false);
    m_listeners.listen(holder, events::CLICK, [this, action = control.action](Event&) {
        if (m_spec.guardedByReady && !m_ready)
            return;
        action();
    });
    if (!control.hover || m_spec.hoverScale <= 0)
        return;
    PictureHolder* h = &holder;
    m_listeners.listen(holder, events::MOUSE_OVER, [this, h](Event&) {
        if (!m_spec.guardedByReady || m_ready)
            h->setScale(m_spec.hoverScale);
    });
    // No readiness test here: a holder that grew must shrink again even if the menu has stopped
    // being ready meanwhile.
    m_listeners.listen(holder, events::MOUSE_OUT, [h](Event&) { h->setScale(1); });
}

bool PictureMenu::showing() const {
    // A hidden or removed layer counts as showing, or the screen hold taken in build() would wait
    // for something that never appears.
    if (!attached() || !m_layer->visible())
        return true;
    return m_spec.revealTogether ? m_revealed : m_first_settled;
}

bool PictureMenu::showAgain() {
    if (!attached())
        return false;
    m_layer->setVisible(true);
    m_layer->parent()->raiseToTop(m_layer.get());
    // A layer brought back while its pictures still load stays unready until reveal() runs.
    m_ready = m_revealed;
    return true;
}

void PictureMenu::hide() {
    if (attached())
        m_layer->setVisible(false);
}

void PictureMenu::discard() {
    m_ready = m_revealed = false;
    // Hover handlers hold raw holder pointers, so the listeners go before the holders are dropped.
    m_listeners.clearAll();
    for (auto& h : m_holders)
        h->unload();
    m_holders.clear();
    m_loaded_count = 0;
    // Moving the pointer out makes attached() false before removeChild() runs, and the local
    // reference keeps the layer alive until it is handed to the loop.
    if (ContainerPtr layer = std::move(m_layer)) {
        if (auto* parent = layer->parent())
            parent->removeChild(layer.get());
        m_context.loop().releaseAtEndOfTurn(layer);
    }
}

// Returns the first holder of that name, or null; the pointer is good only until discard() clears
// the list.
PictureHolder* PictureMenu::holder(const std::string& name) const {
    for (const auto& h : m_holders)
        if (h->name() == name)
            return h.get();
    return nullptr;
}

} // namespace velunta
