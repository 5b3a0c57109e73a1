#pragma once
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "common/widgets/ListenerBook.h"
#include "common/widgets/PictureHolder.h"
#include "platform/display/Container.h"
#include "shell/ShellContext.h"

namespace velunta {

// One row of a menu's picture table: the file in the menu's folder, the holder's name, its place
// and its target size (0: none).
struct MenuPicture {
    const char* file;
    const char* name;
    float x, y, width, height;
};

// How one picture menu is made: the four menus differ only in these.
struct PictureMenuSpec {
    const char* layerName;                 // "menuLayer"
    const char* folder;                    // "image/menu/"
    std::span<const MenuPicture> pictures; // build (stacking) order, first lowest
    PictureFit sizing;                     // how each picture is sized to its target width and height
    // Revealed together once every picture has settled (loaded, failed or missing), with the
    // controls wired then; otherwise each picture shows as it loads and the controls are wired
    // at once.
    bool revealTogether;
    // Handlers and hover act only while the menu is ready (revealed and shown).
    bool guardedByReady;
    float hoverScale; // the controls' hover scale, from the top-left corner
    // Trace lines: "<PREFIX> FILE NOT FOUND: ", "<PREFIX> LOAD EXCEPTION: ", "<PREFIX> ASSET
    // ERROR: ", "<PREFIX> ASSET SETTLED: " (null: none), and the reveal's own line.
    const char* logPrefix;
    const char* revealLine;
};

// A control of a menu: a click on the holder of that name runs the action; with `hover` the
// holder grows by the menu's hover scale under the pointer.
struct MenuControl {
    std::string holder;
    std::function<void()> action;
    bool hover { true };
};

// A menu of content pictures on a layer of its own on top of Main: the content picture loader of
// each picture (a holder placed at its point, hidden until it shows, the picture sized inside it,
// the holder the button), the reveal, the controls' clicks and hover, and taking it all down.
class PictureMenu {
public:
    PictureMenu(ShellContext& context, const PictureMenuSpec& spec) : m_context(context), m_spec(spec) {}
    ~PictureMenu();
    PictureMenu(const PictureMenu&) = delete;
    PictureMenu& operator=(const PictureMenu&) = delete;

    // A new layer on top of Main (an old one that is no longer attached is let go); the pictures
    // load in table order. `onReveal` runs after a together-reveal, once the controls are wired.
    void build(std::vector<MenuControl> controls, std::function<void()> onReveal = {});
    // The layer exists and is attached.
    bool attached() const { return m_layer && m_layer->parent(); }
    // Visible and on top again, ready again once revealed; false when there is no attached layer.
    bool showAgain();
    // Hidden when attached.
    void hide();
    // Listeners off, loads cancelled, the layer off the display and forgotten (released at the end
    // of the turn, since a click on it may be running).
    void discard();

    Container* layer() const { return m_layer.get(); }
    bool ready() const { return m_ready; }
    // Whether the menu shows: revealed, or (a menu whose pictures show as they load) its first,
    // lowest picture settled. A menu taken down counts too: there is nothing to wait for.
    bool showing() const;
    int loadedCount() const { return m_loaded_count; }
    PictureHolder* holder(const std::string& name) const;

private:
    void loadImage(const MenuPicture& picture);
    void assetFinished(const MenuPicture& picture, PictureHolder::Outcome outcome, const std::string& detail);
    void reveal();
    void wireControls();
    void setupButton(PictureHolder& holder, const MenuControl& control);

    ShellContext& m_context;
    const PictureMenuSpec& m_spec;
    ContainerPtr m_layer;
    std::vector<PictureHolderPtr> m_holders;
    std::vector<MenuControl> m_controls;
    std::function<void()> m_on_reveal;
    ListenerBook m_listeners;
    int m_loaded_count { 0 };
    bool m_revealed { false };
    bool m_first_settled { false };
    bool m_ready { false };
};

} // namespace velunta
