/*
 * Builds the modal popups for information, references, help and exit confirmation, and handles
 * their buttons. They share one frame: createPopupLayer puts a dimmed stage and a centred panel on
 * the main container, and the show method then fills that panel. Most popups live only through
 * their place on the stage and the pointer returned to the caller. Help is different: its overlay,
 * text and scrollbar parts are kept in members, which are set together by showHelpPopup, used by
 * the wheel handler and cleared together by closeHelp.
 */
#include "shell/popups/Popups.h"

#include <algorithm>
#include <exception>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/display/Stage.h"
#include "platform/sound/Mixer.h"
#include "platform/text/Utf8.h"
#include "shell/menus/MainMenu.h"
#include "shell/menus/MenuSounds.h"

namespace velunta {

namespace {

constexpr uint32_t PANEL_FILL = 0x1E3A5F;
constexpr uint32_t PANEL_LINE = 0xE8F1FF;
constexpr uint32_t TITLE_COLOUR = 0xFFD54F;
constexpr uint32_t BODY_COLOUR = 0xFFFFFF;
// Green is for the button that stays in the application, red for the one that leaves it;
// createExitButton picks the pair.
constexpr uint32_t BATAL_FILL = 0x43A047;
constexpr uint32_t BATAL_LINE = 0x1B5E20;
constexpr uint32_t KELUAR_FILL = 0xE53935;
constexpr uint32_t KELUAR_LINE = 0x8E1B18;
constexpr float SMALL_BUTTON_W = Widgets::SMALL_BUTTON_W;
constexpr float SMALL_BUTTON_H = Widgets::SMALL_BUTTON_H;
constexpr float EXIT_BUTTON_W = 170;
constexpr float EXIT_BUTTON_H = 54;

// The header is both shown and used as a search key for its bold run, so its exact text must not
// appear earlier in the help body.
struct HelpSection {
    const char* header;
    std::vector<const char*> lines;
};

// Built on the first call and kept from then on, so the returned reference and the pointers inside
// it stay valid between calls.
const std::vector<HelpSection>& helpSections() {
    static const std::vector<HelpSection> sections {
        { "[MENU]",
          { "Pilih bagian pembelajaran yang ingin kamu pelajari.",
            "Menu utama berisi Pendahuluan, Materi Inti, Penutup, Profil, dan Rujukan." } },
        { "[NAVIGASI]",
          { "Gunakan tombol navigasi untuk berpindah halaman.",
            "Tekan tombol Kembali untuk kembali ke halaman sebelumnya." } },
        { "[MATERI]",
          { "Materi Inti berisi materi pembelajaran, contoh teks LHO, kuis interaktif, dan LKPD digital.",
            "Ikuti materi secara berurutan." } },
        { "[KUIS]",
          { "Bacalah setiap soal dan pilihan jawaban dengan teliti.",
            "Gulir teks soal atau jawaban yang belum terlihat seluruhnya." } },
        { "[SUARA]", { "Ikon suara menyalakan dan mematikan audio." } },
        { "[LKPD]",
          { "LKPD digital digunakan untuk kegiatan pembelajaran.",
            "Di Android, unggah sampul LKPD memerlukan izin akses media atau galeri di pengaturan "
            "aplikasi." } },
        { "[KONEKSI]",
          { "Semua fitur pembelajaran dapat digunakan tanpa internet.",
            "Mengirim karya siswa serta mengirim nilai atau hasil asesmen memerlukan koneksi internet." } },
        { "[KELUAR]",
          { "Tombol Keluar di menu utama menutup aplikasi.",
            "Pastikan karya dan hasil yang harus dikirim sudah terkirim sebelum keluar." } },
    };
    return sections;
}

// Centres by the width the caller passes, not by a measured one. A 580 wide text box in a 620 wide
// panel lands at x = 20.
void placeCentred(DisplayObject& item, float boxW, float itemW, float y) {
    item.setX((boxW - itemW) / 2);
    item.setY(y);
}

} // namespace

Popups::Popups(ShellContext& context, ShellParts& parts) : m_context(context), m_parts(parts) {}

// Null and already detached items are ignored, so closing twice does no harm. This only detaches:
// a caller that still needs the item afterwards must hold its own reference.
void Popups::removeOverlaySafe(DisplayObject* item) {
    if (!item || !item->parent())
        return;
    item->parent()->removeChild(item);
}

// Empties the caller's pointer before anything else, so a repeated call finds nothing to do. The
// local reference carries the button through detaching, and the release waits for the end of the
// turn because the button's own click may have led here.
void Popups::discardButton(ContainerPtr& button) {
    if (!button)
        return;
    ContainerPtr gone = std::move(button);
    button = nullptr;
    gone->removeAllEventListeners();
    removeOverlaySafe(gone.get());
    m_context.loop().releaseAtEndOfTurn(gone);
}

// The names given here are part of the contract: panelOf finds the panel by its name. The
// background shape is the panel's first child, so content is added after it. The layer joins the
// main container before the caller has filled it.
ContainerPtr Popups::createPopupLayer(const std::string& name, float dimAlpha, float panelW, float panelH,
                                      float shadowAlpha) {
    auto layer = std::make_shared<Container>();
    layer->setName(name);
    auto dim = m_context.widgets().makeRect(Stage::WIDTH, Stage::HEIGHT, 0x000000, dimAlpha);
    dim->setName("dim");
    layer->addChild(dim);
    auto panel = std::make_shared<Container>();
    panel->setName("panel");
    panel->setX((Stage::WIDTH - panelW) / 2);
    panel->setY((Stage::HEIGHT - panelH) / 2);
    panel->addChild(m_context.widgets().makePanel({ .width = panelW,
                                                    .height = panelH,
                                                    .cornerRadius = 24,
                                                    .fillColour = PANEL_FILL,
                                                    .fillAlpha = 1,
                                                    .lineThickness = 3,
                                                    .lineColour = PANEL_LINE,
                                                    .shadowAlpha = shadowAlpha }));
    layer->addChild(panel);
    m_context.mainContainer().addChild(layer);
    return layer;
}

// Meant for layers made by createPopupLayer. The cast is unchecked and the show methods use the
// result without a null test, so a renamed or differently typed "panel" child would break them.
Container* Popups::panelOf(Container& layer) { return static_cast<Container*>(layer.getChildByName("panel")); }

void Popups::addCentredText(Container& panel, float panelW, float y, const std::string& text, float size,
                            bool bold, uint32_t colour, float width, float height, bool wrap) {
    auto item = m_context.widgets().createText(text, size, bold, colour, width, height, wrap);
    placeCentred(*item->object(), panelW, width, y);
    panel.addChild(item->object());
}

void Popups::addCloseButton(Container& panel, const ContainerPtr& layer, float panelW, float panelH) {
    auto close = m_context.widgets().createSmallButton("Tutup");
    placeCentred(*close, panelW, SMALL_BUTTON_W, panelH - SMALL_BUTTON_H - 24);
    // The layer owns the panel, the panel owns this button and the button owns the listener. A
    // strong pointer in the listener would close that circle and keep the popup in memory after it
    // is removed.
    std::weak_ptr<Container> weak = layer;
    close->addEventListener(events::CLICK, [this, weak](Event&) {
        m_parts.sounds->playClickSound();
        if (auto l = weak.lock())
            removeOverlaySafe(l.get());
    });
    panel.addChild(close);
}

// Each call makes a new popup. The message wraps in a box 530 wide and 95 high, from y = 84 to
// 179, so longer messages need a larger box and panel.
ContainerPtr Popups::showInfoPopup(const std::string& title, const std::string& message) {
    constexpr float W = 620, H = 300;
    auto layer = createPopupLayer("infoPopup", INFO_DIM_ALPHA, W, H);
    Container* panel = panelOf(*layer);
    addCentredText(*panel, W, 24, title, 31, true, TITLE_COLOUR, W - 40, 42);
    addCentredText(*panel, W, 84, message, 21, false, BODY_COLOUR, 530, 95, true);
    addCloseButton(*panel, layer, W, H);
    trace("INFO POPUP: ", title);
    return layer;
}

// Adjacent literals are joined by the compiler, so the blank line between two entries exists only
// where a literal ends in two newlines.
std::string Popups::rujukanBody() {
    return "Kementerian Pendidikan dan Kebudayaan. Bahasa Indonesia: Buku Siswa SMA/MA Kelas X. Jakarta: "
           "Pusat Kurikulum dan Perbukuan, Balitbang, Kemendikbud; 2017.\n\n"
           "Kementerian Pendidikan dan Kebudayaan. Bahasa Indonesia: Buku Guru SMA/MA Kelas X. Jakarta: "
           "Pusat Kurikulum dan Perbukuan, Balitbang, Kemendikbud; 2017.\n\n"
           "Kementerian Pendidikan, Kebudayaan, Riset, dan Teknologi. Cerdas Cergas Berbahasa dan Bersastra "
           "Indonesia untuk SMA/SMK Kelas X. Jakarta: Pusat Kurikulum dan Perbukuan; 2021.\n\n"
           "Kementerian Pendidikan, Kebudayaan, Riset, dan Teknologi. Capaian Pembelajaran Mata Pelajaran "
           "Bahasa Indonesia Fase E. Jakarta: Badan Standar, Kurikulum, dan Asesmen Pendidikan; 2022.\n\n"
           "Wellek, René dan Austin Warren. Teori Kesusastraan. Jakarta: Gramedia Pustaka Utama; 2016.\n\n"
           "Serta sumber-sumber lain dari internet yang relevan.";
}

ContainerPtr Popups::showRujukanPopup() {
    constexpr float W = 1160, H = 640;
    auto layer = createPopupLayer("rujukanPopup", RUJUKAN_DIM_ALPHA, W, H);
    Container* panel = panelOf(*layer);
    addCentredText(*panel, W, 24, "DAFTAR RUJUKAN", 30, true, TITLE_COLOUR, W - 60, 40);
    // The body box runs from y = 80 to 550 in a 640 high panel, and no wheel handler or scrollbar
    // is added as in the help popup. Added references have to fit that height.
    addCentredText(*panel, W, 80, rujukanBody(), 18, false, BODY_COLOUR, W - 100, 470, true);
    addCloseButton(*panel, layer, W, H);
    trace("RUJUKAN POPUP");
    return layer;
}

// Each section becomes its header followed by one bulleted line per entry, with a blank line
// between sections and none before the first or after the last. showHelpPopup later searches this
// text for the headers.
std::string Popups::helpBody() {
    std::string text;
    for (size_t i = 0; i < helpSections().size(); ++i) {
        const auto& section = helpSections()[i];
        if (i > 0)
            text += "\n\n";
        text += section.header;
        for (const char* line : section.lines) {
            text += "\n\u2022 ";
            text += line;
        }
    }
    return text;
}

ContainerPtr Popups::showHelpPopup() {
    // The parent test matters because an overlay can be detached without closeHelp having cleared
    // the member. Such an overlay is not returned; a new one is built and replaces it.
    if (m_help_overlay && m_help_overlay->parent())
        return m_help_overlay;
    constexpr float W = 760, H = 590;
    // The text sits 10 from the left and top of the area. The extra 45 of width leaves 35 on its
    // right for the scrollbar, and the extra 20 of height leaves 10 below it.
    constexpr float AREA_W = HELP_TEXT_W + 45, AREA_H = HELP_TEXT_H + 20;
    auto layer = createPopupLayer("helpPopup", HELP_DIM_ALPHA, W, H);
    Container* panel = panelOf(*layer);
    addCentredText(*panel, W, 20, "BANTUAN", 34, true, TITLE_COLOUR, W - 60, 44);
    addCentredText(*panel, W, 68, "Panduan Penggunaan VELUNTA", 21, true, BODY_COLOUR, W - 60, 30);

    auto area = std::make_shared<Container>();
    area->setName("helpScrollArea");
    area->setX((W - AREA_W) / 2);
    area->setY(110);
    PanelStyle box;
    box.width = AREA_W;
    box.height = AREA_H;
    box.cornerRadius = 16;
    box.fillColour = 0xFFFFFF;
    box.fillAlpha = 0.12f;
    area->addChild(m_context.widgets().makePanel(box));

    TextSpec spec;
    spec.text = helpBody();
    spec.style = { "Arial", 18, false, BODY_COLOUR, false, 5 };
    spec.width = HELP_TEXT_W;
    spec.height = HELP_TEXT_H;
    spec.wrap = true;
    // Each section header at its first occurrence in bold 19, in the title's colour.
    const std::string body = spec.text;
    for (const auto& section : helpSections()) {
        auto at = body.find(section.header);
        if (at == std::string::npos)
            continue;
        // find returns a byte offset but runs are counted in characters, and each bullet takes
        // three bytes in UTF-8. Two bullets come before "[NAVIGASI]", so its byte offset is 4 too
        // high as a character position. For "[MENU]" the run is simply 0 to 6.
        int begin = Utf8::length(body.substr(0, at));
        int end = begin + Utf8::length(section.header);
        spec.runs.push_back({ begin, end, { "Arial", 19, true, TITLE_COLOUR, false, 5 } });
    }
    m_help_text = m_context.widgets().makeText(spec);
    // Text, track and thumb take no mouse input themselves; the wheel listener sits on the area
    // that contains them.
    m_help_text->object()->setMouseEnabled(false);
    m_help_text->object()->setX(10);
    m_help_text->object()->setY(10);
    area->addChild(m_help_text->object());

    m_help_track_top = HELP_TRACK_TOP;
    m_help_track = m_context.widgets().makePanel({ HELP_TRACK_W, HELP_TRACK_H, 5, 0xFFFFFF, 0.3f });
    m_help_track->setName("helpTrack");
    m_help_track->setX(AREA_W - HELP_TRACK_W - 8);
    m_help_track->setY(m_help_track_top);
    m_help_track->setMouseEnabled(false);
    area->addChild(m_help_track);
    m_help_thumb = m_context.widgets().makePanel({ HELP_TRACK_W, HELP_THUMB_H, 5, TITLE_COLOUR, 1 });
    m_help_thumb->setName("helpThumb");
    // Only x is set here. The thumb's y depends on the scroll position and comes from
    // updateHelpScrollbar below.
    m_help_thumb->setX(m_help_track->x());
    m_help_thumb->setMouseEnabled(false);
    area->addChild(m_help_thumb);
    area->addEventListener(events::MOUSE_WHEEL, [this](Event& e) { helpWheel(e.delta); });
    panel->addChild(area);

    auto close = m_context.widgets().createSmallButton("Tutup");
    placeCentred(*close, W, SMALL_BUTTON_W, H - SMALL_BUTTON_H - 20);
    // Uses closeHelp instead of addCloseButton, because the members that point into this popup
    // must be cleared along with it.
    close->addEventListener(events::CLICK, [this](Event&) { closeHelp(true); });
    panel->addChild(close);

    m_help_overlay = layer;
    // Lines count from 1. The text goes to its top before the scrollbar is updated, since the
    // thumb is placed from the current top line.
    m_help_text->setTopLine(1);
    updateHelpScrollbar();
    trace("HELP POPUP");
    return layer;
}

// A negative delta moves down the text; zero or a positive one moves up. The early return also
// keeps clamp valid, as its upper bound must not be below 1. Near either end a notch moves only as
// far as the first or last allowed top line.
int Popups::nextTopLine(int topLine, int lastTopLine, int delta) {
    if (lastTopLine <= 1)
        return topLine;
    int next = delta < 0 ? topLine + HELP_LINES_PER_NOTCH : topLine - HELP_LINES_PER_NOTCH;
    return std::clamp(next, 1, lastTopLine);
}

float Popups::thumbY(float trackTop, int topLine, int lastTopLine) {
    if (lastTopLine <= 1)
        return trackTop;
    return trackTop + float(topLine - 1) / float(lastTopLine - 1) * (HELP_TRACK_H - HELP_THUMB_H);
}

// The last top line is asked for on each notch, and nothing moves when the whole text fits.
void Popups::helpWheel(int delta) {
    if (!m_help_text)
        return;
    int last = m_help_text->lastTopLine();
    if (last <= 1)
        return;
    m_help_text->setTopLine(nextTopLine(m_help_text->topLine(), last, delta));
    updateHelpScrollbar();
}

// Must run after each change of the top line, or the thumb shows an old position. Text that fits
// hides both track and thumb.
void Popups::updateHelpScrollbar() {
    if (!m_help_text || !m_help_track || !m_help_thumb)
        return;
    int last = m_help_text->lastTopLine();
    bool scrolls = last > 1;
    m_help_track->setVisible(scrolls);
    m_help_thumb->setVisible(scrolls);
    m_help_thumb->setY(thumbY(m_help_track_top, m_help_text->topLine(), last));
}

// The click flag only controls the sound: the popup's own button passes true, while SubMenus
// passes false when it changes menus. The members are cleared as a group, so later wheel or
// scrollbar calls find null and return.
void Popups::closeHelp(bool click) {
    if (click)
        m_parts.sounds->playClickSound();
    if (m_help_overlay) {
        removeOverlaySafe(m_help_overlay.get());
        m_help_overlay.reset();
        m_help_text.reset();
        m_help_track.reset();
        m_help_thumb.reset();
    }
}

ContainerPtr Popups::createExitButton(const std::string& label, bool exit) {
    const PanelStyle style { .width = EXIT_BUTTON_W,
                             .height = EXIT_BUTTON_H,
                             .cornerRadius = 16,
                             .fillColour = exit ? KELUAR_FILL : BATAL_FILL,
                             .lineThickness = 2,
                             .lineColour = exit ? KELUAR_LINE : BATAL_LINE,
                             .shadowAlpha = 0.25f };
    // The label also forms the button's name, giving "btnBatal" and "btnKeluar", so changing the
    // visible word changes the name used to look it up.
    return m_context.widgets().createLabelledButton("btn" + label, style, label, 20, 28);
}

ContainerPtr Popups::showExitPopup() {
    constexpr float W = 560, H = 290;
    auto layer = createPopupLayer("exitPopup", EXIT_DIM_ALPHA, W, H, 0.45f);
    Container* panel = panelOf(*layer);
    addCentredText(*panel, W, 26, "KELUAR APLIKASI", 32, true, TITLE_COLOUR, W - 40, 42);
    addCentredText(*panel, W, 86, "Apakah kamu yakin ingin keluar dari VELUNTA?", 22, false, BODY_COLOUR, W - 80, 70,
                   true);
    // Weak for the same reason as in addCloseButton: both button listeners are owned by the layer
    // they refer to.
    std::weak_ptr<Container> weak = layer;
    auto batal = createExitButton("Batal", false);
    // The two 170 wide buttons stand 20 either side of the panel's middle: this one at x = 90 and
    // the other at x = 300, which leaves 90 free at both edges.
    batal->setX(W / 2 - EXIT_BUTTON_W - 20);
    batal->setY(H - EXIT_BUTTON_H - 28);
    batal->addEventListener(events::CLICK, [this, weak](Event&) {
        if (auto l = weak.lock())
            cancelExit(l.get());
    });
    panel->addChild(batal);
    auto keluar = createExitButton("Keluar", true);
    keluar->setX(W / 2 + 20);
    keluar->setY(H - EXIT_BUTTON_H - 28);
    keluar->addEventListener(events::CLICK, [this, weak](Event&) {
        if (auto l = weak.lock())
            confirmExit(l.get());
    });
    panel->addChild(keluar);
    trace("EXIT POPUP");
    return layer;
}

void Popups::removeExitPopup(DisplayObject* popup) { removeOverlaySafe(popup); }

void Popups::cancelExit(DisplayObject* popup) {
    m_parts.sounds->playClickSound();
    removeExitPopup(popup);
}

// Removes the popup, stops the menu music and then all mixer sounds, and only then asks the event
// loop to end with code 0.
void Popups::confirmExit(DisplayObject* popup) {
    m_parts.sounds->playClickSound();
    removeExitPopup(popup);
    m_parts.sounds->stopMenuBGM();
    // There may be no mixer, in which case this step is skipped and the exit still goes ahead.
    if (Mixer* mixer = m_context.mixer())
        EventLoop::guard([mixer] { mixer->stopAll(); }, "STOP ALL SOUNDS");
    trace("EXIT APPLICATION");
    try {
        m_context.loop().requestExit(0);
    } catch (const std::exception& e) {
        // A standard exception from the exit request is logged and goes no further, so the
        // application keeps running with the popup gone and the sound stopped.
        trace("EXIT ERROR: ", e.what());
    }
}

void Popups::onHelp() {
    // Tested before the sound, so a press while the main menu is not ready is ignored silently.
    if (!m_parts.mainMenu->menuReady())
        return;
    m_parts.sounds->playClickSound();
    showHelpPopup();
}

void Popups::onExit() {
    if (!m_parts.mainMenu->menuReady())
        return;
    m_parts.sounds->playClickSound();
    // Only asks the question; the application ends through confirmExit.
    showExitPopup();
}

} // namespace velunta
