// The intro: a morning landscape rises, the VELUNTA emblem and name appear with the media's
// subtitle, the three steps of an observation pop up, a student walks in and waves, and
// everything fades to white for the main menu.
#include "modules/opening_closing/AnimatedPage.h"

namespace velunta::opening {

namespace {

// Declares the whole scene against fixed frame numbers out of the page's 444. Several pieces start
// where another ends, so moving one usually means moving those after it.
void declareIntro(Scene& s) {
    // The sky rises out of the loading screen's dark blue, not out of a white flash.
    s.place("dasar", 1, 0, BACKDROP, solid(colour::LOADING_BLUE));
    auto langit = s.place("langit", 1, 0, BACKDROP, sky(Sky::Day));
    fadeIn(langit, 1, at(0, 0), 30);
    auto matahari = s.place("matahari", 1, 0, SCENERY, sun(52));
    // The later keys name only y, so x stays at 1070 while the sun climbs from 230 to 150 between
    // frames 12 and 150.
    fadeIn(matahari, 12, at(1070, 230), 30).key(12, {.y = 230}, Ease::StrongOut).key(150, {.y = 150});

    struct Drift {
        const char* name;
        float width, y, x0, x1;
    };
    constexpr Drift CLOUDS[] = {
        {"awan_1", 190, 118, 120, 420}, {"awan_2", 130, 82, 860, 1050}, {"awan_3", 150, 205, -60, 200}};
    for (const Drift& c : CLOUDS) {
        auto awan = s.place(c.name, 1, 0, SCENERY, cloud(c.width));
        fadeIn(awan, 14, at(c.x0, c.y), 30);
        // The clouds travel until the last frame at different speeds, as each covers its own
        // distance in the same 430 frames: awan_1 goes 300, awan_2 only 190.
        drift(awan, 14, s.frames(), c.x0, c.x1);
    }

    // The land rises from back to front in overlapping moves: far hills in frames 20 to 64, near
    // hills 34 to 80, grass 44 to 86. Each starts lowered by its first y and settles at 0.
    auto jauh = s.place("bukit_jauh", 1, 0, SCENERY, hills(colour::HILL_FAR, 430, 0.6f));
    jauh.key(20, {.x = 0, .y = 300, .alpha = 1}, Ease::StrongOut).key(64, {.y = 0});
    auto dekat = s.place("bukit_dekat", 1, 0, SCENERY, hills(colour::HILL_MID, 520, 2.4f));
    dekat.key(34, {.x = 0, .y = 260, .alpha = 1}, Ease::StrongOut).key(80, {.y = 0});
    auto rumput = s.place("rumput", 1, 0, SCENERY, grass());
    rumput.key(44, {.x = 0, .y = 120, .alpha = 1}, Ease::StrongOut).key(86, {.y = 0});

    auto lambang = s.place("lambang", 70, 0, CONTENT, emblem(72));
    popIn(lambang, 70, at(640, 180), 20, 0.1f);
    // The 180 repeats the height where popIn lands the emblem; change both together or it jumps
    // when the bobbing starts. The pop is over at frame 90, 20 frames earlier.
    bob(lambang, 110, 400, 180, 6, 70);

    auto judul =
        s.place("judul_velunta", 100, 0, CONTENT, text({"VELUNTA", 86, colour::DEEP_GREEN, 700, true}));
    slideIn(judul, 100, at(640, 314), 0, -50, 24);
    pulse(judul, 262, 1.06f, 28);

    auto subjudul =
        s.place("subjudul", 135, 0, CONTENT,
                caption({"Media Pembelajaran Teks Laporan Hasil Observasi", 26, colour::INK, 760, true},
                        {.width = 780, .height = 54, .fillAlpha = 0.92f, .radius = 27}));
    slideIn(subjudul, 135, at(640, 392), 0, 60, 26);

    struct Step {
        const char* name;
        const char* label;
        Icon icon;
        uint32_t rgb;
        float x;
        int frame;
    };
    // The cards are 170 wide and 190 apart, which leaves gaps of 20 and centres the row on 640,
    // under the title. Each pop takes 18 frames, so a card has landed 2 frames before the next one
    // starts.
    constexpr Step STEPS[] = {{"kartu_amati", "Amati", Icon::Eye, colour::TEAL, 450, 180},
                              {"kartu_catat", "Catat", Icon::Pencil, colour::AMBER, 640, 200},
                              {"kartu_laporkan", "Laporkan", Icon::Report, colour::CORAL, 830, 220}};
    for (int i = 0; i < 3; ++i) {
        const Step& st = STEPS[i];
        auto kartu = s.place(st.name, st.frame, 0, PANELS, iconCard(st.label, st.icon, st.rgb, 170, 128));
        popIn(kartu, st.frame, at(st.x, 548), 18, 0.2f);
        // A ripple from left to right: the pulses start at 372, 384 and 396 and last 24 frames, so
        // neighbours overlap by half. The last ends at 420, before the page's end at 444.
        pulse(kartu, 372 + i * 12, 1.08f, 24);
    }

    auto siswa =
        placeStudent(s, "siswa", 250, FIGURES, {.girl = true, .shirt = colour::WHITE, .bottom = 0x7D8696});
    // The walk takes 48 frames from beyond the right side and ends at 298, so the wave at 306
    // begins with the student standing.
    walk(siswa, 250, 48, 1420, 1120, 690);
    wave(siswa, 306, 4);

    struct Twinkle {
        const char* name;
        float x, y;
        int frame;
    };
    constexpr Twinkle TWINKLES[] = {
        {"kilau_1", 728, 118, 340}, {"kilau_2", 548, 236, 352}, {"kilau_3", 760, 250, 364}};
    for (const Twinkle& t : TWINKLES) {
        auto kilau = s.place(t.name, t.frame, 0, HIGHLIGHTS, sparkle(18, colour::AMBER));
        twinkle(kilau, t.frame, t.x, t.y);
    }

    fadeOutAtEnd(s, colour::WHITE, 30);
}

} // namespace

// The table is static, so the returned reference stays valid for the run that keeps it. Its frame
// count is also what the scene reads through s.frames(), and the frames written out above must fit
// within it.
const AnimatedPage& introPage() {
    static constexpr AnimatedPage PAGE{
        "intro",
        444,
        PageEnd::SendHome,
        {.file = "audio/bg_intro.mp3",
         .loops = 999,
         .volume = 0.2,
         .stopsAtEnd = true,
         .missingTrace = "Audio belum ada: ",
         .errorTrace = "Gagal load audio bg_intro: "},
        declareIntro,
    };
    return PAGE;
}

} // namespace velunta::opening
