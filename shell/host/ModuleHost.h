#pragma once
#include <memory>
#include <string>

#include "common/ReturnPages.h"
#include "platform/core/Liveness.h"
#include "platform/display/Container.h"
#include "shell/ShellContext.h"
#include "shell/ShellParts.h"
#include "shell/host/ModuleSource.h"

namespace velunta {

// The module slot: opens one module by its key, shows it above the menus with the shell's
// "Kembali" button (unless its row in the module table says otherwise), closes it on that button or
// on the module's exit event, and shows the page it returns to.
class ModuleHost {
public:
    static constexpr float BACK_X = 25;
    static constexpr float BACK_Y = 22;
    static constexpr float BACK_W = 135;
    static constexpr float BACK_H = 52;
    static constexpr float BACK_OVER_ALPHA = 0.88f;

    ModuleHost(ShellContext& context, ShellParts& parts);
    ~ModuleHost();
    ModuleHost(const ModuleHost&) = delete;
    ModuleHost& operator=(const ModuleHost&) = delete;

    // Opens the module of that key ("modules/<key>.so"), which returns to `returnTo` (one of the
    // return pages; any other value counts as the main menu).
    void openModule(const std::string& key, const std::string& returnTo);
    // Whether the install folder holds the module file of that key.
    bool moduleFileExists(const std::string& key);
    void moduleLoaded();
    void moduleLoadError(const std::string& text);
    void showModuleError(const std::string& message);

    void createModuleBackButton();
    void moduleBackOver();
    void moduleBackOut();
    void onModuleBack();

    // Exit events: "VELUNTA_HOME", and "VELUNTA_MATERI" / "PAGE_MATERI_MENU".
    void moduleHome(Event& e);
    void moduleMateriExit(Event& e);

    void returnToModuleSource();
    void unloadCurrentModule();
    void removeModuleBackButton();

    Container* currentLoader() const { return m_current_loader.get(); }
    Container* moduleBackBtn() const { return m_module_back_btn.get(); }
    bool moduleIsLoaded() const { return m_loaded; }
    // The return page of the module that is or was opened last.
    const std::string& moduleReturnPage() const { return m_module_return_page; }
    // Set while a module without the back button (the intro) holds the slot.
    bool introStarted() const { return m_intro_started; }

private:
    void cannotOpen(const std::string& message);
    void closeFromExitEvent(Event& e);
    // The guard beneath the module's container, which takes the clicks its pages leave.
    void placeInputGuard();
    void removeInputGuard();

    ShellContext& m_context;
    ShellParts& m_parts;
    ContainerPtr m_current_loader;
    ModuleRunPtr m_run;
    bool m_loaded { false };
    std::string m_module_return_page { PAGE_MAIN_MENU };
    bool m_intro_started { false };
    std::vector<ListenerId> m_loader_listeners;
    ContainerPtr m_module_back_btn;
    DisplayObjectPtr m_input_guard;
    // Ends on destruction: notices still queued for a load check it.
    Liveness m_liveness;
};

} // namespace velunta
