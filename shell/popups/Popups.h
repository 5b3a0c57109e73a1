#pragma once
#include <memory>
#include <string>

#include "common/widgets/Widgets.h"
#include "platform/display/Container.h"
#include "shell/ShellContext.h"
#include "shell/ShellParts.h"

namespace velunta {

// The shell's modal popups: each is a layer on top of Main that dims the whole stage, takes every
// click and hover, and closes only through its own buttons.
class Popups {
public:
    static constexpr float INFO_DIM_ALPHA = 0.58f;
    static constexpr float RUJUKAN_DIM_ALPHA = 0.62f;
    static constexpr float HELP_DIM_ALPHA = 0.62f;
    static constexpr float EXIT_DIM_ALPHA = 0.65f;

    // Help scroll area: the text box, the track and the thumb.
    static constexpr float HELP_TEXT_W = 625;
    static constexpr float HELP_TEXT_H = 310;
    static constexpr int HELP_LINES_PER_NOTCH = 3;
    static constexpr float HELP_TRACK_TOP = 20; // below the top of the scroll area
    static constexpr float HELP_TRACK_W = 10;
    static constexpr float HELP_TRACK_H = 295;
    static constexpr float HELP_THUMB_H = 70;

    Popups(ShellContext& context, ShellParts& parts);

    // Takes an item off its parent; nothing for none or for an item not attached.
    static void removeOverlaySafe(DisplayObject* item);
    // Takes a drawn button away: its handlers off, off the display, `button` forgotten. The
    // button itself is released at the end of the turn, since its own click may be running.
    void discardButton(ContainerPtr& button);

    ContainerPtr showInfoPopup(const std::string& title, const std::string& message);
    ContainerPtr showRujukanPopup();
    ContainerPtr showHelpPopup();
    void closeHelp(bool click = false);
    ContainerPtr showExitPopup();
    ContainerPtr createExitButton(const std::string& label, bool exit);
    void cancelExit(DisplayObject* popup);
    void confirmExit(DisplayObject* popup);
    void removeExitPopup(DisplayObject* popup);

    // The main menu's help and exit icons: nothing until the main menu is ready.
    void onHelp();
    void onExit();

    // A dimming layer with a panel centred on the stage; the panel is the layer's child "panel".
    ContainerPtr createPopupLayer(const std::string& name, float dimAlpha, float panelW, float panelH,
                                  float shadowAlpha = 0);
    // The panel of a layer made by createPopupLayer.
    static Container* panelOf(Container& layer);

    // Help scrolling.
    void helpWheel(int delta);
    static int nextTopLine(int topLine, int lastTopLine, int delta);
    static float thumbY(float trackTop, int topLine, int lastTopLine);
    void updateHelpScrollbar();
    DisplayObject* helpOverlay() const { return m_help_overlay.get(); }
    TextBox* helpText() const { return m_help_text.get(); }
    DisplayObject* helpTrack() const { return m_help_track.get(); }
    DisplayObject* helpThumb() const { return m_help_thumb.get(); }
    float helpTrackTop() const { return m_help_track_top; }

    static std::string helpBody();
    static std::string rujukanBody();

private:
    // A text item centred across the panel's width, its top at y.
    void addCentredText(Container& panel, float panelW, float y, const std::string& text, float size, bool bold,
                        uint32_t colour, float width, float height, bool wrap = false);
    // The "Tutup" button centred at the panel's foot; it removes `layer`.
    void addCloseButton(Container& panel, const ContainerPtr& layer, float panelW, float panelH);

    ShellContext& m_context;
    ShellParts& m_parts;
    ContainerPtr m_help_overlay;
    TextBoxPtr m_help_text;
    DisplayObjectPtr m_help_track;
    DisplayObjectPtr m_help_thumb;
    float m_help_track_top { 0 };
};

} // namespace velunta
