/*
 * Builds the shell's screens around one shared ShellParts, whose pointers are still null while the
 * parts' own constructors run.
 */
#include "shell/ShellScreens.h"

namespace velunta {

ShellScreens::ShellScreens(ShellContext& context)
    : m_sounds(context), m_popups(context, m_parts), m_sub_menus(context, m_parts), m_main_menu(context, m_parts),
      m_host(context, m_parts) {
    m_parts.host = &m_host;
    m_parts.popups = &m_popups;
    m_parts.sounds = &m_sounds;
    m_parts.mainMenu = &m_main_menu;
    m_parts.subMenus = &m_sub_menus;
}

} // namespace velunta
