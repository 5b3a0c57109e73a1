/*
 * Plays the looping menu music and the control click from content files, both under one switch. A
 * held music channel stands for music that is playing, so playMenuBGM() can be called on each menu
 * visit without starting it twice. The click is loaded ahead of use: prepareClickSound() starts
 * the load, a callback marks it ready, and until then playClickSound() does nothing.
 */
#include "shell/menus/MenuSounds.h"

#include <exception>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/DisplayObject.h"
#include "platform/sound/Channel.h"
#include "platform/sound/Mixer.h"
#include "platform/sound/Sound.h"

namespace velunta {

MenuSounds::MenuSounds(ShellContext& context) : m_context(context) {}

MenuSounds::~MenuSounds() {
    // Both sounds hold callbacks that capture this, so they are closed here and not merely
    // released.
    stopMenuBGM();
    if (m_click_sound)
        m_click_sound->close();
}

void MenuSounds::playMenuBGM() {
    if (!m_sound_enabled || m_menu_bgm_channel || !m_context.mixer())
        return;
    if (!m_context.contentExists(MENU_BGM_FILE))
        return;
    try {
        m_menu_bgm = Sound::loadFile(m_context.contentFile(MENU_BGM_FILE), m_context.mixer());
        // The handler holds its sound weakly, as a shared pointer would make the sound own itself.
        // The comparison ignores a late error from a sound that has since been replaced, which
        // would otherwise drop the new channel.
        std::weak_ptr<Sound> weak = m_menu_bgm;
        m_menu_bgm->onError([this, weak](const std::string& error) {
            if (weak.lock() == m_menu_bgm)
                menuBGMError(error);
        });
        m_menu_bgm_channel = m_menu_bgm->play(0, MENU_BGM_LOOPS, MENU_BGM_VOLUME);
        // Thrown into the catch below so that a refused channel and a failed load share one
        // cleanup, which leaves both pointers empty and lets a later call try again.
        if (!m_menu_bgm_channel)
            throw std::runtime_error("no channel");
        trace("MENU BGM PLAY");
    } catch (const std::exception& e) {
        trace("MENU BGM ERROR: ", e.what());
        if (m_menu_bgm)
            m_menu_bgm->close();
        m_menu_bgm.reset();
        m_menu_bgm_channel.reset();
    }
}

void MenuSounds::menuBGMError(const std::string& error) {
    trace("MENU BGM ERROR: ", error);
    m_menu_bgm_channel.reset();
}

void MenuSounds::stopMenuBGM() {
    if (m_menu_bgm_channel) {
        EventLoop::guard([&] { m_menu_bgm_channel->stop(); }, "MENU BGM STOP");
        m_menu_bgm_channel.reset();
    }
    // Checked apart from the channel, because menuBGMError() drops the channel and leaves the
    // sound behind.
    if (m_menu_bgm) {
        EventLoop::guard([&] { m_menu_bgm->close(); }, "MENU BGM CLOSE");
        m_menu_bgm.reset();
    }
}

void MenuSounds::prepareClickSound() {
    // A sound that is set but not ready is still loading, so a second call does not load it twice.
    // An error reported by callback sets m_click_failed and ends further attempts, while an
    // exception below leaves all three clear and allows another.
    if (m_click_sound_ready || m_click_sound || m_click_failed || !m_context.mixer())
        return;
    if (!m_context.contentExists(CLICK_FILE))
        return;
    try {
        m_click_sound = Sound::loadFile(m_context.contentFile(CLICK_FILE), m_context.mixer());
        m_click_sound->onComplete([this] { clickSoundLoaded(); });
        m_click_sound->onError([this](const std::string& error) { clickSoundError(error); });
    } catch (const std::exception& e) {
        trace("CLICK SOUND ERROR: ", e.what());
        m_click_sound.reset();
    }
}

void MenuSounds::clickSoundLoaded() {
    m_click_sound_ready = true;
    trace("CLICK SOUND READY");
}

void MenuSounds::clickSoundError(const std::string& error) {
    trace("CLICK SOUND ERROR: ", error);
    m_click_failed = true;
}

void MenuSounds::playClickSound() {
    if (!m_sound_enabled || !m_click_sound_ready || !m_click_sound)
        return;
    try {
        if (!m_click_sound->play(0, 0, CLICK_VOLUME))
            trace("CLICK SOUND PLAY ERROR");
    } catch (const std::exception& e) {
        trace("CLICK SOUND PLAY ERROR: ", e.what());
    }
}

void MenuSounds::onSound() {
    if (m_sound_enabled)
        playClickSound();
    m_sound_enabled = !m_sound_enabled;
    trace("SOUND ENABLED: ", m_sound_enabled ? "true" : "false");
    if (m_sound_enabled) {
        // The master volume is restored before music and click start. Both also test the flag, so
        // they have to follow the flip above.
        if (Mixer* mixer = m_context.mixer())
            mixer->setMasterVolume(1);
        updateSoundIcon();
        playMenuBGM();
        playClickSound();
    } else {
        stopMenuBGM();
        if (Mixer* mixer = m_context.mixer())
            mixer->setMasterVolume(0);
        updateSoundIcon();
    }
}

void MenuSounds::updateSoundIcon() {
    if (auto icon = m_sound_icon.lock())
        icon->setAlpha(soundIconAlpha());
}

} // namespace velunta
