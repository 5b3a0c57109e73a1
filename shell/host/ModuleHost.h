#pragma once
#include <memory>
#include <string>

#include "platform/display/Container.h"
#include "shell/host/ModuleSource.h"
#include "shell/ShellContext.h"
#include "shell/ShellParts.h"

namespace velunta {

// The module slot: opens one module file, shows it above the menus with the shell's "Kembali"
// button, closes it on that button or on the module's exit event, and shows the return page.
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

    // Opens the module file at a path relative to the install folder ("modules/<key>.so").
    // Callers set the return page first.
    void openModule(const std::string& relativePath);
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

private:
    void cannotOpen(const std::string& message);
    void closeFromExitEvent(Event& e);

    ShellContext& m_context;
    ShellParts& m_parts;
    ContainerPtr m_current_loader;
    ModuleRunPtr m_run;
    bool m_loaded { false };
    std::vector<ListenerId> m_loader_listeners;
    ContainerPtr m_module_back_btn;
    // Cleared on destruction: notices still queued for a load check it.
    std::shared_ptr<bool> m_alive { std::make_shared<bool>(true) };
};

} // namespace velunta
