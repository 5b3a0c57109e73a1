/*
 * Builds the quiz introduction page as plain data: small helpers make one picture card or one
 * timed entrance, and pengantarPage gathers them into a LessonPageSpec that it returns by value. A
 * card and its entrance are tied together by the holder name alone, so a renamed picture must
 * change in both lists.
 */
#include "modules/kuis_interaktif/PengantarKuis.h"

namespace velunta::kuis_interaktif {

namespace {

// The entrances: where a loaded picture waits, relative to its target, and how it comes in.
CueRow entrance(const char* holder, int delayMs, Entrance kind, float start) {
    // The holder serves both as the cue's name and as its only target. What `start` means follows
    // from the kind: an offset for the slides, a scale for the pops.
    return { holder, delayMs, { holder }, kind, start, 0.1f, -1, -1, CueClock::Timed };
}
CueRow fromLeft(const char* holder, int delayMs) { return entrance(holder, delayMs, Entrance::SlideX, -90); }
CueRow fromRight(const char* holder, int delayMs) { return entrance(holder, delayMs, Entrance::SlideX, 90); }
CueRow up(const char* holder, int delayMs) { return entrance(holder, delayMs, Entrance::SlideY, 70); }
CueRow zoom(const char* holder, int delayMs) { return entrance(holder, delayMs, Entrance::Pop, 0.65f); }
CueRow pop(const char* holder, int delayMs) { return entrance(holder, delayMs, Entrance::Pop, 0.35f); }

// The values are positions in the page's `layers` list (DEKOR is 0, "pqDekorLayer"), so both must
// keep the same order.
enum Layer { DEKOR, VISUAL, TEXT };

CardSpec picture(const char* holder, const char* file, CardBox box, Layer layer) {
    CardSpec c;
    c.role = holder;
    c.file = file;
    c.box = box;
    c.layer = layer;
    c.counted = false; // each one enters on its own once loaded; a missing one is simply absent
    return c;
}

} // namespace

LessonPageSpec pengantarPage() {
    LessonPageSpec s;
    s.logPrefix = "PQ";
    s.form = PageForm::Stretched;
    s.stretched.file = "image/pengantar_quiz/pq_bg.png";
    s.stretched.fade = BackgroundFade::Eased;
    s.stretched.fadeStep = 0.045f;
    s.layers = { "pqDekorLayer", "pqVisualLayer", "pqTextLayer" };
    s.cardFolder = "image/pengantar_quiz/";
    s.cards = {
        picture("pqDekorBunga", "pq_dekorasi_bunga.png", { 0, 470, 330, 245 }, DEKOR),
        picture("pqDekorBuku", "pq_dekorasi_buku.png", { 1030, 500, 240, 200 }, DEKOR),
        picture("pqVisual", "pq_visual_utama.png", { 45, 105, 390, 590 }, VISUAL),
        picture("pqTerbaik", "pq_pilih_terbaik.png", { 455, 330, 710, 205 }, TEXT),
        picture("pqMari", "pq_mari_buktikan.png", { 455, 85, 720, 220 }, TEXT),
        picture("pqSemoga", "pq_semoga_benar.png", { 505, 555, 620, 135 }, TEXT),
    };
    // Delays are in milliseconds and count from the start of narration 1, as `pageClock` sets
    // below. "pqTerbaik" thus waits 90 to the right of its box and slides in after 13 s;
    // "pqSemoga" comes last, at 24.5 s.
    s.rows = {
        fromLeft("pqDekorBunga", 300), fromRight("pqDekorBuku", 500), up("pqVisual", 800),
        fromRight("pqTerbaik", 13000), zoom("pqMari", 19000),       pop("pqSemoga", 24500),
    };
    s.popStart = PopStart::TopLeft;
    s.slideStart = SlideStart::Offset;
    s.easing = Easing::OneStep;
    s.fitGuard = true;
    s.backsound = { "audio/bg_materi.mp3", 9999, PQ_VOL_BG };
    s.narration = { "audio/asesmen_formatif_1.mp3", 0, PQ_VOL_NARASI };
    s.narration2 = { "audio/asesmen_formatif_2.mp3", 0, PQ_VOL_NARASI };
    s.pageClock = PageClockStart::FirstNarration;
    s.endRule = EndRule::None;
    s.useContinueButton = true;
    return s;
}

} // namespace velunta::kuis_interaktif
