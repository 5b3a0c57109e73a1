#pragma once
#include <memory>
#include <string>

#include "shell/ShellContext.h"

namespace velunta {

class Channel;
class DisplayObject;
class Sound;

// The menu music, the click of every shell control and the master sound switch.
class MenuSounds {
public:
    static constexpr const char* MENU_BGM_FILE = "audio/bg_bali_gamelan.mp3";
    static constexpr const char* CLICK_FILE = "audio/klik_button.mp3";
    static constexpr int MENU_BGM_LOOPS = 9999;
    static constexpr double MENU_BGM_VOLUME = 0.2;
    static constexpr double CLICK_VOLUME = 0.8;
    static constexpr float SOUND_ICON_OFF_ALPHA = 0.45f;

    explicit MenuSounds(ShellContext& context);
    ~MenuSounds();
    MenuSounds(const MenuSounds&) = delete;
    MenuSounds& operator=(const MenuSounds&) = delete;

    // Starts the menu music from its beginning unless the switch is off, it already plays, or its
    // file is not in the content store yet. Playback starts while the file still loads.
    void playMenuBGM();
    void stopMenuBGM();
    // Loads the click once, when its file is present.
    void prepareClickSound();
    // One click at 0.8, when the switch is on and the click has loaded.
    void playClickSound();
    // The sound icon's press: flips the switch.
    void onSound();

    bool soundEnabled() const { return m_sound_enabled; }
    bool clickSoundReady() const { return m_click_sound_ready; }
    const std::shared_ptr<Channel>& menuBGMChannel() const { return m_menu_bgm_channel; }

    // The main menu's sound icon, whose opacity follows the switch (1 on, 0.45 off).
    void setSoundIcon(std::weak_ptr<DisplayObject> icon) { m_sound_icon = std::move(icon); }
    void updateSoundIcon();
    float soundIconAlpha() const { return m_sound_enabled ? 1.0f : SOUND_ICON_OFF_ALPHA; }

private:
    void menuBGMError(const std::string& error);
    void clickSoundLoaded();
    void clickSoundError(const std::string& error);

    ShellContext& m_context;
    bool m_sound_enabled { true };
    std::shared_ptr<Sound> m_menu_bgm;
    std::shared_ptr<Channel> m_menu_bgm_channel;
    std::shared_ptr<Sound> m_click_sound;
    bool m_click_sound_ready { false };
    bool m_click_failed { false };
    std::weak_ptr<DisplayObject> m_sound_icon;
};

} // namespace velunta
