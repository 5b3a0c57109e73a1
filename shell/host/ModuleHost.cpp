/*
 * Runs one module at a time in a container of its own, the loader, and brings a menu back when the
 * module ends. openModule empties the slot, hides the menus and starts the load; notices then lead
 * to moduleLoaded or moduleLoadError. The back button, an exit event bubbling up from the module
 * and a failed load all end in returnToModuleSource, which picks the menu from
 * m_module_return_page. Each load notice compares the loader it was made for with
 * m_current_loader, so a late one for an earlier module does nothing.
 */
#include "shell/host/ModuleHost.h"

#include <exception>

#include "common/ExitEvents.h"
#include "common/ReturnPages.h"
#include "common/widgets/Widgets.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "shell/ScreenHold.h"
#include "shell/host/ModuleTable.h"
#include "shell/menus/MainMenu.h"
#include "shell/menus/MenuSounds.h"
#include "shell/menus/SubMenus.h"
#include "shell/popups/Popups.h"

namespace velunta {

namespace {

// Lies over the whole stage right beneath the module and draws nothing: a click into a gap of the
// module's pages (a picture still loading or missing) reaches nothing of a menu left beneath it.
class ModuleInputGuard final : public DisplayObject {
public:
    Rect contentBounds() const override { return { 0, 0, Stage::WIDTH, Stage::HEIGHT }; }
    const char* className() const override { return "ModuleInputGuard"; }
};

} // namespace

ModuleHost::ModuleHost(ShellContext& context, ShellParts& parts) : m_context(context), m_parts(parts) {}

ModuleHost::~ModuleHost() {
    // Ended before the unload, so that a notice arriving from now on finds its watch false and
    // leaves this object alone.
    m_liveness.end();
    if (m_run)
        EventLoop::guard([this] { m_run->unload(); }, "UNLOAD ERROR");
}

bool ModuleHost::moduleFileExists(const std::string& key) {
    return m_context.modules().exists(modulePath(key));
}

void ModuleHost::openModule(const std::string& key, const std::string& returnTo) {
    const std::string relativePath = modulePath(key);
    trace("OPEN MODULE: ", relativePath);
    m_module_return_page = returnTo;
    const ModuleRow* row = moduleRow(key);
    // Only a module whose table row has no back button counts as the intro; a key without a row
    // gets the button.
    m_intro_started = row && !row->backButton;
    unloadCurrentModule();
    removeModuleBackButton();
    m_parts.mainMenu->hideMenuLayer();
    m_parts.subMenus->hideMateriMenu();
    m_parts.sounds->stopMenuBGM();

    // The menus are already hidden at this point, so cannotOpen has to bring the return page back.
    if (!m_context.modules().exists(relativePath)) {
        cannotOpen("Modul belum tersedia:\n" + relativePath);
        return;
    }

    auto loader = std::make_shared<Container>();
    loader->setName("currentLoader");
    // Set before load is called, so that a notice sent from within it already finds its loader
    // current.
    m_current_loader = loader;
    m_loaded = false;
    m_loader_listeners.push_back(loader->addEventListener(EXIT_HOME, [this](Event& e) { moduleHome(e); }));
    m_loader_listeners.push_back(loader->addEventListener(EXIT_MATERI, [this](Event& e) { moduleMateriExit(e); }));
    m_loader_listeners.push_back(
        loader->addEventListener(EXIT_PAGE_MATERI_MENU, [this](Event& e) { moduleMateriExit(e); }));
    m_context.mainContainer().addChild(loader);
    placeInputGuard();

    auto watch = m_liveness.watch();
    Container* expected = loader.get();
    // The menu just hidden stays drawn until the module draws (its back button shows over it), or
    // until the slot is emptied again.
    m_context.holdScreen("MODULE " + key, [this, watch, expected] {
        return !watch || m_current_loader.get() != expected ||
               (m_loaded && ScreenHold::drawsAnything(*m_current_loader));
    });
    ModuleSource::Notices notices;
    notices.loaded = [this, watch, expected] {
        if (watch && m_current_loader.get() == expected)
            moduleLoaded();
    };
    notices.failed = [this, watch, expected](const std::string& text) {
        if (watch && m_current_loader.get() == expected)
            moduleLoadError(text);
    };
    notices.unloadFailed = [](const std::string& text) { trace("UNLOAD ERROR: ", text); };
    try {
        m_run = m_context.modules().load(relativePath, loader, std::move(notices));
    } catch (const std::exception& e) {
        // Empties the slot first, so that the loader and the input guard are off the stage before
        // the menu returns.
        unloadCurrentModule();
        cannotOpen(std::string("Modul gagal dijalankan.\n") + e.what());
    }
}

void ModuleHost::moduleLoaded() {
    if (!m_current_loader)
        return;
    trace("MODULE LOADED");
    m_loaded = true;
    // The order decides what lies on top: the loader is raised, the guard is put back right
    // beneath it, and the back button and the download indicator follow above.
    m_context.mainContainer().raiseToTop(m_current_loader.get());
    placeInputGuard();
    if (!m_intro_started)
        createModuleBackButton();
    m_context.bringDownloadIndicatorToFront();
}

void ModuleHost::moduleLoadError(const std::string& text) {
    trace("MODULE LOAD ERROR: ", text);
    unloadCurrentModule();
    cannotOpen("Modul gagal dibuka.\n" + text);
}

// Expects the slot to be empty already. The return page comes back first and the message is shown
// after it.
void ModuleHost::cannotOpen(const std::string& message) {
    m_intro_started = false;
    returnToModuleSource();
    showModuleError(message);
}

void ModuleHost::showModuleError(const std::string& message) {
    trace("MODULE ERROR: ", message);
    m_parts.popups->showInfoPopup("MODUL", message);
}

void ModuleHost::createModuleBackButton() {
    removeModuleBackButton();
    constexpr PanelStyle STYLE { .width = BACK_W,
                                 .height = BACK_H,
                                 .cornerRadius = 18,
                                 .fillColour = 0x14213D,
                                 .fillAlpha = 0.92f,
                                 .lineThickness = 2,
                                 .lineColour = 0xE8F1FF,
                                 .shadowAlpha = 0.35f };
    auto button = m_context.widgets().createBackButton("moduleBackBtn", STYLE);
    button->setX(BACK_X);
    button->setY(BACK_Y);
    button->addEventListener(events::MOUSE_OVER, [this](Event&) { moduleBackOver(); });
    button->addEventListener(events::MOUSE_OUT, [this](Event&) { moduleBackOut(); });
    button->addEventListener(events::CLICK, [this](Event&) { onModuleBack(); });
    m_context.mainContainer().addChild(button);
    m_module_back_btn = button;
}

void ModuleHost::moduleBackOver() {
    if (m_module_back_btn)
        m_module_back_btn->setAlpha(BACK_OVER_ALPHA);
}

void ModuleHost::moduleBackOut() {
    if (m_module_back_btn)
        m_module_back_btn->setAlpha(1);
}

void ModuleHost::onModuleBack() {
    trace("MODULE BACK");
    m_parts.sounds->playClickSound();
    removeModuleBackButton();
    unloadCurrentModule();
    returnToModuleSource();
}

// Runs while an event from the module being unloaded is still dispatched, which works because
// unloadCurrentModule hands the loader and the run to the event loop to release at the end of the
// turn.
void ModuleHost::closeFromExitEvent(Event& e) {
    m_intro_started = false;
    e.stopPropagation();
    removeModuleBackButton();
    unloadCurrentModule();
    returnToModuleSource();
}

void ModuleHost::moduleHome(Event& e) {
    trace("MODULE EXIT: ", EXIT_HOME);
    closeFromExitEvent(e);
}

// The exit decides the page here, not the caller of openModule: a module opened with
// PAGE_PENDAHULUAN still returns to the materi menu.
void ModuleHost::moduleMateriExit(Event& e) {
    trace("MODULE EXIT: ", e.type);
    m_module_return_page = PAGE_MATERI_MENU;
    closeFromExitEvent(e);
}

void ModuleHost::returnToModuleSource() {
    const std::string page = m_module_return_page;
    trace("RETURN TO: ", page);
    if (page == PAGE_PENDAHULUAN) {
        m_parts.subMenus->showPendahuluanMenu();
    } else if (page == PAGE_PENUTUP_MENU) {
        m_parts.subMenus->showPenutupMenu();
    } else if (page == PAGE_MATERI_MENU) {
        m_parts.subMenus->restoreMateriMenu();
    } else {
        // Any other page name lands here too and is replaced by the main menu's. The menu is shown
        // anew only when there is no existing layer to show.
        m_module_return_page = PAGE_MAIN_MENU;
        m_parts.subMenus->removeMateriMenu();
        if (!m_parts.mainMenu->showExistingLayer())
            m_parts.mainMenu->showMenu();
    }
}

void ModuleHost::unloadCurrentModule() {
    if (!m_current_loader)
        return;
    trace("UNLOAD MODULE");
    removeInputGuard();
    // The slot is emptied before the module's unload runs: a nested call returns at the check
    // above, and a late notice no longer matches.
    ContainerPtr loader = std::move(m_current_loader);
    ModuleRunPtr run = std::move(m_run);
    m_loaded = false;
    EventLoop::guard(
        [&] {
            // Taken off before the unload, so that an exit event sent during it does not start a
            // second return.
            for (ListenerId id : m_loader_listeners)
                loader->removeEventListener(id);
        },
        "UNLOAD LISTENERS");
    m_loader_listeners.clear();
    if (run) {
        try {
            run->unload();
        } catch (const std::exception& e) {
            // An unload that throws is only logged; the loader is still taken off the stage and
            // released below.
            trace("UNLOAD ERROR: ", e.what());
        }
    }
    EventLoop::guard([&] { Popups::removeOverlaySafe(loader.get()); }, "UNLOAD REMOVE");
    // The module may be dispatching on this container right now: let it go at the end of the turn.
    m_context.loop().releaseAtEndOfTurn(loader, run);
}

void ModuleHost::placeInputGuard() {
    Container& main = m_context.mainContainer();
    if (!m_input_guard) {
        m_input_guard = std::make_shared<ModuleInputGuard>();
        m_input_guard->setName("moduleInputGuard");
    }
    if (m_input_guard->parent())
        m_input_guard->parent()->removeChild(m_input_guard.get());
    // Read only after the guard is out, as the guard would shift it: with menu, guard, loader the
    // loader is at 2, without the guard at 1, and inserting at 1 puts the guard right beneath the
    // loader again.
    const int index = main.getChildIndex(m_current_loader.get());
    if (index >= 0)
        main.addChildAt(m_input_guard, index);
}

void ModuleHost::removeInputGuard() {
    if (m_input_guard && m_input_guard->parent())
        m_input_guard->parent()->removeChild(m_input_guard.get());
}

void ModuleHost::removeModuleBackButton() { m_parts.popups->discardButton(m_module_back_btn); }

} // namespace velunta
