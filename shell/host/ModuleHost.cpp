#include "shell/host/ModuleHost.h"

#include <exception>

#include "common/ExitEvents.h"
#include "common/ReturnPages.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "shell/menus/MainMenu.h"
#include "shell/menus/MenuSounds.h"
#include "shell/popups/Popups.h"
#include "shell/menus/SubMenus.h"

namespace velunta {

ModuleHost::ModuleHost(ShellContext& context, ShellParts& parts) : m_context(context), m_parts(parts) {}

ModuleHost::~ModuleHost() {
    *m_alive = false;
    if (m_run)
        EventLoop::guard([this] { m_run->unload(); }, "UNLOAD ERROR");
}

void ModuleHost::openModule(const std::string& relativePath) {
    trace("OPEN MODULE: ", relativePath);
    unloadCurrentModule();
    removeModuleBackButton();
    m_parts.mainMenu->hideMenuLayer();
    m_parts.subMenus->hideMateriMenu();
    m_parts.sounds->stopMenuBGM();

    if (!m_context.modules().exists(relativePath)) {
        cannotOpen("Modul belum tersedia:\n" + relativePath);
        return;
    }

    auto loader = std::make_shared<Container>();
    loader->setName("currentLoader");
    m_current_loader = loader;
    m_loaded = false;
    m_loader_listeners.push_back(loader->addEventListener(EXIT_HOME, [this](Event& e) { moduleHome(e); }));
    m_loader_listeners.push_back(loader->addEventListener(EXIT_MATERI, [this](Event& e) { moduleMateriExit(e); }));
    m_loader_listeners.push_back(
        loader->addEventListener(EXIT_PAGE_MATERI_MENU, [this](Event& e) { moduleMateriExit(e); }));
    m_context.mainContainer().addChild(loader);

    std::weak_ptr<bool> alive = m_alive;
    Container* expected = loader.get();
    ModuleSource::Notices notices;
    notices.loaded = [this, alive, expected] {
        if (alive.lock() && m_current_loader.get() == expected)
            moduleLoaded();
    };
    notices.failed = [this, alive, expected](const std::string& text) {
        if (alive.lock() && m_current_loader.get() == expected)
            moduleLoadError(text);
    };
    notices.unloadFailed = [](const std::string& text) { trace("UNLOAD ERROR: ", text); };
    try {
        m_run = m_context.modules().load(relativePath, loader, std::move(notices));
    } catch (const std::exception& e) {
        unloadCurrentModule();
        cannotOpen(std::string("Modul gagal dijalankan.\n") + e.what());
    }
}

void ModuleHost::moduleLoaded() {
    if (!m_current_loader)
        return;
    trace("MODULE LOADED");
    m_loaded = true;
    m_context.mainContainer().raiseToTop(m_current_loader.get());
    if (!m_context.introStarted())
        createModuleBackButton();
    m_context.bringDownloadIndicatorToFront();
}

void ModuleHost::moduleLoadError(const std::string& text) {
    trace("MODULE LOAD ERROR: ", text);
    unloadCurrentModule();
    cannotOpen("Modul gagal dibuka.\n" + text);
}

void ModuleHost::cannotOpen(const std::string& message) {
    m_context.setIntroStarted(false);
    returnToModuleSource();
    showModuleError(message);
}

void ModuleHost::showModuleError(const std::string& message) {
    trace("MODULE ERROR: ", message);
    m_parts.popups->showInfoPopup("MODUL", message);
}

void ModuleHost::createModuleBackButton() {
    removeModuleBackButton();
    PanelStyle style;
    style.width = BACK_W;
    style.height = BACK_H;
    style.cornerRadius = 18;
    style.fillColour = 0x14213D;
    style.fillAlpha = 0.92f;
    style.lineThickness = 2;
    style.lineColour = 0xE8F1FF;
    style.shadowAlpha = 0.35f;
    auto button = m_parts.popups->createBackButton("moduleBackBtn", style);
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

void ModuleHost::closeFromExitEvent(Event& e) {
    m_context.setIntroStarted(false);
    e.stopPropagation();
    removeModuleBackButton();
    unloadCurrentModule();
    returnToModuleSource();
}

void ModuleHost::moduleHome(Event& e) {
    trace("MODULE EXIT: ", EXIT_HOME);
    closeFromExitEvent(e);
}

void ModuleHost::moduleMateriExit(Event& e) {
    trace("MODULE EXIT: ", e.type);
    m_context.setModuleReturnPage(PAGE_MATERI_MENU);
    closeFromExitEvent(e);
}

void ModuleHost::returnToModuleSource() {
    const std::string page = m_context.moduleReturnPage();
    trace("RETURN TO: ", page);
    if (page == PAGE_PENDAHULUAN) {
        m_parts.subMenus->showPendahuluanMenu();
    } else if (page == PAGE_PENUTUP_MENU) {
        m_parts.subMenus->showPenutupMenu();
    } else if (page == PAGE_MATERI_MENU) {
        m_parts.subMenus->restoreMateriMenu();
    } else {
        m_context.setModuleReturnPage(PAGE_MAIN_MENU);
        m_parts.subMenus->removeMateriMenu();
        if (!m_parts.mainMenu->showExistingLayer())
            m_parts.mainMenu->showMenu();
    }
}

void ModuleHost::unloadCurrentModule() {
    if (!m_current_loader)
        return;
    trace("UNLOAD MODULE");
    ContainerPtr loader = std::move(m_current_loader);
    ModuleRunPtr run = std::move(m_run);
    m_loaded = false;
    EventLoop::guard(
        [&] {
            for (ListenerId id : m_loader_listeners)
                loader->removeEventListener(id);
        },
        "UNLOAD LISTENERS");
    m_loader_listeners.clear();
    if (run) {
        try {
            run->unload();
        } catch (const std::exception& e) {
            trace("UNLOAD ERROR: ", e.what());
        }
    }
    EventLoop::guard([&] { Popups::removeOverlaySafe(loader.get()); }, "UNLOAD REMOVE");
    // The module may be dispatching on this container right now: let it go at the end of the turn.
    m_context.loop().deferToEndOfTurn([loader, run] {});
}

void ModuleHost::removeModuleBackButton() { m_parts.popups->discardButton(m_module_back_btn); }

} // namespace velunta
