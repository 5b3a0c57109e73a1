// Pages 1 and 2: cover background under a dark green tint, slides from stage coordinates,
// pops about the card's centre, a soft shadow under every card.
#include "modules/pengertian/PengertianPages.h"

namespace velunta::pengertian {

namespace {

// Starts from basePage and fixes what both pages share, so page1 and page2 add only their cover,
// shadow, cards and rows. A setting changed here changes both pages.
LessonPageSpec centreKeptPage(int n) {
    LessonPageSpec s = basePage(n);
    s.form = PageForm::CoverTint;
    s.popStart = PopStart::CentreKept;
    // With Absolute, a slide row's start is itself the x or y where the card begins, not a
    // distance from its box. Moving a card's box therefore leaves its starting point where it was.
    s.slideStart = SlideStart::Absolute;
    s.easing = Easing::PerKind;
    s.endRule = EndRule::ExitAtOnce;
    return s;
}

} // namespace

LessonPageSpec page1() {
    LessonPageSpec s = centreKeptPage(1);
    // Values are positional: after the image come the start and target zoom, and 0x102B23 with
    // 0.46 are the tint's colour and alpha. Here the cover shrinks from 1.07 to 1.0.
    s.cover = { "image/bg_materi1.png", 1.07f, 1.0f, 0.04f, 0.0025f, 0x102B23, 0.46f, 0.035f };
    s.shadow = ShadowSpec { .alpha = 0.32f };
    // Title and definition centred at the top, three traits in a row, the process label, then
    // four steps along the bottom with an arrow in each gap.
    s.cards = {
        { "m1_title", "m1_title.png", { 0, 24, 760, 90 }, true },
        { "m1_definisi", "m1_definisi.png", { 0, 122, 1000, 150 }, true },
        { "m1_diamati", "m1_diamati.png", { 60, 290, 360, 170 } },
        { "m1_sistematis", "m1_sistematis.png", { 460, 290, 360, 170 } },
        { "m1_objektif", "m1_objektif.png", { 860, 290, 360, 170 } },
        { "m1_labelProses", "m1_label_proses.png", { 0, 478, 420, 56 }, true },
        { "m1_step1", "m1_step1.png", { 40, 560, 240, 120 } },
        { "m1_arrow1", "m1_arrow1.png", { 290, 595, 60, 50 } },
        { "m1_step2", "m1_step2.png", { 360, 560, 240, 120 } },
        { "m1_arrow2", "m1_arrow2.png", { 610, 595, 60, 50 } },
        { "m1_step3", "m1_step3.png", { 680, 560, 240, 120 } },
        { "m1_arrow3", "m1_arrow3.png", { 930, 595, 60, 50 } },
        { "m1_step4", "m1_step4.png", { 1000, 560, 240, 120 } },
    };
    // A row finds its cards by role, so these strings must match the table above; the compiler
    // can't catch a mismatch. Slide starts must clear the 1280 by 720 stage if the card is to
    // enter from outside: m1_diamati is 360 wide, so from x -400 its right edge is at -40. Each
    // arrow is cued 250 ms before the step that follows it, as 19350 before 19600.
    s.rows = {
        { "m1_showTitle", 400, { "m1_title" }, Entrance::Pop, 0.55f, 0.11f },
        { "m1_showDefinisi", 2200, { "m1_definisi" }, Entrance::SlideY, -80, 0.1f },
        { "m1_showDiamati", 7200, { "m1_diamati" }, Entrance::SlideX, -400, 0.1f },
        { "m1_showSistematis", 10400, { "m1_sistematis" }, Entrance::Pop, 0.55f, 0.1f },
        { "m1_showObjektif", 13500, { "m1_objektif" }, Entrance::SlideX, 1400, 0.1f },
        { "m1_showLabel", 18200, { "m1_labelProses" }, Entrance::Pop, 0.6f, 0.12f },
        { "m1_showStep1", 18700, { "m1_step1" }, Entrance::SlideY, 760, 0.13f },
        { "m1_showArrow1", 19350, { "m1_arrow1" }, Entrance::Pop, 0.25f, 0.18f },
        { "m1_showStep2", 19600, { "m1_step2" }, Entrance::SlideY, 760, 0.13f },
        { "m1_showArrow2", 20350, { "m1_arrow2" }, Entrance::Pop, 0.25f, 0.18f },
        { "m1_showStep3", 20600, { "m1_step3" }, Entrance::SlideY, 760, 0.13f },
        { "m1_showArrow3", 21350, { "m1_arrow3" }, Entrance::Pop, 0.25f, 0.18f },
        { "m1_showStep4", 21600, { "m1_step4" }, Entrance::SlideY, 760, 0.13f },
    };
    return s;
}

// The middle subject card is 340 wide and centred, so it spans 470 to 810 and leaves 70 pixels to
// each neighbour, which end at 400 and begin at 880. Resizing one card of the row breaks that
// spacing.
LessonPageSpec page2() {
    LessonPageSpec s = centreKeptPage(2);
    // Unlike page 1, the cover grows here, from 0.96 to 1.0, under a thinner tint.
    s.cover = { "image/bg_materi2.png", 0.96f, 1.0f, 0.035f, 0.0025f, 0x102B23, 0.38f, 0.035f };
    s.shadow = ShadowSpec { .alpha = 0.30f };
    // Title and introduction centred; three subject cards, then two, symmetric about the centre;
    // the invitation centred along the bottom.
    s.cards = {
        { "m2_title", "m2_title.png", { 0, 24, 760, 90 }, true },
        { "m2_intro", "m2_intro.png", { 0, 120, 900, 80 }, true },
        { "m2_alam", "m2_alam.png", { 60, 220, 340, 170 } },
        { "m2_budaya", "m2_budaya.png", { 0, 220, 340, 170 }, true },
        { "m2_sosial", "m2_sosial.png", { 880, 220, 340, 170 } },
        { "m2_sains", "m2_sains.png", { 220, 410, 340, 170 } },
        { "m2_lingkungan", "m2_lingkungan.png", { 720, 410, 340, 170 } },
        { "m2_ajakan", "m2_ajakan.png", { 0, 605, 900, 100 }, true },
    };
    // From m2_showAlam on, the cues are 3500 ms apart. m2_budaya pops from 0.45, so it begins 153
    // pixels wide at x 563.5 and widens both ways to 340 at x 470.
    s.rows = {
        { "m2_showTitle", 300, { "m2_title" }, Entrance::SlideY, -130, 0.1f },
        { "m2_showIntro", 2400, { "m2_intro" }, Entrance::Pop, 0.7f, 0.1f },
        { "m2_showAlam", 6500, { "m2_alam" }, Entrance::SlideX, -350, 0.1f },
        { "m2_showBudaya", 10000, { "m2_budaya" }, Entrance::Pop, 0.45f, 0.11f },
        { "m2_showSosial", 13500, { "m2_sosial" }, Entrance::SlideX, 1400, 0.1f },
        { "m2_showSains", 17000, { "m2_sains" }, Entrance::SlideY, 780, 0.11f },
        { "m2_showLingkungan", 20500, { "m2_lingkungan" }, Entrance::SlideY, 780, 0.11f },
        { "m2_showAjakan", 24000, { "m2_ajakan" }, Entrance::Pop, 0.55f, 0.12f },
    };
    return s;
}

} // namespace velunta::pengertian
