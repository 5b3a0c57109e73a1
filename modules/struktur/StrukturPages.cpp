// The structure lesson's page tables. Page 1 counts its thirteen cards and reveals them along the
// narration; pages 2 and 3 count nothing, each picture coming in on its own through the box image
// loader; page 2 dims and brightens its part-cards by narration windows; page 3's exercise is the
// MatchingExercise add-on.
#include "modules/struktur/StrukturPages.h"

#include "modules/struktur/MatchingExercise.h"

namespace velunta::struktur {

namespace {

// Listed in stacking order; `load` is the 1-based place in the order the page requests them.
CardSpec stacked(std::string role, std::string file, CardBox box, int load, bool centred = false) {
    CardSpec c { std::move(role), std::move(file), box, centred };
    c.load = load - 1;
    return c;
}

// Page 2's window row: the alpha and rate of its three cards and two arrows.
struct Level {
    float alpha;
    float rate;
};
AlphaWindow window(int fromMs, Level k1, Level k2, Level k3, Level p1, Level p2) {
    return { fromMs,
             { { "m17f2_k1", k1.alpha, k1.rate }, { "m17f2_k2", k2.alpha, k2.rate }, { "m17f2_k3", k3.alpha, k3.rate },
               { "m17f2_p1", p1.alpha, p1.rate }, { "m17f2_p2", p2.alpha, p2.rate } } };
}

// What every page shares: its prefix, the stretched form, the lesson backsound.
LessonPageSpec basePage(std::string prefix, std::string folder) {
    LessonPageSpec s;
    s.logPrefix = std::move(prefix);
    s.form = PageForm::Stretched;
    s.cardFolder = std::move(folder);
    return s;
}

} // namespace

LessonPageSpec page1() {
    LessonPageSpec s = basePage("M12", "image/materi12/");
    s.stretched = { "image/bg_materi10.png", 0.025f };
    s.layers = { "m12_layerContent" };
    // Three growth stages in a row with an arrow between each pair and the card of its part below
    // each; the notes in the top corners, the decorations in the bottom corners.
    s.cards = {
        stacked("m12_dekorBawahKiri", "m12_dekor_bawah_kiri.png", { 0, 610, 180, 110 }, 12),
        stacked("m12_dekorBawahKanan", "m12_dekor_bawah_kanan.png", { 1100, 610, 180, 110 }, 13),
        stacked("m12_title", "m12_title.png", { 0, 20, 760, 100 }, 1, true),
        stacked("m12_catatanKiri", "m12_catatan_kiri.png", { 25, 105, 260, 125 }, 10),
        stacked("m12_catatanKanan", "m12_catatan_kanan.png", { 995, 105, 260, 125 }, 11),
        stacked("m12_tumbuhanTahap1", "m12_tumbuhan_tahap1.png", { 120, 225, 230, 250 }, 5),
        stacked("m12_kartuUmum", "m12_kartu_umum.png", { 45, 455, 310, 185 }, 2),
        stacked("m12_panah1", "m12_panah_1.png", { 370, 345, 120, 80 }, 8),
        stacked("m12_tumbuhanTahap2", "m12_tumbuhan_tahap2.png", { 525, 225, 230, 250 }, 6),
        stacked("m12_kartuBagian", "m12_kartu_bagian.png", { 455, 455, 310, 185 }, 3),
        stacked("m12_panah2", "m12_panah_2.png", { 785, 345, 120, 80 }, 9),
        stacked("m12_tumbuhanTahap3", "m12_tumbuhan_tahap3.png", { 930, 225, 230, 250 }, 7),
        stacked("m12_kartuManfaat", "m12_kartu_manfaat.png", { 865, 455, 310, 185 }, 4),
    };
    s.rows = {
        { "m12_showDekor", 200, { "m12_dekorBawahKiri", "m12_dekorBawahKanan" }, Entrance::SlideY, 80, 0.06f },
        { "m12_showTitle", 500, { "m12_title" }, Entrance::SlideY, -70, 0.09f },
        { "m12_showTahap1", 1200, { "m12_tumbuhanTahap1" }, Entrance::Pop, 0.6f, 0.09f },
        { "m12_showKartuUmum", 1200, { "m12_kartuUmum" }, Entrance::SlideY, 70, 0.08f },
        { "m12_showPanah1", 3500, { "m12_panah1" }, Entrance::Pop, 0.45f, 0.12f },
        { "m12_showTahap2", 4300, { "m12_tumbuhanTahap2" }, Entrance::Pop, 0.6f, 0.09f },
        { "m12_showKartuBagian", 4300, { "m12_kartuBagian" }, Entrance::SlideY, 70, 0.08f },
        { "m12_showPanah2", 7200, { "m12_panah2" }, Entrance::Pop, 0.45f, 0.12f },
        { "m12_showTahap3", 8000, { "m12_tumbuhanTahap3" }, Entrance::Pop, 0.6f, 0.09f },
        { "m12_showKartuManfaat", 8000, { "m12_kartuManfaat" }, Entrance::SlideY, 70, 0.08f },
        { "m12_showCatatanKiri", 10500, { "m12_catatanKiri" }, Entrance::SlideX, -90, 0.08f },
        { "m12_showCatatanKanan", 10500, { "m12_catatanKanan" }, Entrance::SlideX, 90, 0.08f },
    };
    s.popStart = PopStart::TopLeft;
    s.slideStart = SlideStart::Offset;
    s.easing = Easing::OneStep;
    s.easeSkipsInvisible = true;
    s.fitGuard = true;
    s.backsound = { BACKSOUND, BG_LOOPS, M12_VOLUME_BG };
    s.narration = { "audio/struktur1.mp3", 0, M12_VOLUME_NARASI };
    // No pin: once the narration has ended its position reads 0, so a cue it never reached stays off.
    s.endRule = EndRule::EndDelay;
    s.endDelayMs = M12_DELAY_AKHIR;
    s.exit = { 0.035f, 0.03f, true, 0.97f, 0.04f };
    s.useContinueButton = true;
    return s;
}

LessonPageSpec page2() {
    LessonPageSpec s = basePage("M17 F2", "image/materi17/");
    s.stretched = { "image/materi17/m17_bg_frame2.png", 0.06f, BackgroundFade::Eased };
    s.layers = { "m17f2_content" };
    s.cardLoading = CardLoading::BoxLoader;
    // The illustration in a tall column on the left, the title on top, the three part-cards in a
    // column to the right with an arrow between each pair.
    s.cards = {
        { "m17f2_pedak", "m17_pedak_api.png", { 20, 165, 310, 470 } },
        { "m17f2_title", "m17_title.png", { 45, 25, 720, 105 } },
        { "m17f2_k1", "m17_kartu_pernyataan_umum.png", { 385, 135, 760, 155 } },
        { "m17f2_p1", "m17_panah1.png", { 715, 290, 70, 55 } },
        { "m17f2_k2", "m17_kartu_deskripsi_bagian.png", { 385, 350, 760, 155 } },
        { "m17f2_p2", "m17_panah2.png", { 715, 505, 70, 55 } },
        { "m17f2_k3", "m17_kartu_deskripsi_manfaat.png", { 385, 555, 760, 140 } },
    };
    s.fades = { { "m17f2_title", 1, 0.12f }, { "m17f2_pedak", 1, 0.1f } };
    // The narrated part's card bright, the others dim; after the last part all five bright.
    s.windows = {
        window(0, { 0.25f, 0.1f }, { 0.25f, 0.1f }, { 0.25f, 0.1f }, { 0.15f, 0.1f }, { 0.15f, 0.1f }),
        window(800, { 1, 0.14f }, { 0.22f, 0.12f }, { 0.22f, 0.12f }, { 0.2f, 0.1f }, { 0.15f, 0.1f }),
        window(9900, { 0.25f, 0.12f }, { 1, 0.14f }, { 0.25f, 0.12f }, { 1, 0.12f }, { 0.2f, 0.1f }),
        window(21400, { 0.25f, 0.12f }, { 0.25f, 0.12f }, { 1, 0.14f }, { 0.3f, 0.1f }, { 1, 0.12f }),
        window(29450, { 1, 0.12f }, { 1, 0.12f }, { 1, 0.12f }, { 1, 0.12f }, { 1, 0.12f }),
    };
    s.backsound = { BACKSOUND, BG_LOOPS, M17F2_VOL_BG };
    s.narration = { "audio/struktur2.mp3", 0, M17F2_VOL_NARASI };
    s.pinMs = M17F2_PIN_MS;
    s.endRule = EndRule::EndDelay;
    s.endDelayMs = M17F2_DELAY_AKHIR;
    s.exit = { 0.035f, 0.03f, true, 0.965f, 0.07f, true };
    s.useContinueButton = true;
    s.useBackButton = true;
    s.ignoresPointer = true;
    return s;
}

LessonPageSpec page3() {
    LessonPageSpec s = basePage("M17 F3", "image/materi17/");
    s.stretched.file.clear(); // its background is a fitted picture of the static layer
    s.layers = { "m17f3_staticLayer", "m17f3_dragLayer", "m17f3_feedbackLayer" };
    s.cardLoading = CardLoading::BoxLoader;
    // Title, instruction and prompt on top; the three targets in a row; the cards' slots below
    // them (placed by the exercise); the decoration at the bottom right. Feedback above the cards.
    auto feedback = [](std::string role, std::string file, CardBox box) {
        CardSpec c { std::move(role), std::move(file), box };
        c.layer = M17F3_FEEDBACK_LAYER;
        return c;
    };
    s.cards = {
        { "m17f3_bgImage", "m17_bg_frame3.png", { 0, 0, 1280, 720 } },
        { "m17f3_title", "m17_drag_title.png", { 40, 15, 760, 85 } },
        { "m17f3_instruksi", "m17_drag_instruksi.png", { 110, 90, 760, 70 } },
        { "m17f3_ayo", "m17_ayo_berpikir.png", { 930, 25, 250, 120 } },
        { MatchingExercise::TARGET_UMUM, "m17_target_umum.png", { 35, 175, 350, 245 } },
        { MatchingExercise::TARGET_BAGIAN, "m17_target_bagian.png", { 445, 175, 350, 245 } },
        { MatchingExercise::TARGET_MANFAAT, "m17_target_manfaat.png", { 855, 175, 350, 245 } },
        { "m17f3_pedak", "m17_pedak_dekorasi.png", { 1100, 430, 150, 210 } },
        feedback(MatchingExercise::PENGINGAT, "m17_pengingat.png", { 250, 620, 700, 80 }),
        feedback(MatchingExercise::FEEDBACK_BENAR, "m17_feedback_benar.png", { 505, 555, 210, 80 }),
        feedback(MatchingExercise::FEEDBACK_SALAH, "m17_feedback_coba_lagi.png", { 500, 555, 230, 80 }),
    };
    for (size_t i = 0; i < 8; ++i) // the static pictures; the feedback ones wait at alpha 0
        s.fades.push_back({ s.cards[i].role, 1, 0.12f });
    s.backsound = { BACKSOUND, BG_LOOPS, M17F3_VOL_BG };
    s.narration = { "audio/struktur3_baru.mp3", 0, M17F3_VOL_NARASI };
    // The exercise starts the end delay once both the narration and the exercise are done.
    s.endRule = EndRule::None;
    s.endDelayMs = M17F3_DELAY_AKHIR;
    s.exit = { 0.035f, 0.03f, true, 0.965f, 0.07f };
    s.addOn = pageAddOn<MatchingExercise>();
    return s;
}

LessonPlan lessonPlan() {
    LessonPlan plan;
    plan.name = "struktur";
    plan.pageCount = PAGE_COUNT;
    plan.page = pageSpec;
    plan.continueButton = { NEXT_BUTTON, NEXT_BOX, 1, 2 };
    plan.backButton = { BACK_BUTTON, BACK_BOX, 2, 2 };
    plan.exitAtEnd = ExitEvent::PageMateriMenu;
    plan.pageTrace = "STRUKTUR PAGE: ";
    plan.traceAtEnd = "M17 F3 DELAY 20 DETIK SELESAI - KEMBALI KE PAGE_MATERI_MENU";
    return plan;
}

LessonPageSpec pageSpec(int n) {
    switch (n) {
    case 1: return page1();
    case 2: return page2();
    case 3: return page3();
    default: return {};
    }
}

} // namespace velunta::struktur
