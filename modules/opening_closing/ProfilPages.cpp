/*
 * Lays out the profile pages on one timeline, moves between them by buttons and starts the music
 * on page 1. The constructor places the backdrop and panel once, then gives each entry of
 * PROFIL_PAGES a heading, content, page count, buttons, label and script on its own frame. start
 * ticks the clip into frame 1, and each page's script calls showPage, which stops the clip and
 * wires that page's buttons. After close, m_closed keeps showPage and the button listeners from
 * doing further work.
 */
#include "modules/opening_closing/ProfilPages.h"

#include <string>

#include "common/module/ModuleContext.h"
#include "common/module/SoundSource.h"
#include "common/widgets/Widgets.h"
#include "modules/opening_closing/Scene.h"
#include "platform/core/Log.h"
#include "platform/display/Geometry.h"
#include "platform/module/ModuleScope.h"

namespace velunta::opening {

namespace {

// The middle of the panel, not its corner: with the sizes below it spans x 140 to 1140 and y 152
// to 592.
constexpr float PANEL_X = 640;
constexpr float PANEL_Y = 372;
constexpr float PANEL_W = 1000;
constexpr float PANEL_H = 440;
constexpr float BUTTON_W = 200;
constexpr float BUTTON_H = 54;
// The buttons' top edge, 36 below the panel's lower edge at 592.
constexpr float BUTTON_Y = 628;

// A piece placed inside the page panel, at (x, y) from its middle.
void put(Container& page, const DisplayObjectPtr& piece, Point at) {
    // The page group stays at the origin and its pieces carry stage positions: (-320, -40) becomes
    // (320, 332).
    piece->setX(PANEL_X + at.x);
    piece->setY(PANEL_Y + at.y);
    page.addChild(piece);
}

// A list of points, each with its badge: `rows` words, from the panel's top.
void listRows(Container& page, std::span<const char* const> rows, bool numbered, Icon icon, uint32_t rgb) {
    // Three rows sit at -90, -2 and 86. Four start higher and closer together, at -110, -38, 34
    // and 106.
    const float step = rows.size() > 3 ? 72 : 88;
    // The count is made a float before 3 is taken off, since an unsigned count below 3 would wrap
    // around.
    const float top = -90 - (static_cast<float>(rows.size()) - 3) * 20;
    for (size_t i = 0; i < rows.size(); ++i) {
        const float y = top + step * static_cast<float>(i);
        // Numbers start at 1, and a numbered list ignores the icon.
        put(page, numbered ? numberBadge(static_cast<int>(i + 1), 24, rgb) : iconBadge(icon, 26, rgb),
            {-PANEL_W / 2 + 90, y});
        put(page, text({rows[i], 24, colour::INK, PANEL_W - 220, true, false}), {50, y});
    }
}

ContainerPtr page1() {
    auto g = artGroup();
    put(*g, emblem(64), {-320, -40});
    put(*g, text({"VELUNTA", 64, colour::DEEP_GREEN, 620}), {110, -120});
    put(*g, text({"Media Pembelajaran Teks Laporan Hasil Observasi", 23, colour::TEAL, 620}), {110, -66});
    put(*g,
        text({"VELUNTA adalah media pembelajaran interaktif untuk memahami teks laporan hasil observasi "
              "(teks LHO) dan berlatih menyusunnya.",
              22, colour::INK, 560, false, true, 6}),
        {110, 30});
    put(*g, text({"Kenali media ini lebih dekat, halaman demi halaman.", 20, colour::SOFT_INK, 800, false}),
        {0, 165});
    return g;
}

ContainerPtr page2() {
    auto g = artGroup();
    constexpr const char* ROWS[] = {
        "Membantu peserta didik memahami pengertian, struktur, dan kaidah kebahasaan teks LHO.",
        "Memberi contoh teks laporan hasil observasi beserta video pengamatannya.",
        "Melatih kemampuan lewat kuis interaktif dan LKPD digital.",
    };
    listRows(*g, ROWS, false, Icon::Star, colour::AMBER);
    return g;
}

// Builds its rows itself, because listRows gives all rows one icon and text too wide to leave room
// for the student. The row heights match those of a three-row list.
ContainerPtr page3() {
    auto g = artGroup();
    constexpr const char* ROWS[] = {
        "Peserta didik SMA/MA kelas X",
        "Mata pelajaran Bahasa Indonesia",
        "Materi teks laporan hasil observasi",
    };
    const Icon icons[] = {Icon::Heart, Icon::Book, Icon::Magnifier};
    for (int i = 0; i < 3; ++i) {
        const float y = -90 + 88.0f * i;
        put(*g, iconBadge(icons[i], 26, colour::TEAL), {-PANEL_W / 2 + 90, y});
        // The text's middle: its left edge is 130 in from the panel's and half its width is 280,
        // so x is -500 + 130 + 280 = -90.
        put(*g, text({ROWS[i], 26, colour::INK, 560, true, false}), {-PANEL_W / 2 + 130 + 280, y});
    }
    auto reader = student(
        {.girl = true, .shirt = colour::WHITE, .bottom = 0x7D8696, .holds = StudentLook::Holds::Book});
    reader->setScale(0.78f);
    put(*g, reader, {330, 190});
    return g;
}

ContainerPtr page4() {
    auto g = artGroup();
    constexpr const char* ROWS[] = {
        "Pendahuluan: simak motivasi dan tujuan pembelajaran, lalu kerjakan kuis diagnostik.",
        "Materi Inti: pelajari materi, contoh teks, kuis interaktif, dan LKPD digital.",
        "Penutup: lihat tindak lanjut, kesimpulan dan refleksi, penguatan pesan, dan pantun penutup.",
        "Tombol di kiri atas membawamu kembali ke menu sebelumnya.",
    };
    // Four rows, so listRows uses its tighter step; the star is passed but not drawn.
    listRows(*g, ROWS, true, Icon::Star, colour::GREEN);
    return g;
}

ContainerPtr page5() {
    auto g = artGroup();
    put(*g, emblem(58), {0, -110});
    put(*g, text({"Tim Pengembang VELUNTA", 40, colour::DEEP_GREEN, 800}), {0, -10});
    put(*g,
        text({"Media pembelajaran Bahasa Indonesia untuk peserta didik SMA/MA kelas X.", 22, colour::INK, 800,
              false}),
        {0, 48});
    put(*g, text({"Terima kasih telah belajar bersama VELUNTA!", 26, colour::TEAL, 800}), {0, 120});
    return g;
}

constexpr const char* HEADINGS[] = {"Profil Media", "Tujuan Media", "Sasaran Pengguna", "Cara Menggunakan",
                                    "Tim Pengembang"};
// HEADINGS, this table and PROFIL_PAGES are read with one index, so a page added or moved in one
// must be added or moved in the others.
ContainerPtr (*const CONTENTS[])() = {page1, page2, page3, page4, page5};

// The name is also the key by which wire finds the button on the clip. x is the left edge.
DisplayObjectPtr button(Widgets& widgets, const char* name, const char* label, float x) {
    constexpr PanelStyle STYLE{.width = BUTTON_W,
                               .height = BUTTON_H,
                               .cornerRadius = 27,
                               .fillColour = colour::DEEP_GREEN,
                               .lineThickness = 3,
                               .lineColour = colour::GOLD,
                               .shadowAlpha = 0.3f};
    auto b = widgets.createLabelledButton(name, STYLE, label, 22, 30);
    b->setX(x);
    b->setY(BUTTON_Y);
    return b;
}

} // namespace

ProfilPages::ProfilPages(ModuleContext& context, std::span<const int16_t> music)
    : m_context(context), m_music(music) {
    Scene scene(PROFIL_FRAMES);
    scene.place("latar_profil", 1, 0, BACKDROP, landscape(Sky::Day));
    scene
        .place("panel_profil", 1, 0, PANELS,
               panel({.width = PANEL_W,
                      .height = PANEL_H,
                      .fillAlpha = 1,
                      .line = colour::GOLD,
                      .lineWidth = 4,
                      .radius = 30}))
        .key(1, at(PANEL_X, PANEL_Y));
    Widgets& widgets = context.widgets();
    // Pieces placed from p.frame to p.frame belong to that page alone.
    for (size_t i = 0; i < std::size(PROFIL_PAGES); ++i) {
        const ProfilPage& p = PROFIL_PAGES[i];
        const std::string n = std::to_string(i + 1);
        scene.place("judul_profil" + n, p.frame, p.frame, CONTENT, plaque(HEADINGS[i], 440, 74, 34))
            .key(p.frame, at(640, 120));
        // No key is needed here, since put has already given each piece its stage position.
        scene.place("isi_profil" + n, p.frame, p.frame, CONTENT, CONTENTS[i]());
        scene
            .place("halaman_profil" + n, p.frame, p.frame, CONTENT,
                   caption({"Halaman " + n + " dari 5", 18, colour::WHITE, 200}, {.width = 210,
                                                                                  .height = 36,
                                                                                  .fill = colour::DEEP_GREEN,
                                                                                  .fillAlpha = 0.85f,
                                                                                  .radius = 18}))
            .key(p.frame, at(640, BUTTON_Y + BUTTON_H / 2));
        // A null name means the page has no button that way. The left edge falls at 640 - 500 + 20
        // = 160.
        if (p.backButton)
            scene.place(p.backButton, p.frame, p.frame, HIGHLIGHTS,
                        button(widgets, p.backButton, "Sebelumnya", PANEL_X - PANEL_W / 2 + 20));
        // The mirror of the back button: it starts at 920 and ends at 1120, 20 inside the panel's
        // right edge.
        if (p.nextButton)
            scene.place(p.nextButton, p.frame, p.frame, HIGHLIGHTS,
                        button(widgets, p.nextButton, "Berikutnya", PANEL_X + PANEL_W / 2 - 20 - BUTTON_W));
        // Buttons go to pages by label, so each backTo and nextTo in use must match a label set
        // here.
        scene.timeline().label(p.frame, p.label);
        // p refers to the table's own entry, not to a copy in this constructor, so the script can
        // use it later.
        scene.timeline().script(p.frame, [this, &p](Clip& clip) { showPage(clip, p); });
    }
    m_clip = std::make_shared<Clip>(scene.build());
    m_clip->setName("profil");
    m_clip->stop();
    m_context.root().addChild(m_clip);
}

// The context's root shares ownership of the clip, so the clip would stay on display if it were
// not removed here.
ProfilPages::~ProfilPages() {
    close();
    if (auto* parent = m_clip->parent())
        parent->removeChild(m_clip.get());
}

void ProfilPages::start() {
    m_clip->tick(); // enters frame 1
}

void ProfilPages::showPage(Clip& clip, const ProfilPage& page) {
    // Stops even after close, and holds the page until a button is pressed.
    clip.stop();
    if (m_closed)
        return;
    trace("PROFIL PAGE: ", page.label);
    wire(clip, page.backButton, page.backTo);
    wire(clip, page.nextButton, page.nextTo);
    // Coming back to page 1 starts the music anew; the other pages leave it as it is.
    if (page.frame == 1)
        startMusic();
}

void ProfilPages::wire(Clip& clip, const char* button, const char* target) {
    if (!button)
        return;
    DisplayObject* b = clip.getChildByName(button);
    if (!b)
        return;
    // However often the page is shown, its button holds one listener: one press, one page.
    m_buttons.clear(*b);
    // Made only once the button is found: a page without one may leave its target null, and a
    // string cannot be built from null. The listener keeps its own copy.
    std::string to = target;
    m_buttons.listen(*b, events::CLICK, [this, to](Event&) {
        if (!m_closed)
            m_clip->gotoAndStop(to);
    });
}

void ProfilPages::startMusic() {
    // The copy started on an earlier showing of page 1 stops first, so two never play out of step.
    if (m_audioprofil) {
        m_audioprofil->stop();
        // Dropped as well as stopped, so that if the sound is missing below, no finished channel
        // is left behind.
        m_audioprofil.reset();
    }
    m_bg_sound_penutup = m_context.carriedSound(m_music);
    if (!m_bg_sound_penutup) {
        trace("PROFIL MUSIC MISSING");
        return;
    }
    m_audioprofil = m_bg_sound_penutup->play(0, 1, 1.0);
    trace("PROFIL MUSIC START");
}

// Takes effect once, so the destructor may call it after an earlier close. The flag is set first,
// so a listener or script that still runs during the rest finds the pages closed.
void ProfilPages::close() {
    if (m_closed)
        return;
    m_closed = true;
    m_buttons.clearAll();
    m_clip->close();
}

void startProfil(ModuleContext& context, std::span<const int16_t> music) {
    // The scope owns the pages before start runs the script of frame 1.
    auto pages = context.scope().adopt(std::make_shared<ProfilPages>(context, music));
    pages->start();
}

} // namespace velunta::opening
