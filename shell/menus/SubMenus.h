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

// The Pendahuluan, Materi Inti and Penutup menus and the lesson chooser.
class SubMenus {
public:
    static constexpr const char* PENDAHULUAN_FOLDER = "image/menu_pendahuluan/";
    static constexpr const char* MATERI_FOLDER = "image/menu_materi/";
    static constexpr const char* PENUTUP_FOLDER = "image/menu_penutup/";
    static constexpr int REQUIRED_MATERI_COUNT = 13;
    static constexpr float HOVER_SCALE = 1.025f;
    static constexpr float CHOOSER_DIM_ALPHA = 0.65f;

    SubMenus(ShellContext& context, ShellParts& parts);
    ~SubMenus();
    SubMenus(const SubMenus&) = delete;
    SubMenus& operator=(const SubMenus&) = delete;

    void showPendahuluanMenu();
    void showMateriMenu();
    void showPenutupMenu();
    void restoreMateriMenu();
    void hideMateriMenu();
    void removeMateriMenu();

    ContainerPtr loadPendahuluanImage(const std::string& file, const std::string& name, float x, float y,
                                      float targetWidth = 0, float targetHeight = 0);
    ContainerPtr loadMateriImage(const std::string& file, const std::string& name, float x, float y,
                                 float targetWidth = 0, float targetHeight = 0);
    ContainerPtr loadPenutupImage(const std::string& file, const std::string& name, float x, float y,
                                  float targetWidth = 0, float targetHeight = 0);

    void materiAssetFinished(const std::string& file);
    void startMateriMenu();
    static void showMateriObject(DisplayObject* holder);
    void setupMateriButton(DisplayObject* holder, std::function<void()> handler);
    void materiButtonOver(DisplayObject* holder);
    void materiButtonOut(DisplayObject* holder);
    void setupPenutupButton(DisplayObject* holder, std::function<void()> handler);
    void startPenutupMenu();

    void openMateriPembelajaran();
    void openContohTeksLHO();
    void openKuisInteraktif();
    void openLKPDDigital();

    void createMateriBackButton();
    void onMateriBackClick();
    void backFromMateriMenu();
    void removeMateriBackButton();
    void removeMateriButtonEvents(DisplayObject* holder);

    ContainerPtr showPopupPengertian();
    ContainerPtr createMateriPopupButton(const std::string& label, const std::string& name, float x, float y);
    void closePopupPengertian();

    Container* pendahuluanMenuLayer() const { return m_pendahuluan_layer.get(); }
    Container* materiMenuLayer() const { return m_materi_layer.get(); }
    Container* penutupMenuLayer() const { return m_penutup_layer.get(); }
    Container* popupPengertian() const { return m_popup_pengertian.get(); }
    Container* materiBackBtn() const { return m_materi_back_btn.get(); }
    bool materiReady() const { return m_materi_ready; }
    int materiLoadedCount() const { return m_materi_loaded_count; }

private:
    void buildPendahuluanMenu();
    void buildMateriMenu();
    void buildPenutupMenu();
    void beginShow(const char* logLine);
    void openFromMenu(const std::string& page, const std::string& key);

    ShellContext& m_context;
    ShellParts& m_parts;

    ContainerPtr m_pendahuluan_layer;
    std::vector<ContainerPtr> m_pendahuluan_holders;
    ContentPictureLoader m_pendahuluan_loader;
    MenuButtons m_pendahuluan_buttons;

    ContainerPtr m_materi_layer;
    std::vector<ContainerPtr> m_materi_holders;
    ContentPictureLoader m_materi_loader;
    MenuButtons m_materi_buttons;
    int m_materi_loaded_count { 0 };
    bool m_materi_ready { false };
    ContainerPtr m_materi_back_btn;

    ContainerPtr m_penutup_layer;
    std::vector<ContainerPtr> m_penutup_holders;
    ContentPictureLoader m_penutup_loader;
    MenuButtons m_penutup_buttons;

    ContainerPtr m_popup_pengertian;
};

} // namespace velunta
