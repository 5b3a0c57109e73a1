#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/display/Container.h"
#include "shell/menus/PictureMenu.h"
#include "common/widgets/ListenerBook.h"
#include "shell/ShellContext.h"
#include "shell/ShellParts.h"

namespace velunta {

// The home screen: eighteen content pictures revealed together once all have settled, eight of
// them controls.
class MainMenu {
public:
    static constexpr const char* FOLDER = "image/menu/";
    static constexpr int REQUIRED_MENU_COUNT = 18;
    static constexpr float HOVER_SCALE = 1.04f;

    MainMenu(ShellContext& context, ShellParts& parts);
    ~MainMenu();
    MainMenu(const MainMenu&) = delete;
    MainMenu& operator=(const MainMenu&) = delete;

    void showMenu();
    // Shows the layer again when it exists and is attached: visible, on top, ready, menu music.
    // Returns false when there is no such layer (the caller then builds it with showMenu).
    bool showExistingLayer();
    // Hides the layer when it exists and is attached.
    void hideMenuLayer();

    ContainerPtr loadMenuImage(const std::string& file, const std::string& name, float x, float y,
                               float targetWidth = 0, float targetHeight = 0);
    void menuAssetFinished(const std::string& file);
    void startMenuAnimation();
    static void showMenuObject(DisplayObject* holder);
    void activateMenu();
    void setupButton(DisplayObject* holder, std::function<void()> handler);
    void buttonOver(DisplayObject* holder);
    void buttonOut(DisplayObject* holder);

    void onPendahuluan();
    void onMateri();
    void onPenutup();
    void onProfil();
    void onRujukan();

    Container* menuLayer() const { return m_menu_layer.get(); }
    bool menuReady() const { return m_menu_ready; }
    int loadedMenuCount() const { return m_loaded_menu_count; }
    // A picture holder by its name (bgMenu, btnProfil, iconSuara, ...), or null.
    DisplayObject* holder(const std::string& name) const;

private:
    void buildMenu();

    ShellContext& m_context;
    ShellParts& m_parts;
    ContentPictureLoader m_loader;
    ContainerPtr m_menu_layer;
    std::vector<ContainerPtr> m_holders;
    int m_loaded_menu_count { 0 };
    bool m_menu_ready { false };
    bool m_menu_animating { false };
    MenuButtons m_buttons;
};

} // namespace velunta
